#pragma once
// The open-file dialog, always Qt's own, so that its settings hold under every desktop theme.

#include <QFileDialog>
#include <optional>
#include <string>

#include "open_dialog_settings.h"

namespace player {

// Sets up `dialog` as `settings` say.
void SetUpOpenDialog(QFileDialog& dialog, const OpenDialogSettings& settings);

// Shows a modal dialog over `parent`; the chosen path in the file system's encoding, or nothing
// when the reader cancelled.
std::optional<std::string> AskOpenFileName(QWidget* parent, const OpenDialogSettings& settings);

}  // namespace player

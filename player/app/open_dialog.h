#pragma once
// The open-file dialog, always Qt's own, so that its settings hold under every desktop theme.

#include <QFileDialog>
#include <optional>
#include <string>

#include "player/core/open_dialog_settings.h"

namespace player {

// The one open-file dialog, a child of `parent`: Qt's own, its buttons and labels worded by the
// program (windowkit/program_words.h), with a header that keeps no memory from one showing to
// the next.
QFileDialog* MakeOpenDialog(QWidget* parent);

// Sets up `dialog` as `settings` say, changing only what differs from its last use, and starts
// its name box and history afresh.
void SetUpOpenDialog(QFileDialog& dialog, const OpenDialogSettings& settings);

// Sets up a dialog from MakeOpenDialog and shows it modally; the chosen path in the file system's
// encoding, or nothing when the reader cancelled. One dialog serves every open: Qt leaves a little
// memory behind for each dialog it builds, which a reader opening story after story would pile up.
std::optional<std::string> AskOpenFileName(QFileDialog& dialog, const OpenDialogSettings& settings);

}  // namespace player

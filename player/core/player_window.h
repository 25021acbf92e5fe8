#pragma once
// What the player's handlers need of their window. The real window and the tests' double both
// implement it, so every handler runs the same way under a test as on the desktop.

#include <optional>
#include <string>
#include <string_view>

#include "engine/title_sink.h"
#include "player/core/open_dialog_settings.h"

namespace player {

enum class Pointer { kDefault, kBusy };

class PlayerWindow : public engine::TitleSink {
 public:
  virtual bool IsMinimised() const = 0;
  virtual void Minimise() = 0;
  // Brings the minimised window back where it was, above the others, with the keyboard focus.
  virtual void Restore() = 0;
  // The mouse pointer over the window.
  virtual void SetPointer(Pointer pointer) = 0;
  // Shows the modal open-file dialog set up as `settings` say. The chosen path as the file
  // system spells it, or nothing when the reader cancelled or the dialog failed.
  virtual std::optional<std::string> AskOpenFileName(const OpenDialogSettings& settings) = 0;
  // A modal box with the text, the given title, an OK button only and no icon; returns once the
  // reader has dismissed it.
  virtual void ShowMessage(std::u16string_view text, std::u16string_view title) = 0;
  // Ends the program as soon as the running handler returns; nothing else is handled before.
  virtual void Exit() = 0;
  // One line for whoever started the program, on standard error: why a story named on the
  // command line did not open. UTF-8, safe for a terminal, without the program's name.
  virtual void ReportOnStandardError(std::string_view line) = 0;
};

}  // namespace player

#pragma once
// A window double for the player's handlers: answers the dialog as told and records, in order,
// everything the handlers asked of the window, in a form that reads well in a failed test.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "player/core/player_window.h"

namespace player::testing {

// UTF-8 of a UTF-16 text, for readable comparisons.
std::string Utf8(std::u16string_view text);

class FakeWindow : public PlayerWindow {
 public:
  void SetTitle(std::u16string_view title) override;
  bool IsMinimised() const override { return minimised; }
  void Minimise() override;
  void Restore() override;
  void SetPointer(Pointer pointer) override;
  std::optional<std::string> AskOpenFileName(const OpenDialogSettings& settings) override;
  void ShowMessage(std::u16string_view text, std::u16string_view title) override;
  void Exit() override;
  void ReportOnStandardError(std::string_view line) override;

  // Runs while each dialog or box is up, as the events that come meanwhile would.
  std::function<void()> whileModal;
  // What the next dialogs return, in turn; a dialog beyond the list is cancelled.
  std::vector<std::optional<std::string>> answers;
  bool minimised = false;
  std::string title = "Tessivel Ver.2.0";
  Pointer pointer = Pointer::kDefault;
  std::optional<OpenDialogSettings> lastDialog;
  std::vector<std::string> events;

 private:
  std::size_t m_answered = 0;
};

}  // namespace player::testing

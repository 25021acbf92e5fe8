/*
 * Turns the requests made of the window into lines of `events`, in call order, so that a test can
 * compare a handler's whole course as plain strings.
 */
#include "player/core/tests/fake_window.h"

#include "utf8/utf8.h"

namespace player::testing {

std::string Utf8(std::u16string_view text) { return utf8::Utf8Of(text); }

void FakeWindow::SetTitle(std::u16string_view text) {
  title = Utf8(text);
  events.push_back("title " + title);
}

void FakeWindow::Minimise() {
  minimised = true;
  events.emplace_back("minimise");
}

void FakeWindow::Restore() {
  minimised = false;
  events.emplace_back("restore");
}

void FakeWindow::SetPointer(Pointer to) {
  pointer = to;
  events.emplace_back(to == Pointer::kBusy ? "busy pointer" : "default pointer");
}

std::optional<std::string> FakeWindow::AskOpenFileName(const OpenDialogSettings& settings) {
  lastDialog = settings;
  events.emplace_back("dialog");
  // Runs after the dialog is recorded and before its answer is chosen, so the hook's own events
  // follow "dialog" and it can still add an answer. An empty entry in `answers` cancels and uses
  // up its turn.
  if (whileModal) whileModal();
  if (m_answered >= answers.size()) return std::nullopt;
  return answers[m_answered++];
}

void FakeWindow::ShowMessage(std::u16string_view text, std::u16string_view caption) {
  events.push_back("message " + Utf8(text) + " | " + Utf8(caption));
  if (whileModal) whileModal();
}

void FakeWindow::Exit() { events.emplace_back("exit"); }

void FakeWindow::ReportOnStandardError(std::string_view line) {
  events.push_back("stderr " + std::string(line));
}

}  // namespace player::testing

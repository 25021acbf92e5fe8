/*
 * Stands in for the player's window by logging each call as text in `events`, in call order, and
 * keeping the latest title, pointer and dialog settings for tests to compare. File dialogs are
 * answered from a list that the test fills beforehand.
 */
#include "fake_window.h"

#include "terminal_text.h"

namespace player::testing {

std::string Utf8(std::u16string_view text) { return terminaltext::Utf8Of(text); }

std::u16string Utf16(std::string_view utf8) {
  std::u16string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    // The lead byte tells how many bytes follow and how many of its own bits count. For 雨, E9 9B
    // A8: two follow, E9 & 0x0F gives 9, then 0x25B, then 0x96E8.
    const int extra = byte < 0x80 ? 0 : byte < 0xE0 ? 1 : byte < 0xF0 ? 2 : 3;
    char32_t c = extra == 0 ? byte : byte & (0x3F >> extra);
    // The size check keeps a sequence cut off at the end from reading past the text.
    for (int k = 1; k <= extra && i + static_cast<std::size_t>(k) < utf8.size(); ++k) {
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    // Above 0xFFFF a surrogate pair is needed: U+1F327 becomes D83C DF27.
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

void FakeWindow::SetTitle(std::u16string_view text) {
  title = Utf8(text);
  events.push_back("title " + title);
}

void FakeWindow::Minimise() {
  minimised = true;
  events.push_back("minimise");
}

void FakeWindow::SetPointer(Pointer to) {
  pointer = to;
  events.push_back(to == Pointer::kBusy ? "busy pointer" : "default pointer");
}

std::optional<std::string> FakeWindow::AskOpenFileName(const OpenDialogSettings& settings) {
  lastDialog = settings;
  events.push_back("dialog");
  // Once the answers run out, each further dialog returns no name.
  if (m_answered >= answers.size()) return std::nullopt;
  return answers[m_answered++];
}

void FakeWindow::ShowMessage(std::u16string_view text, std::u16string_view caption) {
  events.push_back("message " + Utf8(text) + " | " + Utf8(caption));
}

void FakeWindow::Exit() { events.push_back("exit"); }

}  // namespace player::testing

/*
 * Holds the small text helpers the checks share: quoting script text for messages, naming a flag
 * by its letter, and sorting ASCII characters into letters and separators.
 */
#include "tessivel/core/check_core.h"

#include "terminaltext/terminal_text.h"

namespace tessivel::check {
namespace {

constexpr std::size_t kLongestQuote = 48;

}  // namespace

std::string Quote(View text) {
  if (text.size() > kLongestQuote) {
    // Keeps 47 UTF-16 units, so that the ellipsis takes the place of the 48th.
    return "\"" + terminaltext::TerminalSafe(text.substr(0, kLongestQuote - 1)) + "…\"";
  }
  return "\"" + terminaltext::TerminalSafe(text) + "\"";
}

std::string FlagName(int flag) { return std::string(1, static_cast<char>('A' + flag)); }

bool IsAsciiLetter(char16_t ch) { return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z'); }

bool IsAsciiPunctuationOrSpace(char16_t ch) {
  return ch <= 0x7F && !IsAsciiLetter(ch) && !(ch >= u'0' && ch <= u'9');
}

}  // namespace tessivel::check

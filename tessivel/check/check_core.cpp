/*
 * Turns story text and flag numbers into pieces of the checks' messages, and sorts characters by
 * ASCII class.
 */
#include "tessivel/check/check_core.h"

#include "terminaltext/terminal_text.h"

namespace tessivel::check {
namespace {

constexpr std::size_t kLongestQuote = 48;

}  // namespace

std::string Quote(View text) {
  // Counted before escaping: 48 characters stay whole, 49 become the first 47 and an ellipsis.
  const bool cut = text.size() > kLongestQuote;
  std::string quoted(1, '"');
  quoted += terminaltext::TerminalSafe(cut ? text.substr(0, kLongestQuote - 1) : text);
  quoted += cut ? "…\"" : "\"";
  return quoted;
}

std::string FlagName(int flag) { return std::string(1, static_cast<char>('A' + flag)); }

bool IsAsciiLetter(char16_t ch) { return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z'); }

// Control characters, NUL and DEL count too; anything above 0x7F does not.
bool IsAsciiPunctuationOrSpace(char16_t ch) {
  return ch <= 0x7F && !IsAsciiLetter(ch) && !(ch >= u'0' && ch <= u'9');
}

}  // namespace tessivel::check

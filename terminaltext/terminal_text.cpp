/*
 * Turns text that may hold control characters into UTF-8 that a terminal displays without acting
 * on it. UTF-16 and byte input both end up as code points, and one classification of characters
 * then decides what is written, how many columns it takes and whether bytes may pass unchanged. A
 * character added to one of these decisions has to be added to the others, or cut lines and the
 * no-change check stop matching the output.
 */
#include "terminaltext/terminal_text.h"

#include <vector>

#include "utf8/utf8.h"

namespace terminaltext {
namespace {

using utf8::AppendUtf8;
using utf8::IsSurrogate;

constexpr char32_t kReplacement = 0xFFFD;

// Characters that reorder or break the line a terminal shows.
bool IsLayoutControl(char32_t cp) {
  return cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
         (cp >= 0x2066 && cp <= 0x2069) || cp == 0x2028 || cp == 0x2029;
}

// Characters shown as U+FFFD: C1 controls, lone surrogates and the layout controls.
bool IsReplaced(char32_t cp) {
  return (cp >= 0x80 && cp <= 0x9F) || IsSurrogate(cp) || IsLayoutControl(cp);
}

// Appends the harmless form of one character.
void AppendSafe(char32_t cp, std::string& out) {
  if (cp < 0x20) {
    out += '^';
    // Adding 0x40 gives the caret letter: ESC, 0x1B, becomes 0x5B, so ^[ is shown.
    out += static_cast<char>(cp + 0x40);
  } else if (cp == 0x7F) {
    out += "^?";
  } else if (IsReplaced(cp)) {
    AppendUtf8(kReplacement, out);
  } else {
    AppendUtf8(cp, out);
  }
}

std::vector<char32_t> CodePoints(std::u16string_view text) {
  std::vector<char32_t> points;
  points.reserve(text.size());
  // NextCodePoint moves `i` on itself, by two units for a surrogate pair.
  for (std::size_t i = 0; i < text.size();) points.push_back(utf8::NextCodePoint(text, i));
  return points;
}

// Counts the columns of what AppendSafe writes, not of the character itself.
int SafeWidth(char32_t cp) {
  if (cp < 0x20 || cp == 0x7F) return 2;  // caret notation
  if (IsReplaced(cp)) return 1;
  return DisplayWidth(cp);
}

}  // namespace

std::string TerminalSafe(std::u16string_view text) {
  std::string out;
  // Three bytes a unit is the most UTF-8 needs; a pair takes four for its two units.
  out.reserve(text.size() * 3);
  for (const char32_t cp : CodePoints(text)) AppendSafe(cp, out);
  return out;
}

std::string TerminalSafeBytes(std::string_view bytes) { return TerminalSafe(utf8::Utf16Of(bytes)); }

bool IsTerminalSafeBytes(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    char32_t cp = 0;
    const std::size_t length = utf8::NextUtf8(bytes, at, cp);
    // A length of 0 marks a malformed sequence.
    if (length == 0 || cp < 0x20 || cp == 0x7F || IsReplaced(cp)) return false;
    at += length;
  }
  return true;
}

int DisplayWidth(char32_t cp) {
  // Tested before the wide ranges, since U+3099 and U+309A lie inside one of them.
  if ((cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x3099 && cp <= 0x309A) || cp == 0x200B ||
      cp == 0xFEFF) {
    return 0;
  }
  const bool wide = (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0x303E) ||
                    (cp >= 0x3041 && cp <= 0x33FF) || (cp >= 0x3400 && cp <= 0x4DBF) ||
                    (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xA000 && cp <= 0xA4CF) ||
                    (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
                    (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
                    (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x1F300 && cp <= 0x1F64F) ||
                    (cp >= 0x20000 && cp <= 0x3FFFD);
  return wide ? 2 : 1;
}

std::string TerminalSafeFitted(std::u16string_view text, int columns) {
  const std::vector<char32_t> points = CodePoints(text);
  int total = 0;
  for (const char32_t cp : points) total += SafeWidth(cp);
  std::string out;
  if (total <= columns) {
    for (const char32_t cp : points) AppendSafe(cp, out);
    return out;
  }
  int used = 0;
  for (const char32_t cp : points) {
    const int width = SafeWidth(cp);
    // One column is kept for the ellipsis. At 10 columns, four full-width characters use 8 and a
    // fifth would reach 10, past 9, so the result is 9 wide.
    if (used + width > columns - 1) break;
    AppendSafe(cp, out);
    used += width;
  }
  if (columns >= 1) out += "…";
  return out;
}

}  // namespace terminaltext

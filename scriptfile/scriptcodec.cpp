#include "scriptcodec.h"

#include <algorithm>
#include <cstdint>

#include "codepage932.h"

namespace scriptfile {
namespace {

constexpr bool IsHighSurrogate(char16_t ch) { return ch >= 0xD800 && ch <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t ch) { return ch >= 0xDC00 && ch <= 0xDFFF; }

// Longest token plus its space: "-32768 ".
constexpr std::size_t kMaxTokenLength = 7;

// Writes the token of `code` and its space at `out`; returns the end of what was written.
char* WriteToken(std::int16_t code, char* out) {
  int value = code;
  if (value < 0) {
    *out++ = '-';
    value = -value;
  }
  char digits[5];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) *out++ = digits[--count];
  *out++ = ' ';
  return out;
}

// A token splits at the space that the encoder writes, and also at a line end, which stands
// between tokens only where a file spreads them over several lines.
constexpr bool IsSeparator(char ch) { return ch == ' ' || ch == '\r' || ch == '\n'; }

}  // namespace

bool EncodeText(std::u16string_view text, std::string& out) {
  if (text.size() > kMaxEncodeLength) return false;
  const std::size_t start = out.size();
  out.resize(start + text.size() * kMaxTokenLength);
  char* cursor = out.data() + start;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t ch = text[i];
    if (IsHighSurrogate(ch) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      ++i;  // a character beyond U+FFFF has no code and becomes one "?"
      cursor = WriteToken(kUnmappableCode, cursor);
    } else {
      cursor = WriteToken(CodeOf(ch), cursor);
    }
  }
  out.resize(static_cast<std::size_t>(cursor - out.data()));
  return true;
}

std::u16string DecodeScript(std::string_view encoded) {
  std::u16string text;
  // A well-formed file has one space per character, so this is the exact size and no more.
  text.reserve(static_cast<std::size_t>(std::count(encoded.begin(), encoded.end(), ' ')) + 1);

  constexpr std::int32_t kTooLarge = 1 << 20;  // far outside -32768 to 65535, and no overflow
  std::size_t i = 0;
  const std::size_t n = encoded.size();
  while (i < n) {
    while (i < n && IsSeparator(encoded[i])) ++i;
    if (i == n) break;
    const bool negative = encoded[i] == '-';
    if (negative) ++i;
    std::int32_t value = 0;
    std::size_t digits = 0;
    while (i < n && encoded[i] >= '0' && encoded[i] <= '9') {
      if (value < kTooLarge) value = value * 10 + (encoded[i] - '0');
      ++digits;
      ++i;
    }
    const bool wholeToken = i == n || IsSeparator(encoded[i]);
    if (!wholeToken) {
      // Not a plain number: skip the rest of the token, which adds nothing.
      while (i < n && !IsSeparator(encoded[i])) ++i;
      continue;
    }
    if (digits == 0) continue;  // a lone minus sign
    if (negative) value = -value;
    if (value >= -32768 && value <= 65535) text.push_back(CharOf(value));
  }
  return text;
}

}  // namespace scriptfile

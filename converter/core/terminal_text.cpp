/*
 * Rewrites a byte string front to back so that a terminal prints it instead of acting on it.
 * TerminalSafe settles ASCII itself and gives other bytes to SequenceAt, whose code point Harmful
 * then judges.
 */
#include "terminal_text.h"

#include <cstdint>

namespace storyconvert {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

constexpr bool Harmful(std::uint32_t cp) {
  return (cp >= 0x80 && cp <= 0x9F) || (cp >= 0x202A && cp <= 0x202E) ||
         (cp >= 0x2066 && cp <= 0x2069) || cp == 0x2028 || cp == 0x2029;
}

// The length of the well-formed UTF-8 sequence at the start of `s` and its code point, or 0.
std::size_t SequenceAt(std::string_view s, std::uint32_t& cp) {
  const auto b = static_cast<unsigned char>(s[0]);
  std::size_t length = 0;
  std::uint32_t min = 0;
  // C0 and C1 could only begin overlong forms and F5 upwards would pass U+10FFFF, so no branch
  // accepts them.
  if (b >= 0xC2 && b <= 0xDF) {
    cp = b & 0x1Fu, length = 2, min = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    cp = b & 0x0Fu, length = 3, min = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    cp = b & 0x07u, length = 4, min = 0x10000;
  } else {
    return 0;
  }
  if (s.size() < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto c = static_cast<unsigned char>(s[k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3Fu);
  }
  // E0 80 80 has the right shape but decodes to 0, below its minimum of 0x800; ED A0 80 gives the
  // surrogate D800.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::string TerminalSafe(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const auto b = static_cast<unsigned char>(bytes[0]);
    if (b < 0x20 || b == 0x7F) {
      out += '^';
      // Flipping bit 6 turns 0x1B into 0x5B, "[", and 0x7F into 0x3F, "?".
      out += static_cast<char>(b ^ 0x40);  // ESC is ^[, DEL is ^?
      bytes.remove_prefix(1);
    } else if (b < 0x80) {
      out += static_cast<char>(b);
      bytes.remove_prefix(1);
    } else {
      std::uint32_t cp = 0;
      const std::size_t length = SequenceAt(bytes, cp);
      if (length == 0 || Harmful(cp)) {
        out += kReplacement;
        // A malformed byte is dropped alone, so a valid character right behind it survives.
        bytes.remove_prefix(length == 0 ? 1 : length);
      } else {
        out += bytes.substr(0, length);
        bytes.remove_prefix(length);
      }
    }
  }
  return out;
}

}  // namespace storyconvert

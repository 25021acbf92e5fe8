#pragma once
// Code page 932 (Shift_JIS) exactly as Windows converts it, from the code page's published table.
//
// A character code is the signed 16-bit value that a .tvn token holds: a single byte as 0 to 255,
// a double-byte character as lead * 256 + trail - 65536 (always negative).
//
// Policy for what has no mapping: a character with no code encodes to "?" (63), and a surrogate
// pair, which the code page cannot hold, to one "?"; a code that names no character (a lone lead
// byte, an unassigned double-byte code) decodes to U+30FB, the code page's own default. Codes from
// 256 to 65535 are read as the double-byte code of their two bytes.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace scriptfile {

inline constexpr std::int16_t kUnmappableCode = 63;      // "?"
inline constexpr char16_t kUndecodableChar = u'\u30FB';  // katakana middle dot

// The code of one UTF-16 unit; kUnmappableCode when it has none (lone surrogates included).
std::int16_t CodeOf(char16_t ch) noexcept;

// True when text[i] (i < text.size()) and text[i + 1] are a surrogate pair: one character
// beyond U+FFFF. The high half is tested first, as nearly every unit is not one.
constexpr bool IsSurrogatePairAt(std::u16string_view text, std::size_t i) noexcept {
  return text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
         text[i + 1] <= 0xDFFF;
}

// The code of the character that starts at text[i], a surrogate pair being one character with
// no code; `i` is left on the character's last unit, so that a loop's ++i goes on after it.
std::int16_t CodeAt(std::u16string_view text, std::size_t& i) noexcept;

// The character of a code, taken modulo 65536; kUndecodableChar when the code names none.
char16_t CharOf(std::int32_t code) noexcept;

}  // namespace scriptfile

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

#include <cstdint>

namespace scriptfile {

inline constexpr std::int16_t kUnmappableCode = 63;      // "?"
inline constexpr char16_t kUndecodableChar = u'\u30FB';  // katakana middle dot

// The code of one UTF-16 unit; kUnmappableCode when it has none (lone surrogates included).
std::int16_t CodeOf(char16_t ch) noexcept;

// The character of a code, taken modulo 65536; kUndecodableChar when the code names none.
char16_t CharOf(std::int32_t code) noexcept;

}  // namespace scriptfile

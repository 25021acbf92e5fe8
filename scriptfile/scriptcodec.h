#pragma once
// The .tvn encoding: every character of the story as the decimal token of its code page 932 code,
// each token followed by one space ("65 -32096 13 10 " for "Aあ" and its CR LF).

#include <cstddef>
#include <string>
#include <string_view>

namespace scriptfile {

// The longest text that one EncodeText call takes: a source line with its CR LF.
inline constexpr std::size_t kMaxEncodeLength = 32767;
// The longest line of a story, in UTF-16 units: with its CR LF it is what one EncodeText takes.
inline constexpr std::size_t kLongestLine = kMaxEncodeLength - 2;

// Appends the encoded text of `text` to `out` and returns true; returns false and appends
// nothing when `text` holds more than kMaxEncodeLength UTF-16 units.
[[nodiscard]] bool EncodeText(std::u16string_view text, std::string& out);

// Decodes the text read from a .tvn. Never fails: tokens that give no code add nothing, a code
// that names no character adds U+30FB, and decoding always goes on with the next token.
std::u16string DecodeScript(std::string_view encoded);

}  // namespace scriptfile

#pragma once
// The .tvn encoding: every character of the story as the decimal token of its code page 932 code,
// each token followed by one space ("65 -32096 13 10 " for "Aあ" and its CR LF).

#include <cstddef>
#include <cstdint>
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

// The token of `code` with its space, packed for copying eight bytes at a time: the token's text
// in the low seven bytes (its first character lowest), its length in the top byte.
std::uint64_t PackedTokenOf(std::int16_t code);

// Decodes the text read from a .tvn. Never fails: tokens that give no code add nothing, a code
// that names no character adds U+30FB, and decoding always goes on with the next token.
std::u16string DecodeScript(std::string_view encoded);

// The decoded text as the bytes of a file: UTF-8, or code page 932 (each character by its code,
// as the converter reads such a file back).
enum class TextForm { kUtf8, kCodePage932 };

// `text` in code page 932 bytes, each UTF-16 unit by its code as DecodeScriptInto writes the
// kCodePage932 form: what a decoded story text holds as a file in that form.
std::string CodePage932Bytes(std::u16string_view text);

// The most that decoding `encodedBytes` bytes gives: UTF-16 units, and bytes of either form (a
// few bytes of room past the end included, which DecodeScriptInto may write over).
std::size_t DecodedUnitsAtMost(std::size_t encodedBytes);
std::size_t DecodedBytesAtMost(std::size_t encodedBytes);

// A token splits at the space that the encoder writes, and also at a line end, which stands
// between tokens only where a file spreads them over several lines.
constexpr bool IsSeparator(char ch) { return ch == ' ' || ch == '\r' || ch == '\n'; }

// DecodeScript written at `out`, which has room for DecodedUnitsAtMost(encoded.size()) units
// (or DecodedBytesAtMost bytes in `form`); returns the end of what was written. Decoding the
// pieces of a text cut just after a separator (a space, CR or LF), one after another, gives
// what decoding the whole does.
char16_t* DecodeScriptInto(std::string_view encoded, char16_t* out);
char* DecodeScriptInto(std::string_view encoded, TextForm form, char* out);

}  // namespace scriptfile

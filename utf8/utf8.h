#pragma once
// UTF-8 and the UTF-16 that the story is held in. Bytes that should be UTF-8 are read with each
// malformed byte as one U+FFFD, so that whatever a file holds reads as text, and a text is written
// with each lone surrogate, which UTF-8 cannot hold, as U+FFFD.

#include <cstddef>
#include <string>
#include <string_view>

namespace utf8 {

// The code point at `i` of UTF-16 text, a pair of surrogates read as one, and `i` moved past it;
// a lone surrogate is given as it is.
char32_t NextCodePoint(std::u16string_view text, std::size_t& i);

// True for the code points of UTF-16's surrogates, which no UTF-8 holds.
constexpr bool IsSurrogate(char32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }

// Appends the UTF-8 of `cp`, one to four bytes; `cp` is no surrogate.
void AppendUtf8(char32_t cp, std::string& out);

// UTF-8 of `text` as it stands (lone surrogates as U+FFFD), for files, not for the terminal.
std::string Utf8Of(std::u16string_view text);

// The inverse of Utf8Of for bytes that should be UTF-8: each byte of a malformed sequence
// (overlong, surrogate, beyond U+10FFFF, cut short) reads as one U+FFFD.
std::u16string Utf16Of(std::string_view bytes);

// The length of the well-formed UTF-8 sequence at `at` of `bytes` (at < size), with its code
// point in `cp`; 0 when the bytes there are malformed (overlong, surrogate, beyond U+10FFFF, cut
// short).
std::size_t NextUtf8(std::string_view bytes, std::size_t at, char32_t& cp);

// True when `bytes` hold no malformed sequence, so that Utf16Of gives no U+FFFD of its own.
bool IsWellFormedUtf8(std::string_view bytes);

// IsWellFormedUtf8 of bytes handed over a piece at a time, in order, a character perhaps split
// between two pieces: the same answer as of them all at once.
class Utf8Pieces {
 public:
  void Add(std::string_view bytes);
  bool WellFormed() const { return m_wellFormed && IsWellFormedUtf8(m_pending); }
  // True once a malformed sequence was seen, whatever the bytes still to come: unlike
  // !WellFormed(), a character that the last piece cut does not count.
  bool Broken() const { return !m_wellFormed; }

 private:
  std::string m_pending;  // the start of a character that may go on in the next piece
  bool m_wellFormed = true;
};

}  // namespace utf8

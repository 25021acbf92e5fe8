#pragma once
// Text for the terminal. A story is the author's text, and a file name is whatever the file
// system holds: either may carry ESC, other control characters or bidi overrides that a
// terminal would act on. Everything the programs print on a terminal that holds story text or a
// file name goes through here, so none of it can move the cursor, change the title or reorder the
// line.
//
// C0 controls (TAB, CR and LF included) and DEL are shown in caret notation (ESC as ^[, DEL as
// ^?); C1 controls, the bidi embedding, override and isolate controls, the line and paragraph
// separators and lone surrogates are shown as U+FFFD.

#include <cstddef>
#include <string>
#include <string_view>

namespace terminaltext {

// UTF-8 of `text` with every character that a terminal could act on made harmless.
std::string TerminalSafe(std::u16string_view text);

// The same for bytes that should be UTF-8 (file names, arguments): a malformed byte is U+FFFD.
std::string TerminalSafeBytes(std::string_view bytes);

// The code point at `i` of UTF-16 text, a pair of surrogates read as one, and `i` moved past it;
// a lone surrogate is given as it is.
char32_t NextCodePoint(std::u16string_view text, std::size_t& i);

// Columns that a character takes in a terminal: 2 for the wide East Asian forms, 0 for
// combining marks, 1 otherwise.
int DisplayWidth(char32_t ch);

// `text` as TerminalSafe gives it, cut to at most `columns` terminal columns; a cut ends with
// "…" so that the reader sees that the line goes on.
std::string TerminalSafeFitted(std::u16string_view text, int columns);

// UTF-8 of `text` as it stands (lone surrogates as U+FFFD), for files, not for the terminal.
std::string Utf8Of(std::u16string_view text);

// The inverse of Utf8Of for bytes that should be UTF-8: each byte of a malformed sequence
// (overlong, surrogate, beyond U+10FFFF, cut short) reads as one U+FFFD.
std::u16string Utf16Of(std::string_view bytes);

// True when `bytes` hold no malformed sequence, so that Utf16Of gives no U+FFFD of its own.
bool IsWellFormedUtf8(std::string_view bytes);

// IsWellFormedUtf8 of bytes handed over a piece at a time, in order, a character perhaps split
// between two pieces: the same answer as of them all at once.
class Utf8Pieces {
 public:
  void Add(std::string_view bytes);
  bool WellFormed() const { return m_wellFormed && IsWellFormedUtf8(m_pending); }

 private:
  std::string m_pending;  // the start of a character that may go on in the next piece
  bool m_wellFormed = true;
};

}  // namespace terminaltext

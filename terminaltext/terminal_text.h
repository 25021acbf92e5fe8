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

#include <string>
#include <string_view>

namespace terminaltext {

// UTF-8 of `text` with every character that a terminal could act on made harmless.
std::string TerminalSafe(std::u16string_view text);

// The same for bytes that should be UTF-8 (file names, arguments): a malformed byte is U+FFFD.
std::string TerminalSafeBytes(std::string_view bytes);

// True when TerminalSafeBytes gives `bytes` back as they are; takes no memory.
bool IsTerminalSafeBytes(std::string_view bytes);

// Columns that a character takes in a terminal: 2 for the wide East Asian forms, 0 for
// combining marks, 1 otherwise.
int DisplayWidth(char32_t ch);

// `text` as TerminalSafe gives it, cut to at most `columns` terminal columns; a cut ends with
// "…" so that the reader sees that the line goes on.
std::string TerminalSafeFitted(std::u16string_view text, int columns);

}  // namespace terminaltext

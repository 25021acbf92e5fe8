#pragma once
// The one way to standard error for tessivel, tessconv and tessplay. Every message they print
// there (usage errors, failures, the toolkit's own warnings) goes through here, so that nothing a
// file name, an option or a story holds can act on the terminal, and all of it is UTF-8.

#include <cstdio>
#include <string>
#include <string_view>

namespace terminaltext {

// `text` line by line as TerminalSafeBytes gives it, its line feeds and tabs kept as they are: a
// message may be several lines (a usage error and its help), and a tab only moves on along the
// line (Qt indents with one).
std::string TerminalSafeLines(std::string_view text);

// Writes `text` to `to` as TerminalSafeLines gives it, and flushes it. A text that is safe as it
// stands is written without taking memory, so that running out of memory can still be said.
void WriteSafely(std::FILE* to, std::string_view text);

// WriteSafely to standard error.
void SayOnStandardError(std::string_view text);

// The C library's own texts (strerror and the like) in UTF-8, whatever the locale's character
// set: every other text the programs write is UTF-8, and a message is one character set. Called
// once at the start, before any such text is asked for.
void TakeSystemTextsInUtf8();

}  // namespace terminaltext

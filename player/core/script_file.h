#pragma once
// Reading a story (a .tvn, or a story text named on the command line) with the window's
// feedback; a .tvn's lines are read by storyfiles::ReadScriptLines.

#include <string>
#include <string_view>

#include "engine/story_state.h"
#include "player/core/player_window.h"

namespace player {

// Reads the story at `path` under the busy pointer and the title "Now Loading...", decoding it
// in one pass, a piece at a time, so that the file's bytes are never held whole. A complete read
// puts the default pointer back and switches FlagA to FlagC off; a failed one leaves the busy
// pointer and the flags as they were. Returns the text that DecodeScript gives of the lines
// read, empty when nothing was. The caller's decode step then only shows its feedback.
std::u16string ReadScriptFileDecoded(const std::string& path, PlayerWindow& window,
                                     engine::StoryState& state);

// Reads the story text at `path`, named on the command line, under the busy pointer and the
// title "Now Loading..." as a .tvn is read, by the converter's own rules: what comes back is the
// script that reading and decoding the .tvn tessconv would write gives, and nothing is written
// (storyfiles::ReadStoryScript gives it without the .tvn in between, a piece at a time). A complete
// read puts the default pointer back and switches FlagA to FlagC off. A text that cannot be read,
// holds a line too long to convert, or holds nothing gives the empty string, leaves the busy
// pointer and the flags as they were, and puts the reason in `failure`: "PATH: cannot read: CAUSE",
// "PATH:LINE: line too long: ..." or "PATH: the story is empty ...".
std::u16string ReadStoryTextNamed(const std::string& path, PlayerWindow& window,
                                  engine::StoryState& state, std::string& failure);

// Reads the story at `path` again, for --watch, as the open command read it (a .tvn unless its
// name ends in .txt), but with nothing shown in the window and the flags left alone: its script,
// or empty with the reason in `failure` when the file cannot be read whole, holds a line too long
// or holds no story. A .tvn read only in part is a failure here, not the lines before it. `book`:
// the file is a book, read as ReadBookNamed reads it.
std::u16string ReadStoryAgain(const std::string& path, bool book, std::string& failure);
// Reads the book at `path` (a web novel saved as text or an Aozora Bunko text, UTF-8 or code page
// 932) as ReadStoryTextNamed reads a story text, once book::MakeBookStory has made it into one
// with its default options: the lines fitted to the strip, the chapters' headings labels, nothing
// acting as a marker. Nothing is written. A book that cannot be read or made into a story gives
// the empty string and the reason in `failure`, as ReadStoryTextNamed does.
std::u16string ReadBookNamed(const std::string& path, PlayerWindow& window,
                             engine::StoryState& state, std::string& failure);

// Begins making the book at `path` into its script on a thread of its own, while the window is
// made: the next read of that path by ReadBookNamed or ReadStoryAgain takes what it made,
// waiting for it under "Now Loading..." as for a book it read itself.
void ReadBookAhead(const std::string& path);

inline constexpr std::u16string_view kLoadingTitle = u"Now Loading...";

}  // namespace player

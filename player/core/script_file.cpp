#include "player/core/script_file.h"

#include <future>
#include <optional>
#include <system_error>
#include <utility>

#include "book/book_story.h"
#include "scriptfile/scriptcodec.h"
#include "storyfiles/script_lines.h"
#include "storyfiles/story_files.h"
#include "storyfiles/story_input.h"
#include "storyfiles/story_name.h"
#include "storyfiles/story_script.h"
#include "terminaltext/terminal_text.h"
#include "tessivel/translation/language.h"
#include "tessivel/translation/translation.h"

namespace player {

namespace {

using tessivel::Fill;
using tessivel::Tr;

// What a complete read does beside giving the text.
void EndRead(PlayerWindow& window, engine::StoryState& state) {
  window.SetPointer(Pointer::kDefault);
  state.FlagA = engine::kFlagOff;
  state.FlagB = engine::kFlagOff;
  state.FlagC = engine::kFlagOff;
}

// Small pieces: the pieces in flight stay a few hundred kilobytes beside the script.
constexpr std::size_t kPiece = std::size_t{1} << 18;

std::string CannotRead(const std::string& path, int error) {
  // Not errno values: strerror would only say "Unknown error -1".
  const std::string cause =
      error == storyfiles::kNotOrdinaryFile    ? std::string(Tr("not an ordinary file"))
      : error == storyfiles::kChangedWhileRead ? std::string(Tr("it changed while it was read"))
                                               : tessivel::SystemText(error);
  return terminaltext::TerminalSafeBytes(path) + ": " +
         Fill(Tr("cannot read: {cause}"), {{"cause", cause}});
}

std::string Empty(const std::string& path) {
  return terminaltext::TerminalSafeBytes(path) + ": " +
         Tr("the story is empty: there is nothing to read");
}

// A book's script as book::ReadBookScript makes it: what stopped the reading, or why no story
// was made of it, or its script.
struct MadeBook {
  int error = 0;
  std::string failure;
  storyfiles::StoryScript story;
};

MadeBook MakeBook(const std::string& path) {
  MadeBook made;
  made.error = book::ReadBookScript(path, book::BookOptions{}, made.story, made.failure);
  return made;
}

// The book that ReadBookAhead began: one at a time, taken by the first read of its path.
struct BookAhead {
  std::string path;
  std::future<MadeBook> made;
};
std::optional<BookAhead>& Ahead() {
  static std::optional<BookAhead> ahead;
  return ahead;
}

MadeBook ReadBook(const std::string& path) {
  std::optional<BookAhead>& ahead = Ahead();
  if (ahead && ahead->path == path) {
    MadeBook made = ahead->made.get();
    ahead.reset();
    return made;
  }
  return MakeBook(path);
}

// The story text at `path` (`book`: the story of the book there) by the converter's rules,
// decoded straight into its script, or empty with the reason in `failure`.
std::u16string StoryTextOf(const std::string& path, bool book, std::string& failure) {
  storyfiles::StoryScript story;
  if (book) {
    MadeBook made = ReadBook(path);
    if (made.error != 0) {
      failure = CannotRead(path, made.error);
      return {};
    }
    if (!made.failure.empty()) {
      failure = terminaltext::TerminalSafeBytes(path) + ": " +
                terminaltext::TerminalSafeBytes(made.failure);
      return {};
    }
    story = std::move(made.story);
  } else if (const int error = storyfiles::ReadStoryScript(path, story); error != 0) {
    failure = CannotRead(path, error);
    return {};
  }
  if (story.longLine != 0) {
    failure = terminaltext::TerminalSafeBytes(path) + ":" + std::to_string(story.longLine) + ": " +
              Fill(Tr("line too long: a line holds at most {longest} characters"),
                   {{"longest", std::to_string(scriptfile::kLongestLine)}});
    return {};
  }
  if (story.script.empty()) {
    failure = Empty(path);
    return {};
  }
  return std::move(story.script);
}

}  // namespace

std::u16string ReadScriptFileDecoded(const std::string& path, PlayerWindow& window,
                                     engine::StoryState& state) {
  window.SetPointer(Pointer::kBusy);
  window.SetTitle(kLoadingTitle);
  std::u16string script;
  if (storyfiles::ReadScriptOfEncoded(path, script, nullptr, kPiece) == 0) {
    EndRead(window, state);
    return script;
  }
  // A file that failed to open or to be read to its end (which may say more of what it is)
  // gives what it has always given: the lines read before the failure, decoded.
  std::string lines;
  if (storyfiles::ReadScriptLines(path, lines) == storyfiles::ReadOutcome::kRead) {
    EndRead(window, state);
  }
  return scriptfile::DecodeScript(lines);
}

namespace {

std::u16string ReadNamed(const std::string& path, PlayerWindow& window, engine::StoryState& state,
                         std::string& failure, bool book) {
  window.SetPointer(Pointer::kBusy);
  window.SetTitle(kLoadingTitle);
  std::u16string script = StoryTextOf(path, book, failure);
  if (failure.empty()) EndRead(window, state);
  return script;
}

}  // namespace

std::u16string ReadStoryTextNamed(const std::string& path, PlayerWindow& window,
                                  engine::StoryState& state, std::string& failure) {
  return ReadNamed(path, window, state, failure, false);
}

void ReadBookAhead(const std::string& path) {
  try {
    Ahead().emplace(BookAhead{path, std::async(std::launch::async, MakeBook, path)});
  } catch (const std::system_error&) {
    // No thread to be had: the book is read when it is opened.
    Ahead().reset();
  }
}

std::u16string ReadBookNamed(const std::string& path, PlayerWindow& window,
                             engine::StoryState& state, std::string& failure) {
  return ReadNamed(path, window, state, failure, true);
}

std::u16string ReadStoryAgain(const std::string& path, bool book, std::string& failure) {
  if (book || storyfiles::IsStoryTextName(path)) return StoryTextOf(path, book, failure);
  std::u16string script;
  if (const int error = storyfiles::ReadScriptOfEncoded(path, script, nullptr, kPiece);
      error != 0) {
    failure = CannotRead(path, error);
    return {};
  }
  if (script.empty()) failure = Empty(path);
  return script;
}

}  // namespace player

#include "player/core/script_file.h"

#include <cstring>

#include "book/book_story.h"
#include "scriptfile/scriptcodec.h"
#include "storyfiles/script_lines.h"
#include "storyfiles/story_files.h"
#include "storyfiles/story_input.h"
#include "terminaltext/terminal_text.h"

namespace player {

namespace {

// What a complete read does beside giving the text.
void EndRead(PlayerWindow& window, engine::StoryState& state) {
  window.SetPointer(Pointer::kDefault);
  state.FlagA = engine::kFlagOff;
  state.FlagB = engine::kFlagOff;
  state.FlagC = engine::kFlagOff;
}

}  // namespace

std::u16string ReadScriptFileDecoded(const std::string& path, PlayerWindow& window,
                                     engine::StoryState& state) {
  window.SetPointer(Pointer::kBusy);
  window.SetTitle(kLoadingTitle);
  std::u16string script;
  // Small pieces: the pieces in flight stay a few hundred kilobytes beside the script.
  constexpr std::size_t kPiece = std::size_t{1} << 18;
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

// What a story text named on the command line is made of before it is read as one: its bytes
// as they are, or the story of a book. False, with the reason in `failure`, when there is none.
using MakeStoryText = bool (*)(std::string& bytes, std::string& failure);

bool AsItIs(std::string& /*bytes*/, std::string& /*failure*/) { return true; }

bool BookOf(std::string& bytes, std::string& failure) {
  book::BookStory story = book::MakeBookStory(bytes, book::BookOptions{});
  if (!story.ok) {
    failure = std::move(story.failure);
    return false;
  }
  bytes = std::move(story.text);
  return true;
}

std::u16string ReadNamed(const std::string& path, PlayerWindow& window, engine::StoryState& state,
                         std::string& failure, MakeStoryText make) {
  window.SetPointer(Pointer::kBusy);
  window.SetTitle(kLoadingTitle);
  const std::string shownPath = terminaltext::TerminalSafeBytes(path);
  std::string bytes;
  if (const storyfiles::FileResult read = storyfiles::ReadWholeFile(path, bytes); !read) {
    // Not errno values: strerror would only say "Unknown error -1".
    failure = shownPath + ": cannot read: " +
              (read.error == storyfiles::kNotOrdinaryFile    ? "not an ordinary file"
               : read.error == storyfiles::kChangedWhileRead ? "it changed while it was read"
                                                             : std::strerror(read.error));
    return {};
  }
  if (std::string why; !make(bytes, why)) {
    failure = shownPath + ": " + terminaltext::TerminalSafeBytes(why);
    return {};
  }
  storyfiles::StoryText story = storyfiles::ReadStoryText(bytes);
  bytes.clear();
  bytes.shrink_to_fit();
  if (const std::size_t tooLong = storyfiles::FirstLineTooLong(story); tooLong != 0) {
    failure = shownPath + ":" + std::to_string(tooLong) + ": line too long: a line holds at most " +
              std::to_string(scriptfile::kLongestLine) + " characters";
    return {};
  }
  if (story.script.empty()) {
    failure = shownPath + ": the story is empty: there is nothing to read";
    return {};
  }
  EndRead(window, state);
  return std::move(story.script);
}

}  // namespace

std::u16string ReadStoryTextNamed(const std::string& path, PlayerWindow& window,
                                  engine::StoryState& state, std::string& failure) {
  return ReadNamed(path, window, state, failure, AsItIs);
}

std::u16string ReadBookNamed(const std::string& path, PlayerWindow& window,
                             engine::StoryState& state, std::string& failure) {
  return ReadNamed(path, window, state, failure, BookOf);
}

}  // namespace player

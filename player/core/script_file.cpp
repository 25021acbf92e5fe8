#include "player/core/script_file.h"

#include <cstring>

#include "scriptfile/scriptcodec.h"
#include "storyfiles/script_lines.h"
#include "storyfiles/story_files.h"
#include "storyfiles/story_input.h"
#include "storyfiles/story_script.h"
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

// The story text's script, or the empty string and the reason in `failure`.
std::u16string ScriptOrFailure(const std::string& shownPath, storyfiles::StoryScript& story,
                               PlayerWindow& window, engine::StoryState& state,
                               std::string& failure) {
  if (story.longLine != 0) {
    failure = shownPath + ":" + std::to_string(story.longLine) +
              ": line too long: a line holds at most " + std::to_string(scriptfile::kLongestLine) +
              " characters";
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
  window.SetPointer(Pointer::kBusy);
  window.SetTitle(kLoadingTitle);
  const std::string shownPath = terminaltext::TerminalSafeBytes(path);
  storyfiles::StoryScript story;
  if (const int error = storyfiles::ReadStoryScript(path, story); error != 0) {
    // Not errno values: strerror would only say "Unknown error -1".
    failure = shownPath + ": cannot read: " +
              (error == storyfiles::kNotOrdinaryFile    ? "not an ordinary file"
               : error == storyfiles::kChangedWhileRead ? "it changed while it was read"
                                                        : std::strerror(error));
    return {};
  }
  return ScriptOrFailure(shownPath, story, window, state, failure);
}

std::u16string ReadStoryTextBytes(const std::string& name, std::string_view bytes,
                                  PlayerWindow& window, engine::StoryState& state,
                                  std::string& failure) {
  window.SetPointer(Pointer::kBusy);
  window.SetTitle(kLoadingTitle);
  storyfiles::StoryScript story = storyfiles::StoryScriptOf(bytes);
  return ScriptOrFailure(terminaltext::TerminalSafeBytes(name), story, window, state, failure);
}

}  // namespace player

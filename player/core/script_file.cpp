#include "player/core/script_file.h"

#include <cstring>

#include "scriptfile/scriptcodec.h"
#include "storyfiles/script_lines.h"
#include "storyfiles/story_files.h"
#include "storyfiles/story_input.h"
#include "terminaltext/terminal_text.h"
#include "tessivel/translation/language.h"
#include "tessivel/translation/translation.h"

namespace player {

using tessivel::Fill;
using tessivel::Tr;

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

std::u16string ReadStoryTextNamed(const std::string& path, PlayerWindow& window,
                                  engine::StoryState& state, std::string& failure) {
  window.SetPointer(Pointer::kBusy);
  window.SetTitle(kLoadingTitle);
  const std::string shownPath = terminaltext::TerminalSafeBytes(path);
  std::string bytes;
  if (const storyfiles::FileResult read = storyfiles::ReadWholeFile(path, bytes); !read) {
    // Not errno values: strerror would only say "Unknown error -1".
    const std::string cause = read.error == storyfiles::kNotOrdinaryFile
                                  ? std::string(Tr("not an ordinary file"))
                              : read.error == storyfiles::kChangedWhileRead
                                  ? std::string(Tr("it changed while it was read"))
                                  : tessivel::SystemText(read.error);
    failure = shownPath + ": " + Fill(Tr("cannot read: {cause}"), {{"cause", cause}});
    return {};
  }
  storyfiles::StoryText story = storyfiles::ReadStoryText(bytes);
  bytes.clear();
  bytes.shrink_to_fit();
  if (const std::size_t tooLong = storyfiles::FirstLineTooLong(story); tooLong != 0) {
    failure = shownPath + ":" + std::to_string(tooLong) + ": " +
              Fill(Tr("line too long: a line holds at most {longest} characters"),
                   {{"longest", std::to_string(scriptfile::kLongestLine)}});
    return {};
  }
  if (story.script.empty()) {
    failure = shownPath + ": " + Tr("the story is empty: there is nothing to read");
    return {};
  }
  EndRead(window, state);
  return std::move(story.script);
}

}  // namespace player

#include "player/core/script_file.h"

#include "storyfiles/script_lines.h"

namespace player {

std::string ReadScriptFile(PlayerWindow& window, engine::StoryState& state) {
  const std::optional<std::string> path = window.AskOpenFileName(kOpenStoryDialog);
  if (!path) return {};
  return ReadScriptFileNamed(*path, window, state);
}

std::string ReadScriptFileNamed(const std::string& path, PlayerWindow& window,
                                engine::StoryState& state) {
  window.SetPointer(Pointer::kBusy);
  window.SetTitle(kLoadingTitle);
  std::string lines;
  if (storyfiles::ReadScriptLines(path, lines) != storyfiles::ReadOutcome::kRead) return lines;
  window.SetPointer(Pointer::kDefault);
  state.FlagA = engine::kFlagOff;
  state.FlagB = engine::kFlagOff;
  state.FlagC = engine::kFlagOff;
  return lines;
}

}  // namespace player

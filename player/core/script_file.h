#pragma once
// ReadScriptFile: asking for a story and reading it, with the window's feedback; the file's
// lines are read by storyfiles::ReadScriptLines.

#include <string>
#include <string_view>

#include "player/core/player_window.h"
#include "player/engine/story_state.h"

namespace player {

// Asks for a story with the open-file dialog and reads it (ReadScriptFileNamed). Empty when the
// dialog was cancelled; the pointer, the title and the flags are then untouched.
std::string ReadScriptFile(PlayerWindow& window, engine::StoryState& state);

// Reads the story at `path` under the busy pointer and the title "Now Loading...". A complete
// read puts the default pointer back and switches FlagA to FlagC off; a failed one leaves the
// busy pointer and the flags as they were. Returns what was read, empty when nothing was.
std::string ReadScriptFileNamed(const std::string& path, PlayerWindow& window,
                                engine::StoryState& state);

inline constexpr std::u16string_view kLoadingTitle = u"Now Loading...";

}  // namespace player

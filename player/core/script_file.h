#pragma once
// Reading a .tvn: its lines, each followed by CR LF, as the bytes stand in the file.

#include <string>
#include <string_view>

#include "player/core/player_window.h"
#include "player/engine/story_state.h"

namespace player {

enum class ReadOutcome {
  kRead,          // the whole file
  kNotOpened,     // missing, not accessible, or not an ordinary file
  kFailedMidway,  // only the lines read before the failure
};

// Appends the lines of the file at `path` to `lines`, each followed by CR LF. A line ends at
// CR LF or at a lone CR; a lone LF stays inside its line; a last line without an end is kept.
// Anything but an ordinary file (a folder, a FIFO, a device) fails to open at once, without
// waiting for data.
ReadOutcome ReadScriptLines(const std::string& path, std::string& lines);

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

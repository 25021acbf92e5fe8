#pragma once
// Decoding a story that was read, with the window's feedback around it.

#include <string>
#include <string_view>

#include "player/core/player_window.h"

namespace player {

// Shows the busy pointer and "Now Loading...", decodes, and puts the default pointer back. The
// title is left for the first line of the story to replace.
std::u16string DecodeStep(PlayerWindow& window, std::string_view encoded);

// The decode step of a story that was decoded as it was read: the same feedback, the work done.
std::u16string DecodeStep(PlayerWindow& window, std::u16string decoded);

}  // namespace player

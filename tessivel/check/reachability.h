#pragma once
// Which lines a reader can ever be shown, whatever the flags and whatever the choices.
//
// The search walks the states (position a step reads from, the five flags) that the player can
// be in, from the first line with flags A to C off (a successful read switches them off) and D
// and E either way (they keep what an earlier story left). Each position is taken apart once,
// so the work grows with the positions times the 32 flag values, not with the paths.

#include <vector>

#include "tessivel/check/script_map.h"

namespace tessivel {

// For every line (index 0 is line 1), whether some reader reaches it: a step reads it from its
// start, or a choice continues the story inside it.
std::vector<bool> ReachedLines(ScriptMap& map);

}  // namespace tessivel

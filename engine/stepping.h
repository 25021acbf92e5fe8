#pragma once
// The stepping engine: reads the story one line at a time and applies the line's markers.
//
// A line is read as: [label] display text >> jump :: commands ?? choices. Each part runs to the
// end of what is left of the line when it is taken off, from the choice part backwards.

#include <cstdint>

#include "engine/story_state.h"
#include "engine/title_sink.h"

namespace engine {

// Shows the line at state.ScriptPos in the title, applies its markers, and returns the position
// from which the next step reads: the next line, the line break in front of a jump's target, or
// 0 when the story stops or there is nothing to read. The caller stores it in ScriptPos.
std::int32_t StepScript(StoryState& state, TitleSink& title);

// Answers the pending choice with its item numbered `index` (0 for the digit 1): continues the
// story behind that target's text in its line. A missing or empty item, or one that starts no
// line of the script, changes nothing and leaves the choice pending. Returns the 1-based
// position that the step read from, or 0 when nothing changed.
std::int32_t ChooseItem(StoryState& state, TitleSink& title, int index);

// Whether the step that reads from the 1-based position `pos` of `script` shows a line that
// began with a label: the line it reads in, from its very start (a choice reads from behind its
// target's text), begins with one. The empty line in front of a jump's target begins with none.
bool ReadsLabelLine(std::u16string_view script, std::int32_t pos);

// The 1-based position of the first CR LF in `text` that is followed by `target`, or 0.
std::int32_t FindTarget(std::u16string_view text, std::u16string_view target);

}  // namespace engine

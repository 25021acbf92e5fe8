#pragma once
// The rules a story's state keeps whatever the keys were, shared by the targets that drive the
// engine: through StepScript itself (stepping) and through the player's handlers (player).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/story_state.h"
#include "fuzz/fuzz_check.h"

namespace fuzz {

// A place a step may read from: the start, the start of a line, behind the last line end, or
// the CR of a line break in front of a jump's target.
inline bool IsReadingPlace(std::u16string_view story, std::int32_t pos) {
  if (pos == 0 || pos == 1) return true;
  if (pos < 0 || static_cast<std::size_t>(pos) > story.size() + 1) return false;
  const auto at = static_cast<std::size_t>(pos - 1);  // 0-based, 1 to the story's size
  const bool lineStart = at >= 2 && story[at - 2] == u'\r' && story[at - 1] == u'\n';
  const bool lineBreak = at + 1 < story.size() && story[at] == u'\r' && story[at + 1] == u'\n';
  return lineStart || lineBreak;
}

// Part of one line of the story with no blank at either end: what a shown title or a pending
// choice is taken from.
inline bool IsTrimmedPartOfALine(std::u16string_view text, std::u16string_view story) {
  if (text.find(u"\r\n") != std::u16string_view::npos) return false;
  if (!text.empty() && (text.front() == u' ' || text.back() == u' ')) return false;
  return story.find(text) != std::u16string_view::npos;
}

// ScriptPos is a place a step may read from, and every flag is on or off.
inline void CheckPlaceAndFlags(const engine::StoryState& state) {
  CHECK(IsReadingPlace(state.ScriptText, state.ScriptPos));
  for (std::int16_t flag : {state.FlagA, state.FlagB, state.FlagC, state.FlagD, state.FlagE}) {
    CHECK(flag == engine::kFlagOn || flag == engine::kFlagOff);
  }
}

}  // namespace fuzz

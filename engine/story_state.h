#pragma once
// The player's story state: the decoded script, where the next step reads, the pending choice
// and the five story flags. One instance lives as long as the player; a test starts from a fresh
// one.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/script_text.h"

namespace engine {

inline constexpr std::int16_t kFlagOn = -1;
inline constexpr std::int16_t kFlagOff = 0;

struct StoryState {
  // The whole story, each source line followed by CR LF.
  Script ScriptText;
  // 1-based position in ScriptText from which the next step reads; 0 once the story has stopped
  // or before it has started.
  std::int32_t ScriptPos = 0;
  // The targets of the pending choice, comma-separated; empty when no choice is pending.
  std::u16string ChoiceList;
  std::int16_t FlagA = kFlagOff;
  std::int16_t FlagB = kFlagOff;
  std::int16_t FlagC = kFlagOff;
  std::int16_t FlagD = kFlagOff;
  std::int16_t FlagE = kFlagOff;

  bool IsStoryLoaded() const { return !ScriptText.empty(); }
  bool IsChoicePending() const { return !ChoiceList.empty(); }
};

// The story flags by their bit in a flag set (bit 0 is FlagA), as commands, conditional jumps,
// the step record and a kept place number them.
inline constexpr std::array<std::int16_t StoryState::*, 5> kStoryFlags{
    &StoryState::FlagA, &StoryState::FlagB, &StoryState::FlagC, &StoryState::FlagD,
    &StoryState::FlagE};

// The flags that are on, as a flag set.
inline unsigned FlagsOn(const StoryState& state) {
  unsigned on = 0;
  for (std::size_t flag = 0; flag < kStoryFlags.size(); ++flag) {
    if (state.*kStoryFlags[flag] == kFlagOn) on |= 1u << flag;
  }
  return on;
}

// Turns on the flags of the flag set `on` and turns off the others.
inline void SetFlagsOn(StoryState& state, unsigned on) {
  for (std::size_t flag = 0; flag < kStoryFlags.size(); ++flag) {
    state.*kStoryFlags[flag] = ((on >> flag) & 1u) != 0 ? kFlagOn : kFlagOff;
  }
}

}  // namespace engine

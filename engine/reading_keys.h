#pragma once
// The keys a reader reads with, as Windows numbers its virtual keys, and what each one does in
// the story's present state. tessplay's window and tessivel's terminal both dispatch through
// ActionOf, so a key means the same everywhere it is read.

#include <cstdint>
#include <optional>

#include "engine/story_state.h"

namespace engine {

inline constexpr std::uint16_t kVkSpace = 0x20;
inline constexpr std::uint16_t kVkPageUp = 0x21;    // Windows' VK_PRIOR
inline constexpr std::uint16_t kVkPageDown = 0x22;  // Windows' VK_NEXT
inline constexpr std::uint16_t kVkUp = 0x26;
inline constexpr std::uint16_t kVkDown = 0x28;
inline constexpr std::uint16_t kVkTopRow0 = 0x30;  // '0' to '9' follow
inline constexpr std::uint16_t kVkNumpad0 = 0x60;  // keypad 0 to 9 follow

// The choice that a key answers: 0 for 1 through 4 for 5, on the top row or the keypad.
constexpr std::optional<int> ChoiceIndexOf(std::uint16_t keyCode) {
  for (const std::uint16_t zero : {kVkTopRow0, kVkNumpad0}) {
    if (keyCode >= zero + 1 && keyCode <= zero + 5) return keyCode - zero - 1;
  }
  return std::nullopt;
}

enum class Action {
  kNothing,
  kHide,      // Space: out of sight at once, in every state
  kChoose,    // a digit 1 to 5 while a choice is pending: KeyAction::choice is its index
  kStep,      // Down with a story loaded and no choice pending
  kOpen,      // Down with nothing loaded: the open command
  kBack,      // Up: the last step taken back
  kPageDown,  // PageDown with a story loaded and no choice pending: on to the next scene
  kPageUp,    // PageUp: back to the line that began this scene, or the scene before
};

struct KeyAction {
  Action action = Action::kNothing;
  int choice = 0;  // for kChoose, 0 for the digit 1

  friend bool operator==(const KeyAction&, const KeyAction&) = default;
};

// What `keyCode` does in `state`. Modifiers do not matter. Space hides in every state; while a
// choice is pending only the digits 1 to 5 answer it; Down reads on, or opens a story when none
// is loaded; Up takes a step back whenever there is a story or a pending choice to go back from.
// PageDown and PageUp go as Down and Up do, a scene at a time; PageDown opens nothing.
KeyAction ActionOf(std::uint16_t keyCode, const StoryState& state);

}  // namespace engine

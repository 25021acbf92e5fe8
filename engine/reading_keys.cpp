#include "engine/reading_keys.h"

namespace engine {

KeyAction ActionOf(std::uint16_t keyCode, const StoryState& state) {
  // Space first, so that a reader can always hide the story at once.
  if (keyCode == kVkSpace) return {Action::kHide};
  if (keyCode == kVkUp || keyCode == kVkPageUp) {
    if (!state.IsStoryLoaded() && !state.IsChoicePending()) return {};
    return {keyCode == kVkUp ? Action::kBack : Action::kPageUp};
  }
  if (state.IsChoicePending()) {
    if (const std::optional<int> index = ChoiceIndexOf(keyCode)) return {Action::kChoose, *index};
    return {};
  }
  if (keyCode == kVkPageDown) return {state.IsStoryLoaded() ? Action::kPageDown : Action::kNothing};
  if (keyCode != kVkDown) return {};
  return {state.IsStoryLoaded() ? Action::kStep : Action::kOpen};
}

}  // namespace engine

#include "engine/reading_keys.h"

namespace engine {

KeyAction ActionOf(std::uint16_t keyCode, const StoryState& state) {
  // Space first, so that a reader can always hide the story at once.
  if (keyCode == kVkSpace) return {Action::kHide};
  if (keyCode == kVkUp) {
    return state.IsStoryLoaded() || state.IsChoicePending() ? KeyAction{Action::kBack}
                                                            : KeyAction{};
  }
  if (state.IsChoicePending()) {
    if (const std::optional<int> index = ChoiceIndexOf(keyCode)) return {Action::kChoose, *index};
    return {};
  }
  if (keyCode != kVkDown) return {};
  return {state.IsStoryLoaded() ? Action::kStep : Action::kOpen};
}

}  // namespace engine

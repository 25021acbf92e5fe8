#pragma once
// The key codes that the player's window reacts to, as Windows numbers its virtual keys.

#include <cstdint>
#include <optional>

namespace player {

inline constexpr std::uint16_t kVkSpace = 0x20;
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

}  // namespace player

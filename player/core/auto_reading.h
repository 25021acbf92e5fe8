#pragma once
// Reading on by itself (`--auto SECONDS`): a Down every interval while a story is being read. It
// waits while a choice is pending, stops at the story's end and pauses while the window is
// hidden; every step, the reader's own included, starts the wait again. Time comes from the
// caller, so a test runs it on a clock of its own.

#include <chrono>
#include <optional>
#include <string_view>

#include "engine/story_state.h"

namespace player {

using SteadyTime = std::chrono::steady_clock::time_point;

// The shortest and the longest interval, in milliseconds.
inline constexpr std::chrono::milliseconds kShortestAutoInterval{500};
inline constexpr std::chrono::milliseconds kLongestAutoInterval{86'400'000};

// SECONDS as typed: a decimal number (digits, at most one point) from 0.5 to 86400, to the
// millisecond. Nothing for anything else ("1e3", "-1", "0,5", "nan", an empty text).
std::optional<std::chrono::milliseconds> ParseAutoInterval(std::string_view seconds);

class AutoReading {
 public:
  explicit AutoReading(std::chrono::milliseconds interval) : m_interval(interval) {}

  // The story moved at `now` (a step, a choice, Up, an open): the next Down is one interval on.
  void Restart(SteadyTime now) { m_since = now; }
  // The window was hidden or shown again at `now`; shown, the wait starts afresh.
  void SetHidden(bool hidden, SteadyTime now);
  // When the next Down is due; nothing while none is (no story, a choice, the end, hidden).
  std::optional<SteadyTime> Due(const engine::StoryState& state) const;

 private:
  std::chrono::milliseconds m_interval;
  SteadyTime m_since{};
  bool m_hidden = false;
};

}  // namespace player

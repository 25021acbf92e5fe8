#include "player/core/auto_reading.h"

#include <cstdint>

namespace player {

std::optional<std::chrono::milliseconds> ParseAutoInterval(std::string_view seconds) {
  // Whole seconds, then up to three decimals exactly; further decimals are checked for digits
  // and dropped (rounded down), so no floating point and no locale is involved.
  std::int64_t millis = 0;
  std::size_t at = 0;
  int wholeDigits = 0;
  for (; at < seconds.size() && seconds[at] >= '0' && seconds[at] <= '9'; ++at) {
    if (++wholeDigits > 6) return std::nullopt;  // beyond 86400 anyway
    millis = millis * 10 + (seconds[at] - '0');
  }
  millis *= 1000;
  int decimals = 0;
  if (at < seconds.size() && seconds[at] == '.') {
    ++at;
    std::int64_t scale = 100;
    for (; at < seconds.size() && seconds[at] >= '0' && seconds[at] <= '9'; ++at, ++decimals) {
      millis += (seconds[at] - '0') * scale;
      scale /= 10;
    }
    if (decimals == 0) return std::nullopt;
  }
  if (at != seconds.size() || wholeDigits == 0) return std::nullopt;
  const std::chrono::milliseconds interval(millis);
  if (interval < kShortestAutoInterval || interval > kLongestAutoInterval) return std::nullopt;
  return interval;
}

void AutoReading::SetHidden(bool hidden, SteadyTime now) {
  if (m_hidden && !hidden) m_since = now;
  m_hidden = hidden;
}

std::optional<SteadyTime> AutoReading::Due(const engine::StoryState& state) const {
  const bool reading = state.IsStoryLoaded() && !state.IsChoicePending() && state.ScriptPos > 0;
  if (!reading || m_hidden) return std::nullopt;
  return m_since + m_interval;
}

}  // namespace player

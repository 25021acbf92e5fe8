#pragma once
// The way a reader took through a story from its first line: the Downs and the answers, as
// compact as they come, so that the same way can be taken again on another text of the story
// (one the author has just saved, or one edited since its place was kept). Up takes the last
// step off the way, so it always leads to where the reader is.
//
// Kept as items of one number each: a run of Downs (its length) or an answer (its index). The
// encoded form is a byte of the flags the story was opened with, then each item as an unsigned
// LEB128 number, twice the run's length for a run and twice the index plus one for an answer.
// Beyond its bound in bytes the way is lost, not cut: a way without its beginning leads nowhere.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class StepTrail {
 public:
  // 64 KiB: a Down run of up to 63 and an answer take a byte each, so this is some 30,000
  // choices answered, far more than a story holds, and a place file stays small.
  static constexpr std::size_t kDefaultBound = std::size_t{64} << 10;

  explicit StepTrail(std::size_t boundBytes = kDefaultBound) : m_bound(boundBytes) {}

  // The story was opened with the flags `flagsOn` (bit 0 is FlagA) before its first line.
  void Start(unsigned flagsOn);
  void Down();
  void Answer(int index);
  // Up took the last step back.
  void Back();
  // The way is not known (a place kept without it): lost until the next Start.
  void Lose() {
    Start(m_flags);
    m_lost = true;
  }
  // Keeps only the first `steps` steps.
  void Cut(std::size_t steps);

  // One step of the way.
  struct Step {
    bool answer = false;
    int index = 0;  // for an answer, 0 for the digit 1
  };
  // Every step in order, until `take` returns false; the steps taken.
  template <class Take>
  std::size_t Walk(Take&& take) const {
    std::size_t taken = 0;
    for (const std::uint32_t item : m_items) {
      if ((item & 1u) != 0) {
        if (!take(Step{true, static_cast<int>(item >> 1)})) return taken;
        ++taken;
        continue;
      }
      for (std::uint32_t down = item >> 1; down > 0; --down) {
        if (!take(Step{})) return taken;
        ++taken;
      }
    }
    return taken;
  }

  unsigned StartFlags() const { return m_flags; }
  std::size_t Steps() const { return m_steps; }
  // The way grew beyond its bound: it is gone, and stays gone until the next Start.
  bool Lost() const { return m_lost; }
  std::size_t Bytes() const { return m_bytes; }

  // The encoded way; empty for a lost one.
  std::string Encode() const;
  // The way from its encoding: nothing for bytes that are not one, or one beyond `boundBytes`.
  static std::optional<StepTrail> Decode(std::string_view bytes,
                                         std::size_t boundBytes = kDefaultBound);

  friend bool operator==(const StepTrail& a, const StepTrail& b) {
    return a.m_flags == b.m_flags && a.m_lost == b.m_lost && a.m_items == b.m_items;
  }

 private:
  void Push(std::uint32_t item);
  void Pop();
  void SetBack(std::uint32_t item);

  std::size_t m_bound;
  unsigned m_flags = 0;
  std::vector<std::uint32_t> m_items;
  std::size_t m_steps = 0;
  std::size_t m_bytes = 1;  // the flags' byte
  bool m_lost = false;
};

}  // namespace engine

#pragma once
// Stories of any size for the benchmarks, in the shape a novel takes: chapters that open with a
// label line, lines of Japanese prose, and a jump at the end of each chapter to the next one.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct Story {
  // The script text: every line followed by CR LF, as the player holds it.
  std::u16string text;
  // 1-based position of a prose line near the middle, for a step that shows plain text.
  std::int32_t plainLine = 0;
  // 1-based position of the last chapter's jump line, whose target is the story's last chapter:
  // the farthest a jump can search.
  std::int32_t lastJumpLine = 0;
};

// A story of at least `characters` UTF-16 units (at least one chapter).
Story MakeStory(std::size_t characters);

// The story's lines without their CR LF, as the converter reads them from the source text.
std::vector<std::u16string> LinesOf(const std::u16string& text);

}  // namespace bench

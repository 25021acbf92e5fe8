#pragma once
// The map of a story: where a reader can go from where, drawn as a graph. A node is a stretch of
// lines that a reader reads in one go, from a line that a jump or choice reaches (or the first
// line) to the line that decides where the story goes next; the story's ends are nodes of their
// own. The edges are the ways on as the author wrote them, every flag value and every digit, and
// whether a stretch is ever shown comes from the checker's own reachability search.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tessivel/check/story_check.h"

namespace tessivel {

struct MapNode {
  enum class Kind {
    kBeginning,    // the stretch from the first line
    kStretch,      // a stretch that starts at a line of its own
    kEnd,          // the end word of one line
    kMissing,      // a target that begins no line: the story stops there
    kNoMoreLines,  // the story runs off its last line
  };
  Kind kind = Kind::kStretch;
  std::size_t firstLine = 0;  // 1-based; a stretch's lines, or the line of an end word
  std::size_t lastLine = 0;
  // The target texts that lead here, in the order the script first names them (a stretch that no
  // target leads to: the label of its first line, if it has one); a missing target's one text.
  std::vector<std::u16string> names;
  std::u16string_view shown;  // the first title a stretch shows that is not empty
  // The flags that the stretch's command parts leave on and off, read in line order (bit 0 is
  // A): what a reader who reads it through has switched.
  unsigned flagsOn = 0;
  unsigned flagsOff = 0;
  bool reached = true;                // some reader gets here
  std::vector<std::size_t> findings;  // indices into StoryMap::findings, in line order
};

struct MapEdge {
  enum class Kind {
    kJump,     // a plain jump
    kChoice,   // `number` is the digit, 1 to 5
    kFlagOn,   // a conditional jump with flag `number` (0 is A) on
    kFlagOff,  // and with it off
    kReadOn,   // the next line begins another stretch: the reader just reads on
    kEnd,      // the end word
  };
  std::size_t from = 0;  // node indices
  std::size_t to = 0;
  Kind kind = Kind::kJump;
  int number = 0;
};

struct StoryMap {
  std::vector<MapNode> nodes;  // the beginning first, then the stretches in line order, then ends
  std::vector<MapEdge> edges;  // by the node they leave, then as the line writes them
  std::vector<Finding> findings;      // what CheckStory finds
  std::vector<std::size_t> unplaced;  // findings on no node's line (the text behind the last line)
};

// Maps `script` (every line followed by CR LF, as the player steps through it); `authorText`
// (the story text, when there is one) is handed to CheckStory for the findings. The map's views
// point into `script`.
StoryMap MapStory(std::u16string_view script, std::u16string_view authorText = {});

}  // namespace tessivel

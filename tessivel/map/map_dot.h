#pragma once
// A story's map as Graphviz DOT text: the same map always gives the same text, byte for byte, so
// that it can be compared, kept and handed to any Graphviz layout.
//
// Stretches are rounded boxes named by the targets that lead to them, with their lines, their
// first title and the checker's findings on their lines; the ends (the end word, a target that
// begins no line, no more lines) are red octagons; what no reader is ever shown stands apart in
// the cluster "never shown", greyed. Choices are labelled with their digit, jumps on a flag with
// the flag and on or off, and reading on into the next stretch is dashed.

#include <string>
#include <string_view>

#include "tessivel/map/story_map.h"

namespace tessivel {

// The DOT text of `map`. `title` (the story's file name as given) labels the graph; it and the
// story's text are made harmless as for a terminal, valid UTF-8 and characters XML allows, and
// are drawn as written: an entity such as `&lt;` in them is shown as those four characters.
std::string MapDot(const StoryMap& map, std::string_view title);

}  // namespace tessivel

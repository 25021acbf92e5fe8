#pragma once
// A story's map drawn by Graphviz's library (libgvc): no program to find on PATH and no pipe to
// feed, and the package's dependency on the library is found from the binary. Graphviz lays the
// map out and draws it in a child process of its own, so that a fault inside Graphviz ends that
// child and never the program (dot 2.42 frees an edge list twice on some branching maps).

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "tessivel/map/story_map.h"

namespace tessivel {

enum class MapFormat { kDot, kSvg, kPng };

// Up to this many nodes the map is laid out by dot, whose ranks follow the story from its
// beginning; a larger one by dot only when it nearly reads straight on (below), else by sfdp,
// whose time grows about as n log n. dot's grows much faster on a story whose jumps cross it:
// on random stories, 220 nodes took 0.5 s, 330 nodes 1.2 s and 450 nodes 47 s, while sfdp laid
// out 10 000 in a few seconds.
inline constexpr std::size_t kLargestDotLayout = 300;

// How far a map strays from reading straight on: of its edges from a stretch to a stretch, how
// many go anywhere but to the next stretch (back, or across others), and how many stretches the
// farthest of them reaches over. The ends are not counted.
struct MapShape {
  std::size_t edges = 0;
  std::size_t astray = 0;
  std::size_t farthest = 0;
};
MapShape ShapeOf(const StoryMap& map);

// A map of any size nearly reads straight on when at most one edge in kAstrayShare strays, and
// none farther than kNearReach stretches: dot lays it out, in the story's order, ranked in one
// pass (newrank), in about a quarter of sfdp's time (10 000 chapters in a chain: 4.0 s against
// 15.9 s). A single edge that reaches
// far makes dot's long chain of ranks slow beyond use (ten of them across 10 000 stretches: more
// than 200 s), and so do short ones a few in a hundred (2 %: 13 s).
inline constexpr std::size_t kAstrayShare = 200;
inline constexpr std::size_t kNearReach = 8;
bool ReadsNearlyStraightOn(const MapShape& shape);

// A larger map is not drawn unless a layout is asked for by name: sfdp took 13.5 s for 10 000
// nodes joined at random, and its time grows faster than the nodes.
inline constexpr std::size_t kLargestDrawnMap = 20'000;

// The layout engine for `map` drawn in `format`, by its size and its shape: "dot" or "sfdp". A
// PNG keeps to the size alone: dot draws a chain of stretches as one tall column, and a bitmap
// holds at most 32767 pixels a side, so Graphviz would shrink a long one past reading.
std::string_view LayoutFor(const StoryMap& map, MapFormat format);

// The layout that draws a map when `layout` ended its process: sfdp, the layout with the fewest
// faults on the maps of stories; none when sfdp itself was the one.
std::optional<std::string_view> FallbackLayout(std::string_view layout);

struct RenderedMap {
  bool ok = false;
  // Graphviz ended the process that drew the map (a signal, or an exit of its own) instead of
  // answering; `error` says how. Another layout may still draw the map.
  bool crashed = false;
  std::string bytes;  // the SVG or PNG
  std::string error;  // what Graphviz said, when it failed
};

// Lays out `dot` with `layout` and renders it as SVG or PNG (not kDot), in a child process.
RenderedMap RenderMap(std::string_view dot, MapFormat format, std::string_view layout);

// How `work`, run in a child process, ended.
struct ChildResult {
  bool started = false;   // false: no child could be made; `ending` says why
  bool finished = false;  // the child handed over all of `bytes` and exited
  std::string bytes;      // what `work` gave back
  std::string ending;  // how an unfinished child ended: "killed by SIGABRT", "ended with status 1"
};

// Runs `work` in a child process and hands back what it gives, once the child has handed it all
// over and exited. The child's standard error goes nowhere: what a library prints as it dies
// (glibc's "double free detected") is not the program's to say.
ChildResult RunApart(const std::function<std::string()>& work);

}  // namespace tessivel

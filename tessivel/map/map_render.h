#pragma once
// A story's map drawn by Graphviz inside this process (libgvc): no program to find on PATH and
// no pipe to feed, and the package's dependency on the library is found from the binary.

#include <cstddef>
#include <string>
#include <string_view>

namespace tessivel {

enum class MapFormat { kDot, kSvg, kPng };

// Up to this many nodes the map is laid out by dot, whose ranks follow the story from its
// beginning; a larger one by sfdp, whose time grows about as n log n. dot's grows much faster
// on a story whose jumps cross it: on random stories, 220 nodes took 0.5 s, 330 nodes 1.2 s and
// 450 nodes 47 s, while sfdp laid out 10 000 in a few seconds.
inline constexpr std::size_t kLargestDotLayout = 300;

// A larger map is not drawn unless a layout is asked for by name: sfdp took 13.5 s for 10 000
// nodes joined at random, and its time grows faster than the nodes.
inline constexpr std::size_t kLargestDrawnMap = 20'000;

// The layout engine for a map of `nodes` nodes: "dot" or "sfdp".
std::string_view LayoutFor(std::size_t nodes);

struct RenderedMap {
  bool ok = false;
  std::string bytes;  // the SVG or PNG
  std::string error;  // what Graphviz said, when it failed
};

// Lays out `dot` with `layout` and renders it as SVG or PNG (not kDot).
RenderedMap RenderMap(std::string_view dot, MapFormat format, std::string_view layout);

}  // namespace tessivel

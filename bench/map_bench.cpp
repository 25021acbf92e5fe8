// tessivel map on branching stories: the map and its DOT (the part that is ours), and the picture
// Graphviz lays out, by dot for a small map and by sfdp for a large one.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>

#include "tessivel/map/map_dot.h"
#include "tessivel/map/map_render.h"
#include "tessivel/map/story_map.h"

namespace {

// `lines` lines with a label every `every` lines, the line before each label deciding where the
// story goes: a choice of two, a jump on flag A, a plain jump, a flag word, the end, or on.
std::u16string BranchingStory(std::int64_t lines, std::int64_t every) {
  std::mt19937 random(15);
  const auto scenes = static_cast<std::uint32_t>(lines / every);
  const auto scene = [&] { return std::to_string(random() % scenes); };
  std::string text = "Start.\r\n";
  for (std::int64_t i = 1; i < lines; ++i) {
    if (i % every == 0) {
      text += "[s" + std::to_string(i / every) + "]A new scene.\r\n";
    } else if (i % every == every - 1) {
      switch (random() % 6) {
        case 0:
          text += "Which? ?? [s" + scene() + "],[s" + scene() + "]\r\n";
          break;
        case 1:
          text += "A fork. >>A [s" + scene() + "],[s" + scene() + "]\r\n";
          break;
        case 2:
          text += "Go. >> [s" + scene() + "]\r\n";
          break;
        case 3:
          text += "Rain. :: AON\r\n";
          break;
        case 4:
          text += "The end. :: END\r\n";
          break;
        default:
          text += "On.\r\n";
          break;
      }
    } else {
      text += "Line " + std::to_string(i) + ".\r\n";
    }
  }
  return {text.begin(), text.end()};
}

void BM_MapDot(benchmark::State& state) {
  const std::u16string story = BranchingStory(state.range(0), state.range(1));
  std::size_t nodes = 0;
  for (auto _ : state) {
    const tessivel::StoryMap map = tessivel::MapStory(story);
    benchmark::DoNotOptimize(tessivel::MapDot(map, "story.txt"));
    nodes = map.nodes.size();
  }
  state.counters["nodes"] = static_cast<double>(nodes);
  state.SetItemsProcessed(state.iterations() * state.range(0));  // lines
}
BENCHMARK(BM_MapDot)
    ->Args({10'000, 10})
    ->Args({100'000, 10})
    ->Args({100'000, 50})
    ->Unit(benchmark::kMillisecond);

void BM_MapSvg(benchmark::State& state) {
  const std::u16string story = BranchingStory(state.range(0), state.range(1));
  const tessivel::StoryMap map = tessivel::MapStory(story);
  const std::string dot = tessivel::MapDot(map, "story.txt");
  const std::string_view layout = tessivel::LayoutFor(map, tessivel::MapFormat::kSvg);
  for (auto _ : state) {
    benchmark::DoNotOptimize(tessivel::RenderMap(dot, tessivel::MapFormat::kSvg, layout));
  }
  state.SetLabel(std::string(layout));
  state.counters["nodes"] = static_cast<double>(map.nodes.size());
}
BENCHMARK(BM_MapSvg)
    ->Args({2'000, 10})
    ->Args({100'000, 50})
    ->Args({100'000, 10})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

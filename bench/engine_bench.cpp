// Steps of the engine on a small and on a huge story: a step must cost its line, and a jump
// its search for the target, never a copy of the script.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <optional>

#include "bench/bench_stories.h"
#include "engine/label_index.h"
#include "engine/reading.h"
#include "engine/stepping.h"

namespace {

class DiscardedTitle : public engine::TitleSink {
 public:
  void SetTitle(std::u16string_view title) override { m_length = title.size(); }
  std::size_t m_length = 0;
};

engine::StoryState LoadedState(std::int64_t characters) {
  engine::StoryState story;
  story.ScriptText = bench::StoryOf(characters).text;
  return story;
}

void BM_StepPlainLine(benchmark::State& state) {
  engine::StoryState story = LoadedState(state.range(0));
  const std::int32_t line = bench::StoryOf(state.range(0)).plainLine;
  DiscardedTitle title;
  for (auto _ : state) {
    story.ScriptPos = line;
    story.ScriptPos = engine::StepScript(story, title);
    benchmark::DoNotOptimize(title.m_length);
  }
}
BENCHMARK(BM_StepPlainLine)->Apply(bench::BothSizes)->Unit(benchmark::kNanosecond);

// The jump into the story's last chapter: its label search runs through nearly the whole script.
void BM_StepFarthestJump(benchmark::State& state) {
  engine::StoryState story = LoadedState(state.range(0));
  const std::int32_t line = bench::StoryOf(state.range(0)).lastJumpLine;
  DiscardedTitle title;
  for (auto _ : state) {
    story.ScriptPos = line;
    story.ScriptPos = engine::StepScript(story, title);
    benchmark::DoNotOptimize(story.ScriptPos);
  }
  if (story.ScriptPos == 0) state.SkipWithError("the jump found no target");
}
BENCHMARK(BM_StepFarthestJump)->Apply(bench::BothSizes);

// One step from `line` of a fresh copy of the story each time, whose labelled lines its thread
// has indexed (as it has by the time a reader gets far into a long story), and no jump's answer
// kept yet: the copy's cost and its wait for the index are left out of the time.
void TimeFreshStep(benchmark::State& state, std::int32_t bench::Story::*line) {
  const bench::Story& made = bench::StoryOf(state.range(0));
  engine::StoryState story;
  DiscardedTitle title;
  for (auto _ : state) {
    state.PauseTiming();
    story.ScriptText = made.text;
    if (!story.ScriptText.WaitForIndex()) state.SkipWithError("the script has no index");
    story.ScriptPos = made.*line;
    state.ResumeTiming();
    story.ScriptPos = engine::StepScript(story, title);
    benchmark::DoNotOptimize(story.ScriptPos);
  }
  if (story.ScriptPos == 0) state.SkipWithError("the step found no next line");
}

// The farthest jump the first time a script reads it, on the huge story and the largest (about
// 400 MB as a .tvn).
void BM_StepFirstFarthestJump(benchmark::State& state) {
  TimeFreshStep(state, &bench::Story::lastJumpLine);
}
// A plain step on a fresh copy, to set beside it: the same pause of the clock around the copy,
// the same cold caches.
void BM_StepFirstPlainLine(benchmark::State& state) {
  TimeFreshStep(state, &bench::Story::plainLine);
}
BENCHMARK(BM_StepFirstFarthestJump)
    ->Arg(bench::kHugeStory)
    ->Arg(bench::kLargestStory)
    ->Iterations(20)
    ->Unit(benchmark::kNanosecond);
BENCHMARK(BM_StepFirstPlainLine)
    ->Arg(bench::kHugeStory)
    ->Arg(bench::kLargestStory)
    ->Iterations(20)
    ->Unit(benchmark::kNanosecond);

// What the thread does before the first jump can use the index: one pass over the script, then
// the labelled lines sorted.
void BM_IndexLabelledLines(benchmark::State& state) {
  const bench::Story& made = bench::StoryOf(state.range(0));
  std::size_t lines = 0;
  for (auto _ : state) {
    const std::optional<engine::LabelIndex> index = engine::LabelIndex::Build(made.text);
    lines = index ? index->LabelledLines() : 0;
    benchmark::DoNotOptimize(lines);
  }
  state.counters["labelled_lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_IndexLabelledLines)
    ->Arg(bench::kHugeStory)
    ->Arg(bench::kLargestStory)
    ->Unit(benchmark::kMillisecond);

// One PageDown through a story of a million plain lines and no label: every line a recorded
// step, one title shown at the end. This is what the window waits for.
void BM_PageDownMillionLines(benchmark::State& state) {
  std::u16string script;
  for (int line = 0; line < 1'000'000; ++line) script += u"\u3000本文の一行、ここまで読んだ。\r\n";
  engine::StoryState story;
  DiscardedTitle title;
  engine::Reading reading(story, title);
  for (auto _ : state) {
    state.PauseTiming();
    story = engine::StoryState{};
    story.ScriptText = script;
    story.ScriptPos = 1;
    reading.Open(u"");
    state.ResumeTiming();
    reading.PageDown();
    benchmark::DoNotOptimize(story.ScriptPos);
  }
  if (story.ScriptPos != 0) state.SkipWithError("the PageDown stopped before the end");
}
BENCHMARK(BM_PageDownMillionLines)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

// Steps of the engine on a small and on a huge story: a step must cost its line, and a jump
// its search for the target, never a copy of the script.

#include <benchmark/benchmark.h>

#include <cstddef>

#include "bench/bench_stories.h"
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

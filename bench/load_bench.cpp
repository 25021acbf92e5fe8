// Opening a story the way the player does: the .tvn read from disk as bytes, decoded under the
// loading feedback, and the first line shown.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/bench_stories.h"
#include "player/core/main_form.h"
#include "storyfiles/script_lines.h"
#include "tests/support/temp_story_file.h"

namespace {

class BenchWindow : public player::PlayerWindow {
 public:
  void SetTitle(std::u16string_view title) override { m_title = title; }
  bool IsMinimised() const override { return false; }
  void Minimise() override {}
  void Restore() override {}
  void SetPointer(player::Pointer) override {}
  std::optional<std::string> AskOpenFileName(const player::OpenDialogSettings&) override {
    return std::nullopt;
  }
  void ShowMessage(std::u16string_view, std::u16string_view) override {}
  void Exit() override {}
  void ReportOnStandardError(std::string_view) override {}

  std::u16string m_title;
};

// Only the reading part of the open command: the file's bytes, as lines with CR LF.
void BM_ReadScriptLines(benchmark::State& state) {
  const std::string& tvn = bench::TvnOf(state.range(0));
  const TempStoryFile file(tvn);
  for (auto _ : state) {
    std::string lines;
    if (storyfiles::ReadScriptLines(file.path(), lines) != storyfiles::ReadOutcome::kRead)
      state.SkipWithError("the file was not read");
    benchmark::DoNotOptimize(lines.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(tvn.size()));
}
BENCHMARK(BM_ReadScriptLines)->Apply(bench::BothSizes);

void BM_OpenStory(benchmark::State& state) {
  const std::string& tvn = bench::TvnOf(state.range(0));
  const TempStoryFile file(tvn);
  BenchWindow window;
  for (auto _ : state) {
    engine::StoryState story;
    player::MainForm form(story, window);
    form.OpenNamedFile(file.path());
    benchmark::DoNotOptimize(story.ScriptPos);
    if (story.ScriptPos == 0) state.SkipWithError("the story did not open");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(tvn.size()));
}
BENCHMARK(BM_OpenStory)->Apply(bench::BothSizes);

}  // namespace

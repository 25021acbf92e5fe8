// The .tvn codec over whole stories: decoding a file's text as the player does, and encoding a
// story line by line as the converter does.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_stories.h"
#include "scriptfile/scriptcodec.h"

namespace {

void BM_DecodeScript(benchmark::State& state) {
  // The reading step hands over the file's line with the CR LF it appends.
  const std::string input = bench::TvnOf(state.range(0)) + "\r\n";
  for (auto _ : state) {
    std::u16string text = scriptfile::DecodeScript(input);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
}
BENCHMARK(BM_DecodeScript)->Apply(bench::BothSizes);

void BM_EncodeStory(benchmark::State& state) {
  std::vector<std::u16string> lines = bench::LinesOf(bench::StoryOf(state.range(0)).text);
  for (std::u16string& line : lines) line += u"\r\n";
  // The caller sizes the .tvn text once, as the converter does, so that only the encoding and
  // the fresh memory it fills are timed, not the string's growth.
  std::size_t written = bench::TvnOf(state.range(0)).size();
  for (auto _ : state) {
    std::string encoded;
    encoded.reserve(written);
    for (const std::u16string& line : lines) {
      if (!scriptfile::EncodeText(line, encoded)) state.SkipWithError("line too long");
    }
    written = encoded.size();
    benchmark::DoNotOptimize(encoded.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(written));
}
BENCHMARK(BM_EncodeStory)->Apply(bench::BothSizes);

}  // namespace

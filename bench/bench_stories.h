#pragma once
// The two story sizes every benchmark runs on, made once per process: a small story of about
// 1 K characters and a huge one of about 15 M characters, whose .tvn is about 100 MB.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/story_maker.h"

namespace bench {

inline constexpr std::int64_t kSmallStory = 1 << 10;
inline constexpr std::int64_t kHugeStory = 15'000'000;
// For the few benchmarks that must show a cost does not grow with the story: about 400 MB as a
// .tvn, 120 MB as the script text.
inline constexpr std::int64_t kLargestStory = 60'000'000;

// Registers a benchmark for both sizes; the argument is the story's size in characters.
inline void BothSizes(benchmark::internal::Benchmark* b) {
  b->Arg(kSmallStory)->Arg(kHugeStory)->Unit(benchmark::kMicrosecond);
}

// The story of a size, kept for the whole run.
const Story& StoryOf(std::int64_t characters);

// Its .tvn text, as the converter writes it.
const std::string& TvnOf(std::int64_t characters);

}  // namespace bench

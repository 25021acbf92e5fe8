// tessivel check's costs by the shape of the story, at 1 M and 16 M characters: its time per
// character (bytes_per_second counts characters here) must not grow with the size, and its
// memory (peak of the heap while checking, over the story's characters, in the counter
// heap_per_char) must stay at a few bytes a character, the script's two included. The shapes
// are those that once cost the square of their size: a long command part, many targets holding
// a lone CR, labels and flags on every line, many choices; and the sample-like prose of the
// other benchmarks.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "bench/bench_stories.h"
#include "tessivel/check/story_check.h"

// The heap in use and its peak, counted by the program's own operator new (the containers of the
// checker allocate through it). GCC takes the free of a block that operator new got from malloc
// for a mismatch; it is this program's own pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<std::size_t> g_inUse{0};
std::atomic<std::size_t> g_peak{0};
}  // namespace

void* operator new(std::size_t size) {
  void* block = std::malloc(size + sizeof(std::max_align_t));
  if (block == nullptr) throw std::bad_alloc();
  *static_cast<std::size_t*>(block) = size;
  const std::size_t now = g_inUse += size;
  for (std::size_t peak = g_peak; now > peak && !g_peak.compare_exchange_weak(peak, now);) {
  }
  return static_cast<char*>(block) + sizeof(std::max_align_t);
}
void operator delete(void* pointer) noexcept {
  if (pointer == nullptr) return;
  void* block = static_cast<char*>(pointer) - sizeof(std::max_align_t);
  g_inUse -= *static_cast<std::size_t*>(block);
  std::free(block);
}
void operator delete(void* pointer, std::size_t) noexcept { operator delete(pointer); }

namespace {

enum class Shape { kLongCommandPart, kCrTargets, kLabelsAndFlags, kChoices, kProse };

std::u16string Digits(std::int64_t n) {
  const std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
}

// A script of about `characters` characters of the shape.
std::u16string ScriptOf(Shape shape, std::int64_t characters) {
  const auto size = static_cast<std::size_t>(characters);
  std::u16string script;
  script.reserve(size + 64);
  if (shape == Shape::kProse) return bench::StoryOf(characters).text;
  if (shape == Shape::kLongCommandPart) {
    script = u"Rain. :: ";
    while (script.size() < size) script += u"AON BOFF cone EDN ";
    return script += u"\r\nBye. :: END\r\n";
  }
  for (std::int64_t i = 0; script.size() < size; ++i) {
    const std::u16string n = Digits(i);
    switch (shape) {
      case Shape::kCrTargets:  // as a .tvn may hold them: each target ends in a lone CR
        script += u"t" + n + u"\r x >> t" + Digits(i + 1) + u"\r\r\n";
        break;
      case Shape::kLabelsAndFlags:
        script += u"[L" + n + u"]Line. >>A [L" + Digits(i + 1) + u"],[L" + Digits(i + 2) +
                  u"] :: " + (i % 3 ? u"AON" : u"AOFF") + u"\r\n";
        break;
      case Shape::kChoices:
        script += u"[c" + n + u"]Q ?? [c" + Digits(i + 1) + u"],[c" + Digits(i + 2) + u"],[c" +
                  Digits(i + 3) + u"],[c" + Digits(i + 4) + u"],[c" + Digits(i + 5) + u"]\r\n";
        break;
      default:
        break;
    }
  }
  return script;
}

void BM_Check(benchmark::State& state, Shape shape) {
  const std::u16string script = ScriptOf(shape, state.range(0));
  std::size_t findings = 0;
  std::size_t peak = 0;
  for (auto _ : state) {
    const std::size_t before = g_inUse;
    g_peak = before;
    findings = 0;
    tessivel::CheckStory(script, {}, [&](const tessivel::Finding&) { ++findings; });
    peak = g_peak - before;
    benchmark::DoNotOptimize(findings);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * script.size()));
  // The script itself is two bytes a character: counted in, as the program holds it too.
  state.counters["heap_per_char"] =
      static_cast<double>(peak + 2 * script.size()) / static_cast<double>(script.size());
  state.counters["findings"] = static_cast<double>(findings);
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(BM_Check, long_command_part, Shape::kLongCommandPart)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Check, cr_targets, Shape::kCrTargets)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Check, labels_and_flags, Shape::kLabelsAndFlags)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Check, choices, Shape::kChoices)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Check, prose, Shape::kProse)
    ->Arg(bench::kHugeStory)
    ->Unit(benchmark::kMillisecond);

}  // namespace

#include "engine/label_index.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <limits>

namespace engine {
namespace {

using View = std::u16string_view;
constexpr std::size_t npos = View::npos;

// The label a line that starts at `from` begins with: from its `[` to its first `]`, or nothing
// when the line does not begin with `[` or ends (at a CR or the text's end) before any `]`.
View LabelAt(View text, std::size_t from) {
  if (from >= text.size() || text[from] != u'[') return {};
  for (std::size_t at = from + 1; at < text.size(); ++at) {
    if (text[at] == u']') return text.substr(from, at - from + 1);
    if (text[at] == u'\r') return {};
  }
  return {};
}

// How many characters of the pass, and how many comparisons of the sort, go by between two looks
// at the stop flag: a few milliseconds' work at most.
constexpr std::size_t kCharactersBetweenLooks = std::size_t{1} << 20;
constexpr std::size_t kComparisonsBetweenLooks = std::size_t{1} << 16;

// Thrown out of the sort's comparison to end it when the build is to stop.
struct Stopped {};

constexpr std::size_t kEntriesARun = 4;

}  // namespace

std::uint32_t LabelIndex::HashLabel(View label) noexcept {
  // FNV-1a over the UTF-16 units: a label is a few characters, and any hash that spreads them
  // does; collisions only cost a comparison.
  std::uint32_t hash = 2166136261u;
  for (const char16_t unit : label) {
    hash = (hash ^ static_cast<std::uint32_t>(unit & 0xFFu)) * 16777619u;
    hash = (hash ^ static_cast<std::uint32_t>(unit >> 8)) * 16777619u;
  }
  return hash;
}

std::optional<LabelIndex> LabelIndex::Build(View text, const std::atomic<bool>* stop, Hasher hash) {
  if (text.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    return std::nullopt;
  }
  const auto stopped = [stop] { return stop != nullptr && stop->load(std::memory_order_relaxed); };
  LabelIndex index(hash);
  std::size_t nextLook = kCharactersBetweenLooks;
  for (std::size_t cr = text.find(u'\r'); cr != npos; cr = text.find(u'\r', cr + 1)) {
    if (cr >= nextLook) {
      if (stopped()) return std::nullopt;
      nextLook = cr + kCharactersBetweenLooks;
    }
    if (cr + 2 >= text.size() || text[cr + 1] != u'\n') continue;
    const View label = LabelAt(text, cr + 2);
    if (label.empty()) continue;
    index.m_entries.push_back((Entry{hash(label)} << 32) | Entry{cr + 1});
  }
  if (stopped()) return std::nullopt;
  // Pushed in the order of the script, so equal hashes keep it once sorted by the whole entry.
  // Ten million labels take the sort a second, which a text replaced meanwhile need not wait for.
  std::size_t sinceLook = 0;
  try {
    std::sort(index.m_entries.begin(), index.m_entries.end(), [&](Entry a, Entry b) {
      if (++sinceLook == kComparisonsBetweenLooks) {
        sinceLook = 0;
        if (stopped()) throw Stopped{};
      }
      return a < b;
    });
  } catch (const Stopped&) {
    return std::nullopt;
  }
  index.m_entries.shrink_to_fit();
  if (index.m_entries.empty()) return index;
  // About four entries a run: half a cache line of entries to read after the directory.
  const std::size_t runs = index.m_entries.size() / kEntriesARun;
  index.m_topBits = std::min(runs == 0 ? 0 : static_cast<int>(std::bit_width(runs)) - 1, 24);
  index.m_runs.resize((std::size_t{1} << index.m_topBits) + 1);
  std::size_t entry = 0;
  for (std::size_t run = 0; run + 1 < index.m_runs.size(); ++run) {
    index.m_runs[run] = static_cast<std::uint32_t>(entry);
    while (entry < index.m_entries.size() &&
           index.RunOf(static_cast<std::uint32_t>(index.m_entries[entry] >> 32)) == run) {
      ++entry;
    }
  }
  index.m_runs.back() = static_cast<std::uint32_t>(index.m_entries.size());
  return index;
}

std::optional<std::int32_t> LabelIndex::Find(View text, View target, std::size_t* compared) const {
  const View label = LabelAt(target, 0);
  if (label.empty()) return std::nullopt;
  std::size_t lines = 0;
  if (compared == nullptr) compared = &lines;
  *compared = 0;
  if (m_entries.empty()) return 0;
  const std::uint32_t hash = m_hash(label);
  const std::size_t run = RunOf(hash);
  const auto runEnd = m_entries.begin() + m_runs[run + 1];
  auto candidate = std::lower_bound(m_entries.begin() + m_runs[run], runEnd, Entry{hash} << 32);
  for (; candidate != runEnd && (*candidate >> 32) == hash; ++candidate, ++*compared) {
    const auto lineBreak = static_cast<std::size_t>(*candidate & 0xFFFFFFFFu);
    // lineBreak is the 1-based position of the CR, so the line starts at lineBreak + 1.
    if (text.substr(lineBreak + 1, target.size()) == target) {
      return static_cast<std::int32_t>(lineBreak);
    }
  }
  return 0;
}

}  // namespace engine

#pragma once
// Where the lines that begin with a label stand, so that a jump to a label finds its first line
// without reading the script up to it. A line that begins with `[` has the label that runs to its
// first `]`; a target that begins with a label can only start a line with that same label, so
// the index keeps, for every such line, a hash of its label and the position of the line break
// in front of it: eight bytes a labelled line, whatever the labels' length, and a directory of
// where each run of hashes with the same top bits begins (a byte a line), so that a look-up
// reads two or three places of memory however many labels the story has. The first of the lines
// with the target's label hash that the target begins is the jump's line, as a scan of the whole
// script would find.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {

class LabelIndex {
 public:
  using Hasher = std::uint32_t (*)(std::u16string_view label);

  static std::uint32_t HashLabel(std::u16string_view label) noexcept;

  // The index of `text`'s labelled lines, or nothing once `stop` turns true (it is looked at
  // every so many lines, so that a text replaced while its index is built need not wait long)
  // or when `text` is too long for a 1-based int32 position. `hash` is for tests that make
  // labels collide.
  static std::optional<LabelIndex> Build(std::u16string_view text,
                                         const std::atomic<bool>* stop = nullptr,
                                         Hasher hash = HashLabel);

  // FindTarget(text, target) when `text` is the text the index was built from and `target`
  // begins with a label that holds no CR; nothing for any other target, which only a scan finds.
  // `compared`, when given, is set to how many lines of the label's hash were compared with the
  // target: one or two in a story, all lines of one label in a story that repeats it.
  std::optional<std::int32_t> Find(std::u16string_view text, std::u16string_view target,
                                   std::size_t* compared = nullptr) const;

  std::size_t LabelledLines() const noexcept { return m_entries.size(); }
  std::size_t BytesKept() const noexcept {
    return m_entries.capacity() * sizeof(Entry) + m_runs.capacity() * sizeof(std::uint32_t);
  }

 private:
  // The label's hash in the high half, the line break's 1-based position in the low half:
  // sorted, the lines of one hash stand together in the order of the script.
  using Entry = std::uint64_t;

  explicit LabelIndex(Hasher hash) : m_hash(hash) {}

  // The run of entries whose hashes begin with the top m_topBits bits of `hash`.
  std::size_t RunOf(std::uint32_t hash) const noexcept {
    return m_topBits == 0 ? 0 : hash >> (32 - m_topBits);
  }

  std::vector<Entry> m_entries;
  // For each run, the first entry in it; one more, the end, closes the last.
  std::vector<std::uint32_t> m_runs;
  int m_topBits = 0;
  Hasher m_hash;
};

}  // namespace engine

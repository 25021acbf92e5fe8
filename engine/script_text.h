#pragma once
// The decoded script that the player steps through, and where its jumps and choices have been
// found to lead. A jump finds the first line that begins with its target; the script never
// changes while it is read, so each target text is looked for once and its answer kept, a
// missing target's too, and a jump read again costs its target's length, not a pass over the
// script. Whatever replaces the text forgets what was found in the old one.
//
// The first look-up of a target that begins with a label does not read the script either: a
// text of kIndexedFrom characters or more has its labelled lines indexed (engine/label_index.h)
// by a thread of its own, begun when the text is set, so that the window shows the story's first
// line meanwhile. Until that index is built, a look-up scans as before; the index's answers are
// not kept unless finding them compared many lines. The thread reads only the text, which
// nothing changes while it runs: whatever replaces, clears or moves the text first stops it and
// waits for it.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/label_index.h"

namespace engine {

class Script {
 public:
  // Shorter texts are only scanned: their scan costs less than beginning a thread.
  static constexpr std::size_t kIndexedFrom = std::size_t{1} << 16;

  Script() noexcept;
  Script(std::u16string text);  // NOLINT(google-explicit-constructor)
  Script(const Script& other);
  Script(Script&& other) noexcept;
  Script& operator=(const Script& other);
  Script& operator=(Script&& other) noexcept;
  Script& operator=(std::u16string text);
  ~Script();

  const std::u16string& Text() const noexcept { return m_text; }
  operator std::u16string_view() const noexcept {
    return m_text;
  }  // NOLINT(google-explicit-constructor)
  bool empty() const noexcept { return m_text.empty(); }
  std::size_t size() const noexcept { return m_text.size(); }
  std::size_t capacity() const noexcept { return m_text.capacity(); }
  template <typename... Args>
  std::size_t find(Args&&... args) const {
    return m_text.find(std::forward<Args>(args)...);
  }
  void clear() noexcept;
  void shrink_to_fit();

  // Of two scripts only: a text would convert to a Script and to a view alike.
  template <typename Other>
  requires std::same_as<Other, Script>
  friend bool operator==(const Script& a, const Other& b) { return a.m_text == b.m_text; }
  friend bool operator==(const Script& a, std::u16string_view b) { return a.m_text == b; }

  // FindTarget(Text(), target), from what was found before when `target` was looked for.
  std::int32_t Find(std::u16string_view target) const;

  // Waits until the index of the labelled lines is built; whether the text has one (a short
  // text has none). For benchmarks and tests, which time or check look-ups through the index.
  bool WaitForIndex() const;

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view text) const noexcept {
      return std::hash<std::u16string_view>{}(text);
    }
  };

  struct Indexing;

  void StartIndexing();
  void StopIndexing() noexcept;
  void KeepIndexingIfSameCharacters() noexcept;
  // The built index, once its thread is done; null before, and for a text that has none.
  const LabelIndex* Index() const;

  std::u16string m_text;
  // Built and never changed again, so a copy of the script shares it.
  mutable std::shared_ptr<const LabelIndex> m_index;
  mutable std::unique_ptr<Indexing> m_indexing;
  // Target text to FindTarget's answer. A story names a few targets a chapter, but a text made to
  // name a new one at every step stops filling it at kMostKept: it is then emptied and begun again.
  static constexpr std::size_t kMostKept = std::size_t{1} << 16;
  // An index's answer is kept only when it compared more lines than this.
  static constexpr std::size_t kComparedUnkept = 8;
  mutable std::unordered_map<std::u16string, std::int32_t, Hash, std::equal_to<>> m_found;
};

}  // namespace engine

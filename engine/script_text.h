#pragma once
// The decoded script that the player steps through, and where its jumps and choices have been
// found to lead. A jump finds the first line that begins with its target; the script never
// changes while it is read, so each target text is looked for once and its answer kept, a
// missing target's too, and a jump read again costs its target's length, not a pass over the
// script. Whatever replaces the text forgets what was found in the old one.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace engine {

class Script {
 public:
  Script() = default;
  Script(std::u16string text) : m_text(std::move(text)) {}  // NOLINT(google-explicit-constructor)
  Script& operator=(std::u16string text) {
    m_text = std::move(text);
    m_found.clear();
    return *this;
  }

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
  void clear() noexcept {
    m_text.clear();
    m_found.clear();
  }
  void shrink_to_fit() { m_text.shrink_to_fit(); }

  // Of two scripts only: a text would convert to a Script and to a view alike.
  template <typename Other>
  requires std::same_as<Other, Script>
  friend bool operator==(const Script& a, const Other& b) { return a.m_text == b.m_text; }
  friend bool operator==(const Script& a, std::u16string_view b) { return a.m_text == b; }

  // FindTarget(Text(), target), from what was found before when `target` was looked for.
  std::int32_t Find(std::u16string_view target) const;

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view text) const noexcept {
      return std::hash<std::u16string_view>{}(text);
    }
  };

  std::u16string m_text;
  // Target text to FindTarget's answer. A story names a few targets a chapter, but a text made to
  // name a new one at every step stops filling it at kMostKept: it is then emptied and begun again.
  static constexpr std::size_t kMostKept = std::size_t{1} << 16;
  mutable std::unordered_map<std::u16string, std::int32_t, Hash, std::equal_to<>> m_found;
};

}  // namespace engine

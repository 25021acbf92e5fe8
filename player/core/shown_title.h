#pragma once
// The title that the window system shows: the story's, or a decoy while the window is minimised
// when the reader asked for one, so that a taskbar does not give the story away.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace player {

class ShownTitle {
 public:
  explicit ShownTitle(std::optional<std::u16string> decoy) : m_decoy(std::move(decoy)) {}

  void SetStoryTitle(std::u16string_view title) { m_story = title; }
  void SetMinimised(bool minimised) { m_minimised = minimised; }
  const std::u16string& StoryTitle() const { return m_story; }
  const std::u16string& Shown() const { return m_minimised && m_decoy ? *m_decoy : m_story; }

 private:
  std::optional<std::u16string> m_decoy;
  std::u16string m_story;
  bool m_minimised = false;
};

// The text to hand the title bar for `shown`, at most `limit` UTF-16 units (the most one request
// to the window system carries). An empty title is one space: the toolkit would put the
// program's name in place of an empty title, and window managers their own placeholder
// ("Unnamed Window"), where the reader is meant to see an empty title bar. A longer title is cut
// there, never between the two halves of a surrogate pair.
inline std::u16string TitleBarText(std::u16string_view shown, std::size_t limit) {
  if (shown.empty()) return u" ";
  if (shown.size() <= limit) return std::u16string(shown);
  std::size_t cut = limit;
  if (cut > 0 && shown[cut - 1] >= 0xD800 && shown[cut - 1] <= 0xDBFF) --cut;
  return cut == 0 ? std::u16string(u" ") : std::u16string(shown.substr(0, cut));
}

}  // namespace player

#pragma once
// The title that the window system shows: the story's, or a decoy while the window is minimised
// when the reader asked for one, so that a taskbar does not give the story away.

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

}  // namespace player

#pragma once
// The handlers of the player's window frmMain: keys, the open command, About and Exit. They keep
// the story in the state they are given and reach the desktop only through the window.

#include <cstdint>
#include <string>
#include <string_view>

#include "player/core/player_window.h"
#include "player/engine/reading.h"
#include "player/engine/story_state.h"

namespace player {

inline constexpr std::u16string_view kProgramName = u"tessplay";
inline constexpr std::u16string_view kStartTitle = u"Tessivel Ver.2.0";
inline constexpr std::u16string_view kAboutText =
    u"Tessivel Ver.2.01\r\n\r\n制作: Tessivel for Linux 開発チーム";
inline constexpr std::u16string_view kOpenFailedText = u"ファイルが開けません";
inline constexpr std::u16string_view kOpenFailedTitle = u"エラー";

class MainForm {
 public:
  MainForm(engine::StoryState& state, PlayerWindow& window)
      : m_state(state), m_window(window), m_reading(state, window) {}

  // A key went down (auto-repeats too), as its virtual-key code; modifiers do not matter. Up
  // takes the last step back.
  void Form_KeyDown(std::uint16_t keyCode);
  // The open command, with the open-file dialog.
  void mnuFileOpen_Click();
  // The open command on a file named beforehand, in place of the dialog. A name that ends in
  // .txt (in any case) is a story text, encoded in memory as tessconv would encode it.
  void OpenNamedFile(const std::string& path);
  void mnuFileClose_Click();
  void mnuHelpVer_Click();

 private:
  void ShowStory(std::string encoded);

  engine::StoryState& m_state;
  PlayerWindow& m_window;
  engine::Reading m_reading;
};

}  // namespace player

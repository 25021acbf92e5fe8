#pragma once
// The handlers of the player's window frmMain: keys, the open command, About and Exit. They keep
// the story in the state they are given and reach the desktop only through the window.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/reading.h"
#include "engine/story_state.h"
#include "place/place_keeper.h"
#include "player/core/auto_reading.h"
#include "player/core/player_window.h"

namespace player {

inline constexpr std::u16string_view kProgramName = u"tessplay";
inline constexpr std::u16string_view kStartTitle = u"Tessivel Ver.2.0";
inline constexpr std::u16string_view kAboutText =
    u"Tessivel Ver.2.01\r\n\r\n制作: Tessivel for Linux 開発チーム";
inline constexpr std::u16string_view kOpenFailedText = u"ファイルが開けません";
inline constexpr std::u16string_view kOpenFailedTitle = u"エラー";

// Every handler runs to its end whatever the memory: a story that does not fit (reading,
// decoding or stepping it) is dropped and told as a story that cannot be opened,
// "ファイルが開けません", and the player goes on with nothing loaded.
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

  // --book: every file opened, named or chosen in the dialog (which offers .txt files), is a book
  // made into a story in memory (ReadBookNamed).
  void ReadBooks() { m_books = true; }

  // --resume: every story opened is taken up where its reader stopped, and its place is kept
  // after every step. Without it nothing is stored.
  void KeepPlaces(place::Keeper& keeper) { m_keeper = &keeper; }

  // --watch: `watch` is told the path of each story opened from now on (empty when the open
  // command was cancelled), whose saves the window then hands to StoryChanged.
  void WatchStories(std::function<void(const std::string&)> watch) { m_watch = std::move(watch); }
  // The story watched was saved: read again, and the reader's way taken again on its new text
  // from its first line, so the strip shows the line the reader is at as it is now written (or
  // as far as the new text leads). A text that cannot be read leaves the story as it was, and
  // standard error says why. A story that did not open opens now. False, with nothing done,
  // while a dialog or box is up: the window asks again later.
  bool StoryChanged();

  // --auto: a Down every `interval`, on the clock `now`. `due` is told when the next Down by
  // itself is due, or that none is, whenever that may have changed: now, and at the end of every
  // handler (AutoStep's own included), whatever the handler did.
  void ReadOnByItself(std::chrono::milliseconds interval, std::function<SteadyTime()> now,
                      std::function<void(std::optional<SteadyTime>)> due = nullptr);
  // When the next Down by itself is due, if one is: the window calls AutoStep then. None while a
  // dialog or box of a handler is up.
  std::optional<SteadyTime> NextAutoStep() const;
  // The Down by itself, when it is due by the clock.
  void AutoStep();
  // The window was hidden (minimised) or shown again by whatever means.
  void WindowHidden(bool hidden);

  // --hide-key, pressed anywhere: hides the shown window, brings the hidden one back.
  void HideKey();

 private:
  class Handling;
  class Modal;
  // The story shown until now is gone, and its memory with it, before the next is read.
  void ForgetStory();
  // Reads and decodes the .tvn at `path` in one pass, and shows its first line or the failure.
  void ShowScript(const std::string& path);
  // Reads the story text or the book at `path` as ReadStoryTextNamed or ReadBookNamed does, the
  // reason of a failure on standard error, and shows its first line or the failure.
  void ShowStoryText(const std::string& path, bool book);
  void ShowLoaded(const std::string& path);
  // Runs `handler`, turning a failure to get memory into the failure of an open.
  template <class Handler>
  void RunToItsEnd(Handler&& handler);
  void DropStoryForMemory() noexcept;
  // After the story moved: the place kept, the wait of --auto started again.
  void Moved();

  engine::StoryState& m_state;
  PlayerWindow& m_window;
  engine::Reading m_reading;
  place::Keeper* m_keeper = nullptr;
  std::optional<AutoReading> m_auto;
  std::function<SteadyTime()> m_now;
  std::function<void(std::optional<SteadyTime>)> m_autoDue;
  std::function<void(const std::string&)> m_watch;
  std::string m_watched;  // the story whose saves come to StoryChanged
  int m_modal = 0;        // handlers showing a modal dialog or box now
  bool m_books = false;
};

}  // namespace player

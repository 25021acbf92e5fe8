#pragma once
// A story read with the player's keys, kept apart from the terminal so that its rules can be
// tested alone: Down reads on, Up takes a step back, PageDown and PageUp go a scene (a book's
// chapter) on and back, the digits 1 to 5 answer a pending choice,
// Space hides the line, and the key after Space only shows the line again, as restoring the
// player's window would.

#include <string>
#include <string_view>

#include "engine/reading.h"
#include "engine/story_state.h"
#include "engine/title_sink.h"
#include "place/place_keeper.h"

namespace tessivel {

enum class Key { kDown, kUp, kPageDown, kPageUp, kDigit, kSpace, kQuit, kOther };

struct KeyPress {
  Key key = Key::kOther;
  int digit = 0;  // 1 to 9 or 0 for kDigit
};

class PlaySession final : public engine::TitleSink {
 public:
  // Opens the story as the player's open command does: position 1, then the first step. With a
  // keeper (--resume) the story read from `path` is taken up where its reader stopped, and
  // every step is kept.
  explicit PlaySession(std::u16string script, place::Keeper* keeper = nullptr,
                       const std::string& path = {});

  // Applies one key; returns false once the reader has asked to quit.
  bool Press(KeyPress press);
  // --watch: the story's file was saved and now holds `script`. The reader's way is taken again
  // on it from its first line, so the line shows where it leads, as now written. False when the
  // way was too long to keep: then the story is read from its beginning.
  bool Reload(std::u16string script);

  // What the line shows: the engine's title, or nothing while hidden.
  std::u16string_view Shown() const { return m_hidden ? std::u16string_view() : m_title; }
  bool Hidden() const { return m_hidden; }
  const engine::StoryState& State() const { return m_state; }

  void SetTitle(std::u16string_view title) override { m_title = title; }

 private:
  // The place kept, with --resume.
  void Keep();

  engine::StoryState m_state;
  engine::Reading m_reading{m_state, *this};
  place::Keeper* m_keeper;
  std::u16string m_title;
  bool m_hidden = false;
};

}  // namespace tessivel

#pragma once
// A story being read: the steps of the engine with the record that Up takes them back by. The
// player's window and tessivel's terminal both read through it, so a step and its undoing are
// the same everywhere.

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/reading_keys.h"
#include "engine/step_record.h"
#include "engine/step_trail.h"
#include "engine/story_state.h"
#include "engine/title_sink.h"

namespace engine {

class Reading final : private TitleSink {
 public:
  // Every title goes on to `shown`; `bound` limits the steps that Up can take back.
  Reading(StoryState& state, TitleSink& shown, std::size_t bound = StepRecord::kDefaultBound);

  // The open command's first step, once the story is in ScriptText and ScriptPos is 1;
  // `titleBefore` is what the title showed until then. The record starts afresh.
  void Open(std::u16string_view titleBefore);
  // Takes the story up where the reader left it: the state holds that place already, and
  // `title` is what it showed. The record starts afresh there; `trail`, when one was kept, is
  // the way that led there, else the way from here on is lost.
  void Resume(std::u16string_view title, const StepTrail* trail = nullptr);
  // Reads the story now in ScriptText again from its first line, opened with `trail`'s flags,
  // and takes `trail`'s steps on it, as Open and the keys would, Up's record with them. A step
  // does nothing beyond the story state and the title (no sound, no file, no window), and only
  // the title the last step leaves is shown: the caller keeps the place once, at the end. Where the
  // text cannot take a step (a Down at a pending choice or behind the end, an answer with no choice
  // pending or no line for its target, a step that changes nothing) it stops: the steps taken, and
  // the way is cut there.
  std::size_t Replay(const StepTrail& trail, std::u16string_view titleBefore);
  // The open failed: nothing is left to go back to.
  void Forget();

  void Step();             // Down
  void Choose(int index);  // a digit: ChooseItem
  // Up: back to the state the step before the last one left, its title shown again. False (and
  // nothing shown) when there is no step to take back.
  bool Back();
  // PageDown: Downs, each one recorded for Up as the reader's own, until one has shown a line that
  // began with a label (the next scene, or in a book the next chapter), a choice is pending, or
  // the story has stopped; in a story with no labels, to the next choice or the end. Only the
  // last title goes on to the window, so a long way costs no redrawing on the way. It stops too
  // after `mostSteps` Downs, so that a story of millions of lines with no label holds the window
  // up for a moment only (a million plain lines take about a tenth of a second); the next
  // PageDown goes on from there.
  static constexpr std::size_t kMostPageSteps = 1'000'000;
  void PageDown(std::size_t mostSteps = kMostPageSteps);
  // PageUp: back through the record to the line that began with a label and began what is being
  // read, or, when that line is the one shown, to the one before it; with none, to the first
  // step recorded. False (and nothing shown) when there is no step to take back.
  bool PageUp();
  // Does what a reading key does to the story (kChoose, kStep, kBack, kPageDown, kPageUp); false
  // for the others, which are the window's own (hiding it, the open command) or nothing.
  bool Apply(const KeyAction& key);

  // The title shown now, as the last step, open or Up left it.
  std::u16string_view Title() const { return m_title; }
  std::size_t RecordedSteps() const { return m_record.Size(); }
  // The way from the first line to here.
  const StepTrail& Trail() const { return m_trail; }

 private:
  void SetTitle(std::u16string_view title) override;
  // What a Down read: nothing (the story had stopped), a line, or a line that began with a label.
  enum class Read { kNothing, kLine, kLabelLine };
  Read StepOnce();

  StoryState& m_state;
  TitleSink& m_shown;
  StepRecord m_record;
  StepTrail m_trail;
  std::u16string_view m_title;
  std::u16string m_titleCopy;  // the title when the script does not hold it
  bool m_titled = false;       // the step under way has set the title
  // A replay or a PageDown is under way: only the title the last step leaves is shown.
  bool m_muted = false;
};

}  // namespace engine

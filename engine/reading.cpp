/*
 * Carries out the reader's steps: StepScript or ChooseItem changes the story state and hands the
 * title in through SetTitle, then the result goes into the record and, when the record took it as
 * a change, into the trail. Undoing takes a step off both. Replay and PageDown run the same steps
 * muted and show the last title once.
 */
#include "engine/reading.h"

#include "engine/stepping.h"

namespace engine {

Reading::Reading(StoryState& state, TitleSink& shown, std::size_t bound)
    : m_state(state), m_shown(shown), m_record(bound) {}

void Reading::SetTitle(std::u16string_view title) {
  m_titled = true;
  // Only the view is kept, so its text must outlive the step.
  m_title = title;
  if (!m_muted) m_shown.SetTitle(title);
}

void Reading::Open(std::u16string_view titleBefore) {
  m_titleCopy = titleBefore;
  m_title = m_titleCopy;
  // Taken before the first step, which may switch flags: Replay sets these again before it reads
  // from the first line.
  m_trail.Start(FlagsOn(m_state));
  m_state.ScriptPos = StepScript(m_state, *this);
  m_record.Start(m_state, m_title, ReadsLabelLine(m_state.ScriptText, 1));
}

void Reading::Resume(std::u16string_view title, const StepTrail* trail) {
  m_titleCopy = title;
  SetTitle(m_titleCopy);
  m_record.Start(m_state, m_title);
  if (trail != nullptr) {
    m_trail = *trail;
  } else {
    m_trail.Lose();
  }
}

std::size_t Reading::Replay(const StepTrail& trail, std::u16string_view titleBefore) {
  // A copy: `trail` may be this reading's own, which Open starts afresh.
  const StepTrail way = trail;  // NOLINT(performance-unnecessary-copy-initialization)
  m_muted = true;
  m_state.ScriptPos = 1;
  m_state.ChoiceList.clear();
  SetFlagsOn(m_state, way.StartFlags());
  Open(titleBefore);
  const std::size_t taken = way.Walk([this](const StepTrail::Step& step) {
    const std::size_t before = m_trail.Steps();
    // An answer with index 2 becomes 0x30 + 1 + 2 = 0x33, the key 3, which ActionOf turns back
    // into choice 2 only while a choice is pending.
    const auto keyCode =
        static_cast<std::uint16_t>(step.answer ? kVkTopRow0 + 1 + step.index : kVkDown);
    const KeyAction key = ActionOf(keyCode, m_state);
    if (key.action != (step.answer ? Action::kChoose : Action::kStep)) return false;
    Apply(key);
    // The trail grows only when the record saw a change, so a step without effect ends the walk.
    return m_trail.Steps() > before;
  });
  m_muted = false;
  m_shown.SetTitle(m_title);
  return taken;
}

void Reading::Forget() {
  m_record.Clear();
  m_titleCopy.clear();
  m_title = {};
}

void Reading::Step() { StepOnce(); }

Reading::Read Reading::StepOnce() {
  m_titled = false;
  const std::int32_t from = m_state.ScriptPos;
  m_state.ScriptPos = StepScript(m_state, *this);
  // A step that read nothing (behind the last line) only ends the story: nothing to take back.
  if (!m_titled) return Read::kNothing;
  const bool labelLine = ReadsLabelLine(m_state.ScriptText, from);
  // A step that leaves position, flags, title and choice list as they were is not recorded.
  if (m_record.Add(m_state, m_title, labelLine)) m_trail.Down();
  return labelLine ? Read::kLabelLine : Read::kLine;
}

void Reading::Choose(int index) {
  const std::int32_t from = ChooseItem(m_state, *this, index);
  if (m_record.Add(m_state, m_title, ReadsLabelLine(m_state.ScriptText, from))) {
    m_trail.Answer(index);
  }
}

bool Reading::Back() {
  std::u16string_view title;
  if (!m_record.Back(m_state, title)) return false;
  m_trail.Back();
  SetTitle(title);
  return true;
}

namespace {

// Holds the window's title back while it lives, however the steps under it end.
class Muted {
 public:
  explicit Muted(bool& muted) : m_muted(muted) { m_muted = true; }
  // Sets false, not the earlier value, so two of these must not be nested.
  ~Muted() { m_muted = false; }
  Muted(const Muted&) = delete;
  Muted& operator=(const Muted&) = delete;

 private:
  bool& m_muted;
};

}  // namespace

void Reading::PageDown(std::size_t mostSteps) {
  bool read = false;
  {
    const Muted muted(m_muted);
    for (std::size_t steps = 0; steps < mostSteps; ++steps) {
      const Read step = StepOnce();
      if (step == Read::kNothing) break;
      read = true;
      // Tested after the step, so a PageDown from a label line first leaves that line.
      if (step == Read::kLabelLine || m_state.IsChoicePending() || m_state.ScriptPos <= 0) break;
    }
  }
  if (read) m_shown.SetTitle(m_title);
}

bool Reading::PageUp() {
  // With labels at entries 2 and 5, this is 3 from entry 5 and 2 from entry 4: both land on entry
  // 2.
  std::size_t steps = m_record.StepsBackToLabel();
  if (steps == 0) return false;
  std::u16string_view title;
  while (steps-- > 0 && m_record.Back(m_state, title)) m_trail.Back();
  SetTitle(title);
  return true;
}

bool Reading::Apply(const KeyAction& key) {
  switch (key.action) {
    case Action::kChoose:
      Choose(key.choice);
      return true;
    case Action::kStep:
      Step();
      return true;
    case Action::kBack:
      // Back's result is dropped: true means that the key belongs to reading, not that anything
      // moved.
      Back();
      return true;
    case Action::kPageDown:
      PageDown();
      return true;
    case Action::kPageUp:
      PageUp();
      return true;
    case Action::kHide:
    case Action::kOpen:
    case Action::kNothing:
      break;
  }
  return false;
}

}  // namespace engine

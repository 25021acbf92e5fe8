#include "engine/reading.h"

#include "engine/stepping.h"

namespace engine {

Reading::Reading(StoryState& state, TitleSink& shown, std::size_t bound)
    : m_state(state), m_shown(shown), m_record(bound) {}

void Reading::SetTitle(std::u16string_view title) {
  m_titled = true;
  m_title = title;
  if (!m_muted) m_shown.SetTitle(title);
}

void Reading::Open(std::u16string_view titleBefore) {
  m_titleCopy = titleBefore;
  m_title = m_titleCopy;
  m_trail.Start(FlagsOn(m_state));
  m_state.ScriptPos = StepScript(m_state, *this);
  m_record.Start(m_state, m_title);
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
    const auto keyCode =
        static_cast<std::uint16_t>(step.answer ? kVkTopRow0 + 1 + step.index : kVkDown);
    const KeyAction key = ActionOf(keyCode, m_state);
    if (key.action != (step.answer ? Action::kChoose : Action::kStep)) return false;
    Apply(key);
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

void Reading::Step() {
  m_titled = false;
  m_state.ScriptPos = StepScript(m_state, *this);
  // A step that read nothing (behind the last line) only ends the story: nothing to take back.
  if (m_titled && m_record.Add(m_state, m_title)) m_trail.Down();
}

void Reading::Choose(int index) {
  ChooseItem(m_state, *this, index);
  if (m_record.Add(m_state, m_title)) m_trail.Answer(index);
}

bool Reading::Back() {
  std::u16string_view title;
  if (!m_record.Back(m_state, title)) return false;
  m_trail.Back();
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
      Back();
      return true;
    case Action::kHide:
    case Action::kOpen:
    case Action::kNothing:
      break;
  }
  return false;
}

}  // namespace engine

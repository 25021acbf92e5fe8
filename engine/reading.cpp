#include "engine/reading.h"

#include "engine/stepping.h"

namespace engine {

Reading::Reading(StoryState& state, TitleSink& shown, std::size_t bound)
    : m_state(state), m_shown(shown), m_record(bound) {}

void Reading::SetTitle(std::u16string_view title) {
  m_titled = true;
  m_title = title;
  m_shown.SetTitle(title);
}

void Reading::Open(std::u16string_view titleBefore) {
  m_titleCopy = titleBefore;
  m_title = m_titleCopy;
  m_state.ScriptPos = StepScript(m_state, *this);
  m_record.Start(m_state, m_title);
}

void Reading::Resume(std::u16string_view title) {
  m_titleCopy = title;
  SetTitle(m_titleCopy);
  m_record.Start(m_state, m_title);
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
  if (m_titled) m_record.Add(m_state, m_title);
}

void Reading::Choose(int index) {
  ChooseItem(m_state, *this, index);
  m_record.Add(m_state, m_title);
}

bool Reading::Back() {
  std::u16string_view title;
  if (!m_record.Back(m_state, title)) return false;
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

#include "engine/reading.h"

#include "engine/stepping.h"

namespace engine {

Reading::Reading(StoryState& state, TitleSink& shown, std::size_t bound)
    : m_state(state), m_shown(shown), m_record(bound) {}

void Reading::SetTitle(std::u16string_view title) {
  m_titled = true;
  m_title = title;
  if (!m_quiet) m_shown.SetTitle(title);
}

void Reading::Open(std::u16string_view titleBefore) {
  m_titleCopy = titleBefore;
  m_title = m_titleCopy;
  m_state.ScriptPos = StepScript(m_state, *this);
  m_record.Start(m_state, m_title, ReadsLabelLine(m_state.ScriptText, 1));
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

void Reading::Step() { StepOnce(); }

Reading::Read Reading::StepOnce() {
  m_titled = false;
  const std::int32_t from = m_state.ScriptPos;
  m_state.ScriptPos = StepScript(m_state, *this);
  // A step that read nothing (behind the last line) only ends the story: nothing to take back.
  if (!m_titled) return Read::kNothing;
  const bool labelLine = ReadsLabelLine(m_state.ScriptText, from);
  m_record.Add(m_state, m_title, labelLine);
  return labelLine ? Read::kLabelLine : Read::kLine;
}

void Reading::Choose(int index) {
  const std::int32_t from = ChooseItem(m_state, *this, index);
  m_record.Add(m_state, m_title, ReadsLabelLine(m_state.ScriptText, from));
}

bool Reading::Back() {
  std::u16string_view title;
  if (!m_record.Back(m_state, title)) return false;
  SetTitle(title);
  return true;
}

namespace {

// Holds the window's title back while it lives, however the steps under it end.
class Quiet {
 public:
  explicit Quiet(bool& quiet) : m_quiet(quiet) { m_quiet = true; }
  ~Quiet() { m_quiet = false; }
  Quiet(const Quiet&) = delete;
  Quiet& operator=(const Quiet&) = delete;

 private:
  bool& m_quiet;
};

}  // namespace

void Reading::PageDown(std::size_t mostSteps) {
  bool read = false;
  {
    const Quiet quiet(m_quiet);
    for (std::size_t steps = 0; steps < mostSteps; ++steps) {
      const Read step = StepOnce();
      if (step == Read::kNothing) break;
      read = true;
      if (step == Read::kLabelLine || m_state.IsChoicePending() || m_state.ScriptPos <= 0) break;
    }
  }
  if (read) m_shown.SetTitle(m_title);
}

bool Reading::PageUp() {
  std::size_t steps = m_record.StepsBackToLabel();
  if (steps == 0) return false;
  std::u16string_view title;
  while (steps-- > 0) m_record.Back(m_state, title);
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

/*
 * Plays a script in response to keys: construction takes the first step, and Press then hides the
 * line, brings it back, picks a choice or steps on, returning false only for quit.
 */
#include "tessivel/core/play_session.h"

#include "player/engine/stepping.h"

namespace tessivel {

PlaySession::PlaySession(std::u16string script) {
  m_state.ScriptText = std::move(script);
  m_state.ScriptPos = 1;
  m_state.ScriptPos = engine::StepScript(m_state, *this);
}

bool PlaySession::Press(KeyPress press) {
  if (press.key == Key::kQuit) return false;
  if (press.key == Key::kSpace) {
    m_hidden = true;
    return true;
  }
  if (m_hidden) {
    m_hidden = false;  // the line comes back first; the key itself does nothing more
    return true;
  }
  // A pending choice swallows the down key, so the story cannot step past it.
  if (m_state.IsChoicePending()) {
    if (press.key == Key::kDigit && press.digit >= 1 && press.digit <= 5) {
      // Digits 1 to 5 become item indexes 0 to 4.
      engine::ChooseItem(m_state, *this, press.digit - 1);
    }
    return true;
  }
  if (press.key == Key::kDown) m_state.ScriptPos = engine::StepScript(m_state, *this);
  return true;
}

}  // namespace tessivel

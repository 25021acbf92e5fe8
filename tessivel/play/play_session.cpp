#include "tessivel/play/play_session.h"

#include <cstdint>

#include "engine/reading_keys.h"

namespace tessivel {
namespace {

// A terminal key as the key of the player's window that it stands for.
std::uint16_t VirtualKeyOf(KeyPress press) {
  switch (press.key) {
    case Key::kDown:
      return engine::kVkDown;
    case Key::kUp:
      return engine::kVkUp;
    case Key::kPageDown:
      return engine::kVkPageDown;
    case Key::kPageUp:
      return engine::kVkPageUp;
    case Key::kSpace:
      return engine::kVkSpace;
    case Key::kDigit:
      return static_cast<std::uint16_t>(engine::kVkTopRow0 + press.digit);
    case Key::kQuit:
    case Key::kOther:
      break;
  }
  return 0;
}

}  // namespace

PlaySession::PlaySession(std::u16string script, place::Keeper* keeper, const std::string& path)
    : m_keeper(keeper) {
  m_state.ScriptText = std::move(script);
  m_state.ScriptPos = 1;
  if (!place::Resume(m_keeper, m_reading, m_state, path, u"")) m_reading.Open(u"");
  Keep();
}

bool PlaySession::Press(KeyPress press) {
  if (press.key == Key::kQuit) return false;
  if (m_hidden && press.key != Key::kSpace) {
    m_hidden = false;  // the line comes back first; the key itself does nothing more
    return true;
  }
  const engine::KeyAction action = engine::ActionOf(VirtualKeyOf(press), m_state);
  // The story is never unloaded here, so a key never opens one.
  if (m_reading.Apply(action)) {
    Keep();
  } else if (action.action == engine::Action::kHide) {
    m_hidden = true;
  }
  return true;
}

bool PlaySession::Reload(std::u16string script) {
  m_state.ScriptText = std::move(script);
  if (m_keeper) m_keeper->Changed(m_state.ScriptText);
  const bool known = !m_reading.Trail().Lost();
  m_reading.Replay(m_reading.Trail(), u"");
  Keep();
  return known;
}

void PlaySession::Keep() {
  if (m_keeper) m_keeper->Stepped(m_state, m_reading.Title(), &m_reading.Trail());
}

}  // namespace tessivel

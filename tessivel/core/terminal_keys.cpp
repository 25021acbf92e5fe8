#include "tessivel/core/terminal_keys.h"

namespace tessivel {
namespace {

constexpr char kEscape = '\x1b';

KeyPress OfByte(char byte) {
  if (byte >= '0' && byte <= '9') return {Key::kDigit, byte - '0'};
  if (byte == ' ') return {Key::kSpace, 0};
  // q, and Ctrl-C and Ctrl-D, which a terminal in raw mode hands over as bytes.
  if (byte == 'q' || byte == 'Q' || byte == '\x03' || byte == '\x04') return {Key::kQuit, 0};
  return {};
}

// The final byte of an arrow key's sequence: B is Down, A is Up.
KeyPress OfArrow(char final) {
  if (final == 'B') return {Key::kDown, 0};
  if (final == 'A') return {Key::kUp, 0};
  return {};
}

bool IsFinal(char byte) { return byte >= 0x40 && byte <= 0x7E; }

}  // namespace

std::vector<KeyPress> TerminalKeys::Feed(std::string_view bytes) {
  m_pending += bytes;
  std::vector<KeyPress> keys;
  std::size_t at = 0;
  while (at < m_pending.size()) {
    if (m_pending[at] != kEscape) {
      keys.push_back(OfByte(m_pending[at++]));
      continue;
    }
    if (at + 1 >= m_pending.size()) break;  // ESC alone so far
    const char kind = m_pending[at + 1];
    if (kind == 'O') {  // SS3: one final byte, "ESC O B" is Down in application mode
      if (at + 2 >= m_pending.size()) break;
      keys.push_back(OfArrow(m_pending[at + 2]));
      at += 3;
    } else if (kind == '[') {  // CSI: parameters, then one final byte; "ESC [ B" is Down
      std::size_t end = at + 2;
      while (end < m_pending.size() && !IsFinal(m_pending[end])) ++end;
      if (end >= m_pending.size()) break;
      keys.push_back(OfArrow(m_pending[end]));  // with modifiers too: Shift+Down reads on
      at = end + 1;
    } else {  // ESC and a key: Alt with that key, which means nothing here
      keys.push_back({});
      at += 2;
    }
  }
  m_pending.erase(0, at);
  return keys;
}

std::vector<KeyPress> TerminalKeys::Flush() {
  std::vector<KeyPress> keys(m_pending.empty() ? 0 : 1);
  m_pending.clear();
  return keys;
}

}  // namespace tessivel

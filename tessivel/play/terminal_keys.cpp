#include "tessivel/play/terminal_keys.h"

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

// The key of "ESC [ number ~": 6 is PageDown, 5 is PageUp.
KeyPress OfTilde(int number) {
  if (number == 6) return {Key::kPageDown, 0};
  if (number == 5) return {Key::kPageUp, 0};
  return {};
}

constexpr int kBiggestParameter = 100;

bool IsFinal(char byte) { return byte >= 0x40 && byte <= 0x7E; }

}  // namespace

std::vector<KeyPress> TerminalKeys::Feed(std::string_view bytes) {
  std::vector<KeyPress> keys;
  for (const char byte : bytes) {
    switch (m_state) {
      case State::kGround:
        if (byte == kEscape) {
          m_state = State::kEscape;
        } else {
          keys.push_back(OfByte(byte));
        }
        break;
      case State::kEscape:
        if (byte == 'O') {  // SS3: "ESC O B" is Down in application mode
          m_state = State::kSs3;
        } else if (byte == '[') {  // CSI: parameters, then one final byte; "ESC [ B" is Down
          m_state = State::kCsi;
          m_parameter = 0;
          m_firstParameter = true;
        } else {  // ESC and a key: Alt with that key, which means nothing here
          keys.push_back({});
          m_state = State::kGround;
        }
        break;
      case State::kSs3:
        keys.push_back(OfArrow(byte));
        m_state = State::kGround;
        break;
      case State::kCsi:
        if (IsFinal(byte)) {
          // With modifiers too: Shift+Down reads on, Ctrl+PageDown ("ESC [ 6 ; 5 ~") pages.
          keys.push_back(byte == '~' ? OfTilde(m_parameter) : OfArrow(byte));
          m_state = State::kGround;
        } else if (byte >= '0' && byte <= '9' && m_firstParameter) {
          if (m_parameter < kBiggestParameter) m_parameter = m_parameter * 10 + (byte - '0');
        } else {
          m_firstParameter = false;
        }
        break;
    }
  }
  return keys;
}

std::vector<KeyPress> TerminalKeys::Flush() {
  std::vector<KeyPress> keys(m_state == State::kGround ? 0 : 1);
  m_state = State::kGround;
  return keys;
}

}  // namespace tessivel

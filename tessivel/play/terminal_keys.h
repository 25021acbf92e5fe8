#pragma once
// The keys of a terminal's byte stream: the Down and Up arrows in both their cursor-key forms,
// PageDown and PageUp (ESC [ 6 ~ and ESC [ 5 ~), the digits, Space and the quit keys. Any other
// escape sequence is swallowed whole, so that a key with a long sequence never reads as several
// keys.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tessivel/play/play_session.h"

namespace tessivel {

class TerminalKeys {
 public:
  // Adds bytes read from the terminal; returns the keys they complete. A sequence cut short at
  // the end of the bytes waits for the next call, or for Flush.
  std::vector<KeyPress> Feed(std::string_view bytes);
  // True when the bytes so far end inside an escape sequence.
  bool Waiting() const { return m_state != State::kGround; }
  // The pending bytes taken as they are (a lone ESC is a key of its own that does nothing).
  std::vector<KeyPress> Flush();

 private:
  // Where the bytes so far have left the reader. Only the final byte of a sequence says what
  // key it is, so nothing of an unfinished one is kept: however long it grows, each byte is
  // looked at once.
  enum class State {
    kGround,
    kEscape,  // ESC
    kSs3,     // ESC O: one final byte follows
    kCsi,     // ESC [ and its parameters so far: a byte 0x40 to 0x7E ends it
  };
  State m_state = State::kGround;
  // A CSI's first parameter so far, the key number of "ESC [ 6 ~"; it stops growing past two
  // digits (no key that matters has more), and a second parameter (modifiers) leaves it be.
  int m_parameter = 0;
  bool m_firstParameter = true;
};

}  // namespace tessivel

#pragma once
// The keys of a terminal's byte stream: the Down and Up arrows in both their cursor-key forms, the
// digits, Space and the quit keys. Any other escape sequence is swallowed whole, so that a key with
// a long sequence never reads as several keys.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tessivel/core/play_session.h"

namespace tessivel {

class TerminalKeys {
 public:
  // Adds bytes read from the terminal; returns the keys they complete. A sequence cut short at
  // the end of the bytes waits for the next call, or for Flush.
  std::vector<KeyPress> Feed(std::string_view bytes);
  // True when the bytes so far end inside an escape sequence.
  bool Waiting() const { return !m_pending.empty(); }
  // The pending bytes taken as they are (a lone ESC is a key of its own that does nothing).
  std::vector<KeyPress> Flush();

 private:
  std::string m_pending;
};

}  // namespace tessivel

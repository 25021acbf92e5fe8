#include "player/core/line_joiner.h"

namespace player {

void LineJoiner::Append(std::string_view bytes) {
  if (m_afterCr && !bytes.empty()) {
    m_afterCr = false;
    if (bytes.front() == '\n') bytes.remove_prefix(1);
  }
  while (!bytes.empty()) {
    const std::size_t cr = bytes.find('\r');
    if (cr == std::string_view::npos) {
      m_out.append(bytes);
      return;
    }
    m_out.append(bytes.substr(0, cr)).append("\r\n");
    m_completeUpTo = m_out.size();
    bytes.remove_prefix(cr + 1);
    if (bytes.empty()) {
      m_afterCr = true;
    } else if (bytes.front() == '\n') {
      bytes.remove_prefix(1);
    }
  }
}

void LineJoiner::Finish() {
  if (m_out.size() > m_completeUpTo) {
    m_out.append("\r\n");
    m_completeUpTo = m_out.size();
  }
}

void LineJoiner::DropUnfinishedLine() { m_out.resize(m_completeUpTo); }

}  // namespace player

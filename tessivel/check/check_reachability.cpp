// Lines that no reader is ever shown, whatever the choices and flags: a run of them is reported
// once, at its first line that is not blank.

#include "tessivel/check/check_core.h"
#include "tessivel/translation/translation.h"

namespace tessivel::check {

void Unreached::Check(const Line& line, const Story& story, LineFindings& out) {
  const std::size_t count = story.reached.size();
  if (line.number > m_scannedTo && !story.reached[line.number - 1]) {
    // A new run: find its first and last lines that are not blank, once.
    m_first = 0;
    m_last = 0;
    std::size_t number = line.number;
    for (; number <= count && !story.reached[number - 1]; ++number) {
      if (engine::Trim(story.map.TextOf(number)).empty()) continue;
      if (m_first == 0) m_first = number;
      m_last = number;
    }
    m_scannedTo = number - 1;
  }
  if (line.number != m_first) return;  // blank lines only: nothing the reader misses
  if (m_first == m_last) {
    out.Add(0, Severity::kWarning,
            Tr("this line is never shown: no path from the first line reaches it, whatever the "
               "choices and flags"));
  } else {
    out.Add(0, Severity::kWarning,
            Fill(Tr("lines {first} to {last} are never shown: no path from the first line reaches "
                    "them, whatever the choices and flags"),
                 {{"first", std::to_string(m_first)}, {"last", std::to_string(m_last)}}));
  }
}

}  // namespace tessivel::check

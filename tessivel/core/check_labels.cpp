// A label that no jump or choice can find: on the first line, or behind spaces.

#include "tessivel/core/check_core.h"

namespace tessivel::check {

void CheckLabel(const Line& line, const Story& story, LineFindings& out) {
  const engine::LineParts& parts = line.parts;
  if (!parts.HasLabel()) return;
  if (line.number == 1) {
    out.Add(line.At(parts.label), Severity::kWarning,
            "label " + Quote(parts.label) +
                " on the first line: no jump or choice finds it, since targets are sought behind "
                "a line break");
    return;
  }
  if (line.text.front() == u' ' && !story.foundByTarget[line.number - 1]) {
    out.Add(0, Severity::kWarning,
            "spaces in front of label " + Quote(parts.label) +
                ": no jump or choice finds it, since a target must stand right behind the line "
                "break");
  }
}

}  // namespace tessivel::check

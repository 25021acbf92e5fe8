// A label that no jump or choice can find: on the first line, or behind spaces.

#include "tessivel/check/check_core.h"
#include "tessivel/translation/translation.h"

namespace tessivel::check {

void CheckLabel(const Line& line, const Story& story, LineFindings& out) {
  const engine::LineParts& parts = line.parts;
  if (!parts.HasLabel()) return;
  if (line.number == 1) {
    out.Add(line.At(parts.label), Severity::kWarning,
            Fill(Tr("label {label} on the first line: no jump or choice finds it, since targets "
                    "are sought behind a line break"),
                 {{"label", Quote(parts.label)}}));
    return;
  }
  if (line.text.front() == u' ' && !story.foundByTarget[line.number - 1]) {
    out.Add(0, Severity::kWarning,
            Fill(Tr("spaces in front of label {label}: no jump or choice finds it, since a target "
                    "must stand right behind the line break"),
                 {{"label", Quote(parts.label)}}));
  }
}

}  // namespace tessivel::check

// A choice part: nothing behind "??", more targets than digits, empty targets, a command part
// swallowed into a target; each target is then looked up as CheckTarget does.

#include <algorithm>

#include "tessivel/check/check_core.h"
#include "tessivel/translation/translation.h"

namespace tessivel::check {

namespace {

// A "::" behind "??" is no command part: it is read as part of a choice target. The suspect it
// makes, and in `item` the index of the target that holds it (npos when there is none).
Suspect SwallowedCommand(const Line& line, View list, std::size_t& item) {
  Suspect swallowed;
  item = npos;
  if (const std::size_t colons = list.find(u"::"); colons != npos) {
    swallowed.kind = Suspect::Kind::kSwallowedCommand;
    swallowed.at = line.At(list) + colons;
    swallowed.text = list.substr(colons);
    item = static_cast<std::size_t>(
        std::count(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(colons), u','));
  }
  return swallowed;
}

// One of the five targets that a digit chooses, `index` 0 for the digit 1.
void CheckChoiceTarget(const Line& line, std::size_t index, const Suspect& swallowed,
                       bool holdsSwallowed, Story& story, LineFindings& out) {
  const View item = engine::ListItemView(line.parts.choiceList, static_cast<int>(index));
  const int digit = static_cast<int>(index) + 1;
  if (item.empty()) {
    const std::size_t at = line.At(item);
    out.Add(index == 0 ? at : at - 1, Severity::kWarning,
            Fill(Tr("choice {digit} is empty: the digit {digit} does nothing"),
                 {{"digit", std::to_string(digit)}}));
    return;
  }
  Suspect suspect;
  if (holdsSwallowed) {
    suspect = swallowed;
  } else if (item.front() == u' ') {
    suspect = {Suspect::Kind::kCommaSpace, line.At(item), {}};
  }
  CheckTarget(line, item, {TargetUse::Kind::kChoice, digit, {}}, suspect, story, out);
}

}  // namespace

void CheckChoice(const Line& line, Story& story, LineFindings& out) {
  const engine::LineParts& parts = line.parts;
  if (!parts.HasChoice()) return;
  const View list = parts.choiceList;
  if (list.empty()) {
    out.Add(line.At(parts.choiceMarker), Severity::kWarning,
            Tr("nothing behind \"??\": no choice is offered, and the story reads on"));
    return;
  }
  const std::size_t items =
      static_cast<std::size_t>(std::count(list.begin(), list.end(), u',')) + 1;
  std::size_t swallowedItem = npos;
  const Suspect swallowed = SwallowedCommand(line, list, swallowedItem);
  const auto digits = static_cast<std::size_t>(kChoiceDigits);
  if (items > digits) {
    const View sixth = engine::ListItemView(list, kChoiceDigits);
    out.Add(line.At(sixth) - 1, Severity::kWarning,
            Fill(Tr("{count} choice targets: only the first five can be chosen, with the digits 1 "
                    "to 5"),
                 {{"count", std::to_string(items)}}));
  }
  for (std::size_t index = 0; index < items && index < digits; ++index) {
    CheckChoiceTarget(line, index, swallowed, index == swallowedItem, story, out);
  }
  if (swallowedItem != npos && swallowedItem >= digits) {
    out.Add(swallowed.at, Severity::kWarning,
            Fill(Tr("command part {part} behind \"??\" is read as part of a choice target: no flag "
                    "changes"),
                 {{"part", Quote(swallowed.text)}}));
  }
}

}  // namespace tessivel::check

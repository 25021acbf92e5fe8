// A jump part: a lower-case or spaced flag letter that makes a plain jump, targets a conditional
// jump never uses, and jumps on flags that nothing switches on; each target is then looked up as
// CheckTarget does.

#include <algorithm>
#include <array>

#include "tessivel/check/check_core.h"
#include "tessivel/translation/translation.h"

namespace tessivel::check {

namespace {

// A plain jump: its target, and a flag letter that was meant to make it conditional.
void CheckPlainJump(const Line& line, Story& story, LineFindings& out) {
  const engine::LineParts& parts = line.parts;
  if (parts.jumpTargets.empty()) return;  // the story reads on with the next line
  const View text = line.text;
  const std::size_t marker = line.At(parts.jumpMarker);
  Suspect suspect;
  const std::size_t letter = marker + 2;
  if (letter < text.size() && text[letter] >= u'a' && text[letter] <= u'e' &&
      (letter + 1 >= text.size() || !IsAsciiLetter(text[letter + 1]))) {
    suspect = {Suspect::Kind::kLowerCaseLetter, letter, parts.jumpTargets};
  } else if (const View targets = parts.jumpTargets;
             targets.size() > 1 && line.At(targets) > marker + 2 &&
             engine::kJumpFlagLetters.find(targets[0]) != npos && !IsAsciiLetter(targets[1])) {
    suspect = {Suspect::Kind::kSpacedLetter, line.At(targets), targets};
  }
  CheckTarget(line, parts.jumpTargets, {TargetUse::Kind::kJump, 0, parts.display}, suspect, story,
              out);
}

// A jump on a flag that nothing in the story switches on: at `letter`, its flag letter.
void CheckNeverSwitchedOn(const Line& line, std::size_t letter, std::size_t items,
                          LineFindings& out) {
  const engine::LineParts& parts = line.parts;
  const View otherwise = items > 1 ? engine::ListItemView(parts.jumpTargets, 1) : View();
  // Flags A to C are switched off whenever a story is opened; D and E keep their values.
  const bool keptFromBefore = parts.jumpFlag >= 3;
  const char* message =
      otherwise.empty()
          ? (keptFromBefore ? Tr("nothing in this story switches flag {flag} on: the story reads "
                                 "on with the next line unless a story read before left flag "
                                 "{flag} on")
                            : Tr("nothing in this story switches flag {flag} on: the story reads "
                                 "on with the next line every time"))
          : (keptFromBefore ? Tr("nothing in this story switches flag {flag} on: the jump goes "
                                 "to {target} unless a story read before left flag {flag} on")
                            : Tr("nothing in this story switches flag {flag} on: the jump goes "
                                 "to {target} every time"));
  out.Add(letter, Severity::kWarning,
          Fill(message, {{"flag", FlagName(parts.jumpFlag)}, {"target", Quote(otherwise)}}));
}

// A jump on a flag: its two targets, the ones it never uses, and a flag never switched on.
void CheckConditionalJump(const Line& line, Story& story, LineFindings& out) {
  const engine::LineParts& parts = line.parts;
  const char16_t conditional[] = {
      u'>', u'>', engine::kJumpFlagLetters[static_cast<std::size_t>(parts.jumpFlag)]};
  // The first ">>" comes first, so the marker that decided lies at or behind it.
  const std::size_t letter = line.text.find(View(conditional, 3), line.At(parts.jumpMarker)) + 2;
  const View list = parts.jumpTargets;
  const std::size_t items =
      static_cast<std::size_t>(std::count(list.begin(), list.end(), u',')) + 1;
  const std::array<TargetUse::Kind, 2> kinds{TargetUse::Kind::kJumpFlagOn,
                                             TargetUse::Kind::kJumpFlagOff};
  for (std::size_t index = 0; index < 2 && index < items; ++index) {
    const View item = engine::ListItemView(list, static_cast<int>(index));
    if (item.empty()) continue;  // the story reads on with the next line
    Suspect suspect;
    if (index > 0 && item.front() == u' ') {
      suspect = {Suspect::Kind::kCommaSpace, line.At(item), {}};
    }
    CheckTarget(line, item, {kinds[index], parts.jumpFlag, parts.display}, suspect, story, out);
  }
  if (items > 2) {
    out.Add(line.At(engine::ListItemView(list, 2)) - 1, Severity::kWarning,
            Fill(Tr("a jump on flag {flag} takes only its first two targets: the rest is never "
                    "used"),
                 {{"flag", FlagName(parts.jumpFlag)}}));
  }
  if ((story.switchedOn & (1u << parts.jumpFlag)) == 0) {
    CheckNeverSwitchedOn(line, letter, items, out);
  }
}

}  // namespace

void CheckJump(const Line& line, Story& story, LineFindings& out) {
  if (!line.parts.HasJump() || line.commands.ends) return;
  if (line.parts.jumpFlag < 0) {
    CheckPlainJump(line, story, out);
  } else {
    CheckConditionalJump(line, story, out);
  }
}

}  // namespace tessivel::check

#include "engine/line_parts.h"

#include <algorithm>

#include "engine/list_item.h"

namespace engine {
namespace {

using View = std::u16string_view;
constexpr std::size_t npos = View::npos;

// Both helpers need `at` to be no greater than the text's size, or substr throws; the callers pass
// the position of a marker they found, or the one just behind it.
View Before(View text, std::size_t at) { return Trim(text.substr(0, at)); }
View After(View text, std::size_t at) { return Trim(text.substr(at)); }

}  // namespace

// Strips U+0020 only, so tabs, line breaks and full-width spaces stay. A text of nothing but
// spaces gives an empty view.
View Trim(View text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && text[first] == u' ') ++first;
  while (last > first && text[last - 1] == u' ') --last;
  return text.substr(first, last - first);
}

LineParts SplitLine(View raw) {
  LineParts parts;
  View line = Trim(raw);
  parts.line = line;

  if (!line.empty() && line.front() == u'[') {
    if (const std::size_t close = line.find(u']'); close != npos) {
      parts.label = line.substr(0, close + 1);
      line = After(line, close + 1);
    }
  }

  if (const std::size_t choice = line.find(u"??"); choice != npos) {
    parts.choiceMarker = line.substr(choice, 2);
    parts.choiceList = After(line, choice + 2);
    line = Before(line, choice);
  }

  if (const std::size_t command = line.find(u"::"); command != npos) {
    parts.commandMarker = line.substr(command, 2);
    parts.commandPart = After(line, command + 2);
    line = Before(line, command);
    // Taken before the jump is cut off, so it still holds any `>>` and its targets.
    parts.beforeCommand = line;
  }

  if (const std::size_t jump = line.find(u">>"); jump != npos) {
    parts.jumpMarker = line.substr(jump, 2);
    // Any conditional marker anywhere in the line decides, but the targets are always read from
    // behind the first ">>". The earliest letter of kJumpFlagLetters behind any ">>" is the
    // flag: every ">>" looked at once, rather than the line searched once a letter.
    std::size_t flag = kJumpFlagLetters.size();
    for (std::size_t marker = jump; marker != npos; marker = line.find(u">>", marker + 1)) {
      // A `>>` at the line's end has no letter to look up. A letter not in the list gives npos,
      // which min never prefers to the starting value, so `flag` stays at the list's size when
      // none matches.
      if (marker + 2 < line.size()) flag = std::min(flag, kJumpFlagLetters.find(line[marker + 2]));
    }
    if (flag < kJumpFlagLetters.size()) parts.jumpFlag = static_cast<int>(flag);
    if (parts.jumpFlag >= 0) {
      parts.jumpTargets =
          jump + 3 <= line.size() ? After(line, jump + 3) : line.substr(line.size());
    } else {
      parts.jumpTargets = After(line, jump + 2);
    }
    line = Before(line, jump);
  }

  parts.display = line;
  return parts;
}

CommandEffect ReadCommands(View commandPart) {
  const std::u16string words = UpperCased(commandPart);
  CommandEffect effect;
  // Words are found anywhere in the text, even inside longer ones, and the table's order, not the
  // order typed, settles which wins. Clearing the opposite bit keeps `on` and `off` from sharing a
  // flag.
  for (const CommandWord& word : kFlagWords) {
    if (words.find(word.word) == npos) continue;
    // A later word overrides an earlier one for the same flag.
    const unsigned bit = 1u << word.flag;
    if (word.value == kFlagOn) {
      effect.on |= bit;
      effect.off &= ~bit;
    } else {
      effect.off |= bit;
      effect.on &= ~bit;
    }
  }
  effect.ends = words.find(kEndWord) != npos;
  return effect;
}

// Returns a copy of its own, for callers that keep the target longer than the line's text.
std::u16string JumpTarget(const LineParts& parts, unsigned flagsOn) {
  return std::u16string(JumpTargetView(parts, flagsOn));
}

std::u16string_view JumpTargetView(const LineParts& parts, unsigned flagsOn) {
  if (parts.jumpFlag < 0) return parts.jumpTargets;
  // A set flag picks item 0 and a clear one item 1: with jumpFlag 2, flagsOn 4 gives item 0 and
  // flagsOn 3 gives item 1.
  return ListItemView(parts.jumpTargets, (flagsOn >> parts.jumpFlag) & 1u ? 0 : 1);
}

// Changes only a to z, so full-width letters and all other text pass through unchanged and the
// length stays the same.
std::u16string UpperCased(View text) {
  std::u16string upper(text);
  for (char16_t& ch : upper) {
    if (ch >= u'a' && ch <= u'z') ch = static_cast<char16_t>(ch - u'a' + u'A');
  }
  return upper;
}

}  // namespace engine

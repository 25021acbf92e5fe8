// A command part: command words inside longer words, a flag switched both ways, and a jump that
// the end word cancels.

#include <algorithm>
#include <vector>

#include "tessivel/core/check_core.h"

namespace tessivel::check {
namespace {

struct Occurrence {
  std::size_t at;
  std::size_t length;
  int word;  // index in kFlagWords, or -1 for the end word
};

}  // namespace

void CheckCommand(const Line& line, LineFindings& out) {
  const engine::LineParts& parts = line.parts;
  if (!parts.HasCommand()) return;
  const std::u16string words = engine::UpperCased(parts.commandPart);
  const std::size_t base = line.At(parts.commandPart);

  std::vector<Occurrence> found;
  std::vector<bool> covered(words.size(), false);
  const auto collect = [&](View word, int index) {
    for (std::size_t at = words.find(word); at != npos; at = words.find(word, at + 1)) {
      found.push_back({at, word.size(), index});
      std::fill_n(covered.begin() + static_cast<std::ptrdiff_t>(at), word.size(), true);
    }
  };
  for (std::size_t i = 0; i < engine::kFlagWords.size(); ++i) {
    collect(engine::kFlagWords[i].word, static_cast<int>(i));
  }
  collect(engine::kEndWord, -1);
  std::sort(found.begin(), found.end(),
            [](const Occurrence& a, const Occurrence& b) { return a.at < b.at; });

  // A command word inside a longer word: the letters around it are no command word.
  for (std::size_t start = 0; start < words.size();) {
    if (!IsAsciiLetter(words[start])) {
      ++start;
      continue;
    }
    std::size_t end = start;
    while (end < words.size() && IsAsciiLetter(words[end])) ++end;
    const bool whole =
        std::all_of(covered.begin() + static_cast<std::ptrdiff_t>(start),
                    covered.begin() + static_cast<std::ptrdiff_t>(end), [](bool c) { return c; });
    const auto inside = std::find_if(found.begin(), found.end(), [&](const Occurrence& o) {
      return o.at >= start && o.at + o.length <= end;
    });
    if (!whole && inside != found.end()) {
      const View written = parts.commandPart.substr(start, end - start);
      std::string effect;
      if (inside->word < 0) {
        effect = "holds the end word \"END\": the story ends here";
      } else {
        const engine::CommandWord& word =
            engine::kFlagWords[static_cast<std::size_t>(inside->word)];
        effect = "holds the command word " + Quote(word.word) + ": it switches flag " +
                 FlagName(word.flag) + (word.value == engine::kFlagOn ? " on" : " off");
      }
      out.Add(base + start, Severity::kWarning, Quote(written) + " " + effect);
    }
    start = end;
  }

  // A flag switched both ways: the off words are applied last.
  for (int flag = 0; flag < 5; ++flag) {
    const auto first = [&](std::int16_t value) {
      return std::find_if(found.begin(), found.end(), [&](const Occurrence& o) {
        return o.word >= 0 && engine::kFlagWords[static_cast<std::size_t>(o.word)].flag == flag &&
               engine::kFlagWords[static_cast<std::size_t>(o.word)].value == value;
      });
    };
    const auto on = first(engine::kFlagOn);
    const auto off = first(engine::kFlagOff);
    if (on == found.end() || off == found.end()) continue;
    out.Add(
        base + off->at, Severity::kWarning,
        "flag " + FlagName(flag) + " is switched both on and off in one command part: it ends off");
  }

  if (line.commands.ends && parts.HasJump()) {
    const std::size_t jump = line.At(parts.jumpMarker);
    out.Add(jump, Severity::kWarning,
            "the jump " + Quote(parts.beforeCommand.substr(jump - line.At(parts.beforeCommand))) +
                " is never taken: the end word behind \"::\" stops the story first, and the "
                "title shows " +
                Quote(parts.beforeCommand));
  }
}

}  // namespace tessivel::check

// A command part: one that holds no command word at all, command words inside longer words, a
// flag switched both ways, and a jump that the end word cancels.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "terminaltext/terminal_text.h"
#include "tessivel/core/check_core.h"
#include "tessivel/core/translation.h"

namespace tessivel::check {
namespace {

// Calls `visit` with the start and end of each run of ASCII letters in `words`: the words of a
// command part, as far as command words go.
template <typename Visit>
void ForEachWord(View words, Visit visit) {
  for (std::size_t start = 0; start < words.size();) {
    if (!IsAsciiLetter(words[start])) {
      ++start;
      continue;
    }
    std::size_t end = start;
    while (end < words.size() && IsAsciiLetter(words[end])) ++end;
    visit(start, end);
    start = end;
  }
}

enum class Nearness { kFar, kOneLetter, kSwapped };

// How `written` becomes `word`: by one letter added, dropped or changed ("AOF" for "AON" and
// "AOFF"), or by two neighbours swapped ("EDN" for "END").
Nearness NearnessOf(View written, View word) {
  if (written == word) return Nearness::kFar;
  if (written.size() == word.size()) {
    std::size_t i = 0;
    while (written[i] == word[i]) ++i;
    if (i + 1 < word.size() && written[i] == word[i + 1] && written[i + 1] == word[i] &&
        written.substr(i + 2) == word.substr(i + 2)) {
      return Nearness::kSwapped;
    }
    return written.substr(i + 1) == word.substr(i + 1) ? Nearness::kOneLetter : Nearness::kFar;
  }
  const View longer = written.size() > word.size() ? written : word;
  const View shorter = written.size() > word.size() ? word : written;
  if (longer.size() != shorter.size() + 1) return Nearness::kFar;
  std::size_t i = 0;
  while (i < shorter.size() && shorter[i] == longer[i]) ++i;
  return shorter.substr(i) == longer.substr(i + 1) ? Nearness::kOneLetter : Nearness::kFar;
}

// The command words one letter away from each word of `words` (upper-cased), in the order they
// are applied: "AON or AOFF?". A word whose letters are all there, two of them swapped, is taken
// for that word alone ("EDN" is "END?", not also "EON").
std::string Suggestions(View words) {
  std::vector<View> near;
  ForEachWord(words, [&](std::size_t start, std::size_t end) {
    const View written = words.substr(start, end - start);
    std::vector<View> changed;
    std::vector<View> swapped;
    const auto compare = [&](View word) {
      switch (NearnessOf(written, word)) {
        case Nearness::kSwapped:
          swapped.push_back(word);
          break;
        case Nearness::kOneLetter:
          changed.push_back(word);
          break;
        case Nearness::kFar:
          break;
      }
    };
    for (const engine::CommandWord& word : engine::kFlagWords) compare(word.word);
    compare(engine::kEndWord);
    for (const View word : swapped.empty() ? changed : swapped) {
      if (std::find(near.begin(), near.end(), word) == near.end()) near.push_back(word);
    }
  });
  std::string text;
  for (const View word : near) {
    text = text.empty() ? terminaltext::Utf8Of(word)
                        : Fill(Tr("{words} or {word}"),
                               {{"words", text}, {"word", terminaltext::Utf8Of(word)}});
  }
  return text.empty() ? text : Fill(Tr("{words}?"), {{"words", text}});
}

// A command part with no command word in it switches nothing and does not end the story: most
// often a word misspelt.
void CheckNoCommandWord(const Line& line, View words, LineFindings& out) {
  const engine::LineParts& parts = line.parts;
  if (line.commands.on != 0 || line.commands.off != 0 || line.commands.ends) return;
  if (parts.commandPart.empty()) {
    out.Add(line.At(parts.commandMarker), Severity::kWarning,
            Tr("nothing behind \"::\": no flag changes, and the story does not end here"));
    return;
  }
  std::string message = Fill(Tr("command part {part} holds no command word: no flag changes, and "
                                "the story does not end here"),
                             {{"part", Quote(parts.commandPart)}});
  if (const std::string near = Suggestions(words); !near.empty()) message += " (" + near + ")";
  out.Add(line.At(parts.commandPart), Severity::kWarning, message);
}

}  // namespace

void CheckCommand(const Line& line, LineFindings& out) {
  const engine::LineParts& parts = line.parts;
  if (!parts.HasCommand()) return;
  const std::u16string words = engine::UpperCased(parts.commandPart);
  const std::size_t base = line.At(parts.commandPart);
  CheckNoCommandWord(line, words, out);

  // No two command words begin alike, so at most one begins at each place: the word found there
  // (its index in kFlagWords, or kEnd), and whether a word covers each character.
  constexpr std::uint8_t kNone = 0xFF;
  constexpr auto kEnd = static_cast<std::uint8_t>(engine::kFlagWords.size());
  static_assert(kEnd < kNone);
  std::vector<std::uint8_t> wordAt(words.size(), kNone);
  std::vector<bool> covered(words.size(), false);
  const auto collect = [&](View word, std::uint8_t index) {
    for (std::size_t at = words.find(word); at != npos; at = words.find(word, at + 1)) {
      wordAt[at] = index;
      std::fill_n(covered.begin() + static_cast<std::ptrdiff_t>(at), word.size(), true);
    }
  };
  for (std::size_t i = 0; i < engine::kFlagWords.size(); ++i) {
    collect(engine::kFlagWords[i].word, static_cast<std::uint8_t>(i));
  }
  collect(engine::kEndWord, kEnd);
  const auto lengthOf = [&](std::uint8_t index) {
    return index == kEnd ? engine::kEndWord.size() : engine::kFlagWords[index].word.size();
  };

  // A command word inside a longer word: the letters around it are no command word.
  ForEachWord(words, [&](std::size_t start, std::size_t end) {
    const bool whole =
        std::all_of(covered.begin() + static_cast<std::ptrdiff_t>(start),
                    covered.begin() + static_cast<std::ptrdiff_t>(end), [](bool c) { return c; });
    if (whole) return;
    std::size_t at = start;
    while (at < end && (wordAt[at] == kNone || at + lengthOf(wordAt[at]) > end)) ++at;
    if (at == end) return;
    const View written = parts.commandPart.substr(start, end - start);
    if (wordAt[at] == kEnd) {
      out.Add(base + start, Severity::kWarning,
              Fill(Tr("{written} holds the end word \"END\": the story ends here"),
                   {{"written", Quote(written)}}));
      return;
    }
    const engine::CommandWord& word = engine::kFlagWords[wordAt[at]];
    out.Add(base + start, Severity::kWarning,
            Fill(word.value == engine::kFlagOn
                     ? Tr("{written} holds the command word {word}: it switches flag {flag} on")
                     : Tr("{written} holds the command word {word}: it switches flag {flag} off"),
                 {{"written", Quote(written)},
                  {"word", Quote(word.word)},
                  {"flag", FlagName(word.flag)}}));
  });

  // A flag switched both ways: the off words are applied last.
  std::size_t firstOn[5] = {npos, npos, npos, npos, npos};
  std::size_t firstOff[5] = {npos, npos, npos, npos, npos};
  for (std::size_t at = words.size(); at-- > 0;) {
    if (wordAt[at] == kNone || wordAt[at] == kEnd) continue;
    const engine::CommandWord& word = engine::kFlagWords[wordAt[at]];
    (word.value == engine::kFlagOn ? firstOn : firstOff)[word.flag] = at;
  }
  for (int flag = 0; flag < 5; ++flag) {
    if (firstOn[flag] == npos || firstOff[flag] == npos) continue;
    out.Add(base + firstOff[flag], Severity::kWarning,
            Fill(Tr("flag {flag} is switched both on and off in one command part: it ends off"),
                 {{"flag", FlagName(flag)}}));
  }

  if (line.commands.ends && parts.HasJump()) {
    const std::size_t jump = line.At(parts.jumpMarker);
    out.Add(jump, Severity::kWarning,
            Fill(Tr("the jump {jump} is never taken: the end word behind \"::\" stops the story "
                    "first, and the title shows {title}"),
                 {{"jump", Quote(parts.beforeCommand.substr(jump - line.At(parts.beforeCommand)))},
                  {"title", Quote(parts.beforeCommand)}}));
  }
}

}  // namespace tessivel::check

// A command part: one that holds no command word at all, command words inside longer words, a
// flag switched both ways, and a jump that the end word cancels.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tessivel/check/check_core.h"
#include "tessivel/check/near_words.h"
#include "tessivel/translation/translation.h"
#include "utf8/utf8.h"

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

// The command words one letter away from each word of `words` (upper-cased), in the order they
// are applied: "AON or AOFF?".
std::string Suggestions(View words) {
  std::vector<View> commandWords;
  commandWords.reserve(engine::kFlagWords.size() + 1);
  for (const engine::CommandWord& word : engine::kFlagWords) commandWords.push_back(word.word);
  commandWords.push_back(engine::kEndWord);
  std::vector<View> near;
  ForEachWord(words, [&](std::size_t start, std::size_t end) {
    for (const View word : NearWords(words.substr(start, end - start), commandWords)) {
      if (std::find(near.begin(), near.end(), word) == near.end()) near.push_back(word);
    }
  });
  std::vector<std::string> asked;
  asked.reserve(near.size());
  for (const View word : near) asked.push_back(utf8::Utf8Of(word));
  return AskedAfter(asked);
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

// No two command words begin alike, so at most one begins at each place of a command part (in
// upper case): the word found there, and whether a word covers each character.
struct CommandWordsAt {
  static constexpr std::uint8_t kNone = 0xFF;
  static constexpr auto kEnd = static_cast<std::uint8_t>(engine::kFlagWords.size());
  static_assert(kEnd < kNone);

  explicit CommandWordsAt(View words) : wordAt(words.size(), kNone), covered(words.size(), false) {
    for (std::size_t i = 0; i < engine::kFlagWords.size(); ++i) {
      Collect(words, engine::kFlagWords[i].word, static_cast<std::uint8_t>(i));
    }
    Collect(words, engine::kEndWord, kEnd);
  }

  static std::size_t LengthOf(std::uint8_t index) {
    return index == kEnd ? engine::kEndWord.size() : engine::kFlagWords[index].word.size();
  }

  std::vector<std::uint8_t> wordAt;  // its index in kFlagWords, kEnd or kNone
  std::vector<bool> covered;

 private:
  void Collect(View words, View word, std::uint8_t index) {
    for (std::size_t at = words.find(word); at != npos; at = words.find(word, at + 1)) {
      wordAt[at] = index;
      std::fill_n(covered.begin() + static_cast<std::ptrdiff_t>(at), word.size(), true);
    }
  }
};

// A command word inside a longer word: the letters around it are no command word.
void CheckWordsInsideWords(const Line& line, View words, const CommandWordsAt& found,
                           LineFindings& out) {
  const engine::LineParts& parts = line.parts;
  const std::size_t base = line.At(parts.commandPart);
  ForEachWord(words, [&](std::size_t start, std::size_t end) {
    const bool whole = std::all_of(found.covered.begin() + static_cast<std::ptrdiff_t>(start),
                                   found.covered.begin() + static_cast<std::ptrdiff_t>(end),
                                   [](bool c) { return c; });
    if (whole) return;
    std::size_t at = start;
    while (at < end && (found.wordAt[at] == CommandWordsAt::kNone ||
                        at + CommandWordsAt::LengthOf(found.wordAt[at]) > end)) {
      ++at;
    }
    if (at == end) return;
    const View written = parts.commandPart.substr(start, end - start);
    if (found.wordAt[at] == CommandWordsAt::kEnd) {
      out.Add(base + start, Severity::kWarning,
              Fill(Tr("{written} holds the end word \"END\": the story ends here"),
                   {{"written", Quote(written)}}));
      return;
    }
    const engine::CommandWord& word = engine::kFlagWords[found.wordAt[at]];
    out.Add(base + start, Severity::kWarning,
            Fill(word.value == engine::kFlagOn
                     ? Tr("{written} holds the command word {word}: it switches flag {flag} on")
                     : Tr("{written} holds the command word {word}: it switches flag {flag} off"),
                 {{"written", Quote(written)},
                  {"word", Quote(word.word)},
                  {"flag", FlagName(word.flag)}}));
  });
}

// A flag switched both ways: the off words are applied last.
void CheckFlagsBothWays(const Line& line, const CommandWordsAt& found, LineFindings& out) {
  const std::size_t base = line.At(line.parts.commandPart);
  std::size_t firstOn[5] = {npos, npos, npos, npos, npos};
  std::size_t firstOff[5] = {npos, npos, npos, npos, npos};
  for (std::size_t at = found.wordAt.size(); at-- > 0;) {
    const std::uint8_t index = found.wordAt[at];
    if (index == CommandWordsAt::kNone || index == CommandWordsAt::kEnd) continue;
    const engine::CommandWord& word = engine::kFlagWords[index];
    (word.value == engine::kFlagOn ? firstOn : firstOff)[word.flag] = at;
  }
  for (int flag = 0; flag < 5; ++flag) {
    if (firstOn[flag] == npos || firstOff[flag] == npos) continue;
    out.Add(base + firstOff[flag], Severity::kWarning,
            Fill(Tr("flag {flag} is switched both on and off in one command part: it ends off"),
                 {{"flag", FlagName(flag)}}));
  }
}

// A jump on a line whose command part ends the story.
void CheckJumpBehindEnd(const Line& line, LineFindings& out) {
  const engine::LineParts& parts = line.parts;
  if (!line.commands.ends || !parts.HasJump()) return;
  const std::size_t jump = line.At(parts.jumpMarker);
  out.Add(jump, Severity::kWarning,
          Fill(Tr("the jump {jump} is never taken: the end word behind \"::\" stops the story "
                  "first, and the title shows {title}"),
               {{"jump", Quote(parts.beforeCommand.substr(jump - line.At(parts.beforeCommand)))},
                {"title", Quote(parts.beforeCommand)}}));
}

}  // namespace

void CheckCommand(const Line& line, LineFindings& out) {
  if (!line.parts.HasCommand()) return;
  const std::u16string words = engine::UpperCased(line.parts.commandPart);
  CheckNoCommandWord(line, words, out);
  const CommandWordsAt found(words);
  CheckWordsInsideWords(line, words, found, out);
  CheckFlagsBothWays(line, found, out);
  CheckJumpBehindEnd(line, out);
}

}  // namespace tessivel::check

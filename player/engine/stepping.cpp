#include "stepping.h"

#include <array>
#include <string>
#include <string_view>

#include "list_item.h"

namespace engine {
namespace {

using View = std::u16string_view;
constexpr std::size_t npos = View::npos;

// Only the ordinary space is trimmed; the ideographic space that indents Japanese text stays.
View Trim(View text) {
  const std::size_t first = text.find_first_not_of(u' ');
  if (first == npos) return {};
  return text.substr(first, text.find_last_not_of(u' ') - first + 1);
}

View Before(View text, std::size_t at) { return Trim(text.substr(0, at)); }
View After(View text, std::size_t at) { return Trim(text.substr(at)); }

struct FlagWord {
  std::string_view word;
  std::int16_t StoryState::*flag;
  std::int16_t value;
};

// Applied in this order, so a command part holding both AON and AOFF leaves the flag off.
constexpr std::array<FlagWord, 10> kFlagWords{{
    {"AON", &StoryState::FlagA, kFlagOn},
    {"BON", &StoryState::FlagB, kFlagOn},
    {"CON", &StoryState::FlagC, kFlagOn},
    {"DON", &StoryState::FlagD, kFlagOn},
    {"EON", &StoryState::FlagE, kFlagOn},
    {"AOFF", &StoryState::FlagA, kFlagOff},
    {"BOFF", &StoryState::FlagB, kFlagOff},
    {"COFF", &StoryState::FlagC, kFlagOff},
    {"DOFF", &StoryState::FlagD, kFlagOff},
    {"EOFF", &StoryState::FlagE, kFlagOff},
}};

// Command words are ASCII, so an ASCII upper-casing finds every spelling of them.
std::u16string UpperCased(View text) {
  std::u16string upper(text);
  for (char16_t& ch : upper) {
    if (ch >= u'a' && ch <= u'z') ch = static_cast<char16_t>(ch - u'a' + u'A');
  }
  return upper;
}

bool Contains(View text, std::string_view word) {
  const std::u16string wide(word.begin(), word.end());
  return text.find(wide) != npos;
}

struct ConditionalJump {
  char16_t letter;
  std::int16_t StoryState::*flag;
};

constexpr std::array<ConditionalJump, 5> kConditionalJumps{{
    {u'A', &StoryState::FlagA},
    {u'B', &StoryState::FlagB},
    {u'C', &StoryState::FlagC},
    {u'D', &StoryState::FlagD},
    {u'E', &StoryState::FlagE},
}};

// The text a jump goes to, taken from behind the first ">>" at `marker`.
std::u16string JumpTarget(const StoryState& state, View line, std::size_t marker) {
  for (const ConditionalJump& jump : kConditionalJumps) {
    const char16_t conditional[] = {u'>', u'>', jump.letter};
    if (line.find(View(conditional, 3)) == npos) continue;
    const View targets = marker + 3 <= line.size() ? Trim(line.substr(marker + 3)) : View();
    return ListItem(targets, state.*jump.flag == kFlagOn ? 0 : 1);
  }
  return std::u16string(After(line, marker + 2));
}

}  // namespace

std::int32_t FindTarget(View text, View target) {
  std::u16string needle = u"\r\n";
  needle += target;
  const std::size_t found = text.find(needle);
  return found == npos ? 0 : static_cast<std::int32_t>(found + 1);
}

std::int32_t StepScript(StoryState& state, TitleSink& title) {
  if (state.ScriptPos <= 0) return 0;
  const View script = state.ScriptText;
  const auto from = static_cast<std::size_t>(state.ScriptPos - 1);
  if (from >= script.size()) return 0;
  const std::size_t lineEnd = script.find(u"\r\n", from);
  if (lineEnd == npos) return 0;
  const auto nextLine = static_cast<std::int32_t>(lineEnd + 3);  // 1-based, behind the CR LF

  View line = Trim(script.substr(from, lineEnd - from));

  if (!line.empty() && line.front() == u'[') {
    const std::size_t close = line.find(u']');
    if (close != npos) line = After(line, close + 1);
  }

  if (const std::size_t choice = line.find(u"??"); choice != npos) {
    state.ChoiceList = std::u16string(After(line, choice + 2));
    line = Before(line, choice);
  }

  if (const std::size_t command = line.find(u"::"); command != npos) {
    const std::u16string words = UpperCased(After(line, command + 2));
    line = Before(line, command);
    title.SetTitle(line);
    for (const FlagWord& flagWord : kFlagWords) {
      if (Contains(words, flagWord.word)) state.*flagWord.flag = flagWord.value;
    }
    if (Contains(words, "END")) return 0;
  }

  const std::size_t jump = line.find(u">>");
  if (jump == npos) {
    title.SetTitle(line);
    return nextLine;
  }
  const std::u16string target = JumpTarget(state, line, jump);
  // A jump with no target text goes nowhere: the story reads on with the next line.
  const std::int32_t next = target.empty() ? nextLine : FindTarget(script, target);
  title.SetTitle(Before(line, jump));
  return next;
}

void ChooseItem(StoryState& state, TitleSink& title, int index) {
  const std::u16string item = ListItem(state.ChoiceList, index);
  if (item.empty()) return;
  const std::int32_t lineBreak = FindTarget(state.ScriptText, item);
  if (lineBreak == 0) return;  // no line starts with it: let the reader pick another target
  state.ChoiceList.clear();
  state.ScriptPos = lineBreak + 2 + static_cast<std::int32_t>(item.size());
  state.ScriptPos = StepScript(state, title);
}

}  // namespace engine

#include "tessivel/check/reachability.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/list_item.h"
#include "engine/stepping.h"
#include "tests/support/nine_lines.h"

namespace {

struct NoTitle : engine::TitleSink {
  void SetTitle(std::u16string_view) override {}
};

// The lines that the real engine shows, found by driving StepScript and ChooseItem through every
// state the keys can reach (the window's rule: digits only while a choice is pending, Down only
// while none is), from flags A to C off and D and E either way.
class EngineWalk {
 public:
  explicit EngineWalk(const std::u16string& script)
      : m_script(script), m_map(script), m_shown(m_map.LineCount(), false) {
    m_story.ScriptText = script;
  }

  std::vector<bool> Run() {
    for (const int carried : {0, 8, 16, 24}) {
      Mark(1, false);
      Load({1, u"", carried, false});
      m_story.ScriptPos = engine::StepScript(m_story, m_title);
      Add(Save(Jumped(1, m_story.ScriptPos)));
    }
    while (!m_todo.empty()) {
      const State state = m_todo.back();
      m_todo.pop_back();
      if (!std::get<1>(state).empty()) {
        for (int digit = 0; digit < 5; ++digit) Choose(state, digit);
        continue;
      }
      if (std::get<0>(state) <= 0) continue;
      Load(state);
      Mark(std::get<0>(state), std::get<3>(state));
      m_story.ScriptPos = engine::StepScript(m_story, m_title);
      Add(Save(Jumped(std::get<0>(state), m_story.ScriptPos)));
    }
    return m_shown;
  }

 private:
  // Position, choices, flags, and whether a jump led to the position.
  using State = std::tuple<std::int32_t, std::u16string, int, bool>;

  void Choose(const State& state, int digit) {
    Load(state);
    const std::u16string item = engine::ListItem(m_story.ChoiceList, digit);
    const std::int32_t found = item.empty() ? 0 : engine::FindTarget(m_script, item);
    if (found == 0) return;
    const std::int32_t entry = found + 2 + static_cast<std::int32_t>(item.size());
    Mark(entry, false);
    engine::ChooseItem(m_story, m_title, digit);
    Add(Save(Jumped(entry, m_story.ScriptPos)));
  }

  void Load(const State& state) {
    m_story.ScriptPos = std::get<0>(state);
    m_story.ChoiceList = std::get<1>(state);
    const int flags = std::get<2>(state);
    std::int16_t* all[] = {&m_story.FlagA, &m_story.FlagB, &m_story.FlagC, &m_story.FlagD,
                           &m_story.FlagE};
    for (int f = 0; f < 5; ++f) *all[f] = (flags >> f) & 1 ? engine::kFlagOn : engine::kFlagOff;
  }

  State Save(bool jumped) const {
    const std::int16_t all[] = {m_story.FlagA, m_story.FlagB, m_story.FlagC, m_story.FlagD,
                                m_story.FlagE};
    int flags = 0;
    for (int f = 0; f < 5; ++f) flags |= all[f] == engine::kFlagOn ? 1 << f : 0;
    return State{m_story.ScriptPos, m_story.ChoiceList, flags, jumped};
  }

  // Whether a step from `from` that returned `next` jumped: it went elsewhere than the next line.
  bool Jumped(std::int32_t from, std::int32_t next) const {
    const std::size_t end = m_script.find(u"\r\n", static_cast<std::size_t>(from - 1));
    return next != 0 && end != std::u16string::npos && next != static_cast<std::int32_t>(end + 3);
  }

  // Marks the line a step reads from `pos` (1-based), unless the step only reads the empty
  // stretch at the CR in front of a jump's target (which may be an empty line's own CR).
  void Mark(std::int32_t pos, bool afterJump) {
    if (pos <= 0) return;
    const auto at = static_cast<std::size_t>(pos - 1);
    const std::size_t line = m_map.LineAt(at);
    if (line == 0 || at >= m_script.size() || m_script.find(u"\r\n", at) == std::u16string::npos)
      return;
    if (afterJump) return;  // the empty stretch in front of the target, an empty line's or not
    m_shown[line - 1] = true;
  }

  void Add(State state) {
    if (!std::get<1>(state).empty()) {  // the digits decide where it goes
      std::get<0>(state) = 0;
      std::get<3>(state) = false;
    }
    if (m_seen.insert(state).second) m_todo.push_back(state);
  }

  const std::u16string& m_script;
  tessivel::ScriptMap m_map;
  std::vector<bool> m_shown;
  std::set<State> m_seen;
  std::vector<State> m_todo;
  engine::StoryState m_story;
  NoTitle m_title;
};

std::vector<bool> LinesTheEngineShows(const std::u16string& script) {
  return EngineWalk(script).Run();
}

// Random stories built from the markers that decide where a story goes.
std::u16string RandomStory(std::mt19937& random) {
  static const std::vector<std::u16string> labels = {u"",    u"",     u"[a]", u"[b]",
                                                     u"[c]", u" [a]", u"[ab]"};
  static const std::vector<std::u16string> parts = {u"Text.",
                                                    u">> [a]",
                                                    u">> [b]",
                                                    u">>A [a],[b]",
                                                    u">>B [c],[a]",
                                                    u">>D [b],[c]",
                                                    u">>A [c]",
                                                    u":: AON",
                                                    u":: BON AOFF",
                                                    u":: END",
                                                    u":: done",
                                                    u"?? [a],[b]",
                                                    u"?? [c],[a],[ab]",
                                                    u"?? [a],[b] :: END",
                                                    u"?? [c], [b]",
                                                    u">> [walk]",
                                                    u"?? [a",
                                                    u"::",
                                                    u">>",
                                                    u">>E [a],[b] :: EON"};
  std::uniform_int_distribution<std::size_t> lineCount(2, 8);
  std::uniform_int_distribution<std::size_t> pickLabel(0, labels.size() - 1);
  std::uniform_int_distribution<std::size_t> pickPart(0, parts.size() - 1);
  std::uniform_int_distribution<int> partCount(0, 2);
  std::u16string script;
  const std::size_t lines = lineCount(random);
  for (std::size_t i = 0; i < lines; ++i) {
    script += labels[pickLabel(random)];
    for (int k = partCount(random); k > 0; --k) (script += u" ") += parts[pickPart(random)];
    script += u"\r\n";
  }
  return script;
}

std::string Narrow(const std::u16string& text) {
  std::string out;
  for (const char16_t ch : text)
    out += ch == u'\r' ? '|' : ch == u'\n' ? ' ' : static_cast<char>(ch);
  return out;
}

// Blank lines are left out: a jump to the line behind a blank one reads the blank line's CR
// as its empty stretch, so whether the blank line counts as shown is moot, and no blank line is
// ever reported.
std::vector<bool> NonBlank(std::vector<bool> reached, tessivel::ScriptMap& map) {
  for (std::size_t line = 1; line <= map.LineCount(); ++line) {
    if (map.TextOf(line).find_first_not_of(u' ') == std::u16string_view::npos)
      reached[line - 1] = false;
  }
  return reached;
}

TEST(ReachedLines, AgreesWithTheEngineOnRandomStories) {
  std::mt19937 random(20261220);
  for (int round = 0; round < 3000; ++round) {
    const std::u16string script = RandomStory(random);
    tessivel::ScriptMap map(script);
    ASSERT_EQ(NonBlank(tessivel::ReachedLines(map), map),
              NonBlank(LinesTheEngineShows(script), map))
        << Narrow(script);
  }
}

TEST(ReachedLines, NineLineStoryIsReadWhole) {
  const std::u16string script = nine_lines::Script();
  tessivel::ScriptMap map(script);
  EXPECT_EQ(tessivel::ReachedLines(map), std::vector<bool>(9, true));
}

std::u16string Digits(int n) {
  const std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
}

// A long story of jumps stays quick: the search is linear in the positions, not in the paths.
TEST(ReachedLines, ManyLinesAndFlagsStayLinear) {
  std::u16string script;
  constexpr int kLines = 20000;
  for (int i = 0; i < kLines; ++i) {
    const std::u16string next = i + 1 < kLines ? u"[L" + Digits(i + 1) + u"]" : u"[L0]";
    const std::u16string later = i + 2 < kLines ? u"[L" + Digits(i + 2) + u"]" : u"[L1]";
    script += u"[L" + Digits(i) + u"]Line. >>A " + next + u"," + later + u" :: " +
              (i % 3 ? u"AON" : u"AOFF") + u"\r\n";
  }
  tessivel::ScriptMap map(script);
  const auto start = std::chrono::steady_clock::now();
  const std::vector<bool> reached = tessivel::ReachedLines(map);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(reached.front());
  EXPECT_LT(took, std::chrono::seconds(5));
}

}  // namespace

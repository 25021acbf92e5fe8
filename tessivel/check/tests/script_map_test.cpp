#include "tessivel/check/script_map.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/line_parts.h"
#include "engine/list_item.h"
#include "engine/stepping.h"

namespace {

using tessivel::ScriptMap;
using tessivel::TargetLines;

// The lines (2 and on) that begin with `target`, as the search for CR LF and the target finds
// them: the line's own CR may close the target.
TargetLines LinesByHand(const std::u16string& script, const ScriptMap& map,
                        std::u16string_view target) {
  TargetLines lines;
  for (std::size_t line = 2; line <= map.LineCount(); ++line) {
    const std::u16string_view text = std::u16string_view(script).substr(
        map.StartOf(line), map.EndOf(line) - map.StartOf(line) + 1);
    if (!text.starts_with(target)) continue;
    if (lines.count < TargetLines::kKept)
      lines.first[lines.count] = static_cast<std::uint32_t>(line);
    ++lines.count;
  }
  return lines;
}

char16_t Lower(char16_t ch) {
  return ch >= u'A' && ch <= u'Z' ? static_cast<char16_t>(ch - u'A' + u'a') : ch;
}

std::size_t FirstIgnoringCaseByHand(const std::u16string& script, const ScriptMap& map,
                                    std::u16string_view target) {
  for (std::size_t line = 2; line <= map.LineCount(); ++line) {
    const std::u16string_view text = std::u16string_view(script).substr(
        map.StartOf(line), map.EndOf(line) - map.StartOf(line) + 1);
    if (text.size() < target.size()) continue;
    std::size_t i = 0;
    while (i < target.size() && Lower(text[i]) == Lower(target[i])) ++i;
    if (i == target.size()) return line;
  }
  return 0;
}

// Scripts whose targets begin one another, hold lone CRs and line feeds, end in a CR, differ
// in case, and find lines, the tail, or nothing.
std::u16string RandomScript(std::mt19937& random) {
  static const std::vector<std::u16string> pieces = {u"a",   u"A",    u"b",  u"ab", u"[",   u"]",
                                                     u"[a]", u"[ab]", u"\r", u"\n", u" ",   u",",
                                                     u">>",  u">>A",  u"??", u"::", u"END", u"x"};
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::uniform_int_distribution<int> length(0, 6);
  std::uniform_int_distribution<int> lines(0, 7);
  std::u16string script;
  for (int line = lines(random); line >= 0; --line) {
    for (int k = length(random); k > 0; --k) script += pieces[pick(random)];
    if (line > 0 || random() % 2) script += u"\r\n";
  }
  return script;
}

void ExpectSame(const TargetLines& a, const TargetLines& b, const std::string& what) {
  ASSERT_EQ(a.count, b.count) << what;
  for (std::size_t i = 0; i < a.count && i < TargetLines::kKept; ++i) {
    EXPECT_EQ(a.first[i], b.first[i]) << what;
  }
}

std::string Shown(std::u16string_view text) {
  std::string out;
  for (const char16_t ch : text)
    out += ch == u'\r' ? '|' : ch == u'\n' ? '~' : static_cast<char>(ch);
  return out;
}

// Every target a line names, and texts no line names, are found where FindTarget finds them.
TEST(ScriptMap, FindsWhatTheEngineFinds) {
  std::mt19937 random(20270102);
  for (int round = 0; round < 4000; ++round) {
    const std::u16string script = RandomScript(random);
    ScriptMap map(script);
    std::vector<std::u16string> targets = {u"a", u"A", u"[a", u"\r", u"a\r", u"ab\r", u"x\n"};
    for (std::size_t line = 1; line <= map.LineCount(); ++line) {
      const engine::LineParts parts = engine::SplitLine(map.TextOf(line));
      for (int i = 0; i < 5; ++i) targets.emplace_back(engine::ListItemView(parts.choiceList, i));
      targets.emplace_back(parts.jumpTargets);
      targets.emplace_back(engine::ListItemView(parts.jumpTargets, 0));
      targets.emplace_back(engine::ListItemView(parts.jumpTargets, 1));
    }
    for (const std::u16string& target : targets) {
      if (target.empty()) continue;
      const std::string what = Shown(script) + " target " + Shown(target);
      EXPECT_EQ(map.Found(target), engine::FindTarget(script, target)) << what;
      ExpectSame(map.LinesFoundBy(target), LinesByHand(script, map, target), what);
      if (map.LinesFoundBy(target).empty()) {
        EXPECT_EQ(map.FirstLineIgnoringCase(target), FirstIgnoringCaseByHand(script, map, target))
            << what;
      }
    }
  }
}

// Targets that begin one another are told apart by their own characters, not only by their
// hashes; only the first four lines are kept, and all are counted.
TEST(ScriptMap, NestedTargetsAndManyLines) {
  std::u16string script = u"Go. ?? a,aa,aaa,aab,aaab\r\n";
  for (const char16_t* line : {u"aaa1", u"aab2", u"aa3", u"aaa4", u"aaab5", u"aaa6", u"aaa7"}) {
    (script += line) += u"\r\n";
  }
  ScriptMap map(script);
  struct Case {
    std::u16string target;
    std::uint32_t count;
    std::vector<std::uint32_t> first;
  } cases[] = {
      {u"a", 7, {2, 3, 4, 5}}, {u"aa", 7, {2, 3, 4, 5}}, {u"aaa", 5, {2, 5, 6, 7}},
      {u"aab", 1, {3}},        {u"aaab", 1, {6}},
  };
  for (const Case& c : cases) {
    const TargetLines lines = map.LinesFoundBy(c.target);
    EXPECT_EQ(lines.count, c.count) << Shown(c.target);
    for (std::size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(lines.first[i], c.first[i]);
  }
}

}  // namespace

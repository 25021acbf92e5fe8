#include "engine/stepping.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/list_item.h"
#include "tests/support/nine_lines.h"

namespace {

using engine::ChooseItem;
using engine::StepScript;
using engine::StoryState;

struct RecordedTitle : engine::TitleSink {
  std::vector<std::u16string> titles;
  void SetTitle(std::u16string_view title) override { titles.emplace_back(title); }
  std::u16string Last() const { return titles.empty() ? u"<none>" : titles.back(); }
};

std::u16string Script(std::initializer_list<std::u16string_view> lines) {
  std::u16string text;
  for (auto line : lines) (text += line) += u"\r\n";
  return text;
}

std::string Narrow(std::u16string_view text) {
  std::string out;
  for (char16_t ch : text) out += ch < 0x80 ? static_cast<char>(ch) : '?';
  return out;
}

struct Flags {
  std::int16_t a = 0, b = 0, c = 0, d = 0, e = 0;
  bool operator==(const Flags&) const = default;
};
Flags FlagsOf(const StoryState& s) { return {s.FlagA, s.FlagB, s.FlagC, s.FlagD, s.FlagE}; }

// One line between a first line and lines that begin with [walk], [wet] and [dry].
struct OneLine {
  std::u16string line;
  std::int16_t flagA;  // before the step
  std::u16string title;
  std::u16string choices;
  Flags flags;
  enum Next { kNextLine, kWalk, kWet, kDry, kStop } next;
};

void PrintTo(const OneLine& c, std::ostream* os) { *os << Narrow(c.line); }

class OneLineExamples : public testing::TestWithParam<OneLine> {};

TEST_P(OneLineExamples, ShowsAndReturns) {
  const OneLine& c = GetParam();
  StoryState state;
  const std::u16string first = u"first line";
  state.ScriptText = Script({first, c.line, u"[walk]Walking.", u"[wet]Wet.", u"[dry]Dry."});
  state.ScriptPos = static_cast<std::int32_t>(first.size()) + 3;
  state.FlagA = c.flagA;
  state.FlagB = -1;  // so that BOFF shows
  RecordedTitle title;

  const std::int32_t next = StepScript(state, title);

  const auto lineStart = [&](std::u16string_view label) {
    return static_cast<std::int32_t>(state.ScriptText.find(std::u16string(u"\r\n") += label)) + 1;
  };
  std::int32_t expected = 0;
  // One case a line, as in the table below.
  // clang-format off
  switch (c.next) {
    case OneLine::kNextLine: expected = state.ScriptPos + static_cast<std::int32_t>(c.line.size()) + 2; break;
    case OneLine::kWalk: expected = lineStart(u"[walk]"); break;
    case OneLine::kWet: expected = lineStart(u"[wet]"); break;
    case OneLine::kDry: expected = lineStart(u"[dry]"); break;
    case OneLine::kStop: expected = 0; break;
  }
  // clang-format on
  EXPECT_EQ(title.Last(), c.title);
  EXPECT_EQ(state.ChoiceList, c.choices);
  EXPECT_EQ(FlagsOf(state), c.flags);
  EXPECT_EQ(next, expected);
}

constexpr std::int16_t on = -1;
using N = OneLine::Next;

// One example a line, each read across like a row of a table.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Lines, OneLineExamples,
    testing::Values(
        OneLine{u"Hello.", 0, u"Hello.", u"", {0, on}, N::kNextLine},
        OneLine{u"   Hello.   ", 0, u"Hello.", u"", {0, on}, N::kNextLine},
        OneLine{u"[intro]Hello.", 0, u"Hello.", u"", {0, on}, N::kNextLine},
        OneLine{u"[intro] Hello.", 0, u"Hello.", u"", {0, on}, N::kNextLine},
        OneLine{u"[intro", 0, u"[intro", u"", {0, on}, N::kNextLine},
        OneLine{u"[a]b]c", 0, u"b]c", u"", {0, on}, N::kNextLine},
        OneLine{u"[intro]", 0, u"", u"", {0, on}, N::kNextLine},
        OneLine{u"Which way? ?? [left],[right]", 0, u"Which way?", u"[left],[right]", {0, on}, N::kNextLine},
        OneLine{u"?? [left],[right]", 0, u"", u"[left],[right]", {0, on}, N::kNextLine},
        OneLine{u"It rains. :: AON", 0, u"It rains.", u"", {on, on}, N::kNextLine},
        OneLine{u":: aon, boff", 0, u"", u"", {on, 0}, N::kNextLine},
        OneLine{u"Rain. :: AON AOFF", 0, u"Rain.", u"", {0, on}, N::kNextLine},
        OneLine{u"Done. :: END", 0, u"Done.", u"", {0, on}, N::kStop},
        OneLine{u":: weekend", 0, u"", u"", {0, on}, N::kStop},
        OneLine{u":: done", 0, u"", u"", {0, on, 0, on}, N::kNextLine},
        OneLine{u"Go on. >> [walk]", 0, u"Go on.", u"", {0, on}, N::kWalk},
        OneLine{u"Go on. >> [walk] :: BON", 0, u"Go on.", u"", {0, on}, N::kWalk},
        OneLine{u"Bye. >> [walk] :: END", 0, u"Bye. >> [walk]", u"", {0, on}, N::kStop},
        OneLine{u"A fork. >>A [wet],[dry]", on, u"A fork.", u"", {on, on}, N::kWet},
        OneLine{u"A fork. >>A [wet],[dry]", 0, u"A fork.", u"", {0, on}, N::kDry},
        OneLine{u"A fork. >>a [wet],[dry]", 0, u"A fork.", u"", {0, on}, N::kStop},
        OneLine{u"Q :: AON ?? [left],[right]", 0, u"Q", u"[left],[right]", {on, on}, N::kNextLine},
        OneLine{u"Q ?? [left],[right] :: AON", 0, u"Q", u"[left],[right] :: AON", {0, on}, N::kNextLine},
        // Full-width look-alikes of the markers are story text.
        OneLine{u"Ｑ？？ x ：： AON ＞＞ [walk]", 0, u"Ｑ？？ x ：： AON ＞＞ [walk]", u"", {0, on}, N::kNextLine},
        // The ideographic space indents Japanese text and is not trimmed.
        OneLine{u"\u3000雨だ。\u3000", 0, u"\u3000雨だ。\u3000", u"", {0, on}, N::kNextLine},
        // A jump with no target text goes on with the next line.
        OneLine{u"Nowhere. >>", 0, u"Nowhere.", u"", {0, on}, N::kNextLine},
        OneLine{u"Only if A. >>A [wet]", 0, u"Only if A.", u"", {0, on}, N::kNextLine},
        OneLine{u"Only if A. >>A [wet]", on, u"Only if A.", u"", {on, on}, N::kWet},
        OneLine{u"Empty first. >>A ,[dry]", on, u"Empty first.", u"", {on, on}, N::kNextLine},
        // A space behind the comma is part of the target, which then starts no line.
        OneLine{u"Spaced. >>A [wet], [dry]", 0, u"Spaced.", u"", {0, on}, N::kStop},
        // Markers on a jump's own line: ">>B" decides even when it is not the first ">>".
        OneLine{u"Mixed. >> [x],[dry] >>B", 0, u"Mixed.", u"", {0, on}, N::kStop},
        OneLine{u"Mixed. >> [wet],[dry] >>B", 0, u"Mixed.", u"", {0, on}, N::kWet}));
// clang-format on

// The window's dispatch for Down and the digits, as the player does it.
void Press(StoryState& state, RecordedTitle& title, const nine_lines::Step& step) {
  if (state.IsChoicePending()) {
    if (step.Digit() != 0) ChooseItem(state, title, step.Digit() - 1);
  } else if (step.key == "Down") {
    state.ScriptPos = StepScript(state, title);
  }
}

// The nine-line story (214 characters) read along one of its walks: every row's title,
// position, choice list and flag A.
void RunStory(std::string_view walk) {
  const std::vector<nine_lines::Step> steps = nine_lines::Walk(walk);
  StoryState state;
  state.ScriptText = nine_lines::Script();
  ASSERT_EQ(state.ScriptText.size(), 214u);
  RecordedTitle title;
  state.ScriptPos = 1;
  state.ScriptPos = StepScript(state, title);  // the open command
  ASSERT_EQ(title.Last(), steps.front().line);
  ASSERT_EQ(state.ScriptPos, steps.front().pos);
  for (std::size_t i = 1; i < steps.size(); ++i) {
    const nine_lines::Step& step = steps[i];
    SCOPED_TRACE(step.Describe());
    Press(state, title, step);
    EXPECT_EQ(title.Last(), step.line);
    EXPECT_EQ(state.ScriptPos, step.pos);
    EXPECT_EQ(state.ChoiceList, step.choices);
    EXPECT_EQ(state.FlagA == -1, step.flagA);
  }
}

TEST(WholeStory, DigitOne) { RunStory("out"); }

TEST(WholeStory, DigitTwo) { RunStory("stay"); }

TEST(StepScript, NothingToReadChangesNothing) {
  for (std::int32_t pos : {0, -5, 200}) {
    StoryState state;
    state.ScriptText = Script({u"only :: AON ?? x"});
    state.ScriptPos = pos;
    state.ChoiceList = u"kept";
    RecordedTitle title;
    EXPECT_EQ(StepScript(state, title), 0) << pos;
    EXPECT_TRUE(title.titles.empty());
    EXPECT_EQ(state.ChoiceList, u"kept");
    EXPECT_EQ(state.FlagA, 0);
  }
}

TEST(StepScript, AfterTheLastLineTheStoryStopsAndTheTitleStays) {
  StoryState state;
  state.ScriptText = Script({u"one", u"two"});
  RecordedTitle title;
  state.ScriptPos = 1;
  for (int i = 0; i < 3; ++i) state.ScriptPos = StepScript(state, title);
  EXPECT_EQ(state.ScriptPos, 0);
  EXPECT_EQ(title.titles, (std::vector<std::u16string>{u"one", u"two"}));
}

TEST(StepScript, CommandPartSetsTheTitleTwiceWhenAJumpStandsInFront) {
  StoryState state;
  state.ScriptText = Script({u"Go. >> [x] :: CON", u"[x]There."});
  state.ScriptPos = 1;
  RecordedTitle title;
  EXPECT_EQ(StepScript(state, title), 18);
  EXPECT_EQ(title.titles, (std::vector<std::u16string>{u"Go. >> [x]", u"Go."}));
  EXPECT_EQ(state.FlagC, -1);
}

// Reads the script from its first line with Down, answering choices with the given digits.
std::vector<std::u16string> Read(std::u16string script, std::vector<int> digits, int downs) {
  StoryState state;
  state.ScriptText = std::move(script);
  state.ScriptPos = 1;
  RecordedTitle title;
  state.ScriptPos = StepScript(state, title);
  for (int i = 0; i < downs; ++i) {
    if (state.IsChoicePending() && !digits.empty()) {
      ChooseItem(state, title, digits.front() - 1);
      digits.erase(digits.begin());
    } else if (!state.IsChoicePending()) {
      state.ScriptPos = StepScript(state, title);
    }
  }
  return title.titles;
}

TEST(Targets, FoundOnlyAtTheStartOfALineAndTheFirstWins) {
  using Titles = std::vector<std::u16string>;
  // A jump to a line that is only its label shows two empty titles before the following line.
  EXPECT_EQ(Read(Script({u"go >> [a]", u"[a]", u"after"}), {}, 3),
            (Titles{u"go", u"", u"", u"after"}));
  // A choice of it shows one empty title at once.
  EXPECT_EQ(Read(Script({u"q ?? [a]", u"[a]", u"after"}), {1}, 2), (Titles{u"q", u"", u"after"}));
  // A target need not be a label: the choice shows the rest of the line at once ...
  EXPECT_EQ(Read(Script({u"q ?? forest", u"forest path"}), {1}, 1), (Titles{u"q", u"path"}));
  // ... and a jump shows the whole line two steps later.
  EXPECT_EQ(Read(Script({u"go >> forest", u"forest path"}), {}, 2),
            (Titles{u"go", u"", u"forest path"}));
  // The first line that begins with the target wins, and a prefix of a longer label matches.
  EXPECT_EQ(Read(Script({u"go >> [a", u"[ab]first", u"[a]second"}), {}, 2),
            (Titles{u"go", u"", u"first"}));
  // Spaces in front of a label hide it from the search; the label on the first line too.
  EXPECT_EQ(Read(Script({u"[top]start >> [top]", u" [b]x >> [b]"}), {}, 2), (Titles{u"start"}));
}

TEST(ChooseItem, MissingEmptyOrUnfoundItemsKeepTheChoicePending) {
  for (int index : {1, 2, 5, -1}) {
    StoryState state;
    state.ScriptText = Script({u"q", u"[a]A."});
    state.ChoiceList = index == 2 ? u"[a],[none],x" : u"[a],,";
    state.ScriptPos = 0;
    RecordedTitle title;
    ChooseItem(state, title, index);
    EXPECT_FALSE(state.ChoiceList.empty()) << index;
    EXPECT_TRUE(title.titles.empty());
    EXPECT_EQ(state.ScriptPos, 0);
  }
}

TEST(ChooseItem, AnswersAChoicePendingOnAStoppedStory) {
  StoryState state;
  state.ScriptText = Script({u"Pick. ?? [a] :: END", u"[a]Picked."});
  state.ScriptPos = 1;
  RecordedTitle title;
  // The choice part swallows the command part here, so the story goes on.
  EXPECT_EQ(StepScript(state, title), 22);
  EXPECT_EQ(state.ChoiceList, u"[a] :: END");

  state.ScriptText = Script({u"Pick. :: END ?? [a]", u"[a]Picked."});
  state.ScriptPos = StepScript(state, title);
  EXPECT_EQ(state.ScriptPos, 0);
  EXPECT_EQ(state.ChoiceList, u"[a]");
  ChooseItem(state, title, 0);
  EXPECT_EQ(title.Last(), u"Picked.");
  EXPECT_TRUE(state.ChoiceList.empty());
}

TEST(ChooseItem, ANewChoiceInTheTargetLineIsPendingAtOnce) {
  StoryState state;
  state.ScriptText = Script({u"q ?? [a]", u"[a]Again? ?? [b],[c]", u"[b]B", u"[c]C"});
  state.ChoiceList = u"[a]";
  RecordedTitle title;
  ChooseItem(state, title, 0);
  EXPECT_EQ(title.Last(), u"Again?");
  EXPECT_EQ(state.ChoiceList, u"[b],[c]");
  ChooseItem(state, title, 1);
  EXPECT_EQ(title.Last(), u"C");
}

// A long line with its markers far beyond 32767 characters behaves as a short one.
TEST(StepScript, MarkersBeyondSixteenBitPositions) {
  const std::u16string text(40000, u'x');
  StoryState state;
  state.ScriptText =
      Script({u"[" + text + u"]" + text + u" >>A [a]," + text + u" :: AON", u"[a]A"});
  state.ScriptPos = 1;
  RecordedTitle title;
  const std::int32_t next = StepScript(state, title);
  EXPECT_EQ(title.Last(), text);
  EXPECT_EQ(next, static_cast<std::int32_t>(state.ScriptText.find(u"\r\n[a]")) + 1);
  EXPECT_EQ(engine::ListItem(u"a," + text + u",b", 2), u"b");
}

// The label search reads the script several characters at a time; wherever a line break falls
// (across such a group, in the last characters, at the very end), it must find the first line
// that begins with the target, as a plain search for CR LF and the target does.
TEST(FindTarget, FindsTheFirstLineThatBeginsWithTheTarget) {
  const std::u16string lines = u"a\r\nb\r\r\n[x]y\r\n\n[x\r\n[x]";
  const std::u16string targets[] = {u"", u"[x]", u"[x", u"b", u"y", u"[x]y\r\n", u"\n", u"[x]]"};
  for (std::size_t shift = 0; shift < 20; ++shift) {
    const std::u16string script = std::u16string(shift, u'.') + lines;
    for (const std::u16string& target : targets) {
      const std::size_t plain = script.find(u"\r\n" + target);
      const std::int32_t want =
          plain == std::u16string::npos ? 0 : static_cast<std::int32_t>(plain) + 1;
      EXPECT_EQ(engine::FindTarget(script, target), want) << shift << " " << target.size();
    }
  }
  EXPECT_EQ(engine::FindTarget(u"", u""), 0);
  EXPECT_EQ(engine::FindTarget(u"a\r", u""), 0);
}

// A script keeps what its targets were found to be: looked for in any order and again, a target
// missing before another is found, a text that begins two lines, a prefix of a target found
// before, it gives what a plain scan gives each time, and a new text forgets the old answers.
TEST(ScriptFind, AnswersAsAPlainScanEveryTime) {
  const std::u16string lines =
      Script({u"[a] first line", u"[ab]AB", u"[a]A", u"[b]B", u"[a]again", u"[c"}) + u"[tail]";
  const std::u16string lookups[] = {u"[none]", u"[a]", u"[a]", u"[b]",    u"[a",  u"[none]",
                                    u"[ab]",   u"[c",  u"[c]", u"[tail]", u"[a]", u"\n"};
  engine::Script script(lines);
  for (const std::u16string& target : lookups) {
    EXPECT_EQ(script.Find(target), engine::FindTarget(lines, target)) << Narrow(target);
  }
  EXPECT_EQ(script.Find(u"[a]"), static_cast<std::int32_t>(lines.find(u"\r\n[a]A")) + 1);

  const engine::Script copy = script;
  script = Script({u"x", u"[none]now", u"[a]"});
  for (const std::u16string& target : lookups) {
    EXPECT_EQ(script.Find(target), engine::FindTarget(script, target)) << "new " << Narrow(target);
    EXPECT_EQ(copy.Find(target), engine::FindTarget(lines, target)) << "copy " << Narrow(target);
  }
  script.clear();
  EXPECT_EQ(script.Find(u"[a]"), 0);
}

// Jumps read again and again go where the first line that begins with their target stands, a
// label that two lines begin with going to the first of them each time. (A jump's step leaves
// the story on the line break in front of its target, which the next step shows as nothing.)
TEST(StepScript, JumpsReadAgainGoToTheFirstLineOfTheirTarget) {
  StoryState state;
  state.ScriptText = Script(
      {u"Go. >> [b]", u"[a]A. >> [b]", u"[b]B. >>A [a],[gone]", u"[b]Second B.", u"[gone]Gone."});
  state.ScriptPos = 1;
  state.FlagA = engine::kFlagOn;
  RecordedTitle title;
  std::vector<std::u16string> shown;
  for (int step = 0; step < 20 && state.ScriptPos != 0; ++step) {
    const std::size_t titles = title.titles.size();
    state.ScriptPos = StepScript(state, title);
    if (title.titles.size() > titles && !title.Last().empty()) shown.push_back(title.Last());
    if (shown.size() == 5) state.FlagA = engine::kFlagOff;
  }
  EXPECT_EQ(shown,
            (std::vector<std::u16string>{u"Go.", u"B.", u"A.", u"B.", u"A.", u"B.", u"Gone."}));
}

}  // namespace

// Which steps show a line that began with a label, by where the step reads from: a line's start,
// behind a choice's target, or the empty line in front of a jump's target.
TEST(ReadsLabelLine, LooksAtTheWholeLineTheStepReadsIn) {
  const std::u16string script = Script({u"[top]First.", u"Plain.", u"  [spaced]Indented.",
                                        u"[open no close", u"[x]", u"forest path", u"Last >> [x]"});
  struct Case {
    std::u16string_view from;  // where the step reads, found in the script
    std::size_t past;          // this many characters into it
    bool labelLine;
  };
  const Case cases[] = {
      {u"[top]", 0, true},        {u"Plain.", 0, false},     {u"  [spaced]", 0, true},
      {u"[open", 0, false},       {u"[x]\r\n", 0, true},     {u"[x]\r\n", 3, false},
      {u"forest path", 6, false}, {u"[top]First.", 5, true}, {u"Last", 0, false},
  };
  for (const Case& c : cases) {
    const std::size_t at = script.find(c.from) + c.past;
    EXPECT_EQ(engine::ReadsLabelLine(script, static_cast<std::int32_t>(at + 1)), c.labelLine)
        << Narrow(c.from) << " + " << c.past;
  }
  EXPECT_FALSE(engine::ReadsLabelLine(script, 0));
  EXPECT_FALSE(engine::ReadsLabelLine(script, static_cast<std::int32_t>(script.size() + 1)));
}

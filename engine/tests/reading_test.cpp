#include "engine/reading.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/reading_keys.h"
#include "tests/support/nine_lines.h"

namespace {

using engine::Action;
using engine::KeyAction;
using engine::Reading;
using engine::StoryState;

struct LastTitle : engine::TitleSink {
  std::u16string title = u"<none>";
  int sets = 0;
  void SetTitle(std::u16string_view shown) override {
    title = shown;
    ++sets;
  }
};

std::u16string Script(std::initializer_list<std::u16string_view> lines) {
  std::u16string text;
  for (auto line : lines) (text += line) += u"\r\n";
  return text;
}

const std::u16string kNineLines = nine_lines::Script();

// What a reader sees and what the story holds after a step.
struct Seen {
  std::u16string title;
  std::int32_t pos;
  std::u16string choices;
  std::int16_t flagA;
  bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& s, std::ostream* os) {
  *os << "pos " << s.pos << " flagA " << s.flagA << " title ";
  for (char16_t ch : s.title) *os << (ch < 0x80 ? static_cast<char>(ch) : '?');
  *os << " choices ";
  for (char16_t ch : s.choices) *os << (ch < 0x80 ? static_cast<char>(ch) : '?');
}

struct Reader {
  StoryState state;
  LastTitle shown;
  Reading reading;

  explicit Reader(std::u16string script, std::size_t bound = engine::StepRecord::kDefaultBound)
      : reading(state, shown, bound) {
    Open(std::move(script));
  }
  void Open(std::u16string script) {
    state.ScriptText = std::move(script);
    state.ScriptPos = 1;
    reading.Open(u"Now Loading...");
  }
  // A key as the window dispatches it.
  void Press(std::uint16_t key) { reading.Apply(engine::ActionOf(key, state)); }
  Seen Now() const { return {shown.title, state.ScriptPos, state.ChoiceList, state.FlagA}; }
};

constexpr std::uint16_t kDown = engine::kVkDown, kUp = engine::kVkUp, kOne = 0x31, kTwo = 0x32;

// Every kind of step, read forwards and taken back one Up at a time: each Up shows exactly what
// the reader saw one step before, down to the first line, where Up does nothing.
TEST(Reading, UpRetracesEveryKindOfStepToTheFirstLine) {
  Reader r(kNineLines);
  std::vector<Seen> seen = {r.Now()};
  // a flag, a choice, a Down that waits for the answer, the answer, a jump, a conditional jump
  // and the end
  for (const std::uint16_t key : {kDown, kDown, kDown, kOne, kDown, kDown, kDown, kDown, kDown}) {
    r.Press(key);
    if (r.Now() != seen.back()) seen.push_back(r.Now());
  }
  ASSERT_EQ(seen.size(), 9u);
  ASSERT_EQ(r.Now(), (Seen{u"The road is wet.", 0, u"", -1}));
  r.Press(kDown);  // the stopped story: changes nothing, records nothing
  EXPECT_EQ(r.reading.RecordedSteps(), 9u);

  for (std::size_t i = seen.size() - 1; i-- > 0;) {
    r.Press(kUp);
    EXPECT_EQ(r.Now(), seen[i]) << "step " << i;
  }
  EXPECT_EQ(r.Now(), (Seen{u"Morning.", 11, u"", 0}));
  const int sets = r.shown.sets;
  EXPECT_FALSE(r.reading.Back());
  EXPECT_EQ(r.shown.sets, sets);
  EXPECT_EQ(r.Now(), (Seen{u"Morning.", 11, u"", 0}));
}

// A choice answered and taken back is pending again, with the flags as they were; a Down or a
// digit after Up reads on from there and the steps taken back are gone.
TEST(Reading, AChoiceTakenBackIsPendingAgainAndCanBeAnsweredTheOtherWay) {
  Reader r(kNineLines);
  for (const std::uint16_t key : {kDown, kDown, kOne, kDown}) r.Press(key);
  ASSERT_EQ(r.Now(), (Seen{u"You walk on.", 122, u"", -1}));
  r.Press(kUp);
  EXPECT_EQ(r.Now(), (Seen{u"You go out.", 72, u"", -1}));
  r.Press(kUp);
  EXPECT_EQ(r.Now(), (Seen{u"Go out?", 54, u"[out],[stay]", -1}));
  r.Press(kDown);  // still waits for the answer
  EXPECT_EQ(r.Now(), (Seen{u"Go out?", 54, u"[out],[stay]", -1}));
  r.Press(kTwo);
  EXPECT_EQ(r.Now(), (Seen{u"You stay in.", 124, u"", 0}));
  r.Press(kDown);
  EXPECT_EQ(r.Now(), (Seen{u"A fork.", 183, u"", 0}));
  EXPECT_EQ(r.reading.RecordedSteps(), 5u);
  r.Press(kUp);
  r.Press(kUp);
  r.Press(kUp);  // past the choice to the line before it: the flag set there stays on
  EXPECT_EQ(r.Now(), (Seen{u"It rains.", 29, u"", -1}));
}

// Opening a story starts a new record: Up never goes back into the story read before.
TEST(Reading, OpeningAStoryStartsANewRecord) {
  Reader r(kNineLines);
  r.Press(kDown);
  r.Open(Script({u"Another story.", u"Its second line."}));
  EXPECT_EQ(r.Now(), (Seen{u"Another story.", 17, u"", -1}));
  EXPECT_FALSE(r.reading.Back());
  r.Press(kDown);
  r.Press(kUp);
  EXPECT_EQ(r.Now(), (Seen{u"Another story.", 17, u"", -1}));
}

// The Down that finds nothing behind the last line only stops the story: the reader saw nothing
// change, so the next Up goes back to the line before the last.
TEST(Reading, AStepBehindTheLastLineIsNothingToTakeBack) {
  Reader r(Script({u"One.", u"Two."}));
  r.Press(kDown);
  ASSERT_EQ(r.Now(), (Seen{u"Two.", 13, u"", 0}));
  r.Press(kDown);
  ASSERT_EQ(r.Now(), (Seen{u"Two.", 0, u"", 0}));
  r.Press(kUp);
  EXPECT_EQ(r.Now(), (Seen{u"One.", 7, u"", 0}));
}

// The oldest steps go beyond the bound; the rest still go back exactly.
TEST(Reading, KeepsAtMostItsBoundOfSteps) {
  std::u16string script;
  for (const char16_t digit : u"1234567890") {
    if (digit != 0) script += std::u16string(u"Line ") + digit + u"\r\n";
  }
  Reader r(script, 3);
  for (int i = 0; i < 9; ++i) r.Press(kDown);
  EXPECT_EQ(r.shown.title, u"Line 0");
  EXPECT_EQ(r.reading.RecordedSteps(), 3u);
  r.Press(kUp);
  r.Press(kUp);
  EXPECT_EQ(r.shown.title, u"Line 8");
  EXPECT_FALSE(r.reading.Back());
  EXPECT_EQ(r.shown.title, u"Line 8");
}

// What the script does not hold is copied and comes back exactly: a choice carried over from the
// story read before, the loading title of a story whose first step finds no line end, and texts
// too long to be kept by their place.
TEST(Reading, TextsTheScriptDoesNotHoldComeBackExactly) {
  Reader r(Script({u"Pick? ?? [x],[y]", u"[x]X."}));
  r.Open(Script({u"New story.", u"[y]Y in the new story.", u"More."}));
  ASSERT_EQ(r.Now(), (Seen{u"New story.", 13, u"[x],[y]", 0}));
  r.Press(kTwo);
  EXPECT_EQ(r.Now(), (Seen{u"Y in the new story.", 37, u"", 0}));
  r.Press(kUp);
  EXPECT_EQ(r.Now(), (Seen{u"New story.", 13, u"[x],[y]", 0}));

  Reader unended(u"no line end");
  EXPECT_EQ(unended.reading.Title(), u"Now Loading...");
  EXPECT_EQ(unended.state.ScriptPos, 0);

  const std::u16string longTitle(20'000, u'あ');
  const std::u16string longChoice = u"[a]," + std::u16string(3'000, u'b');
  Reader odd(Script({u"First.", longTitle + u" ?? " + longChoice, u"[a]A.", u"Last."}));
  odd.Press(kDown);
  const Seen question = odd.Now();
  ASSERT_EQ(question, (Seen{longTitle, 9 + 23'008 + 2, longChoice, 0}));
  odd.Press(kOne);
  EXPECT_EQ(odd.shown.title, u"A.");
  odd.Press(kUp);
  EXPECT_EQ(odd.Now(), question);
  odd.Press(kUp);
  EXPECT_EQ(odd.Now(), (Seen{u"First.", 9, u"", 0}));
}

// The record's cost a step, as the allocator counts it, on a story of plain lines, each with a
// flag and a choice now and then.
TEST(Reading, ARecordedStepCostsAFewBytes) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator keeps its own books";
#else
  constexpr int kLines = 50'000;
  std::u16string script;
  for (int line = 0; line < kLines; ++line) script += u"A line of the story. :: AON\r\n";
  StoryState state;
  LastTitle shown;
  Reading reading(state, shown);
  state.ScriptText = script;
  state.ScriptPos = 1;
  reading.Open(u"");
  const std::size_t before = mallinfo2().uordblks;
  for (int line = 1; line < kLines; ++line) reading.Step();
  const std::size_t after = mallinfo2().uordblks;
  ASSERT_EQ(reading.RecordedSteps(), static_cast<std::size_t>(kLines));
  const double perStep = static_cast<double>(after - before) / (kLines - 1);
  RecordProperty("bytes_a_step", std::to_string(perStep));
  std::printf("the record costs %.2f bytes a step\n", perStep);
  EXPECT_LE(perStep, 20.0);
#endif
}

// What each key does in each state: Space hides everywhere; Up goes back wherever there is a
// story or a choice; the digits answer only a pending choice; Down reads on or opens.
TEST(ActionOf, MapsEveryKeyByTheState) {
  StoryState nothing;
  StoryState reading;
  reading.ScriptText = u"A.\r\n";
  reading.ScriptPos = 1;
  StoryState choice = reading;
  choice.ChoiceList = u"[a],[b]";
  StoryState stopped = reading;
  stopped.ScriptPos = 0;
  StoryState choiceOnly;  // a choice left pending by a failed open
  choiceOnly.ChoiceList = u"[a]";

  struct Case {
    const StoryState* state;
    std::uint16_t key;
    KeyAction action;
  };
  const KeyAction none{}, hide{Action::kHide}, step{Action::kStep}, open{Action::kOpen},
      back{Action::kBack};
  const Case cases[] = {
      {&nothing, engine::kVkSpace, hide},
      {&nothing, kDown, open},
      {&nothing, kUp, none},
      {&nothing, kOne, none},
      {&reading, engine::kVkSpace, hide},
      {&reading, kDown, step},
      {&reading, kUp, back},
      {&reading, kOne, none},
      {&choice, engine::kVkSpace, hide},
      {&choice, kDown, none},
      {&choice, kUp, back},
      {&choice, kOne, {Action::kChoose, 0}},
      {&choice, 0x35, {Action::kChoose, 4}},
      {&choice, 0x65, {Action::kChoose, 4}},
      {&choice, 0x36, none},
      {&choice, 0x30, none},
      {&stopped, kDown, step},
      {&stopped, kUp, back},
      {&choiceOnly, kUp, back},
      {&choiceOnly, 0x61, {Action::kChoose, 0}},
      {&reading, 0x25, none},
      {&reading, 0x41, none},
  };
  for (const Case& c : cases) {
    const KeyAction got = engine::ActionOf(c.key, *c.state);
    EXPECT_EQ(static_cast<int>(got.action), static_cast<int>(c.action.action))
        << "key " << c.key << " case " << (&c - cases);
    EXPECT_EQ(got.choice, c.action.choice) << "key " << c.key;
  }
}

}  // namespace

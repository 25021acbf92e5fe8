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

// The whole state a step leaves, every flag included, and the title shown.
struct Whole {
  std::u16string title;
  std::int32_t pos;
  std::u16string choices;
  unsigned flags;
  bool operator==(const Whole&) const = default;
};

void PrintTo(const Whole& w, std::ostream* os) {
  PrintTo(Seen{w.title, w.pos, w.choices, 0}, os);
  *os << " flags " << w.flags;
}

Whole WholeOf(const Reader& r) {
  return {r.shown.title, r.state.ScriptPos, r.state.ChoiceList, engine::FlagsOn(r.state)};
}

constexpr std::uint16_t kDown = engine::kVkDown, kUp = engine::kVkUp, kOne = 0x31, kTwo = 0x32,
                        kPageDown = engine::kVkPageDown, kPageUp = engine::kVkPageUp;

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

// A story of scenes: a line before the first label, flags switched on the way, a choice inside a
// scene, a jump to a scene (with its empty line in front), and the end.
const std::u16string kScenes = Script({
    u"Before any scene.",
    u"[one]Scene one.",
    u"It rains. :: AON",
    u"Still one.",
    u"[two]Scene two. :: BON",
    u"Go on? ?? [three],[four]",
    u"[three]Scene three.",
    u"Three goes on. :: AOFF",
    u"Jump. >> [five]",
    u"[four]Scene four.",
    u"[five]Scene five. :: CON",
    u"The end. :: END",
});

// Each PageDown ends where the reader's own Downs (and the digit) end, with every flag as they
// leave it: at the next line that began with a label, at a pending choice (where PageDown waits
// for the answer, as Down does), and at the end. Up then retraces every step of it.
TEST(Reading, PageDownIsTheReadersDownsToTheNextScene) {
  Reader paged(kScenes);
  Reader stepped(kScenes);
  struct Page {
    std::uint16_t key;                // pressed on `paged`
    std::vector<std::uint16_t> keys;  // the same way pressed on `stepped`
    std::u16string_view title;
  };
  const Page pages[] = {
      {kPageDown, {kDown}, u"Scene one."},
      {kPageDown, {kDown, kDown, kDown}, u"Scene two."},
      {kPageDown, {kDown}, u"Go on?"},
      {kPageDown, {}, u"Go on?"},
      {kOne, {kOne}, u"Scene three."},
      {kPageDown, {kDown, kDown, kDown, kDown}, u"Scene five."},
      {kPageDown, {kDown}, u"The end."},
      {kPageDown, {kDown}, u"The end."},
  };
  for (const Page& page : pages) {
    const int sets = paged.shown.sets;
    paged.Press(page.key);
    for (const std::uint16_t key : page.keys) stepped.Press(key);
    EXPECT_EQ(WholeOf(paged), WholeOf(stepped)) << "to " << (&page - pages);
    EXPECT_EQ(paged.shown.title, page.title);
    EXPECT_LE(paged.shown.sets, sets + 1) << "one title a key";
  }
  EXPECT_EQ(paged.state.ScriptPos, 0);
  EXPECT_EQ(engine::FlagsOn(paged.state), 0b110u);  // A off again, B and C on
  ASSERT_EQ(paged.reading.RecordedSteps(), stepped.reading.RecordedSteps());
  while (stepped.reading.Back()) {
    ASSERT_TRUE(paged.reading.Back());
    EXPECT_EQ(WholeOf(paged), WholeOf(stepped));
  }
  EXPECT_FALSE(paged.reading.Back());
}

// PageUp goes to the line that began the scene being read; at that line, to the scene before;
// before the first scene, to the first line. A choice taken back on the way is not pending there.
TEST(Reading, PageUpGoesToTheSceneItIsInOrTheOneBefore) {
  Reader r(kScenes);
  for (const std::uint16_t key : {kDown, kDown, kDown, kDown, kDown, kOne, kDown}) r.Press(key);
  ASSERT_EQ(r.shown.title, u"Three goes on.");
  const Whole threeGoesOn = WholeOf(r);
  r.Press(kPageUp);  // inside scene three: to its first line
  EXPECT_EQ(WholeOf(r), (Whole{u"Scene three.", 138, u"", 0b11u}));
  r.Press(kPageUp);  // at it: to scene two, the question not yet asked
  EXPECT_EQ(WholeOf(r), (Whole{u"Scene two.", 91, u"", 0b11u}));
  r.Press(kDown);
  ASSERT_EQ(r.shown.title, u"Go on?");
  r.Press(kPageUp);  // from the pending choice
  EXPECT_EQ(WholeOf(r), (Whole{u"Scene two.", 91, u"", 0b11u}));
  r.Press(kPageUp);
  EXPECT_EQ(WholeOf(r), (Whole{u"Scene one.", 37, u"", 0u}));
  r.Press(kPageUp);  // no scene before: the first line
  EXPECT_EQ(WholeOf(r), (Whole{u"Before any scene.", 20, u"", 0u}));
  const int sets = r.shown.sets;
  EXPECT_FALSE(r.reading.PageUp());
  EXPECT_EQ(r.shown.sets, sets);

  // The way back is Up's own: PageUp and the same number of Ups leave the same state.
  Reader paged(kScenes), upped(kScenes);
  for (Reader* reader : {&paged, &upped}) {
    for (const std::uint16_t key : {kDown, kDown, kDown, kDown, kDown, kOne, kDown}) {
      reader->Press(key);
    }
    ASSERT_EQ(WholeOf(*reader), threeGoesOn);
  }
  paged.Press(kPageUp);
  upped.Press(kUp);
  EXPECT_EQ(WholeOf(paged), WholeOf(upped));
  EXPECT_EQ(paged.reading.RecordedSteps(), upped.reading.RecordedSteps());
}

// The way a reader keeps for a changed story holds a PageDown as its Downs and a PageUp as its
// Ups: taken again on the same text, it leads to the very place the keys left.
TEST(Reading, PagesAreKeptInTheWayAsTheirSteps) {
  const std::vector<std::vector<std::uint16_t>> ways = {
      {kPageDown, kPageDown, kPageDown, kOne, kPageDown},
      {kPageDown, kPageDown, kPageDown, kOne, kDown, kPageUp},
      {kDown, kDown, kDown, kDown, kDown, kOne, kDown, kPageUp, kPageUp, kDown},
  };
  for (const auto& keys : ways) {
    Reader r(kScenes);
    for (const std::uint16_t key : keys) r.Press(key);
    const Whole reached = WholeOf(r);
    r.reading.Replay(r.reading.Trail(), u"Now Loading...");
    EXPECT_EQ(WholeOf(r), reached) << "way " << (&keys - ways.data());
    EXPECT_EQ(r.shown.title, reached.title);
  }
}

// The record keeps its bound through a PageDown; a scene's first line dropped from it is beyond
// PageUp too, which goes no further back than the oldest step kept.
TEST(Reading, PagesStayWithinTheRecordsBound) {
  const std::u16string script =
      Script({u"[a]A.", u"1.", u"2.", u"3.", u"4.", u"5.", u"[b]B.", u"6."});
  Reader r(script, 3);
  r.Press(kPageDown);
  EXPECT_EQ(r.shown.title, u"B.");
  EXPECT_EQ(r.reading.RecordedSteps(), 3u);
  r.Press(kPageUp);  // A. is gone from the record: as far as it goes
  EXPECT_EQ(r.shown.title, u"4.");
  EXPECT_FALSE(r.reading.Back());

  // A PageDown's own bound of steps: it stops short and the next one goes on.
  Reader bounded(script);
  bounded.reading.PageDown(2);
  EXPECT_EQ(bounded.shown.title, u"2.");
  bounded.reading.PageDown(2);
  EXPECT_EQ(bounded.shown.title, u"4.");
  bounded.reading.PageDown(2);
  EXPECT_EQ(bounded.shown.title, u"B.");
}

// A story with no labels: PageDown reads to the next choice, and from there to the end.
TEST(Reading, WithNoLabelsPageDownReadsToTheChoiceOrTheEnd) {
  Reader r(Script({u"One.", u"Two.", u"Pick? ?? x", u"xThree.", u"Four.", u"Five."}));
  r.Press(kPageDown);
  EXPECT_EQ(r.Now(), (Seen{u"Pick?", 25, u"x", 0}));
  r.Press(kOne);
  EXPECT_EQ(r.shown.title, u"Three.");
  r.Press(kPageDown);
  EXPECT_EQ(r.shown.title, u"Five.");
  EXPECT_EQ(r.reading.RecordedSteps(), 6u);
  r.Press(kPageUp);
  EXPECT_EQ(r.shown.title, u"One.");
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
      back{Action::kBack}, pageDown{Action::kPageDown}, pageUp{Action::kPageUp};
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
      {&nothing, engine::kVkPageDown, none},
      {&nothing, engine::kVkPageUp, none},
      {&reading, engine::kVkPageDown, pageDown},
      {&reading, engine::kVkPageUp, pageUp},
      {&choice, engine::kVkPageDown, none},
      {&choice, engine::kVkPageUp, pageUp},
      {&stopped, engine::kVkPageDown, pageDown},
      {&choiceOnly, engine::kVkPageUp, pageUp},
  };
  for (const Case& c : cases) {
    const KeyAction got = engine::ActionOf(c.key, *c.state);
    EXPECT_EQ(static_cast<int>(got.action), static_cast<int>(c.action.action))
        << "key " << c.key << " case " << (&c - cases);
    EXPECT_EQ(got.choice, c.action.choice) << "key " << c.key;
  }
}

}  // namespace

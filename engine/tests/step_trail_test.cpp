#include "engine/step_trail.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/reading.h"
#include "engine/reading_keys.h"
#include "tests/support/nine_lines.h"

namespace {

using engine::StepTrail;

struct Shown : engine::TitleSink {
  std::u16string title;
  int sets = 0;
  void SetTitle(std::u16string_view text) override {
    title = text;
    ++sets;
  }
};

struct Reader {
  engine::StoryState state;
  Shown shown;
  engine::Reading reading{state, shown};

  explicit Reader(std::u16string script) {
    state.ScriptText = std::move(script);
    state.ScriptPos = 1;
    reading.Open(u"Now Loading...");
  }
  void Press(std::uint16_t key) { reading.Apply(engine::ActionOf(key, state)); }
  // The author saved `script`: the reader's way taken again on it.
  std::size_t Saved(std::u16string script) {
    state.ScriptText = std::move(script);
    return reading.Replay(reading.Trail(), u"Now Loading...");
  }
};

constexpr std::uint16_t kDown = engine::kVkDown, kUp = engine::kVkUp, kOne = 0x31;

std::u16string Lines(std::initializer_list<std::u16string_view> lines) {
  std::u16string text;
  for (const auto line : lines) (text += line) += u"\r\n";
  return text;
}

const std::u16string kNine = nine_lines::Script();

// The nine lines with line `index` (from 0) replaced, or taken out for an empty `line`.
std::u16string NineWith(std::size_t index, std::u16string_view line) {
  std::vector<std::u16string> lines;
  for (std::size_t at = 0; at < kNine.size();) {
    const std::size_t end = kNine.find(u"\r\n", at);
    lines.emplace_back(kNine.substr(at, end - at));
    at = end + 2;
  }
  std::u16string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i == index && line.empty()) continue;
    ((text += i == index ? std::u16string(line) : lines[i]) += u"\r\n");
  }
  return text;
}

// A reader who went Down twice, answered "out", and walked on to the fork (six steps: a jump
// shows the empty line break in front of its target first), and what replaying that way gives
// on each new text of the story.
TEST(StepTrail, ReplayTakesTheSameWayAsFarAsTheNewTextLeads) {
  struct Case {
    const char* edit;
    std::u16string script;
    std::size_t taken;
    std::u16string title;
    std::u16string choices;
    std::int16_t flagA;
  };
  const Case cases[] = {
      {"nothing changed", kNine, 6, u"A fork.", u"", -1},
      {"the current line reworded", NineWith(6, u"[walk]A fork in the road. >>A [wet],[dry]"), 6,
       u"A fork in the road.", u"", -1},
      // The same keys, not the same lines: the answer now falls on a line without a choice.
      {"a line added before the choice", NineWith(1, u"It rains. :: AON\r\nThunder."), 2,
       u"Thunder.", u"", -1},
      {"the choice's target gone", NineWith(3, u""), 2, u"Go out?", u"[out],[stay]", -1},
      {"the choice offers other targets", NineWith(2, u"Go out? ?? [stay],[out]"), 6,
       u"The road is dry.", u"", 0},
      {"a jump retargeted", NineWith(4, u"You walk on. >> [dry]"), 6, u"The road is dry.", u"", -1},
      {"a flag no longer set", NineWith(1, u"It rains."), 6, u"A fork.", u"", 0},
      {"cut short behind the answer",
       Lines({u"Morning.", u"It rains.", u"Go out? ?? [out]", u"[out]You go out."}), 3,
       u"You go out.", u"", 0},
      {"an end reached earlier", NineWith(1, u"It rains. :: END"), 1, u"It rains.", u"", 0},
      {"the choice became a plain line", NineWith(2, u"Go out."), 2, u"Go out.", u"", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edit);
    Reader r(kNine);
    for (const std::uint16_t key : {kDown, kDown, kOne, kDown, kDown, kDown}) r.Press(key);
    ASSERT_EQ(r.shown.title, u"A fork.");
    ASSERT_EQ(r.reading.Trail().Steps(), 6u);
    const int sets = r.shown.sets;
    EXPECT_EQ(r.Saved(c.script), c.taken);
    EXPECT_EQ(r.shown.sets, sets + 1) << "the steps on the way are not shown";
    EXPECT_EQ(r.shown.title, c.title);
    EXPECT_EQ(r.state.ChoiceList, c.choices);
    EXPECT_EQ(r.state.FlagA, c.flagA);
    // The way is cut where the new text stopped it, and Up retraces the steps taken.
    EXPECT_EQ(r.reading.Trail().Steps(), c.taken);
    EXPECT_EQ(r.reading.RecordedSteps(), c.taken + 1);
    for (std::size_t i = 0; i < c.taken; ++i) EXPECT_TRUE(r.reading.Back());
    EXPECT_EQ(r.shown.title, u"Morning.");
    EXPECT_FALSE(r.reading.Back());
  }
}

// The flags the story was opened with (FlagD and FlagE outlive an open) are those of the replay.
TEST(StepTrail, ReplayOpensWithTheFlagsTheStoryWasOpenedWith) {
  engine::StoryState state;
  Shown shown;
  engine::Reading reading(state, shown);
  state.ScriptText = Lines({u"Start.", u"Then. >>E [e],[none]", u"[none]No flag.", u"[e]FlagE."});
  state.ScriptPos = 1;
  state.FlagE = engine::kFlagOn;
  reading.Open(u"");
  for (int i = 0; i < 3; ++i) reading.Step();
  ASSERT_EQ(shown.title, u"FlagE.");
  state.FlagE = engine::kFlagOff;  // whatever the state holds when the text comes again
  EXPECT_EQ(reading.Replay(reading.Trail(), u""), 3u);
  EXPECT_EQ(shown.title, u"FlagE.");
}

// Up takes the last step off the way, a Down out of its run or an answer whole.
TEST(StepTrail, UpTakesTheLastStepOffTheWay) {
  Reader r(kNine);
  for (const std::uint16_t key : {kDown, kDown, kOne, kDown, kUp, kUp, kUp}) r.Press(key);
  EXPECT_EQ(r.reading.Trail().Steps(), 1u);
  EXPECT_EQ(r.Saved(kNine), 1u);
  EXPECT_EQ(r.shown.title, u"It rains.");
  // Up at the first line, a Down at a pending choice and a Down behind the end add nothing.
  r.Press(kUp);
  r.Press(kUp);
  r.Press(kDown);
  r.Press(kDown);
  r.Press(kDown);
  EXPECT_EQ(r.reading.Trail().Steps(), 2u);
}

// Runs of Downs cost a byte or two whatever their length; past the bound the way is lost, not
// cut, and a lost way replays as the story opened afresh.
TEST(StepTrail, StaysWithinItsBoundAndIsLostBeyondIt) {
  StepTrail trail(16);
  trail.Start(0b00011);
  for (int i = 0; i < 10'000; ++i) trail.Down();
  EXPECT_EQ(trail.Bytes(), 4u);  // the flags, and 20,000 in three bytes
  for (int i = 0; i < 12; ++i) trail.Answer(i % 5);
  EXPECT_EQ(trail.Bytes(), 16u);
  EXPECT_FALSE(trail.Lost());
  trail.Answer(0);
  EXPECT_TRUE(trail.Lost());
  EXPECT_EQ(trail.Steps(), 0u);
  EXPECT_EQ(trail.Encode(), "");
  trail.Down();
  trail.Back();
  EXPECT_TRUE(trail.Lost());
  trail.Start(0);
  EXPECT_FALSE(trail.Lost());

  Reader r(kNine);
  r.Press(kDown);
  StepTrail lost;
  lost.Lose();
  EXPECT_EQ(r.reading.Replay(lost, u""), 0u);
  EXPECT_EQ(r.shown.title, u"Morning.");
}

// A way comes back exactly from its bytes; bytes this class never writes are no way at all.
TEST(StepTrail, ComesBackExactlyFromItsBytesAndRefusesOthers) {
  StepTrail trail;
  trail.Start(0b10100);
  for (int i = 0; i < 200; ++i) trail.Down();
  trail.Answer(4);
  trail.Answer(0);
  trail.Down();
  const std::string bytes = trail.Encode();
  EXPECT_EQ(bytes, std::string("\x14\x90\x03\x09\x01\x02", 6));
  const std::optional<StepTrail> back = StepTrail::Decode(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, trail);
  EXPECT_EQ(back->Steps(), 203u);
  EXPECT_EQ(StepTrail::Decode(std::string(1, '\0'))->Steps(), 0u);

  const std::pair<const char*, std::string> refused[] = {
      {"nothing", ""},
      {"a flag beyond FlagE", std::string(1, '\x20')},
      {"cut inside a number", "\x00\x90"},
      {"an empty run", std::string("\x00\x00", 2)},
      {"a run beside a run", std::string("\x00\x02\x02", 3)},
      {"a number longer than it needs", std::string("\x00\x82\x00", 3)},
      {"a number beyond 32 bits", std::string("\x00\xFF\xFF\xFF\xFF\x7F", 6)},
      {"beyond the bound", std::string(1, '\0') + std::string(StepTrail::kDefaultBound, '\x01')},
  };
  for (const auto& [what, refusedBytes] : refused) {
    EXPECT_EQ(StepTrail::Decode(refusedBytes), std::nullopt) << what;
  }
}

}  // namespace

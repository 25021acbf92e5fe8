#include "tessivel/play/play_session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tessivel/play/terminal_keys.h"
#include "tests/support/nine_lines.h"

namespace {

using tessivel::Key;
using tessivel::KeyPress;
using tessivel::PlaySession;

const std::u16string kNineLines = nine_lines::Script();

constexpr KeyPress kDown{Key::kDown, 0};
constexpr KeyPress kSpace{Key::kSpace, 0};
KeyPress Digit(int digit) { return {Key::kDigit, digit}; }

std::vector<std::u16string> Read(PlaySession& session, const std::vector<KeyPress>& keys) {
  std::vector<std::u16string> shown;
  for (const KeyPress key : keys) {
    session.Press(key);
    shown.emplace_back(session.Shown());
  }
  return shown;
}

// The nine-line story along each of its walks, key by key, as the player's window reads it:
// every row's line, position, choice list and flag A.
TEST(PlaySession, ReadsTheStoryToItsEndBothWays) {
  for (const char* walk : {"out", "stay"}) {
    SCOPED_TRACE(walk);
    PlaySession session(kNineLines);
    for (const nine_lines::Step& step : nine_lines::Walk(walk)) {
      SCOPED_TRACE(step.Describe());
      if (step.Digit() != 0) {
        session.Press(Digit(step.Digit()));
      } else if (step.key == "Down") {
        session.Press(kDown);
      }
      EXPECT_EQ(session.Shown(), step.line);
      EXPECT_EQ(session.State().ScriptPos, step.pos);
      EXPECT_EQ(session.State().ChoiceList, step.choices);
      EXPECT_EQ(session.State().FlagA == engine::kFlagOn, step.flagA);
    }
  }
}

// Space blanks the line at once; the next key only brings it back, as restoring the window would.
TEST(PlaySession, SpaceHidesAndTheNextKeyOnlyShowsAgain) {
  PlaySession session(kNineLines);
  EXPECT_EQ(Read(session, {kSpace, kSpace, kDown, kDown}),
            (std::vector<std::u16string>{u"", u"", u"Morning.", u"It rains."}));
  EXPECT_FALSE(session.Press({Key::kQuit, 0}));
}

// Up takes steps back as in the player's window: a choice answered and taken back is pending
// again. While the line is hidden, Up only brings it back, as every other key does.
TEST(PlaySession, UpTakesStepsBackAndOnlyShowsAHiddenLine) {
  constexpr KeyPress kUp{Key::kUp, 0};
  PlaySession session(kNineLines);
  EXPECT_EQ(Read(session, {kUp, kDown, kDown, Digit(1), kUp, kSpace, kUp, kUp, kUp, kDown}),
            (std::vector<std::u16string>{u"Morning.", u"It rains.", u"Go out?", u"You go out.",
                                         u"Go out?", u"", u"Go out?", u"It rains.", u"Morning.",
                                         u"It rains."}));
  EXPECT_EQ(Read(session, {kDown, Digit(2)}),
            (std::vector<std::u16string>{u"Go out?", u"You stay in."}));
  EXPECT_EQ(session.State().FlagA, 0);
}

// PageDown and PageUp go through the engine's own paging: to the next line that began with a
// label, or to a pending choice; back to the label behind, or to the first line.
TEST(PlaySession, PageDownAndPageUpGoAScene) {
  constexpr KeyPress kPageDown{Key::kPageDown, 0}, kPageUp{Key::kPageUp, 0};
  PlaySession session(kNineLines);
  EXPECT_EQ(Read(session, {kPageDown, kPageDown, Digit(1), kPageDown, kPageDown, kPageUp, kPageUp,
                           kPageUp, kSpace, kPageUp}),
            (std::vector<std::u16string>{u"Go out?", u"Go out?", u"You go out.", u"A fork.",
                                         u"The road is wet.", u"A fork.", u"You go out.",
                                         u"Morning.", u"", u"Morning."}));
  EXPECT_EQ(session.State().FlagA, 0);
}

TEST(TerminalKeys, ReadsTheKeysOfAByteStream) {
  tessivel::TerminalKeys keys;
  const auto kinds = [](const std::vector<KeyPress>& presses) {
    std::string out;
    for (const KeyPress p : presses) {
      out += p.key == Key::kDown       ? 'D'
             : p.key == Key::kUp       ? 'U'
             : p.key == Key::kPageDown ? 'N'
             : p.key == Key::kPageUp   ? 'P'
             : p.key == Key::kSpace    ? 'S'
             : p.key == Key::kQuit     ? 'Q'
             : p.key == Key::kDigit    ? static_cast<char>('0' + p.digit)
                                       : '.';
    }
    return out;
  };
  EXPECT_EQ(kinds(keys.Feed("\x1b[B\x1bOB 12q")), "DDS12Q");
  EXPECT_EQ(kinds(keys.Feed("\x1b[1;2B\x1b[A\x1bOA\x1b[15~x\x03")),
            "DUU..Q");                       // Shift+Down reads on
  EXPECT_EQ(kinds(keys.Feed("\x1b[")), "");  // cut short: waits for the rest
  EXPECT_TRUE(keys.Waiting());
  EXPECT_EQ(kinds(keys.Feed("B")), "D");
  EXPECT_EQ(kinds(keys.Feed("\x1b")), "");
  EXPECT_EQ(kinds(keys.Flush()), ".");  // a lone ESC does nothing
  EXPECT_FALSE(keys.Waiting());
  // A sequence cut anywhere reads as the whole: ESC O, and a CSI through its parameters.
  EXPECT_EQ(kinds(keys.Feed("\x1bO")), "");
  EXPECT_EQ(kinds(keys.Feed("A\x1b[1;")), "U");
  EXPECT_EQ(kinds(keys.Feed("5")), "");
  EXPECT_EQ(kinds(keys.Feed("B1")), "D1");
  // ESC takes the byte behind it as Alt with that key, a second ESC too: "[B" is then plain.
  EXPECT_EQ(kinds(keys.Feed("\x1b\x1b[B")), "...");
  // PageDown and PageUp, with modifiers and cut short too; other keys of the same form, and a
  // 6 or a 5 that is not the first parameter, are nothing.
  EXPECT_EQ(kinds(keys.Feed("\x1b[6~\x1b[5~\x1b[6;5~\x1b[56~\x1b[1;6~\x1b[06~\x1b[6")), "NPN..N");
  EXPECT_EQ(kinds(keys.Feed("~\x1b[5;2~\x1b[3~\x1b[66~")), "NP..");
  EXPECT_EQ(kinds(keys.Feed("\x1b[999999999999996~")), ".");
}

// An unfinished sequence that never ends is read a byte at a time, each byte once: 64 MB of
// parameters fed in terminal-sized reads, then its end and a key behind it.
TEST(TerminalKeys, AnEndlessSequenceIsReadOnce) {
  tessivel::TerminalKeys keys;
  EXPECT_TRUE(keys.Feed("\x1b[").empty());
  const std::string parameters(256, '1');
  for (int read = 0; read < (1 << 18); ++read) ASSERT_TRUE(keys.Feed(parameters).empty());
  EXPECT_TRUE(keys.Waiting());
  const std::vector<KeyPress> presses = keys.Feed("B ");
  ASSERT_EQ(presses.size(), 2u);
  EXPECT_EQ(presses[0].key, Key::kDown);
  EXPECT_EQ(presses[1].key, Key::kSpace);
}

}  // namespace

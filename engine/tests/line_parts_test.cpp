#include "engine/line_parts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::CommandEffect;
using engine::LineParts;
using engine::SplitLine;

constexpr unsigned kA = 1u << 0, kB = 1u << 1, kC = 1u << 2, kD = 1u << 3, kE = 1u << 4;

// The checker turns every part into a column by its place in the line, so a part that is there
// must lie inside the line, also when it is empty.
bool Inside(std::u16string_view line, std::u16string_view part) {
  return part.data() >= line.data() && part.data() + part.size() <= line.data() + line.size();
}

TEST(SplitLine, EveryPartLiesInsideItsLine) {
  const std::u16string lines[] = {
      u"",
      u"   ",
      u"[a]",
      u"  [a]   ",
      u"[a]b]c",
      u"??",
      u"Q ??   ",
      u"::",
      u"x ::   ",
      u">>",
      u"x >>   ",
      u">>A",
      u"x >>A   ",
      u"a >>B [c],[d] :: e ?? f",
      u">>>A x",
      u"[x ?? y",
      u"?? a :: b >> c",
      u":: a >> b ?? c",
      u"[l]d >> j :: c ?? q",
  };
  for (const std::u16string& line : lines) {
    const LineParts parts = SplitLine(line);
    const std::string name(line.begin(), line.end());
    EXPECT_TRUE(Inside(line, parts.line)) << name;
    EXPECT_TRUE(Inside(line, parts.display)) << name;
    if (parts.HasLabel()) {
      EXPECT_TRUE(Inside(line, parts.label)) << name;
    }
    if (parts.HasChoice()) {
      EXPECT_TRUE(Inside(line, parts.choiceMarker) && Inside(line, parts.choiceList)) << name;
    }
    if (parts.HasCommand()) {
      EXPECT_TRUE(Inside(line, parts.commandMarker) && Inside(line, parts.commandPart) &&
                  Inside(line, parts.beforeCommand))
          << name;
    }
    if (parts.HasJump()) {
      EXPECT_TRUE(Inside(line, parts.jumpMarker) && Inside(line, parts.jumpTargets)) << name;
    }
  }
}

// Each part ends where the part written in front of it begins: the order of the markers.
TEST(SplitLine, TakesThePartsOffFromTheChoiceBackwards) {
  const LineParts all = SplitLine(u"  [l] Shown. >>A [w],[d] :: AON ?? [x],[y]  ");
  EXPECT_EQ(all.label, u"[l]");
  EXPECT_EQ(all.choiceList, u"[x],[y]");
  EXPECT_EQ(all.commandPart, u"AON");
  EXPECT_EQ(all.beforeCommand, u"Shown. >>A [w],[d]");
  EXPECT_EQ(all.jumpFlag, 0);
  EXPECT_EQ(all.jumpTargets, u"[w],[d]");
  EXPECT_EQ(all.display, u"Shown.");

  // Written out of order, a part swallows the ones behind it.
  const LineParts swallowed = SplitLine(u"Q ?? [l],[r] :: AON");
  EXPECT_FALSE(swallowed.HasCommand());
  EXPECT_EQ(swallowed.choiceList, u"[l],[r] :: AON");

  // Any ">>A" decides the kind, but the targets come from behind the first ">>".
  const LineParts late = SplitLine(u"x >> y >>A z");
  EXPECT_EQ(late.jumpFlag, 0);
  EXPECT_EQ(late.jumpTargets, u"y >>A z");
  EXPECT_EQ(SplitLine(u"x >>a [w]").jumpFlag, -1);
}

// The command words as the engine, the reachability search and the checker all read them.
TEST(ReadCommands, SeeksEveryWordAndLetsOffWin) {
  const struct {
    std::u16string_view commandPart;
    CommandEffect expected;
  } cases[] = {
      {u"", {0, 0, false}},
      {u"AON", {kA, 0, false}},
      {u"aon, Boff", {kA, kB, false}},
      // Switched both ways a flag ends off, whichever word is written first.
      {u"AON AOFF", {0, kA, false}},
      {u"EOFF EON", {0, kE, false}},
      // A word inside a longer word counts.
      {u"done", {kD, 0, false}},
      {u"weekend", {0, 0, true}},
      {u"BONE COFFEE", {kB, kC, false}},
      {u"DOFFEND", {0, kD, true}},
      {u"CON END", {kC, 0, true}},
      // Full-width letters are no command word.
      {u"\uFF21\uFF2F\uFF2E \uFF25\uFF2E\uFF24", {0, 0, false}},
  };
  for (const auto& c : cases) {
    const CommandEffect effect = engine::ReadCommands(c.commandPart);
    const std::string name(c.commandPart.begin(), c.commandPart.end());
    EXPECT_EQ(effect.on, c.expected.on) << name;
    EXPECT_EQ(effect.off, c.expected.off) << name;
    EXPECT_EQ(effect.ends, c.expected.ends) << name;
  }
}

TEST(JumpTarget, TakesAllTheTextOrTheItemTheFlagSelects) {
  const struct {
    std::u16string_view line;
    unsigned flagsOn;
    std::u16string_view target;
  } cases[] = {
      {u"x >> [walk]", 0, u"[walk]"},
      {u"x >> [wet],[dry]", kA | kB | kC | kD | kE, u"[wet],[dry]"},
      {u"x >>A [wet],[dry]", kA, u"[wet]"},
      {u"x >>A [wet],[dry]", kB | kC | kD | kE, u"[dry]"},
      {u"x >>E [wet],[dry]", kE, u"[wet]"},
      // The space behind the comma is part of the target.
      {u"x >>B [wet], [dry]", 0, u" [dry]"},
      // A missing or empty item, no target text or no jump: nothing to go to.
      {u"x >>C [wet]", 0, u""},
      {u"x >>A ,[dry]", kA, u""},
      {u"x >>", 0, u""},
      {u"x >>D", kD, u""},
      {u"x", kA, u""},
  };
  for (const auto& c : cases) {
    const std::string name(c.line.begin(), c.line.end());
    EXPECT_EQ(engine::JumpTarget(SplitLine(c.line), c.flagsOn), c.target) << name;
  }
}

}  // namespace

#include "line_parts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::LineParts;
using engine::SplitLine;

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
    if (parts.hasLabel) {
      EXPECT_TRUE(Inside(line, parts.label)) << name;
    }
    if (parts.hasChoice) {
      EXPECT_TRUE(Inside(line, parts.choiceMarker) && Inside(line, parts.choiceList)) << name;
    }
    if (parts.hasCommand) {
      EXPECT_TRUE(Inside(line, parts.commandMarker) && Inside(line, parts.commandPart) &&
                  Inside(line, parts.beforeCommand))
          << name;
    }
    if (parts.hasJump) {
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
  EXPECT_FALSE(swallowed.hasCommand);
  EXPECT_EQ(swallowed.choiceList, u"[l],[r] :: AON");

  // Any ">>A" decides the kind, but the targets come from behind the first ">>".
  const LineParts late = SplitLine(u"x >> y >>A z");
  EXPECT_EQ(late.jumpFlag, 0);
  EXPECT_EQ(late.jumpTargets, u"y >>A z");
  EXPECT_EQ(SplitLine(u"x >>a [w]").jumpFlag, -1);
}

}  // namespace

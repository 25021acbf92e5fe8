#include "player/core/shown_title.h"

#include <gtest/gtest.h>

namespace player {
namespace {

TEST(ShownTitle, ShowsTheDecoyOnlyWhileMinimised) {
  ShownTitle title(u"Notes");
  title.SetStoryTitle(u"Morning.");
  EXPECT_EQ(title.Shown(), u"Morning.");
  title.SetMinimised(true);
  EXPECT_EQ(title.Shown(), u"Notes");
  title.SetStoryTitle(u"Later.");  // the story goes on behind the decoy
  EXPECT_EQ(title.Shown(), u"Notes");
  title.SetMinimised(false);
  EXPECT_EQ(title.Shown(), u"Later.");
}

TEST(ShownTitle, WithoutADecoyAlwaysShowsTheStory) {
  ShownTitle title(std::nullopt);
  title.SetStoryTitle(u"");
  title.SetMinimised(true);
  EXPECT_EQ(title.Shown(), u"");
}

// What the title bar is handed: the shown title as it is, an empty one as one space (never left
// to the toolkit's or the window manager's placeholder), a too long one cut at the limit but
// never inside a surrogate pair.
TEST(TitleBarText, IsTheTitleUnlessEmptyOrTooLong) {
  const std::u16string pair = u"\U0001F327";  // two UTF-16 units
  const struct {
    std::u16string shown;
    std::size_t limit;
    std::u16string bar;
  } cases[] = {
      {u"Morning.", 100, u"Morning."},
      {u"", 100, u" "},
      {u"  ", 100, u"  "},
      {u"abcdef", 6, u"abcdef"},
      {u"abcdef", 4, u"abcd"},
      {u"雨の朝。", 2, u"雨の"},
      {u"a" + pair + u"b", 2, u"a"},  // the pair would be split: it goes whole
      {u"a" + pair + u"b", 3, u"a" + pair},
      {pair, 1, u" "},
      {u"abc", 0, u" "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TitleBarText(c.shown, c.limit), c.bar) << c.limit;
  }
}

}  // namespace
}  // namespace player

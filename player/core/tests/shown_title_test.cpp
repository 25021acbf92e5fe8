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

}  // namespace
}  // namespace player

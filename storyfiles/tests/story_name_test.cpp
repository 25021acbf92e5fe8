// Which names are story texts and which are encoded stories: the last four characters decide,
// in any mix of case, with nothing trimmed.

#include "storyfiles/story_name.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

TEST(StoryName, TheSuffixDecidesInAnyCase) {
  const struct {
    std::string_view path;
    bool text, script;
  } cases[] = {
      {"story.txt", true, false},   {"Story.TXT", true, false},      {".txt", true, false},
      {"story.tvn", false, true},   {"物語.TvN", false, true},       {".tvn", false, true},
      {"story.txt ", false, false}, {"txt", false, false},           {"", false, false},
      {"story.text", false, false}, {"story.tvn.bak", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(storyfiles::IsStoryTextName(c.path), c.text) << c.path;
    EXPECT_EQ(storyfiles::IsScriptName(c.path), c.script) << c.path;
  }
}

}  // namespace

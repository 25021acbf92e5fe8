// The sample story that a newcomer opens first: it must read to its end both ways, with every
// kind of marker on the way.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reading_keys.h"
#include "player/core/main_form.h"
#include "player/core/tests/fake_window.h"
#include "player/core/tests/story_files.h"
#include "scriptfile/scriptcodec.h"
#include "storyfiles/story_text.h"

namespace player {
namespace {

using engine::kVkDown;
using engine::kVkTopRow0;

// A file that cannot be opened is reported but does not stop the caller, which goes on with an
// empty string. Binary mode keeps the line ends as the file has them.
std::string SampleBytes() {
  std::ifstream in(TESSIVEL_SAMPLE_STORY, std::ios::binary);
  EXPECT_TRUE(in) << TESSIVEL_SAMPLE_STORY;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The sample's lines as tessconv reads them, without their line ends.
std::vector<std::u16string> SampleLines() {
  const std::u16string text = storyfiles::DecodeStoryText(SampleBytes());
  std::vector<std::u16string> lines;
  for (std::u16string_view line : storyfiles::SplitStoryLines(text)) lines.emplace_back(line);
  return lines;
}

// Reads the sample with Down, answering each choice with `digit`; the titles shown.
std::vector<std::string> ReadSample(std::uint16_t digit) {
  const storyfiles::EncodedStory sample = storyfiles::EncodeStory(SampleBytes());
  EXPECT_TRUE(sample.ok) << "line " << sample.longLine << " is too long";
  const testing::TempFolder folder;
  testing::FakeWindow window;
  engine::StoryState state;
  MainForm form(state, window);
  form.OpenNamedFile(folder.Write("sample.tvn", sample.script));
  // The title shown right after opening counts as the first, before any key is pressed.
  std::vector<std::string> titles = {window.title};
  // ScriptPos 0 means there is no next line, yet a choice offered on the last line read can still
  // be pending, so both are checked. The limit of 200 keys turns a story that loops for ever into
  // a failed expectation below instead of a hang.
  for (int key = 0; key < 200 && (state.ScriptPos != 0 || state.IsChoicePending()); ++key) {
    form.Form_KeyDown(state.IsChoicePending() ? digit : kVkDown);
    titles.push_back(window.title);
  }
  EXPECT_EQ(state.ScriptPos, 0) << "the story does not end";
  return titles;
}

TEST(SampleStory, IsJapaneseOfTwentyToFortyLinesWithEveryMarker) {
  const std::vector<std::u16string> lines = SampleLines();
  EXPECT_GE(lines.size(), 20u);
  EXPECT_LE(lines.size(), 40u);
  std::u16string text;
  for (const std::u16string& line : lines) text += line + u"\n";
  // Each line in `text` ends in \n, so "\n[" matches a bracket only where it opens a line, and not
  // on the first line.
  for (const char16_t* marker : {u"\n[", u"??", u":: AON", u":: AOFF", u">> [", u">>A", u"END"}) {
    EXPECT_NE(text.find(marker), std::u16string::npos) << testing::Utf8(marker);
  }
  for (const std::u16string& line : lines) {
    std::string encoded;
    ASSERT_TRUE(scriptfile::EncodeText(line, encoded));
    // The round trip shows a character that the code page lacks, since it would come back changed.
    EXPECT_EQ(scriptfile::DecodeScript(encoded), line)
        << "not in code page 932: " << testing::Utf8(line);
  }
}

TEST(SampleStory, ReadsToItsEndBothWays) {
  struct Way {
    std::uint16_t digit;
    const char* seen;
  };
  // Digit 1 answers with the first item of a choice and digit 2 with the second; `seen` must turn
  // up in at least one title on that way.
  for (const Way way : {Way{kVkTopRow0 + 1, "大きな虹"}, Way{kVkTopRow0 + 2, "秘密"}}) {
    const std::vector<std::string> titles = ReadSample(way.digit);
    ASSERT_FALSE(titles.empty());
    EXPECT_EQ(titles.front(), "雨の図書館");
    EXPECT_EQ(titles.back(), "おしまい。");
    bool found = false;
    for (const std::string& title : titles)
      found = found || title.find(way.seen) != std::string::npos;
    EXPECT_TRUE(found) << way.seen;
  }
}

}  // namespace
}  // namespace player

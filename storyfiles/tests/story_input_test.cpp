#include "storyfiles/story_input.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "scriptfile/scriptcodec.h"
#include "storyfiles/story_files.h"
#include "storyfiles/story_script.h"
#include "storyfiles/story_text.h"
#include "tests/support/temp_story_file.h"

namespace {

// A file is read a piece at a time; a token cut by a piece's end, a piece without any separator
// and a last token without one must decode as the whole file's bytes decode.
TEST(ReadScriptOfEncoded, DecodesAsTheWholeFileDoes) {
  // Behind "6 ", every 1 MB piece ends inside a token ("1" of "10").
  std::string tokens = "6 ";
  while (tokens.size() < 3'500'000) tokens += "65 -32096 13 10 ";
  const std::string files[] = {
      tokens,
      tokens + "66",
      std::string(1 << 20, '7') + " 65 " + std::string((1 << 20) + 5, 'x') + " 66",
      "65\r\n66\r67\n",
      "",
  };
  for (const std::string& bytes : files) {
    const TempStoryFile file(bytes);
    std::u16string script = u"left over";
    EXPECT_EQ(storyfiles::ReadScriptOfEncoded(file.path(), script), 0);
    const std::u16string whole = scriptfile::DecodeScript(bytes);
    // Compared as a whole: a failure of texts this long is no use printed.
    EXPECT_TRUE(script == whole) << bytes.size() << " bytes: " << script.size()
                                 << " characters, not " << whole.size();
  }
}

TEST(ReadScriptOfEncoded, AMissingFileIsAnError) {
  std::u16string script = u"left over";
  EXPECT_NE(storyfiles::ReadScriptOfEncoded("/nonexistent/story.tvn", script), 0);
  EXPECT_TRUE(script.empty());
}

// Story texts of every kind: each encoding and line end, malformed and unmappable characters,
// lines as long as a line may be and longer, and the checker's fixtures.
std::vector<std::string> StoryTexts() {
  std::string everyByte;
  for (int byte = 0; byte < 256; ++byte) everyByte += static_cast<char>(byte);
  const std::string x(scriptfile::kLongestLine, 'x');
  const std::string mark = "\xEF\xBB\xBF";  // UTF-8's byte order mark
  std::vector<std::string> files = {
      "",
      "A\r\nB\r\n",
      "A\rB\nC",                                        // a lone CR ends a line, a lone LF does not
      mark + "caf\xC3\xA9 \xFF\r\n",                    // marked UTF-8, malformed byte
      "caf\xC3\xA9 \xE3\x80\x9C \xF0\x9F\x98\x80\r\n",  // stand-ins, beyond U+FFFF
      "\x82\xA0\xB1\x81\r\n",                           // code page 932, a lead byte alone
      everyByte,
      x + "\r\n" + x,                             // the longest lines that fit
      "ok\r\n" + x + "x\r\n" + x + "xx",          // line 2 the first too long
      "ok\r" + x + "\n\r\n",                      // line 2 too long by its lone LF
      "\xF0\x9F\x98\x80" + x.substr(1) + "\r\n",  // too long by its surrogate pair
  };
  for (const auto& entry : std::filesystem::directory_iterator(TESSIVEL_CHECK_FIXTURES)) {
    std::ifstream in(entry.path(), std::ios::binary);
    files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

// play reads a story text as ReadStoryText gives it, instead of encoding it and decoding the
// .tvn: the two must give the same script, and refuse the same line as too long.
TEST(ReadStoryText, GivesWhatEncodingAndDecodingGive) {
  for (const std::string& bytes : StoryTexts()) {
    const storyfiles::EncodedStory encoded = storyfiles::EncodeStory(bytes);
    const storyfiles::StoryText story = storyfiles::ReadStoryText(bytes);
    const std::string shown = bytes.substr(0, 40);
    if (encoded.ok) {
      EXPECT_EQ(storyfiles::FirstLineTooLong(story), 0U) << shown;
      EXPECT_TRUE(story.script == scriptfile::DecodeScript(encoded.script)) << shown;
    } else {
      EXPECT_EQ(storyfiles::FirstLineTooLong(story), encoded.longLine) << shown;
    }
  }
}

// ReadStoryScript reads a file in pieces straight into the script: whatever the pieces, the
// script and the line too long are ReadStoryText's, and the changes it tells give back the
// author's lines.
TEST(ReadStoryScript, GivesWhatReadStoryTextGives) {
  std::vector<std::string> files = StoryTexts();
  files.push_back(std::string(5000, 'a') + "\r" + std::string(3000, 'b'));  // pieces cut at a CR
  files.emplace_back("\xEF\xBB\xBF");                                       // a mark alone
  for (const std::string& bytes : files) {
    const TempStoryFile file(bytes);
    const storyfiles::StoryText whole = storyfiles::ReadStoryText(bytes);
    const std::string shown = bytes.substr(0, 40);
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{7}, std::size_t{4096}, storyfiles::kStoryPiece}) {
      storyfiles::StoryScript story;
      story.script = u"left over";
      ASSERT_EQ(storyfiles::ReadStoryScript(file.path(), story, nullptr, piece), 0) << shown;
      EXPECT_TRUE(story.script == whole.script) << shown << " in pieces of " << piece;
      EXPECT_EQ(story.longLine, storyfiles::FirstLineTooLong(whole)) << shown;
      // The author's lines again, each from its line of the script and the changes in it.
      const std::u16string_view script = story.script;
      const std::vector<std::u16string_view> lines = storyfiles::SplitStoryLines(whole.characters);
      const storyfiles::ScriptChange* change = story.changes.data();
      const storyfiles::ScriptChange* const end = change + story.changes.size();
      std::size_t start = 0;
      std::u16string written;
      for (const std::u16string_view line : lines) {
        const std::size_t lineEnd = script.find(u"\r\n", start);
        ASSERT_NE(lineEnd, std::u16string_view::npos) << shown;
        change += storyfiles::WrittenLine(script.substr(start, lineEnd - start), start, change, end,
                                          written);
        EXPECT_TRUE(written == line) << shown << " in pieces of " << piece;
        start = lineEnd + 2;
      }
      EXPECT_EQ(change, end) << shown;
    }
  }
}

TEST(ReadStoryScript, AMissingFileIsAnError) {
  storyfiles::StoryScript story;
  story.script = u"left over";
  EXPECT_EQ(storyfiles::ReadStoryScript("/nonexistent/story.txt", story), ENOENT);
  EXPECT_TRUE(story.script.empty());
}

// check and play read a .tvn by its name, a piece at a time, and anything else as a story text.
class ReadStoryFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/tessivel_filesXXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    m_dir = name;
  }
  void TearDown() override { std::filesystem::remove_all(m_dir); }
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::string path = m_dir + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string m_dir;
};

TEST_F(ReadStoryFileTest, ReadsByTheName) {
  struct Case {
    const char* name;
    std::u16string script;
    std::u16string characters;  // the author's: none for a .tvn
  };
  const Case cases[] = {
      {"story.tvn", u"A\r\n", u""},
      {"STORY.TVN", u"A\r\n", u""},
      {"story.txt", u"65 13 10 \r\n", u"65 13 10 "},
      {"story", u"65 13 10 \r\n", u"65 13 10 "},
  };
  for (const Case& c : cases) {
    storyfiles::StoryText story;
    story.script = u"left over";
    EXPECT_EQ(storyfiles::ReadStoryFile(Write(c.name, "65 13 10 "), story), 0) << c.name;
    EXPECT_EQ(story.script, c.script) << c.name;
    EXPECT_EQ(story.characters, c.characters) << c.name;
  }
}

// A story of a few characters is held inside the string object itself: it must come out of
// the reading whole, its script built from it.
TEST_F(ReadStoryFileTest, AShortStoryKeepsItsText) {
  struct Case {
    const char* bytes;
    std::u16string characters;
    std::u16string script;
  } cases[] = {
      {"[Walk]\r\n", u"[Walk]\r\n", u"[Walk]\r\n"},
      {"a\rb\r\n", u"a\rb\r\n", u"a\r\nb\r\n"},
      {"x", u"x", u"x\r\n"},
  };
  for (const Case& c : cases) {
    storyfiles::StoryText story;
    ASSERT_EQ(storyfiles::ReadStoryFile(Write("short.txt", c.bytes), story), 0) << c.bytes;
    EXPECT_EQ(story.characters, c.characters) << c.bytes;
    EXPECT_EQ(story.script, c.script) << c.bytes;
  }
}

TEST_F(ReadStoryFileTest, RefusesWhatIsNoOrdinaryFile) {
  const std::string fifo = m_dir + "/fifo";
  ASSERT_EQ(::mkfifo((fifo + ".tvn").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((fifo + ".txt").c_str(), 0600), 0);
  ASSERT_TRUE(std::filesystem::create_directory(m_dir + "/folder.tvn"));
  struct Case {
    std::string path;
    int error;
  };
  const Case cases[] = {
      {fifo + ".tvn", storyfiles::kNotOrdinaryFile},
      {fifo + ".txt", storyfiles::kNotOrdinaryFile},
      {m_dir + "/missing.tvn", ENOENT},
      {m_dir + "/missing.txt", ENOENT},
      {m_dir + "/folder.tvn", EISDIR},
      {m_dir, EISDIR},
  };
  for (const Case& c : cases) {
    storyfiles::StoryText story;
    story.script = u"left over";
    EXPECT_EQ(storyfiles::ReadStoryFile(c.path, story), c.error) << c.path;
    EXPECT_TRUE(story.script.empty()) << c.path;
    EXPECT_TRUE(story.characters.empty()) << c.path;
  }
}

// A file of the program's own is read whole only where it stands itself, and only up to the most
// it may hold: a link to it, or a file grown beyond that, is refused and nothing is kept of it.
TEST_F(ReadStoryFileTest, ReadWholeFileRefusesALinkOrTooLargeAFileWhenAsked) {
  const std::string file = Write("own", "eleven byte");
  const std::string link = m_dir + "/link";
  ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
  struct Case {
    std::string path;
    storyfiles::ReadOptions options;
    int error;
  };
  const Case cases[] = {
      {link, {}, 0},
      {link, {.followLinks = false}, ELOOP},
      {file, {.followLinks = false}, 0},
      {file, {.largest = 11}, 0},
      {file, {.largest = 10}, EFBIG},
  };
  for (const Case& c : cases) {
    std::string bytes = "left over";
    EXPECT_EQ(storyfiles::ReadWholeFile(c.path, bytes, nullptr, c.options).error, c.error)
        << c.path << " " << c.options.largest;
    EXPECT_EQ(bytes, c.error == 0 ? "eleven byte" : "") << c.path;
  }
}

}  // namespace

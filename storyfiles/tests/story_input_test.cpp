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
#include <optional>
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

// Story texts of every shape a reader of them meets.
std::vector<std::string> StoryTexts() {
  std::string everyByte;
  for (int byte = 0; byte < 256; ++byte) everyByte += static_cast<char>(byte);
  const std::string x(scriptfile::kLongestLine, 'x');
  const std::string mark = "\xEF\xBB\xBF";  // UTF-8's byte order mark
  std::vector<std::string> files = {
      "",
      "A\r\nB\r\n",
      "A\rB\nC",                                        // a lone CR ends a line, a lone LF does not
      "A\nB\n\nC",                                      // no CR: each LF ends a line
      "A\r\n\nB\r\r\n",                                 // an LF behind a CR LF stays in its line
      mark + "caf\xC3\xA9 \xFF\r\n",                    // marked UTF-8, malformed byte
      mark,                                             // the mark alone
      "\xEF\xBB",                                       // the start of a mark: code page 932
      "caf\xC3\xA9 \xE3\x80\x9C \xF0\x9F\x98\x80\r\n",  // stand-ins, beyond U+FFFF
      "\xE3\x81\x82\n\xE3\x81\x84",                     // UTF-8 with LF line ends
      "\x82\xA0\xB1\x81\r\n",                           // code page 932, a lead byte alone
      "\x82\xA0\x82\xA2\r\n\x82\xA4\x82",               // code page 932, a lead byte last
      "\x82\xA0\x81\r\n\x81\n",                         // a lead byte before a line end
      everyByte,
      x + "\r\n" + x,                             // the longest lines that fit
      "ok\r\n" + x + "x\r\n" + x + "xx",          // line 2 the first too long
      "ok\r" + x + "\n\r\n",                      // line 2 too long by its lone LF
      "\xF0\x9F\x98\x80" + x.substr(1) + "\r\n",  // too long by its surrogate pair
      "ok\n" + x + "x",                           // the last line too long, with no line end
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

// What StoryScriptPieces gives of `bytes` cut at each of `cuts`, in order.
storyfiles::StoryScript ScriptInPieces(
    std::string_view bytes, const std::vector<std::size_t>& cuts,
    storyfiles::ScriptFor purpose = storyfiles::ScriptFor::kReading) {
  storyfiles::StoryScript story;
  storyfiles::StoryScriptPieces pieces(
      storyfiles::StoryTextFormOf(bytes), story.script,
      purpose == storyfiles::ScriptFor::kChecking ? &story.changes : nullptr);
  std::size_t from = 0;
  bool fits = true;
  for (const std::size_t cut : cuts) {
    fits = fits && pieces.Add(bytes.substr(from, cut - from));
    from = cut;
  }
  if (!(fits && pieces.Add(bytes.substr(from)) && pieces.End())) story.script.clear();
  story.longLine = pieces.LongLine();
  return story;
}

// The script straight from the bytes, whole or a piece at a time and cut anywhere (inside a
// double-byte character, between a CR and its LF, inside the mark), is the one of the decoded
// text, and the same line is too long.
TEST(StoryScriptPieces, GivesTheScriptOfTheDecodedText) {
  for (const std::string& bytes : StoryTexts()) {
    const storyfiles::StoryText story = storyfiles::ReadStoryText(bytes);
    const std::size_t tooLong = storyfiles::FirstLineTooLong(story);
    const std::u16string want = tooLong == 0 ? story.script : u"";
    const std::string shown = bytes.substr(0, 40);
    const auto expect = [&](const storyfiles::StoryScript& got, const std::string& how) {
      EXPECT_EQ(got.longLine, tooLong) << shown << how;
      EXPECT_TRUE(got.script == want) << shown << how;
    };
    expect(storyfiles::StoryScriptOf(bytes), " whole");
    // Every cut of a short text, a byte at a time, and cuts spread over a long one.
    const std::size_t step = bytes.size() < 300 ? 1 : bytes.size() / 97 + 1;
    std::vector<std::size_t> everyCut;
    for (std::size_t cut = 1; cut < bytes.size(); cut += step) {
      expect(ScriptInPieces(bytes, {cut}), " cut at " + std::to_string(cut));
      everyCut.push_back(cut);
    }
    expect(ScriptInPieces(bytes, everyCut), " in pieces");
  }
}

// The form of a text handed over a piece at a time is that of the whole, and a form said to be
// settled is that of the whole text, whatever follows.
TEST(StoryTextFormPieces, SettlesOnlyWhatTheWholeTextSays) {
  for (const std::string& bytes : StoryTexts()) {
    const storyfiles::StoryTextForm whole = storyfiles::StoryTextFormOf(bytes);
    storyfiles::StoryTextFormPieces pieces;
    std::optional<storyfiles::StoryTextForm> settled;
    for (std::size_t at = 0; at < bytes.size(); at += 7) {
      pieces.Add(std::string_view(bytes).substr(at, 7));
      if (!settled && pieces.Settled()) settled = pieces.Form();
    }
    const std::string shown = bytes.substr(0, 40);
    for (const storyfiles::StoryTextForm& form : {pieces.Form(), settled.value_or(whole)}) {
      EXPECT_EQ(form.encoding, whole.encoding) << shown;
      EXPECT_EQ(form.marked, whole.marked) << shown;
      EXPECT_EQ(form.ends, whole.ends) << shown;
    }
  }
}

// A story text file read into its script a piece at a time: one whose first piece settles its
// form, one read again for it (UTF-8 without a CR, a CR first seen far on), and what cannot be
// read.
TEST(ReadStoryScript, ReadsTheFileAsItsBytesRead) {
  std::string japanese;
  while (japanese.size() < 700'000) japanese += "\x82\xA0\x82\xA2\x82\xA4 [x]\r\n";
  std::string utf8;
  while (utf8.size() < 700'000) utf8 += "\xE3\x81\x82\xE3\x81\x84 >> [x]\n";
  const std::string texts[] = {
      japanese,
      utf8,
      utf8 + "\r\n",
      std::string(300'000, '\n') + "\x82\xA0\r\n",
      "ok\r\n" + std::string(scriptfile::kLongestLine + 1, 'x') + japanese,
  };
  for (const std::string& bytes : texts) {
    const TempStoryFile file(bytes);
    storyfiles::StoryScript story;
    story.script = u"left over";
    ASSERT_EQ(storyfiles::ReadStoryScript(file.path(), story), 0);
    const storyfiles::StoryScript want = storyfiles::StoryScriptOf(bytes);
    EXPECT_EQ(story.longLine, want.longLine) << bytes.size();
    EXPECT_TRUE(story.script == want.script) << bytes.size();
  }
  storyfiles::StoryScript story;
  EXPECT_EQ(storyfiles::ReadStoryScript("/nonexistent/story.txt", story), ENOENT);
  EXPECT_EQ(storyfiles::ReadStoryScript("/", story), EISDIR);
  EXPECT_TRUE(story.script.empty());
}

// For checking, the script is made whole whatever its lines, the first line too long named, and
// the changes it tells give back each of the author's lines, whether the bytes come whole, cut
// anywhere, or read from a file in small pieces.
TEST(StoryScriptPieces, ForCheckingTellsWhatTheScriptDoesNotHoldAsWritten) {
  std::vector<std::string> files = StoryTexts();
  files.push_back(std::string(5000, 'a') + "\r" + std::string(3000, 'b'));
  files.emplace_back("\xEF\xBB\xBF");  // a mark alone
  constexpr auto kChecking = storyfiles::ScriptFor::kChecking;
  for (const std::string& bytes : files) {
    const storyfiles::StoryText whole = storyfiles::ReadStoryText(bytes);
    const std::vector<std::u16string_view> lines = storyfiles::SplitStoryLines(whole.characters);
    const std::string shown = bytes.substr(0, 40);
    const auto expect = [&](const storyfiles::StoryScript& got, const std::string& how) {
      EXPECT_TRUE(got.script == whole.script) << shown << how;
      EXPECT_EQ(got.longLine, storyfiles::FirstLineTooLong(whole)) << shown << how;
      const std::u16string_view script = got.script;
      const storyfiles::ScriptChange* change = got.changes.data();
      const storyfiles::ScriptChange* const end = change + got.changes.size();
      std::size_t start = 0;
      std::u16string written;
      for (const std::u16string_view line : lines) {
        const std::size_t lineEnd = script.find(u"\r\n", start);
        ASSERT_NE(lineEnd, std::u16string_view::npos) << shown << how;
        change += storyfiles::WrittenLine(script.substr(start, lineEnd - start), start, change, end,
                                          written);
        EXPECT_TRUE(written == line) << shown << how << " line " << &line - lines.data() + 1;
        start = lineEnd + 2;
      }
      EXPECT_EQ(change, end) << shown << how;
    };
    expect(storyfiles::StoryScriptOf(bytes, kChecking), " whole");
    std::vector<std::size_t> cuts;
    for (std::size_t cut = 1; cut < bytes.size(); cut += bytes.size() / 13 + 1) cuts.push_back(cut);
    expect(ScriptInPieces(bytes, cuts, kChecking), " cut");
    const TempStoryFile file(bytes);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
      storyfiles::StoryScript story;
      ASSERT_EQ(storyfiles::ReadStoryScript(file.path(), story, kChecking, nullptr, piece), 0);
      expect(story, " read in pieces of " + std::to_string(piece));
    }
  }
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

// The story text as lines of characters, and the .tvn text it becomes.
#include "storyfiles/story_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scriptfile/scriptcodec.h"

namespace storyfiles {
namespace {

// Takes the bytes through decoding and splitting together, so the line cases below also depend on
// the encoding being picked rightly. The result has no line ends in it.
std::vector<std::u16string> LinesOf(std::string_view bytes) {
  // The split gives views of this text, so it needs a name that outlives the loop. Each view is
  // copied into a string of its own before the text goes away.
  const std::u16string text = DecodeStoryText(bytes);
  std::vector<std::u16string> lines;
  for (std::u16string_view line : SplitStoryLines(text)) lines.emplace_back(line);
  return lines;
}

// An empty list and a list of one empty line are different answers: "" has no line at all, while
// "\r\n" has one with nothing in it.
struct LineCase {
  const char* what;
  std::string bytes;
  std::vector<std::u16string> lines;
};

// A text that holds any CR ends its lines at CR LF or a lone CR only; one without any CR, as a
// Linux editor writes it, at each LF, giving the very lines of its CR LF twin.
TEST(StoryLines, EndAtCrLfOrLoneCrOrAtLfWhenThereIsNoCr) {
  // A CR counts wherever it stands. In "A\nB\rC" the LF comes before the only CR and still ends no
  // line, so the rule can't be settled from the text up to the first LF.
  const LineCase cases[] = {
      {"empty file", "", {}},
      {"one line, no end", "A", {u"A"}},
      {"one line with CR LF", "A\r\n", {u"A"}},
      {"last line without an end", "A\r\nB", {u"A", u"B"}},
      {"empty line at the end", "A\r\n\r\n", {u"A", u""}},
      {"lone CR ends a line", "A\rB\r", {u"A", u"B"}},
      {"LF alone ends lines where no CR is", "A\nB\n", {u"A", u"B"}},
      {"LF alone, last line without an end", "A\nB", {u"A", u"B"}},
      {"LF alone with an empty last line", "A\n\n", {u"A", u""}},
      {"LF alone, empty lines between", "A\n\n\nB\n", {u"A", u"", u"", u"B"}},
      {"a lone LF stays in its line where CR LF ends lines", "A\r\nB\nC\r\n", {u"A", u"B\nC"}},
      {"a lone LF stays in its line beside a lone CR", "A\nB\rC", {u"A\nB", u"C"}},
      {"LF CR is LF in a line, then CR", "A\n\rB", {u"A\n", u"B"}},
      {"CR CR LF is an empty line between", "A\r\r\nB", {u"A", u"", u"B"}},
      {"only a line end", "\r\n", {u""}},
      {"only a lone CR", "\r", {u""}},
      {"only a lone LF", "\n", {u""}},
      {"CR CR at the end", "A\r\r", {u"A", u""}},
  };
  for (const LineCase& c : cases) {
    EXPECT_EQ(LinesOf(c.bytes), c.lines) << c.what;
    // The encoder takes the lines apart on its own: it must find the very same lines.
    std::string expected;
    // The codes of all lines gather in one string, which relies on EncodeText appending. CR LF is
    // added even where the text has another end or none: "A\nB" gives "65 13 10 66 13 10 ". For an
    // empty file the loop never runs and an empty script is expected.
    for (const std::u16string& line : c.lines)
      ASSERT_TRUE(scriptfile::EncodeText(line + u"\r\n", expected));
    EXPECT_EQ(EncodeStory(c.bytes).script, expected) << c.what;
  }
}

struct DecodeCase {
  const char* what;
  std::string bytes;
  std::u16string text;
};

TEST(StoryEncoding, Utf8WhenMarkedOrValidWithNonAsciiElseCodePage932) {
  // The mark's literal is kept apart from the A behind it because a hex escape takes in every hex
  // digit that follows, and A is one.
  const DecodeCase cases[] = {
      {"ASCII", "Ab 1", u"Ab 1"},
      {"UTF-8 with non-ASCII", "A\xE3\x81\x82", u"Aあ"},
      {"UTF-8 mark is dropped",
       "\xEF\xBB\xBF"
       "A",
       u"A"},
      {"UTF-8 beyond U+FFFF as a pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"marked file with a bad byte gives U+FFFD",
       "\xEF\xBB\xBF"
       "A\xFF",
       u"A\uFFFD"},
      {"code page 932 double byte", "A\x82\xA0", u"Aあ"},
      {"code page 932 kanji and half-width katakana", "\x8A\xBF\xB1", u"漢ｱ"},
      {"overlong UTF-8 is not UTF-8", "\xC0\xAF", u"ﾀｯ"},
      {"UTF-8 surrogate is not UTF-8", "\xED\xA0\x80", u"\u605D\u0080"},
      {"lead byte at the end reads as U+30FB", "A\x82", u"A\u30FB"},
      {"lead byte before a line end leaves the line end", "\x82\r\nB", u"\u30FB\r\nB"},
      {"code page 932 backslash position is the yen byte, kept as 5C", "\x5C\x82\xA0", u"\\あ"},
  };
  for (const DecodeCase& c : cases) {
    EXPECT_EQ(DecodeStoryText(c.bytes), c.text) << c.what;
    // The rule told a piece at a time, split anywhere, the mark too: as of the whole.
    for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
      // A fresh object for each cut, since it carries what earlier pieces said. Cuts at 0 and at
      // the full size hand it an empty piece. "A\xE3\x81\x82" cut at 2 leaves E3 without the bytes
      // that complete it until the second piece.
      ReadsAsUtf8Pieces pieces;
      pieces.Add(std::string_view(c.bytes).substr(0, cut));
      pieces.Add(std::string_view(c.bytes).substr(cut));
      EXPECT_EQ(pieces.Result(), ReadsAsUtf8(c.bytes)) << c.what << ", cut at " << cut;
    }
  }
}

struct EncodeCase {
  const char* what;
  std::string bytes;
  std::string script;
};

// A double-byte character is written as one signed 16-bit number: あ is 82 A0, 33440, and less
// 65536 that is -32096. UTF-8 and code page 932 input must meet in that same number.
TEST(EncodeStory, EachLineWithItsCrLf) {
  const EncodeCase cases[] = {
      {"empty file gives an empty .tvn", "", ""},
      {"worked example", "A\xE3\x81\x82", "65 -32096 13 10 "},
      {"same story in code page 932", "A\x82\xA0", "65 -32096 13 10 "},
      {"last line without an end reads like the others", "A\r\nB", "65 13 10 66 13 10 "},
      {"same with the end", "A\r\nB\r\n", "65 13 10 66 13 10 "},
      {"empty line at the end is a line", "A\r\n\r\n", "65 13 10 13 10 "},
      {"LF alone ends a line where no CR is", "A\nB", "65 13 10 66 13 10 "},
      {"a lone LF inside a CR LF story is encoded in its line", "A\nB\r\n", "65 10 66 13 10 "},
      {"script markers pass through", "[a]??b", "91 97 93 63 63 98 13 10 "},
  };
  for (const EncodeCase& c : cases) {
    const EncodedStory story = EncodeStory(c.bytes);
    EXPECT_TRUE(story.ok) << c.what;
    EXPECT_EQ(story.script, c.script) << c.what;
  }
}

TEST(EncodeStory, LineLimitCountsItsCrLf) {
  const std::string longest(32765, 'a');  // with CR LF exactly what one EncodeText call takes
  const EncodedStory fits = EncodeStory("x\r\n" + longest + "\r\ny");
  ASSERT_TRUE(fits.ok);
  // "120 13 10 " and "121 13 10 " take 10 characters each, every "97 " takes 3, and the long
  // line's "13 10 " takes 6.
  EXPECT_EQ(fits.script.size(), std::string("120 13 10 ").size() + std::size_t{32765} * 3 + 6 + 10);

  const EncodedStory tooLong = EncodeStory("x\r\ny\r\n" + longest + "a\r\n" + longest + "aa");
  EXPECT_FALSE(tooLong.ok);
  EXPECT_EQ(tooLong.longLine, 3u) << "the first line too long is named";
  EXPECT_TRUE(tooLong.script.empty());
}

TEST(EncodeStory, LineLimitCountsCharactersNotBytes) {
  std::string line;
  for (int i = 0; i < 32765; ++i) line += "\x82\xA0";  // 65530 bytes, 32765 characters
  // The line has no end of its own, but the limit still leaves room for the CR LF it will get:
  // 32765 and 2 make 32767, the largest signed 16-bit number.
  EXPECT_TRUE(EncodeStory(line).ok);
  EXPECT_FALSE(EncodeStory(line + "\x82\xA0").ok);
}

}  // namespace
}  // namespace storyfiles

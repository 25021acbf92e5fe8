/*
 * Checks how a book's raw bytes become story text and then the player's script. Story builds the
 * text in memory at a chosen width and ruby setting, for comparison with a literal or a fixture
 * file. The script tests lean on each other: the script made straight from a book must equal the
 * one read from its story text, and the script read from a file must equal the one made from the
 * same bytes. The last test steps the finished text through the engine, to show that nothing in a
 * book acts as a command.
 */
#include "book/book_story.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/line_parts.h"
#include "engine/stepping.h"
#include "scriptfile/scriptcodec.h"
#include "storyfiles/story_files.h"
#include "storyfiles/story_script.h"
#include "storyfiles/story_text.h"
#include "tests/support/rewritten_story.h"
#include "tests/support/temp_folder.h"
#include "utf8/utf8.h"

namespace book {
namespace {

// A book that fails is reported but does not stop the test, so the comparison that follows runs on
// whatever text came back. The default of 20 columns is the width the expectations in kCuts are
// written for.
std::string Story(const std::string& book, int columns = 20, Ruby ruby = Ruby::kDrop) {
  BookOptions options;
  options.columns = columns;
  options.ruby = ruby;
  const BookStory story = MakeBookStory(book, options);
  EXPECT_TRUE(story.ok) << story.failure;
  return story.text;
}

// Binary mode keeps each CR LF as it stands in the fixture. A file that did not open fails the
// check, since its stream is neither good nor at its end.
std::string ReadFixture(const std::string& name) {
  std::ifstream file(std::string(TESSIVEL_TESTS_DATA_DIR) + "/books/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  EXPECT_TRUE(file.good() || file.eof()) << name;
  return bytes.str();
}

// A paragraph and the lines it is cut into, 20 columns wide (ten full-width characters).
struct Cut {
  const char* what;
  std::string book;
  std::string story;
};

// A full-width character takes two columns. Ten characters of あいう。えおか。きくけこさしす。 would fit, but the
// last 。 among them is the eighth, so the cut falls there, at column 16. With only a comma to go
// by, one at the seventh character (14 columns) is taken, while one at the second (4 columns) is
// under half the width, and the line fills up to ten characters instead.
const Cut kCuts[] = {
    {"a line that fits is one line", "あいう。えお。", "あいう。えお。\n"},
    {"cut after the last sentence end that fits", "あいう。えおか。きくけこさしす。",
     "あいう。えおか。\nきくけこさしす。\n"},
    {"the closing bracket behind a sentence end goes with it", "「あいう。」えおかきくけこ。",
     "「あいう。」\nえおかきくけこ。\n"},
    {"a question and an exclamation end sentences too", "あいうえ？かきくけ！さしす",
     "あいうえ？かきくけ！\nさしす\n"},
    {"a longer sentence is cut behind its last comma", "あいうえおか、きくけこさしすせそ。",
     "あいうえおか、\nきくけこさしすせそ。\n"},
    {"but not when that leaves the line less than half full", "あ、いうえおかきくけこさ",
     "あ、いうえおかきくけ\nこさ\n"},
    {"no line begins with 。", "あいうえおかきくけこ。さしす", "あいうえおかきくけ\nこ。さしす\n"},
    {"no line begins with 、", "あいうえおかきくけこ、さし", "あいうえおかきくけ\nこ、さし\n"},
    {"no line begins with a small kana", "あいうえおかきくけこっと",
     "あいうえおかきくけ\nこっと\n"},
    {"no line begins with ー", "あいうえおかきくけこーと", "あいうえおかきくけ\nこーと\n"},
    {"no line begins with a closing bracket", "あいう「えおかきくけ」さ",
     "あいう「えおかきく\nけ」さ\n"},
    {"no line ends with an opening bracket", "あいうえおかきくけ「こ」",
     "あいうえおかきくけ\n「こ」\n"},
    {"half-width text is cut at spaces, which no line keeps", "the quick brown fox jumps over it",
     "the quick brown fox\njumps over it\n"},
    {"half-width and full-width columns add up", "abcdefghijあいうえおか",
     "abcdefghijあいうえお\nか\n"},
    {"a run with no opportunity is cut at the width", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
     "aaaaaaaaaaaaaaaaaaaa\naaaaaaaaaa\n"},
    {"a long URL is cut where it allows, else at the width",
     "https://example.com/abcdefghijklmnopqrstuvwxyz",
     "https://example.com/\nabcdefghijklmnopqrst\nuvwxyz\n"},
    {"a paragraph's leading full-width space stays", "　あいうえおかきくけこ",
     "　あいうえおかきくけ\nこ\n"},
    {"ordinary spaces at the ends of a paragraph go", "   abc   ", "abc\n"},
    {"a run of empty lines is one, none at either end", "\n\nあ\n\n\n\nい\n\n", "あ\n\nい\n"},
    {"a line of spaces is an empty line", "あ\n　\nい", "あ\n\nい\n"},
    {"CR LF, CR and LF each end a line", "あ\r\nい\rう\nえ", "あ\nい\nう\nえ\n"},
    {"markers in pairs are broken by a full-width second half", "a??b::c>>d ???",
     "a?？b:：c>＞d ?？?\n"},
    {"a label at a line's start gets a full-width bracket", "[note] text", "［note] text\n"},
    {"a bracket with no closing one is left alone", "[note text", "[note text\n"},
    {"the full-width bracket counts in the width", "[xxxxxxxxxxxxxxxxxx]",
     "[xxxxxxxxxxxxxxxxxx\n]\n"},
    {"a web novel's half-width bar opens a ruby", "|魔法使い《ウィザード》の弟子|です",
     "魔法使いの弟子|です\n"},
    {"a character code page 932 lacks is 〓", "a\xF0\x9F\x98\x80z \xE2\x80\xA8", "a〓z 〓\n"},
};

TEST(MakeBookStory, CutsParagraphsIntoLines) {
  for (const Cut& cut : kCuts) EXPECT_EQ(Story(cut.book), cut.story) << cut.what;
}

// Were the mark left in front, the bracket would not stand at the line's start and would stay
// half-width.
TEST(MakeBookStory, ReadsTheUtf8ByteOrderMark) { EXPECT_EQ(Story("\xEF\xBB\xBF[a]b"), "［a]b\n"); }

// A fixture of the notation and the story it makes.
struct Fixture {
  const char* book;
  Ruby ruby;
  const char* story;
};

TEST(MakeBookStory, ReadsAozoraBunkoNotation) {
  const Fixture fixtures[] = {
      {"ruby.txt", Ruby::kDrop, "ruby.story"},
      {"ruby.txt", Ruby::kParen, "ruby_paren.story"},
      {"notes.txt", Ruby::kDrop, "notes.story"},
      {"aozora_cp932.txt", Ruby::kDrop, "aozora_cp932.story"},
  };
  for (const Fixture& fixture : fixtures) {
    EXPECT_EQ(Story(ReadFixture(fixture.book), 60, fixture.ruby), ReadFixture(fixture.story))
        << fixture.book;
  }
}

// A line is a chapter heading by itself, or not.
TEST(MakeBookStory, FindsChapterHeadings) {
  const std::pair<const char*, bool> kLines[] = {
      {"第一章", true},
      {"第1話　はじまり", true},
      {"第三回「雨」", true},
      {"第十二部", true},
      {"序章", true},
      {"終章 そして", true},
      {"プロローグ", true},
      {"エピローグ", true},
      {"Chapter 3", true},
      {"CHAPTER IV: Home", true},
      {"Prologue", true},
      {"　第二章", true},
      {"第一章で述べた。", false},
      {"序章から読む人", false},
      {"Chapters of it", false},
      {"第一", false},
  };
  for (const auto& [line, heading] : kLines) {
    const std::string story = Story(std::string("Title\n") + line, 60);
    // "Title" and its line end are six bytes, so byte 6 opens the second line. None of the lines
    // tried holds a half-width bracket, so one found there belongs to a label.
    const std::string label = story.substr(6, 1);
    EXPECT_EQ(label == "[", heading) << line << "\n" << story;
  }
}

TEST(MakeBookStory, TakesTheUsersChapterPattern) {
  BookOptions options;
  options.chapters = "^#+ ";
  const BookStory story = MakeBookStory("Title\n# One\nText\n## Two\n", options);
  ASSERT_TRUE(story.ok);
  EXPECT_EQ(story.text, "Title\n[# One]# One\nText\n[## Two]## Two\n");

  options.chapters = "(unclosed";
  const BookStory bad = MakeBookStory("Title\n", options);
  EXPECT_FALSE(bad.ok);
  EXPECT_NE(bad.failure.find("U_REGEX_MISMATCHED_PAREN"), std::string::npos) << bad.failure;
  EXPECT_EQ(OptionsFailure(options), bad.failure);
}

TEST(MakeBookStory, GivesTheFirstLineNoLabel) {
  EXPECT_EQ(Story("第一章\n本文。\n第二章\n"), "第一章\n本文。\n[第二章]第二章\n");
}

// Pieces of any size make the same story: a heading block, the colophon and runs of empty lines
// across the places where one piece ends and the next begins.
TEST(MakeBookStory, MakesTheSameStoryWhateverThePieces) {
  for (const char* fixture : {"aozora_cp932.txt", "notes.txt", "ruby.txt"}) {
    const std::string book = ReadFixture(fixture);
    BookOptions pieces;
    pieces.pieceBytes = 1;
    // The options named pieces keep the default column width while Story is given 60, so this
    // holds only while both widths cut the fixtures alike.
    EXPECT_EQ(MakeBookStory(book, pieces).text, Story(book, 60)) << fixture;
  }
  // The first piece holds the first hundred lines whole, where the opening block is sought.
  std::string book = ReadFixture("notes.txt");
  // Every third line is empty, and the 120 lines push the heading block below past the first
  // hundred.
  for (int line = 0; line < 120; ++line) book += line % 3 == 0 ? "\r\n" : "　本文の行。\r\n";
  book +=
      "\r\n\r\n［＃ここから中見出し］\r\n\r\n第三章　雨\r\n［＃ここで中見出し終わり］\r\n\r\n\r\n";
  // The line opening with 底本： begins the colophon, where 第四章 must stay plain text, and the empty
  // lines at the end must vanish.
  book += "　本文。\r\n底本：「灯台の記録」\r\n第四章\r\n\r\n\r\n";
  BookOptions whole;
  whole.pieceBytes = book.size();
  const std::string story = MakeBookStory(book, whole).text;
  // The note lines of the block leave nothing behind, the empty lines after the heading shrink to
  // one, and the heading inside gets its label.
  EXPECT_NE(story.find("\n[第三章　雨]第三章　雨\n\n　本文。\n底本：「灯台の記録」\n第四章\n"),
            std::string::npos)
      << story;
  for (const std::size_t size : {1, 2, 7, 64, 300}) {
    BookOptions pieces;
    pieces.pieceBytes = size;
    EXPECT_EQ(MakeBookStory(book, pieces).text, story) << size;
  }
}

// The player's script of a book is what reading its story text gives, with no text between:
// characters that code page 932 holds otherwise than a book writes them, markers, headings and
// the line too long (whose number the reader names), in pieces of any size.
TEST(MakeBookScript, GivesWhatTheStoryTextReadsAs) {
  std::vector<std::pair<std::string, std::string>> books;
  for (const char* fixture : {"aozora_cp932.txt", "notes.txt", "ruby.txt"}) {
    books.emplace_back(fixture, ReadFixture(fixture));
  }
  books.emplace_back("characters",
                     "題\n\xC2\xA5 \xE2\x80\x94 \xF0\x9F\x98\x80 \xEF\xBB\xBF ~ \\ ??: >>\n"
                     "\xE2\x88\x92\xEF\xBD\x9E\xE2\x80\x95 \xC2\xA6\n");
  // The closing lone CR cannot be told from half a CR LF until the reader knows that no more bytes
  // follow.
  books.emplace_back("byte order marks", "\xEF\xBB\xBF\xEF\xBB\xBF題\r\n本文\r");
  books.emplace_back("empty", "");
  books.emplace_back("empty lines", "\n\n\r\n");
  std::string longLine = "Title\n\nshort\n\n";
  longLine += std::string(scriptfile::kLongestLine + 1, 'a') + "\nafter\n";
  books.emplace_back("a line too long", longLine);
  for (const auto& [what, book] : books) {
    for (const std::size_t size : {std::size_t{1}, std::size_t{5}, std::size_t{1} << 20}) {
      BookOptions options;
      // Wide enough that the overlong line is not cut, as a cut would bring its parts back under
      // the limit.
      options.columns = 2 * static_cast<int>(scriptfile::kLongestLine) + 10;
      if (what != "a line too long") options.columns = 60;
      options.pieceBytes = size;
      const BookStory story = MakeBookStory(book, options);
      ASSERT_TRUE(story.ok) << what;
      const storyfiles::StoryScript want = storyfiles::StoryScriptOf(story.text);
      // Makes sure the limit is passed by the one book meant to pass it; otherwise the longLine
      // check below would compare zero with zero.
      EXPECT_EQ(want.longLine != 0, what == "a line too long") << what;
      storyfiles::StoryScript script;
      ASSERT_EQ(MakeBookScript(book, options, script), "") << what;
      EXPECT_EQ(script.script, want.script) << what << ", pieces of " << size;
      EXPECT_EQ(script.longLine, want.longLine) << what << ", pieces of " << size;
    }
  }
}

// A book read from its file, a code page 932 one made as it is read, gives the script of its
// bytes; a file that cannot be read, or that changes while it is read, gives what stopped it and
// no script.
TEST(ReadBookScript, GivesTheScriptOfTheFileOrWhatStoppedIt) {
  TempFolder folder;
  // Several reads' worth of code page 932, cut into pieces of a few lines.
  std::string large = ReadFixture("aozora_cp932.txt");
  while (large.size() < (std::size_t{1} << 18)) large += ReadFixture("aozora_cp932.txt");
  BookOptions options;
  options.pieceBytes = 1000;
  for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
           {"large.txt", large}, {"ruby.txt", ReadFixture("ruby.txt")}, {"empty.txt", ""}}) {
    storyfiles::StoryScript want;
    ASSERT_EQ(MakeBookScript(bytes, options, want), "");
    storyfiles::StoryScript script;
    std::string failure;
    EXPECT_EQ(ReadBookScript(folder.Write(name, bytes), options, script, failure), 0) << name;
    EXPECT_EQ(failure, "") << name;
    EXPECT_EQ(script.script, want.script) << name;
  }
  storyfiles::StoryScript script;
  std::string failure;
  // The return value is an errno number when the file cannot be opened, and kChangedWhileRead when
  // it changed under the reader; zero means the script was made.
  EXPECT_EQ(ReadBookScript(folder.PathOf("none.txt"), options, script, failure), ENOENT);
  const std::string path = folder.Write("changed.txt", large);
  const struct {
    const char* name;
    std::function<void()> rewrite;
  } changes[] = {
      {"grown", [&] { RewriteKeepingItsTime(path, large + large); }},
      {"shrunk", [&] { RewriteKeepingItsTime(path, large.substr(0, 1000)); }},
      {"its time moved", [&] { MoveItsTime(path); }},
  };
  for (const auto& c : changes) {
    // Each change starts from the full book again, as the one before may have left the file grown
    // or shrunk.
    folder.Write("changed.txt", large);
    {
      const RewrittenWhileRead rewritten(RewriteMoment::kAfterFirstRead, c.rewrite);
      EXPECT_EQ(ReadBookScript(path, options, script, failure), storyfiles::kChangedWhileRead)
          << c.name;
      // Tells a reader that missed the change from a change that was never made.
      EXPECT_TRUE(RewrittenWhileRead::Rewritten()) << c.name;
    }
    // The rounds share one script, so anything a broken-off read had left in it would show here.
    EXPECT_EQ(script.script, u"") << c.name;
  }
}

// Records what the engine shows.
class Titles final : public engine::TitleSink {
 public:
  void SetTitle(std::u16string_view title) override { shown = title; }
  std::u16string shown;
};

// Every line of a book of markers, stepped by the real engine through the .tvn, shows the line
// itself (a heading: the line behind its label), with no jump, no choice and no flag changed.
TEST(MakeBookStory, NothingActsWhenStepped) {
  const std::string book =
      "[Title] of a book ?? yes, no\n"
      "He asked: \"Go?? Or stay:: END\"\n"
      "[a]b >> a\n"
      "  [b] c :: AON BON CON DON EON\n"
      "x >>A a, b ?? a\n"
      ">>>>> :::: ????? [[]]\n"
      "END:: END :: END\n"
      "第一章 Go >> b :: END ?? a\n"
      "？?：:＞> ?？\n"
      "[a]\n"
      "a] [b\n";
  BookOptions options;
  // Narrow enough to cut some of the lines, so markers can also land at the start of a cut line;
  // that is why more than eleven lines are expected below.
  options.columns = 24;
  const BookStory story = MakeBookStory(book, options);
  ASSERT_TRUE(story.ok);
  // Encoding and decoding again tests the text in the form the player reads, not the UTF-8 it was
  // made in.
  const storyfiles::EncodedStory encoded = storyfiles::EncodeStoryText(utf8::Utf16Of(story.text));
  ASSERT_TRUE(encoded.ok);
  engine::StoryState state;
  state.ScriptText = scriptfile::DecodeScript(encoded.script);
  state.ScriptPos = 1;
  Titles titles;
  // The lines are views into state.ScriptText, which must stay unchanged through the loop: the
  // check of the next position works from their addresses.
  const std::vector<std::u16string_view> lines = storyfiles::SplitStoryLines(state.ScriptText);
  ASSERT_GT(lines.size(), 11u);
  std::size_t labelled = 0;
  for (const std::u16string_view line : lines) {
    const engine::LineParts parts = engine::SplitLine(line);
    // Positions count from 1 and a line end takes two characters: a line of 5 at offset 0 gives 0
    // + 5 + 3 = 8, the first character of the next line.
    const std::int32_t next = engine::StepScript(state, titles);
    // The next step reads the next line: no jump, no end.
    ASSERT_EQ(next,
              static_cast<std::int32_t>(line.data() - std::u16string_view(state.ScriptText).data() +
                                        line.size() + 3))
        << utf8::Utf8Of(line);
    state.ScriptPos = next;
    EXPECT_EQ(titles.shown, parts.HasLabel() ? line.substr(parts.label.size()) : line);
    EXPECT_FALSE(state.IsChoicePending()) << utf8::Utf8Of(line);
    EXPECT_EQ(engine::FlagsOn(state), 0u) << utf8::Utf8Of(line);
    if (parts.HasLabel()) ++labelled;
  }
  EXPECT_EQ(labelled, 1u);  // the chapter's, alone
}

}  // namespace
}  // namespace book

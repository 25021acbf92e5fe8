#include "tessivel/check/story_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "scriptfile/scriptcodec.h"
#include "storyfiles/story_input.h"
#include "storyfiles/story_script.h"
#include "storyfiles/story_text.h"
#include "tests/support/nine_lines.h"
#include "utf8/utf8.h"

namespace {

using tessivel::CheckStory;
using tessivel::Finding;
using tessivel::Severity;

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.is_open()) << path;  // a fixture that is not there must not read as empty
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<Finding> CheckText(std::string_view bytes) {
  const storyfiles::StoryText story = storyfiles::ReadStoryText(bytes);
  return CheckStory(story.script, story.characters);
}

std::string Describe(const std::vector<Finding>& findings) {
  std::string out;
  for (const Finding& f : findings) out += "\n  " + tessivel::FormatFinding("story", f);
  return out;
}

// Each fixture holds one mistake and is otherwise a sound story: exactly one finding, at the
// place an editor should jump to.
struct FixtureCase {
  const char* file;
  std::size_t line;
  std::size_t column;
  Severity severity;
  const char* says;  // a piece of the message: what the reader meets
};

void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.file; }

class Fixture : public testing::TestWithParam<FixtureCase> {};

TEST_P(Fixture, ReportsExactlyItsOneFinding) {
  const FixtureCase& c = GetParam();
  const std::vector<Finding> findings =
      CheckText(ReadFile(std::filesystem::path(TESSIVEL_TEST_DATA_DIR) / c.file));
  ASSERT_EQ(findings.size(), 1u) << Describe(findings);
  EXPECT_EQ(findings[0].line, c.line) << Describe(findings);
  EXPECT_EQ(findings[0].column, c.column) << Describe(findings);
  EXPECT_EQ(findings[0].severity, c.severity) << Describe(findings);
  EXPECT_NE(findings[0].message.find(c.says), std::string::npos) << Describe(findings);
}

constexpr Severity kError = Severity::kError;
constexpr Severity kWarning = Severity::kWarning;

INSTANTIATE_TEST_SUITE_P(
    Stories, Fixture,
    testing::Values(
        FixtureCase{"jump_target_missing.txt", 2, 16, kError, "the story stops at \"You go.\""},
        FixtureCase{"choice_target_missing.txt", 1, 18, kError, "the digit 2 does nothing"},
        FixtureCase{"long_line.txt", 1, 32766, kError, "the converter refuses the story"},
        FixtureCase{"no_code.txt", 2, 11, kError, "U+2603 has no code page 932 code"},
        FixtureCase{"lone_line_feed.txt", 1, 9, kError, "as one line"},
        FixtureCase{"first_line_label.txt", 1, 1, kWarning, "on the first line"},
        FixtureCase{"spaced_label.txt", 2, 1, kWarning, "spaces in front of label \"[note]\""},
        FixtureCase{"prefix_target.txt", 1, 8, kWarning, "the reader sees \"b]First.\""},
        FixtureCase{"several_lines.txt", 1, 13, kWarning, "begins lines 2 and 4"},
        FixtureCase{"comma_space.txt", 1, 18, kWarning, "space included, and it finds line 3"},
        FixtureCase{"comma_space_missing.txt", 1, 18, kError, "the space behind the comma"},
        FixtureCase{"swallowed_command.txt", 1, 30, kError, "no flag changes"},
        FixtureCase{"end_behind_jump.txt", 2, 11, kWarning, "the title shows \"Bye. >> [walk]\""},
        FixtureCase{"word_inside.txt", 1, 16, kWarning, "it switches flag D on"},
        FixtureCase{"flag_both_ways.txt", 1, 14, kWarning, "it ends off"},
        FixtureCase{"too_many_choices.txt", 1, 29, kWarning, "only the first five"},
        FixtureCase{"lower_case_jump.txt", 2, 15, kError, "lower-case letter"},
        FixtureCase{"flag_never_on.txt", 2, 15, kWarning,
                    "nothing in this story switches flag B on"},
        FixtureCase{"unreachable.txt", 3, 1, kWarning, "never shown"},
        FixtureCase{"empty_choice.txt", 1, 7, kWarning, "no choice is offered"},
        FixtureCase{"full_width_marker.txt", 1, 12, kWarning,
                    "is story text, not the marker \"??\""},
        FixtureCase{"indented_label.txt", 2, 1, kWarning,
                    "an ideographic space in front of \"[note]\""},
        FixtureCase{"spaced_flag_letter.txt", 2, 16, kError,
                    "a flag letter must stand right behind"},
        FixtureCase{"no_command_word.txt", 1, 10, kWarning,
                    "holds no command word: no flag changes, and the story does not end here "
                    "(AON or AOFF?)"},
        FixtureCase{"case_only_target.txt", 2, 20, kError,
                    "line 3 begins with \"[walk]\", which differs only in the case"},
        FixtureCase{"wide_title.txt", 2, 31, kWarning,
                    "title of 82 columns (a full-width character takes two): the strip shows 60"}));

// A random story's bytes: pieces of story text with labels, markers, flag words and characters
// the code page lacks, in code page 932 or UTF-8 (marked or not), with any line ends, and now
// and then a byte that neither encoding reads as written.
std::string RandomStoryBytes(std::mt19937& random) {
  static constexpr std::u16string_view kPieces[] = {
      u"\r\n",
      u"\r\n",
      u"\r\n",
      u"\r",
      u"\n",
      u" ",
      u"[a]",
      u"[A]",
      u"[b]",
      u"[a",
      u"??",
      u"::",
      u">>",
      u">>A",
      u">>B",
      u">>d",
      u",",
      u", ",
      u"AON",
      u"AOF",
      u"EDN",
      u"BOFF",
      u"END",
      u"done",
      u"x",
      u"\t",
      u"\u3000",
      u"\x1b",
      u"あ",
      u"漢字",
      u"\uFF1F\uFF1F",
      u"\u2603",
      u"é",
      u"[c]",
      u"ｱ",
      u"\U0001F600",
      u"〜",
      u"\uFFFD",
      u"長い題名の行です長い題名の行です長い題名の行です長い題名の行です",
  };
  std::u16string text;
  const std::size_t pieces = std::uniform_int_distribution<std::size_t>(0, 400)(random);
  for (std::size_t i = 0; i < pieces; ++i) {
    text += kPieces[std::uniform_int_distribution<std::size_t>(0, std::size(kPieces) - 1)(random)];
  }
  std::string bytes;
  switch (random() % 3) {
    case 0:
      bytes = scriptfile::CodePage932Bytes(text);
      break;
    case 1:
      bytes = utf8::Utf8Of(text);
      break;
    default:
      bytes = "\xEF\xBB\xBF" + utf8::Utf8Of(text);
      break;
  }
  for (std::size_t stray = random() % 4; stray > 0 && !bytes.empty(); --stray) {
    const std::size_t at = random() % bytes.size();
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), "\x81\x82\xE3\xFF"[random() % 4]);
  }
  return bytes;
}

// tessivel check reads a story text straight into its script and makes an author's line again
// only where the code page changes it, and under -q looks for errors alone: it must find what
// checking the decoded text whole finds, finding for finding, on every fixture and on random
// stories.
TEST(CheckStoryText, FindsWhatCheckingTheWholeTextFinds) {
  std::vector<std::string> stories = {nine_lines::Text()};
  for (const auto& entry : std::filesystem::directory_iterator(TESSIVEL_TEST_DATA_DIR)) {
    stories.push_back(ReadFile(entry.path()));
  }
  std::mt19937 random(20270104);
  for (int i = 0; i < 300; ++i) stories.push_back(RandomStoryBytes(random));
  for (const std::string& bytes : stories) {
    const std::vector<Finding> want = CheckText(bytes);
    const storyfiles::StoryScript story =
        storyfiles::StoryScriptOf(bytes, storyfiles::ScriptFor::kChecking);
    for (const bool warnings : {true, false}) {
      std::vector<Finding> got;
      tessivel::CheckOptions options;
      options.warnings = warnings;
      tessivel::CheckStoryText(story.script, story.changes, options,
                               [&](const Finding& finding) { got.push_back(finding); });
      std::vector<Finding> wanted;
      for (const Finding& finding : want) {
        if (warnings || finding.severity == Severity::kError) wanted.push_back(finding);
      }
      EXPECT_EQ(Describe(got), Describe(wanted))
          << testing::PrintToString(bytes.substr(0, 60)) << (warnings ? "" : " (errors only)");
    }
  }
}

TEST(CheckStory, TheNineLineStoryIsClean) {
  const std::vector<Finding> findings = CheckText(nine_lines::Text());
  EXPECT_TRUE(findings.empty()) << Describe(findings);
}

// A story saved with LF line ends, as a Linux editor saves it, is read line by line like its CR LF
// twin: the nine-line story is as clean either way. (A lone LF inside a story that holds CR is
// still a finding: lone_line_feed.txt.)
TEST(CheckStory, TheNineLineStoryWithLfLineEndsIsClean) {
  std::string bytes = nine_lines::Text();
  ASSERT_NE(bytes.find("\r\n"), std::string::npos);
  for (std::size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at)) {
    bytes.erase(at, 1);
  }
  ASSERT_EQ(bytes.find('\r'), std::string::npos);
  const std::vector<Finding> findings = CheckText(bytes);
  EXPECT_TRUE(findings.empty()) << Describe(findings);
}

TEST(CheckStory, TheSampleStoryIsClean) {
  const std::filesystem::path sample = std::filesystem::path(TESSIVEL_SAMPLES_DIR) / "sample.txt";
  if (!std::filesystem::exists(sample)) GTEST_SKIP() << "no sample story yet";
  const std::vector<Finding> findings = CheckText(ReadFile(sample));
  EXPECT_TRUE(findings.empty()) << Describe(findings);
}

// A .tvn is checked as the player reads it: the same findings at the same places as its text,
// except for what only the author's characters show.
TEST(CheckStory, AnEncodedStoryGivesTheFindingsOfItsText) {
  const std::filesystem::path data(TESSIVEL_TEST_DATA_DIR);
  for (const std::filesystem::path& file :
       {std::filesystem::path(TESSIVEL_TESTS_DATA_DIR) / "nine_lines.txt",
        data / "jump_target_missing.txt", data / "several_lines.txt",
        data / "swallowed_command.txt", data / "unreachable.txt"}) {
    const std::string bytes = ReadFile(file);
    const storyfiles::EncodedStory encoded = storyfiles::EncodeStory(bytes);
    ASSERT_TRUE(encoded.ok) << file;
    const std::vector<Finding> fromText = CheckText(bytes);
    const std::vector<Finding> fromTvn = CheckStory(scriptfile::DecodeScript(encoded.script));
    EXPECT_EQ(Describe(fromTvn), Describe(fromText)) << file;
  }
}

std::u16string Script(std::initializer_list<std::u16string_view> lines) {
  std::u16string text;
  for (const auto line : lines) (text += line) += u"\r\n";
  return text;
}

struct Place {
  std::size_t line;
  std::size_t column;
  Severity severity;
  bool operator==(const Place&) const = default;
};

std::vector<Place> PlacesOf(const std::vector<Finding>& findings) {
  std::vector<Place> places;
  places.reserve(findings.size());
  for (const Finding& f : findings) places.push_back({f.line, f.column, f.severity});
  return places;
}

// The engine's rules where they surprise: what is a finding and what is sound, by place.
struct RuleCase {
  const char* name;
  std::u16string script;
  std::vector<Place> expected;
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class Rule : public testing::TestWithParam<RuleCase> {};

TEST_P(Rule, FindsWhatTheEngineDoes) {
  const RuleCase& c = GetParam();
  const std::vector<Finding> findings = CheckStory(c.script);
  EXPECT_EQ(PlacesOf(findings), c.expected) << Describe(findings);
}

INSTANTIATE_TEST_SUITE_P(
    Engine, Rule,
    testing::Values(
        // Command words need no separator, and case does not matter.
        RuleCase{"WordsWrittenTogether", Script({u"A. :: AONboff", u"B. :: end"}), {}},
        RuleCase{"WordsWithCommas", Script({u"A. :: aon, boff", u"B. :: END"}), {}},
        // "weekend" holds END: the story stops there, so the line behind is never shown too.
        RuleCase{"EndInsideAWord",
                 Script({u"A. :: weekend", u"B."}),
                 {{1, 7, kWarning}, {2, 1, kWarning}}},
        RuleCase{"FlagWordInsideAWord", Script({u"A. :: bone", u"B. :: END"}), {{1, 7, kWarning}}},
        // A jump with nothing behind ">>", or a flag that selects no item, reads on.
        RuleCase{"EmptyJumpReadsOn", Script({u"A. >>", u"B. :: END"}), {}},
        RuleCase{"SingleTargetWithFlagOff",
                 Script({u"Q ?? [on],[off]", u"[on]On. >> [j] :: AON", u"[off]Off.",
                         u"[j]B. >>A [c]", u"C.", u"[c]D. :: END"}),
                 {}},
        // A target need not be a label: a whole word of a line is found soundly...
        RuleCase{"WordTarget",
                 Script({u"Go? ?? forest,[x]", u"forest path :: END", u"[x]X. :: END"}),
                 {}},
        // ...but one that stops inside a word matches only by its beginning.
        RuleCase{"PartOfAWord",
                 Script({u"Go? ?? fore,[x]", u"forest path :: END", u"[x]X. :: END"}),
                 {{1, 8, kWarning}}},
        // ">>east" is a plain jump to a target that happens to begin with e.
        RuleCase{"LowerCaseWord", Script({u"A. >>east", u"east B. :: END"}), {}},
        // The end word with a choice leaves the choice pending: its targets are still read.
        RuleCase{
            "ChoiceAndEnd", Script({u"Q :: END ?? [a],[b]", u"[a]A. :: END", u"[b]B. :: END"}), {}},
        // A choice stops the reading on: the line behind it is shown only if a target leads there.
        RuleCase{"ChoiceBlocksReadingOn",
                 Script({u"Q ?? [a]", u"Lost.", u"[a]A. :: END"}),
                 {{2, 1, kWarning}}},
        // Flags D and E keep what an earlier story left, so both ways of a jump on them count.
        RuleCase{"CarriedFlag",
                 Script({u"A. >>D [d],[e]", u"[d]D. :: END", u"[e]E. :: END"}),
                 {{1, 6, kWarning}}},
        // Flag A is off at the start: only a command part can lead to its first target.
        RuleCase{"ResetFlagNeverOn",
                 Script({u"A. >>A [a],[b]", u"[a]A. :: END", u"[b]B. :: END"}),
                 {{1, 6, kWarning}, {2, 1, kWarning}}},
        // Text behind the last line end is never read.
        RuleCase{"UnendedTail", u"A.\r\nB.", {{2, 1, kWarning}}},
        RuleCase{"EmptyChoiceItem",
                 Script({u"Q ?? [a],,[b]", u"[a]A. :: END", u"[b]B. :: END"}),
                 {{1, 9, kWarning}}}));

TEST(CheckStory, CommandsSwallowedBehindTheFifthChoiceAreStillReported) {
  const std::vector<Finding> findings =
      CheckStory(Script({u"Q ?? [1],[2],[3],[4],[5],[6] :: AON", u"[1]. :: END", u"[2]. :: END",
                         u"[3]. :: END", u"[4]. :: END", u"[5]. :: END"}));
  EXPECT_EQ(PlacesOf(findings), (std::vector<Place>{{1, 25, kWarning}, {1, 30, kWarning}}))
      << Describe(findings);
}

// A command part that switches nothing: what it says, and what it suggests. Any command word,
// in any case and inside any word, makes it a working command part.
TEST(CheckStory, ACommandPartWithoutCommandWordsSaysWhatWasMeant) {
  struct Case {
    std::u16string_view line;
    const char* says;  // empty: no finding on the line
  } cases[] = {
      {u"A. :: AOF",
       "command part \"AOF\" holds no command word: no flag changes, and the story "
       "does not end here (AON or AOFF?)"},
      {u"A. :: aof", "(AON or AOFF?)"},
      // Its letters all there, only two swapped: END, not also EON one letter away.
      {u"A. :: EDN", "(END?)"},
      {u"A. :: BOF, EOF", "(BON or BOFF or EON or EOFF?)"},
      {u"A. :: DOF DOF", "(DON or DOFF?)"},
      {u"A. :: XYZ", "holds no command word: no flag changes, and the story does not end here"},
      {u"A. :: 1, 2", "holds no command word: no flag changes, and the story does not end here"},
      {u"A. ::", "nothing behind \"::\": no flag changes, and the story does not end here"},
      {u"A. :: AONX", ""},
      {u"A. :: done", ""},  // "DON" inside a word: a finding of its own, not this one
      {u"A. :: weekend", ""},
      {u"A. :: EOF EON", ""},
  };
  for (const Case& c : cases) {
    const std::vector<Finding> findings = CheckStory(Script({c.line, u"B. :: END"}));
    std::string found;
    for (const Finding& f : findings) {
      if (f.line == 1 && (f.message.find("no command word") != std::string::npos ||
                          f.message.find("nothing behind \"::\"") != std::string::npos)) {
        found = f.message;
        EXPECT_EQ(f.severity, kWarning);
        EXPECT_EQ(f.column, c.line.size() > 5 ? 7u : 4u) << found;
      }
    }
    if (*c.says == '\0') {
      EXPECT_EQ(found, "") << c.says;
    } else {
      EXPECT_NE(found.find(c.says), std::string::npos) << found << "\n  expected: " << c.says;
    }
  }
}

// The title is measured as the strip shows it: a full-width character two columns, half-width
// katakana one; the finding is at the first character that no longer fits.
TEST(CheckStory, ATitleWiderThanTheStripIsFoundWhereItStopsFitting) {
  const std::u16string wide(31, u'\u3042');       // 62 columns
  const std::u16string fits(30, u'\u3042');       // 60 columns: fits exactly
  const std::u16string halfWidth(60, u'\uFF71');  // ｱ, one column each
  const std::u16string ascii(61, u'x');
  struct Case {
    std::u16string line;
    std::size_t column;  // 0: no finding
  } cases[] = {
      {wide, 31},
      {u"[label] " + wide + u" >> [x]", 39},  // the title only: not the label or the jump
      {fits, 0},
      {fits + u" >> " + ascii, 0},
      {halfWidth, 0},
      {ascii, 61},
      {u"x" + fits, 31},
      // The end word stops the story with the jump part still in the title.
      {fits + u" >> [x] :: END", 31},
  };
  for (const Case& c : cases) {
    const std::vector<Finding> findings = CheckStory(Script({u"A.", c.line, u"[x]X. :: END"}));
    std::size_t column = 0;
    for (const Finding& f : findings) {
      if (f.message.find("columns (a full-width character takes two)") != std::string::npos) {
        EXPECT_EQ(f.line, 2u);
        column = f.column;
      }
    }
    EXPECT_EQ(column, c.column) << Describe(findings);
  }
}

TEST(CheckStory, StoryTextInMessagesCannotReachTheTerminal) {
  const std::vector<Finding> findings = CheckStory(Script({u"A. >> [\x1b]2;owned\x07]"}));
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].message.find('\x1b'), std::string::npos) << findings[0].message;
  EXPECT_EQ(findings[0].message.find('\x07'), std::string::npos) << findings[0].message;
  EXPECT_NE(findings[0].message.find("^[]2;owned^G"), std::string::npos) << findings[0].message;
}

TEST(CheckStory, StandInCharactersAreWarnedAboutButLookAlikesAreNot) {
  // é is written as e; 〜 is written as the full-width ～ that looks the same.
  const storyfiles::StoryText story = storyfiles::ReadStoryText("caf\xc3\xa9 \xe3\x80\x9c\r\n");
  const std::vector<Finding> findings = CheckStory(story.script, story.characters);
  EXPECT_EQ(PlacesOf(findings), (std::vector<Place>{{1, 4, kWarning}})) << Describe(findings);
}

TEST(FormatFinding, IsTheFormEditorsJumpTo) {
  const Finding finding{3, 7, Severity::kError, "jump target \"[x]\" begins no line"};
  EXPECT_EQ(tessivel::FormatFinding("dir/story.txt", finding),
            "dir/story.txt:3:7: error: jump target \"[x]\" begins no line");
  EXPECT_EQ(tessivel::FormatFinding("evil\x1b[2J.txt", finding).find('\x1b'), std::string::npos);
}

}  // namespace

#include "player/core/script_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <vector>

#include "player/core/line_joiner.h"
#include "player/core/tests/fake_window.h"
#include "player/core/tests/story_files.h"

namespace player {
namespace {

using testing::FakeWindow;
using testing::TempFolder;

struct LinesCase {
  const char* what;
  std::string file;
  std::string lines;
};

void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.what; }

class ReadLinesOfFile : public ::testing::TestWithParam<LinesCase> {};

TEST_P(ReadLinesOfFile, GivesEachLineWithCrLf) {
  const LinesCase& c = GetParam();
  const TempFolder folder;
  std::string lines;
  EXPECT_EQ(ReadScriptLines(folder.Write("story.tvn", c.file), lines), ReadOutcome::kRead);
  EXPECT_EQ(lines, c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    LineEnds, ReadLinesOfFile,
    ::testing::Values(
        LinesCase{"empty file", "", ""},
        LinesCase{"two lines with CR LF", "65 \r\n66 \r\n", "65 \r\n66 \r\n"},
        LinesCase{"last line without an end", "65 \r\n66 ", "65 \r\n66 \r\n"},
        LinesCase{"one line without an end", "65 -32096 13 10 ", "65 -32096 13 10 \r\n"},
        LinesCase{"lone CR ends a line", "65 \r66 \r", "65 \r\n66 \r\n"},
        LinesCase{"lone LF stays inside the line", "65 \n66 \n", "65 \n66 \n\r\n"},
        LinesCase{"LF then CR", "a\n\rb", "a\n\r\nb\r\n"},
        LinesCase{"CR CR LF is an empty line after the first", "a\r\r\n", "a\r\n\r\n"},
        LinesCase{"only a line end", "\r\n", "\r\n"},
        LinesCase{"empty lines between", "a\r\n\r\n\r\nb", "a\r\n\r\n\r\nb\r\n"},
        LinesCase{"bytes other than ASCII pass as they are", std::string("\x82\xa0\0z", 4),
                  std::string("\x82\xa0\0z\r\n", 6)}));

// A line end split between two pieces of the file is still one line end.
TEST(LineJoiner, GivesTheSameLinesWhereverTheBytesAreSplit) {
  const std::string file = "ab\r\ncd\re\nf\r\r\ng\r";
  const std::string whole = "ab\r\ncd\r\ne\nf\r\n\r\ng\r\n";
  for (std::size_t first = 0; first <= file.size(); ++first) {
    for (std::size_t second = first; second <= file.size(); ++second) {
      std::string lines;
      LineJoiner joiner(lines);
      joiner.Append(std::string_view(file).substr(0, first));
      joiner.Append(std::string_view(file).substr(first, second - first));
      joiner.Append(std::string_view(file).substr(second));
      joiner.Finish();
      EXPECT_EQ(lines, whole) << "split at " << first << " and " << second;
    }
  }
}

TEST(LineJoiner, KeepsOnlyEndedLinesWhenReadingFails) {
  std::string lines = "kept";
  LineJoiner joiner(lines);
  joiner.Append("65 \r\n66 \r67");
  joiner.DropUnfinishedLine();
  EXPECT_EQ(lines, "kept65 \r\n66 \r\n");
}

// A piece boundary of the reader falls inside these lines, and a CR LF straddles it.
TEST(ReadScriptLines, ReadsAFileLargerThanOnePiece) {
  const TempFolder folder;
  std::string file(64 * 1024 - 1, '7');
  file += "\r\n";
  file += std::string(100000, '8');
  std::string lines;
  EXPECT_EQ(ReadScriptLines(folder.Write("big.tvn", file), lines), ReadOutcome::kRead);
  EXPECT_EQ(lines, file + "\r\n");
}

TEST(ReadScriptLines, RefusesWhatIsNoOrdinaryFileAtOnce) {
  const TempFolder folder;
  const std::string fifo = folder.PathOf("fifo.tvn");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::vector<std::string> names = {
      folder.PathOf("missing.tvn"),
      folder.PathOf(""),  // the folder itself
      fifo,               // no writer: reading it would wait for ever
      "/dev/zero",        // would never end
      "",
      std::string("story\0.tvn", 10),
  };
  for (const std::string& name : names) {
    const auto start = std::chrono::steady_clock::now();
    std::string lines;
    EXPECT_EQ(ReadScriptLines(name, lines), ReadOutcome::kNotOpened) << name;
    EXPECT_EQ(lines, "") << name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << name;
  }
}

// /proc/self/mem is an ordinary file whose first bytes cannot be read.
TEST(ReadScriptLines, ReportsAFailureMidway) {
  std::string lines;
  EXPECT_EQ(ReadScriptLines("/proc/self/mem", lines), ReadOutcome::kFailedMidway);
  EXPECT_EQ(lines, "");
}

struct Flags {
  std::int16_t a, b, c, d, e;
  bool operator==(const Flags&) const = default;
};
Flags FlagsOf(const engine::StoryState& s) { return {s.FlagA, s.FlagB, s.FlagC, s.FlagD, s.FlagE}; }
void PrintTo(const Flags& f, std::ostream* os) {
  *os << f.a << ' ' << f.b << ' ' << f.c << ' ' << f.d << ' ' << f.e;
}

engine::StoryState AllFlagsOn() {
  engine::StoryState state;
  state.FlagA = state.FlagB = state.FlagC = state.FlagD = state.FlagE = engine::kFlagOn;
  return state;
}

constexpr std::int16_t on = engine::kFlagOn;

TEST(ReadScriptFile, AsksWithTheStoryDialog) {
  FakeWindow window;
  engine::StoryState state;
  ReadScriptFile(window, state);
  ASSERT_TRUE(window.lastDialog);
  const OpenDialogSettings& asked = *window.lastDialog;
  EXPECT_EQ(testing::Utf8(asked.title), "ファイルを開く");
  EXPECT_EQ(testing::Utf8(asked.filterDescription), "Tessivelファイル(*.tvn)");
  EXPECT_EQ(testing::Utf8(asked.filterPattern), "*.tvn");
  EXPECT_EQ(asked.fileName, u"");
  EXPECT_FALSE(asked.fileMustExist);
}

// The four ways a read ends, each from a state with every flag on.
struct ReadCase {
  const char* what;
  std::optional<std::string> answer;  // a name in the temporary folder, or a cancelled dialog
  std::string result;
  std::vector<std::string> events;
  Flags flags;
  Pointer pointer;
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.what; }

class ReadScriptFileEnds : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadScriptFileEnds, AsTheOutcomeSays) {
  const ReadCase& c = GetParam();
  const TempFolder folder;
  folder.Write("story.tvn", "65 \r\n66 ");
  folder.Write("empty.tvn", "");
  FakeWindow window;
  if (c.answer) {
    window.answers = {c.answer->starts_with("/") ? *c.answer : folder.PathOf(*c.answer)};
  }
  engine::StoryState state = AllFlagsOn();
  EXPECT_EQ(ReadScriptFile(window, state), c.result);
  EXPECT_EQ(window.events, c.events);
  EXPECT_EQ(FlagsOf(state), c.flags);
  EXPECT_EQ(window.pointer, c.pointer);
}

const std::vector<std::string> kReadToTheEnd = {"dialog", "busy pointer", "title Now Loading...",
                                                "default pointer"};
const std::vector<std::string> kFailed = {"dialog", "busy pointer", "title Now Loading..."};

INSTANTIATE_TEST_SUITE_P(
    Outcomes, ReadScriptFileEnds,
    ::testing::Values(
        ReadCase{"read to its end",
                 "story.tvn",
                 "65 \r\n66 \r\n",
                 kReadToTheEnd,
                 {0, 0, 0, on, on},
                 Pointer::kDefault},
        ReadCase{"empty file is a successful read",
                 "empty.tvn",
                 "",
                 kReadToTheEnd,
                 {0, 0, 0, on, on},
                 Pointer::kDefault},
        ReadCase{"dialog cancelled",
                 std::nullopt,
                 "",
                 {"dialog"},
                 {on, on, on, on, on},
                 Pointer::kDefault},
        ReadCase{"typed name that does not exist",
                 "typed.tvn",
                 "",
                 kFailed,
                 {on, on, on, on, on},
                 Pointer::kBusy},
        ReadCase{"a folder", "/tmp", "", kFailed, {on, on, on, on, on}, Pointer::kBusy},
        ReadCase{
            "failed midway", "/proc/self/mem", "", kFailed, {on, on, on, on, on}, Pointer::kBusy}));

TEST(ReadScriptFileNamed, ReadsWithoutTheDialog) {
  const TempFolder folder;
  FakeWindow window;
  engine::StoryState state = AllFlagsOn();
  EXPECT_EQ(ReadScriptFileNamed(folder.Write("s.tvn", "65 "), window, state), "65 \r\n");
  EXPECT_EQ(window.events,
            (std::vector<std::string>{"busy pointer", "title Now Loading...", "default pointer"}));
  EXPECT_EQ(FlagsOf(state), (Flags{0, 0, 0, on, on}));
}

}  // namespace
}  // namespace player

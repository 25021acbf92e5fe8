// Reading a .tvn's lines as the player reads them: each line with CR LF, a line end split
// between two pieces of the file, and what is not an ordinary file refused at once.
#include "storyfiles/script_lines.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace storyfiles {
namespace {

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

}  // namespace
}  // namespace storyfiles

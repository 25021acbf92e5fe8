// What the user gets when the disk fails an output: the failure reported, the file that stood
// there untouched, no temporary left behind; and an interrupted or short write continued to the
// last byte. The faults come through the table of system calls, so they need no root and no disk
// of their own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "storyfiles/output_file.h"
#include "storyfiles/story_files.h"
#include "tests/support/failing_calls.h"
#include "tests/support/temp_folder.h"
#include "tests/support/written_files.h"

namespace storyfiles {
namespace {

namespace fs = std::filesystem;

// Three megabytes and a little more, so that the output takes several writes; every line says
// where it stands, so that a piece lost, doubled or put in another's place shows.
std::string Output() {
  std::string bytes;
  for (int line = 0; bytes.size() < (std::size_t{3} << 20) + 5; ++line) {
    bytes += std::to_string(line) + " 13 10 \n";
  }
  return bytes;
}

struct FaultCase {
  const char* what;
  Faults faults;
  int error;                   // what the writer reports
  bool replacingOnly = false;  // a fault met only where a file is replaced
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.what; }

class WriteFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(WriteFault, IsReportedAndLeavesTheOldFileAndNoTemporary) {
  const FaultCase& c = GetParam();
  const std::string output = Output();
  for (const bool replacing : {true, false}) {
    if (c.replacingOnly && !replacing) continue;
    SCOPED_TRACE(replacing ? "replacing a file" : "where nothing stood");
    const TempFolder folder;
    const std::string path = folder.PathOf("story.tvn");
    if (replacing) {
      folder.Write("story.tvn", "the old .tvn");
      ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    }
    const FileIdentity before = IdentityOf(path);
    {
      const FailingCalls calls(c.faults);
      EXPECT_EQ(WriteOutput(path, output).error, c.error);
      EXPECT_FALSE(FailingCalls::TemporaryOpen()) << "the temporary's descriptor is left open";
    }
    if (replacing) {
      EXPECT_EQ(Contents(path), "the old .tvn");
      const FileIdentity after = IdentityOf(path);
      EXPECT_EQ(after.inode, before.inode) << "the old file was replaced";
      EXPECT_EQ(fs::status(path).permissions(), static_cast<fs::perms>(0640));
      EXPECT_EQ(Names(folder), std::vector<std::string>{"story.tvn"});
    } else {
      EXPECT_EQ(Names(folder), std::vector<std::string>{});
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Disks, WriteFault,
    ::testing::Values(FaultCase{"a full disk at a write", {.writeError = ENOSPC}, ENOSPC},
                      FaultCase{"a disk that fails a write", {.writeError = EIO}, EIO},
                      // Asking again would never end: a failure, not a loop.
                      FaultCase{"a write that takes nothing", {.writeAtMost = 0}, EIO},
                      // Space allocated late: the disk is found full only when the bytes go to it.
                      FaultCase{"a full disk found by the flush", {.flushError = ENOSPC}, ENOSPC},
                      FaultCase{"a disk that fails the flush", {.flushError = EIO}, EIO},
                      // A network file system tells of a full disk first at the close.
                      FaultCase{"a full disk found by the close", {.closeError = ENOSPC}, ENOSPC},
                      FaultCase{"no room for the temporary", {.makeError = ENOSPC}, ENOSPC},
                      FaultCase{"no quota left for the temporary", {.makeError = EDQUOT}, EDQUOT},
                      FaultCase{"a rename that fails", {.renameError = EIO}, EIO},
                      FaultCase{"bits that cannot be given", {.modeError = EPERM}, EPERM, true}),
    [](const ::testing::TestParamInfo<FaultCase>& param) {
      std::string name;
      for (const char* c = param.param.what; *c != '\0'; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c)) != 0) name += *c;
        if (*c == ' ') name += '_';
      }
      return name;
    });

// An interrupted write is asked again, and a write that took part of its bytes goes on from
// where it stopped: the output is whole, in order, and in place.
TEST(WriteFault, AnInterruptedOrShortWriteIsContinued) {
  struct Case {
    const char* what;
    Faults faults;
    int writesAtLeast;
  };
  const std::string output = Output();
  const Case cases[] = {
      {"interrupted writes", {.interruptions = 3}, 3 + 4},
      {"short writes", {.writeAtMost = 65537}, static_cast<int>(output.size() / 65537)},
      {"both", {.interruptions = 2, .writeAtMost = 1000003}, 2 + 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TempFolder folder;
    const std::string path = folder.Write("story.tvn", "the old .tvn");
    const FailingCalls calls(c.faults);
    EXPECT_EQ(WriteOutput(path, output).error, 0);
    EXPECT_EQ(FailingCalls::InterruptionsLeft(), 0);
    EXPECT_GE(FailingCalls::Writes(), c.writesAtLeast);
    EXPECT_EQ(Contents(path), output);
    EXPECT_EQ(Names(folder), std::vector<std::string>{"story.tvn"});
  }
}

// An output large enough to be flushed while it is written, a few megabytes a write: what the
// flushing thread meets is found again by the flush on Commit, which reports it, and the thread
// ends with the output.
TEST(WriteFault, AFailingDiskUnderALargeOutputIsReported) {
  const std::string piece = Output();
  const TempFolder folder;
  const std::string path = folder.Write("story.tvn", "the old .tvn");
  {
    const FailingCalls calls({.flushError = EIO});
    OutputFile output;
    ASSERT_EQ(output.Open(path).error, 0);
    for (int i = 0; i < 7; ++i) ASSERT_EQ(output.Write(piece).error, 0);
    EXPECT_EQ(output.Commit().error, EIO);
    EXPECT_FALSE(FailingCalls::TemporaryOpen());
  }
  EXPECT_EQ(Contents(path), "the old .tvn");
  EXPECT_EQ(Names(folder), std::vector<std::string>{"story.tvn"});
}

}  // namespace
}  // namespace storyfiles

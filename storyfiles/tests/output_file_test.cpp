// The one writing rule on real files in a temporary folder: what is replaced, what is written
// straight through, what is refused, and that no temporary is ever left behind.
#include "storyfiles/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers): POSIX sigaction, not in <csignal>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "storyfiles/descriptor.h"
#include "storyfiles/story_files.h"
#include "tests/support/as_nobody.h"
#include "tests/support/temp_folder.h"
#include "tests/support/written_files.h"

namespace storyfiles {
namespace {

namespace fs = std::filesystem;

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

// Each case stages the folder (story.txt is the input), names the output, and says what the
// write must give and leave.
struct OutputCase {
  const char* what;
  std::function<std::string(const TempFolder&)> stage;  // returns the output path
  int error;                                            // what WriteOutput gives
  std::function<void(const TempFolder&)> check;         // what must hold afterwards
};

void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.what; }

class WriteOutputRule : public ::testing::TestWithParam<OutputCase> {};

TEST_P(WriteOutputRule, ReplacesWritesThroughOrRefuses) {
  const OutputCase& c = GetParam();
  const TempFolder folder;
  const std::string input = folder.Write("story.txt", "the story\r\n");
  const std::string output = c.stage(folder);
  EXPECT_EQ(WriteOutput(output, "65 13 10 ", IdentityOf(input)).error, c.error);
  EXPECT_EQ(Contents(input), "the story\r\n") << "the input was touched";
  // Never a hidden temporary left behind.
  for (const std::string& name : Names(folder)) {
    EXPECT_FALSE(name.starts_with(".") && name.ends_with(".tmp")) << "left behind: " << name;
  }
  c.check(folder);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, WriteOutputRule,
    ::testing::Values(
        OutputCase{
            "nothing there yet: created", [](const TempFolder& f) { return f.PathOf("story.tvn"); },
            0,
            [](const TempFolder& f) { EXPECT_EQ(Contents(f.PathOf("story.tvn")), "65 13 10 "); }},
        OutputCase{"an ordinary file: replaced, its mode kept",
                   [](const TempFolder& f) {
                     std::string out = f.Write("story.tvn", "old");
                     ::chmod(out.c_str(), 0640);
                     return out;
                   },
                   0,
                   [](const TempFolder& f) {
                     EXPECT_EQ(Contents(f.PathOf("story.tvn")), "65 13 10 ");
                     EXPECT_EQ(ModeOf(f.PathOf("story.tvn")) & 07777, 0640U);
                   }},
        OutputCase{"a link: the link stays, the file it points to is replaced",
                   [](const TempFolder& f) {
                     fs::create_directory(f.PathOf("shelf"));
                     f.Write("shelf/kept.tvn", "old");
                     fs::create_symlink("shelf/kept.tvn", f.PathOf("story.tvn"));
                     return f.PathOf("story.tvn");
                   },
                   0,
                   [](const TempFolder& f) {
                     EXPECT_TRUE(S_ISLNK(ModeOf(f.PathOf("story.tvn"))));
                     EXPECT_EQ(Contents(f.PathOf("shelf/kept.tvn")), "65 13 10 ");
                   }},
        OutputCase{"a link that points nowhere: made where it points",
                   [](const TempFolder& f) {
                     fs::create_symlink("made.tvn", f.PathOf("story.tvn"));
                     return f.PathOf("story.tvn");
                   },
                   0,
                   [](const TempFolder& f) {
                     EXPECT_TRUE(S_ISLNK(ModeOf(f.PathOf("story.tvn"))));
                     EXPECT_EQ(Contents(f.PathOf("made.tvn")), "65 13 10 ");
                   }},
        OutputCase{"a link to the input: refused",
                   [](const TempFolder& f) {
                     fs::create_symlink("story.txt", f.PathOf("story.tvn"));
                     return f.PathOf("story.tvn");
                   },
                   kSameFile, [](const TempFolder&) {}},
        OutputCase{"a link to a link to the input: refused",
                   [](const TempFolder& f) {
                     fs::create_symlink("story.txt", f.PathOf("middle"));
                     fs::create_symlink(f.PathOf("middle"), f.PathOf("story.tvn"));
                     return f.PathOf("story.tvn");
                   },
                   kSameFile, [](const TempFolder&) {}},
        OutputCase{"a hard link to the input: refused",
                   [](const TempFolder& f) {
                     fs::create_hard_link(f.PathOf("story.txt"), f.PathOf("story.tvn"));
                     return f.PathOf("story.tvn");
                   },
                   kSameFile, [](const TempFolder&) {}},
        OutputCase{"the input by another spelling of its path: refused",
                   [](const TempFolder& f) { return f.PathOf(".//story.txt"); }, kSameFile,
                   [](const TempFolder&) {}},
        OutputCase{"a file without any write bit: refused, even for root",
                   [](const TempFolder& f) {
                     std::string out = f.Write("story.tvn", "old");
                     ::chmod(out.c_str(), 0444);
                     return out;
                   },
                   EACCES,
                   [](const TempFolder& f) {
                     EXPECT_EQ(Contents(f.PathOf("story.tvn")), "old");
                     EXPECT_EQ(ModeOf(f.PathOf("story.tvn")) & 07777, 0444U);
                   }},
        OutputCase{"a folder: refused",
                   [](const TempFolder& f) {
                     fs::create_directory(f.PathOf("story.tvn"));
                     return f.PathOf("story.tvn");
                   },
                   EISDIR, [](const TempFolder&) {}},
        OutputCase{"inside a file: refused",
                   [](const TempFolder& f) { return f.Write("plain", "x") + "/story.tvn"; },
                   ENOTDIR, [](const TempFolder&) {}},
        OutputCase{"a name of 255 bytes: its temporary fits too",
                   [](const TempFolder& f) { return f.PathOf(std::string(251, 'n') + ".tvn"); }, 0,
                   [](const TempFolder& f) {
                     EXPECT_EQ(Contents(f.PathOf(std::string(251, 'n') + ".tvn")), "65 13 10 ");
                   }},
        OutputCase{"a long name of multibyte characters over an old file",
                   [](const TempFolder& f) {
                     std::string name;
                     while (name.size() + 3 + 4 <= NAME_MAX) name += "\xE3\x81\x82";  // あ
                     return f.Write(name + ".tvn", "old");
                   },
                   0, [](const TempFolder&) {}}));

// A path of PATH_MAX - 2 bytes, which open() still takes: the temporary beside it is opened
// relative to its folder, so its longer name never makes a path too long.
TEST(WriteOutput, APathOfNearlyPathMax) {
  const TempFolder folder;
  std::string path = folder.path().string();
  const std::string part(200, 'd');
  while (path.size() + 1 + part.size() + 1 + 10 < PATH_MAX - 2) {
    path += "/" + part;
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0) << path.size();
  }
  const std::size_t nameLength = PATH_MAX - 2 - path.size() - 1;
  ASSERT_LE(nameLength, std::size_t{NAME_MAX});
  // '/' as a char: "/" + a temporary makes GCC 12 warn (-Wrestrict) at -O3.
  path += '/' + std::string(nameLength - 4, 'n') + ".tvn";
  ASSERT_EQ(path.size(), std::size_t{PATH_MAX - 2});
  for (const char* contents : {"old", "65 13 10 "}) {  // made, then replaced
    ASSERT_EQ(WriteOutput(path, contents).error, 0);
    EXPECT_EQ(Contents(path), contents);
  }
}

// A FIFO with a reader gets the bytes straight through and stays a FIFO; no temporary is made
// and nothing is renamed over it.
TEST(WriteOutput, AFifoIsWrittenStraightThrough) {
  const TempFolder folder;
  const std::string fifo = folder.PathOf("story.tvn");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The reader is there first, so the writer's open does not wait, and the test never does.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(WriteOutput(fifo, "65 13 10 ").error, 0);
  char received[32] = {};
  EXPECT_EQ(::read(reader, received, sizeof received), 9);
  ::close(reader);
  EXPECT_STREQ(received, "65 13 10 ");
  EXPECT_TRUE(S_ISFIFO(ModeOf(fifo)));
  EXPECT_EQ(Names(folder), std::vector<std::string>{"story.tvn"});
}

// A character device (a twin of /dev/null, made where the test may) stays the device. Making
// it is refused to users, and to a root whom the system denies it (no CAP_MKNOD in a container,
// a user namespace): then the test is skipped with the system's answer.
TEST(WriteOutput, ADeviceIsWrittenStraightThrough) {
  const TempFolder folder;
  const std::string device = folder.PathOf("story.tvn");
  if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
    const int error = errno;
    if (error == EPERM) GTEST_SKIP() << "cannot make a character device: " << std::strerror(error);
    FAIL() << "mknod " << device << ": " << std::strerror(error);
  }
  fs::create_symlink("story.tvn", folder.PathOf("link.tvn"));
  for (const std::string& path : {device, folder.PathOf("link.tvn")}) {
    EXPECT_EQ(WriteOutput(path, "65 13 10 ").error, 0) << path;
    EXPECT_TRUE(S_ISCHR(ModeOf(device))) << path;
  }
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"link.tvn", "story.tvn"}));
}

// A name of the process's own descriptor is written through that descriptor: its offset and its
// append mode hold, as `-o /dev/stdout >> log` and `-o /dev/stdout > log` ask.
TEST(WriteOutput, OwnDescriptorsKeepTheirOffsetAndAppendMode) {
  const TempFolder folder;
  fs::create_symlink("/dev/fd", folder.PathOf("fds"));
  struct Case {
    const char* what;
    int flags;
    std::function<std::string(int)> name;
    const char* want;
  };
  const Case cases[] = {
      {"/dev/fd/N, appending", O_WRONLY | O_APPEND,
       [](int fd) { return "/dev/fd/" + std::to_string(fd); }, "log\n65 13 10 "},
      {"/proc/self/fd/N, appending", O_WRONLY | O_APPEND,
       [](int fd) { return "/proc/self/fd/" + std::to_string(fd); }, "log\n65 13 10 "},
      {"/proc/PID/fd/N at its offset", O_WRONLY,
       [](int fd) { return "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd); },
       "lo65 13 10 "},
      {"a link to /dev/fd, appending", O_WRONLY | O_APPEND,
       [&folder](int fd) { return folder.PathOf("fds/") + std::to_string(fd); }, "log\n65 13 10 "},
  };
  for (const Case& c : cases) {
    const std::string log = folder.Write("log", "log\n");
    const int fd = ::open(log.c_str(), c.flags | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::lseek(fd, 2, SEEK_SET), 2);
    EXPECT_EQ(WriteOutput(c.name(fd), "65 13 10 ").error, 0) << c.what;
    ::close(fd);
    EXPECT_EQ(Contents(log), c.want) << c.what;
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"fds", "log"})) << c.what;
  }
}

// The pipe behind /dev/stdout receives the bytes, and the input behind an own descriptor is
// refused like the input by any other name.
TEST(WriteOutput, APipeBehindADescriptorAndTheInputBehindOne) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  EXPECT_EQ(WriteOutput("/dev/fd/" + std::to_string(ends[1]), "65 13 10 ").error, 0);
  ::close(ends[1]);
  char got[32] = {};
  EXPECT_EQ(::read(ends[0], got, sizeof got), 9);
  EXPECT_STREQ(got, "65 13 10 ");
  ::close(ends[0]);

  const TempFolder folder;
  const std::string input = folder.Write("story.tvn", "65 ");
  const int fd = ::open(input.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(WriteOutput("/dev/fd/" + std::to_string(fd), "66 ", IdentityOf(input)).error,
            kSameFile);
  ::close(fd);
  EXPECT_EQ(Contents(input), "65 ");
}

// A pipe is widened to a megabyte and a file is left as it is: the pipe's reader is woken once
// a megabyte.
TEST(WidenPipe, WidensAPipeOnly) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  WidenPipe(ends[1]);
  EXPECT_GE(::fcntl(ends[1], F_GETPIPE_SZ), kWidePipeBytes);
  ::close(ends[0]);
  ::close(ends[1]);

  // Through the written-through output too: the FIFO's reader sees its room grow.
  const TempFolder folder;
  const std::string fifo = folder.PathOf("story.tvn");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  OutputFile output;
  ASSERT_TRUE(output.Open(fifo, {}));
  EXPECT_GE(::fcntl(reader, F_GETPIPE_SZ), kWidePipeBytes);
  EXPECT_TRUE(output.Commit());
  ::close(reader);

  const std::string file = folder.Write("story.txt", "A");
  const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  WidenPipe(fd);
  EXPECT_EQ(::fcntl(fd, F_GETPIPE_SZ), -1);
  ::close(fd);
}

// Someone else's file in a sticky folder could not be renamed over: refused before anything is
// written. And the owner of a replaced file stays where the process may keep it (root may).
TEST(WriteOutput, OwnersAndStickyFolders) {
  if (const std::string cannot = CannotActForNobody(); !cannot.empty()) GTEST_SKIP() << cannot;
  const TempFolder folder;
  const std::string sticky = folder.PathOf("sticky");
  ASSERT_EQ(::mkdir(sticky.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(sticky.c_str(), 01777), 0);
  ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
  const std::string roots = sticky + "/roots.tvn";
  std::ofstream(roots) << "old";
  ASSERT_EQ(::chmod(roots.c_str(), 0666), 0);
  const int asNobody = InChild([&] {
    if (!BecomeNobody()) return 99;
    // Refused by the check that comes before anything is written, not by the rename after.
    if (CheckOutput(roots).error != EPERM) return 2;
    const FileResult result = WriteOutput(roots, "65 13 10 ");
    // Nobody's own file in the same folder is theirs to replace.
    const FileResult own = WriteOutput(sticky + "/nobodys.tvn", "65 13 10 ");
    return result.error == EPERM && own.error == 0 ? 0 : 1;
  });
  EXPECT_EQ(asNobody, 0);
  EXPECT_EQ(Contents(roots), "old");

  const std::string theirs = folder.Write("theirs.tvn", "old");
  ASSERT_EQ(::chown(theirs.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(::chmod(theirs.c_str(), 0604), 0);
  EXPECT_EQ(WriteOutput(theirs, "65 13 10 ").error, 0);
  struct stat info {};
  ASSERT_EQ(::stat(theirs.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, kNobody);
  EXPECT_EQ(info.st_gid, kNobody);
  EXPECT_EQ(info.st_mode & 07777, 0604U);
}

// A temporary that a signal finds is removed before the program ends by that signal; and an
// output abandoned without a commit leaves nothing.
TEST(OutputFile, ASignalOrAnAbandonLeavesNoTemporary) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    const TempFolder folder;
    const std::string out = folder.Write("story.tvn", "old");
    const int ended = InChild([&] {
      OutputFile output;
      if (!output.Open(out) || !output.Write("65 ")) return 1;
      ::raise(signal);
      return 2;  // the signal should have ended the program
    });
    EXPECT_EQ(ended, 128 + signal) << strsignal(signal);
    EXPECT_EQ(Names(folder), std::vector<std::string>{"story.tvn"}) << strsignal(signal);
    EXPECT_EQ(Contents(out), "old");
  }
  const TempFolder folder;
  {
    OutputFile output;
    ASSERT_TRUE(output.Open(folder.PathOf("story.tvn")));
    ASSERT_TRUE(output.Write("65 "));
    EXPECT_EQ(Names(folder).size(), 1U);  // the temporary, while it is written
  }
  EXPECT_TRUE(Names(folder).empty());
}

// The program's own handler still runs after the temporary is gone, and an ignored signal stays
// ignored while a temporary exists.
TEST(OutputFile, KeepsTheProgramsOwnDispositions) {
  const TempFolder folder;
  const int ended = InChild([&] {
    ::signal(SIGHUP, SIG_IGN);
    static volatile sig_atomic_t caught = 0;
    struct sigaction action {};
    action.sa_handler = [](int) { caught = 1; };
    ::sigaction(SIGTERM, &action, nullptr);
    OutputFile output;
    if (!output.Open(folder.PathOf("story.tvn"))) return 1;
    ::raise(SIGHUP);  // ignored: the output goes on
    if (!output.Write("65 ") || !output.Commit()) return 2;
    if (!output.Open(folder.PathOf("other.tvn"))) return 3;
    ::raise(SIGTERM);  // the temporary goes, then the program's handler runs
    return caught == 1 ? 0 : 4;
  });
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(Names(folder), std::vector<std::string>{"story.tvn"});
}

// A file of the program's own (a reader's place) is replaced only where an ordinary file or
// nothing stands, whatever its bits, by a file for the user alone; a link (even to an ordinary
// file), a FIFO or a folder there is refused and left as it was.
TEST(OutputFile, AFileOfTheProgramsOwnIsOnlyEverAnOrdinaryFile) {
  const TempFolder folder;
  const std::string target = folder.Write("target", "the link's target");
  const std::string own = folder.PathOf("own");
  const std::function<int()> stagings[] = {
      [&] { return ::symlink(target.c_str(), own.c_str()); },
      [&] { return ::mkfifo(own.c_str(), 0600); },
      [&] { return ::mkdir(own.c_str(), 0700); },
  };
  for (const auto& stage : stagings) {
    ASSERT_EQ(stage(), 0);
    const mode_t before = ModeOf(own);
    OutputFile output({.ownFile = true});
    EXPECT_EQ(output.Open(own).error, kNotOrdinaryFile);
    EXPECT_EQ(ModeOf(own), before);
    EXPECT_EQ(Contents(target), "the link's target");
    fs::remove(own);
  }
  EXPECT_EQ(Names(folder), std::vector<std::string>{"target"});
  for (const bool replacing : {false, true}) {
    if (replacing) {
      ASSERT_EQ(::chmod(own.c_str(), 0444), 0);
    }
    OutputFile output({.ownFile = true});
    ASSERT_EQ(output.Open(own).error, 0);
    ASSERT_EQ(output.Write("65 13 10 ").error, 0);
    ASSERT_EQ(output.Commit().error, 0);
    EXPECT_EQ(Contents(own), "65 13 10 ");
    EXPECT_EQ(ModeOf(own), S_IFREG | 0600);
  }
}

TEST(OutputFile, KnowsItsOwnTemporaries) {
  const std::string longName(NAME_MAX, 'n');
  struct Case {
    std::string candidate;
    std::string name;
    bool temporary;
  };
  const Case cases[] = {
      {".a.place.042195.tmp", "a.place", true},
      {".a.place.04219x.tmp", "a.place", false},
      {".a.place.0421950.tmp", "a.place", false},
      {".b.place.042195.tmp", "a.place", false},
      {"a.place.042195.tmp", "a.place", false},
      {".a.place.042195.tm", "a.place", false},
      // '.' as a char: "." + a temporary makes GCC 12 warn (-Wrestrict) at -O3.
      {'.' + longName.substr(0, NAME_MAX - 12) + ".000001.tmp", longName, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsTemporaryOf(c.candidate, c.name), c.temporary) << c.candidate;
}

}  // namespace
}  // namespace storyfiles

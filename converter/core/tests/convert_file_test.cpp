// ConvertFile on real files in a temporary folder, with the user's answers scripted.
#include "converter/core/convert_file.h"

#include <gtest/gtest.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers): POSIX sigaction, not in <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "converter/core/command_line.h"
#include "storyfiles/output_file.h"
#include "storyfiles/story_files.h"
#include "tests/support/rewritten_story.h"
#include "tests/support/temp_folder.h"

namespace converter {
namespace {

namespace fs = std::filesystem;

// Records what the user was shown and answers the overwrite question as told.
class ScriptedPrompts final : public ConvertPrompts {
 public:
  explicit ScriptedPrompts(bool answer = true) : m_answer(answer) {}
  void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
  bool AskYesNo(std::string_view question) override {
    questions.emplace_back(question);
    return m_answer;
  }
  void ReportFailure(const ConvertFailure& failure) override { failures.push_back(failure); }

  std::vector<std::string> messages;
  std::vector<std::string> questions;
  std::vector<ConvertFailure> failures;

 private:
  bool m_answer;
};

class ConvertFileTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return m_folder.PathOf(name); }

  static void Write(const std::string& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::optional<std::string> Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Everything in the folder, to see that nothing was left behind.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_folder.path()))
      names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  TempFolder m_folder;
};

TEST_F(ConvertFileTest, ConvertsBesideTheStoryKeepingTheNamesCase) {
  const std::string longest(251, 'a');  // with its suffix the longest name a folder holds
  const struct {
    std::string input;
    std::string output;
  } cases[] = {
      {"Story.TXT", "Story.tvn"},
      {"story.Txt", "story.tvn"},
      {".txt", ".tvn"},
      {"my story.txt", "my story.tvn"},
      {"物語.txt", "物語.tvn"},
      {longest + ".txt", longest + ".tvn"},  // the temporary file beside it must fit as well
  };
  for (const auto& c : cases) {
    Write(Path(c.input), "A\r\n");
    ScriptedPrompts prompts;
    EXPECT_TRUE(ConvertFile(Path(c.input), prompts)) << c.input;
    EXPECT_EQ(Read(Path(c.output)), "65 13 10 ") << c.input;
    EXPECT_EQ(Read(Path(c.input)), "A\r\n") << "the story itself is never changed";
    EXPECT_TRUE(prompts.messages.empty() && prompts.questions.empty() && prompts.failures.empty())
        << "success shows nothing: " << c.input;
  }
}

TEST_F(ConvertFileTest, NotATextNameIsToldAndNothingIsTouched) {
  Write(Path("story.txt"), "A");
  fs::create_directory(Path("folder"));
  const char* names[] = {"story.tvn", "story.txt ", "txt", "", "story.tx", "folder", "story.text"};
  for (const char* name : names) {
    const std::string path = *name ? Path(name) : std::string();
    ScriptedPrompts prompts;
    EXPECT_FALSE(ConvertFile(path, prompts)) << "[" << name << "]";
    EXPECT_EQ(prompts.messages, std::vector<std::string>{std::string(kNotTextMessage)}) << name;
    EXPECT_TRUE(prompts.questions.empty() && prompts.failures.empty()) << name;
  }
  ScriptedPrompts shortPath;
  EXPECT_FALSE(ConvertFile("a.t", shortPath)) << "a path of fewer than four characters";
  EXPECT_EQ(shortPath.messages.size(), 1u);
  EXPECT_EQ(Names(), (std::vector<std::string>{"folder", "story.txt"}));
}

TEST_F(ConvertFileTest, CommandLineTextIsOnePathWithoutQuotes) {
  Write(Path("my story.txt"), "A");
  const std::string dir = m_folder.path().string();
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    std::optional<std::string> path;
  } cases[] = {
      {"no arguments opens the window", {}, std::nullopt},
      {"one empty argument is still no text", {""}, std::nullopt},
      {"two empty arguments are one blank", {"", ""}, " "},
      {"quoted path with a blank", {"\"" + dir + "/my", "story.txt\""}, dir + "/my story.txt"},
      {"quotes inside the name too", {dir + "/my\" st\"ory.txt"}, dir + "/my story.txt"},
      {"only quotes give the empty path", {R"(""")"}, ""},
      {"a trailing blank stays", {dir + "/my story.txt "}, dir + "/my story.txt "},
      {"two names are one path", {"a.txt", "b.txt"}, "a.txt b.txt"},
  };
  for (const auto& c : cases) {
    const std::vector<std::string_view> views(c.arguments.begin(), c.arguments.end());
    EXPECT_EQ(CommandLinePath(views), c.path) << c.what;
  }

  ScriptedPrompts quoted;
  EXPECT_TRUE(ConvertFile(dir + "/my story.txt", quoted));
  EXPECT_EQ(Read(Path("my story.tvn")), "65 13 10 ");
}

// Only "--help" or "--version" alone, exactly so, is an option: every other command line stays
// the one path it always was, so a story text named like an option is still reached.
TEST(CommandLine, HelpAndVersionOnlyWhenAlone) {
  using converter::CommandLineRequest;
  const struct {
    std::vector<std::string_view> arguments;
    CommandLineRequest request;
  } cases[] = {
      {{"--help"}, CommandLineRequest::kHelp},
      {{"--version"}, CommandLineRequest::kVersion},
      {{}, CommandLineRequest::kConvert},
      {{"./--help"}, CommandLineRequest::kConvert},
      {{"--help", "x.txt"}, CommandLineRequest::kConvert},
      {{"x.txt", "--version"}, CommandLineRequest::kConvert},
      {{"--help.txt"}, CommandLineRequest::kConvert},
      {{"\"--help\""}, CommandLineRequest::kConvert},
      {{"--help "}, CommandLineRequest::kConvert},
      {{"--HELP"}, CommandLineRequest::kConvert},
      {{"-h"}, CommandLineRequest::kConvert},
      {{"--"}, CommandLineRequest::kConvert},
  };
  for (const auto& c : cases) {
    std::string shown;
    // '[' as a char: "[" + a temporary makes GCC 12 warn (-Wrestrict) at -O3.
    for (const std::string_view a : c.arguments) shown += '[' + std::string(a) + "]";
    EXPECT_EQ(converter::RequestOf(c.arguments), c.request) << shown;
  }
}

TEST_F(ConvertFileTest, TwoNamesAskFirstThenFailToOpen) {
  Write(Path("a.txt"), "A");
  Write(Path("a.txt b.tvn"), "old");
  ScriptedPrompts prompts(true);
  EXPECT_FALSE(ConvertFile(Path("a.txt") + " b.txt", prompts));
  EXPECT_EQ(prompts.questions, std::vector<std::string>{std::string(kOverwriteQuestion)});
  ASSERT_EQ(prompts.failures.size(), 1u);
  EXPECT_EQ(prompts.failures[0].kind, ConvertFailure::Kind::ReadFailed);
  EXPECT_EQ(prompts.failures[0].error, ENOENT);
  EXPECT_EQ(Read(Path("a.txt b.tvn")), "old") << "a failed read leaves the old .tvn whole";
}

TEST_F(ConvertFileTest, OverwriteAsksFirstAndHonoursTheAnswer) {
  Write(Path("story.txt"), "B");
  Write(Path("story.tvn"), "old");
  ScriptedPrompts no(false);
  EXPECT_FALSE(ConvertFile(Path("story.txt"), no));
  EXPECT_EQ(no.questions.size(), 1u);
  EXPECT_EQ(Read(Path("story.tvn")), "old");

  ScriptedPrompts yes(true);
  EXPECT_TRUE(ConvertFile(Path("story.txt"), yes));
  EXPECT_EQ(yes.questions.size(), 1u);
  EXPECT_EQ(Read(Path("story.tvn")), "66 13 10 ");
  EXPECT_EQ(Names(), (std::vector<std::string>{"story.tvn", "story.txt"}))
      << "no temporary file left";
}

TEST_F(ConvertFileTest, NoAnswerReadsNothing) {
  // The question comes before the story is opened: with No, a missing story is never noticed.
  Write(Path("gone.tvn"), "old");
  ScriptedPrompts no(false);
  EXPECT_FALSE(ConvertFile(Path("gone.txt"), no));
  EXPECT_TRUE(no.failures.empty());
  EXPECT_EQ(Read(Path("gone.tvn")), "old");
}

TEST_F(ConvertFileTest, EverythingButAFolderCountsAsExisting) {
  Write(Path("story.txt"), "A");
  const struct {
    const char* what;
    void (*make)(const std::string& output, const std::string& dir);
    bool asks;
  } cases[] = {
      {"ordinary file", [](const std::string& o, const std::string&) { Write(o, "x"); }, true},
      {"unreadable file",
       [](const std::string& o, const std::string&) {
         Write(o, "x");
         ::chmod(o.c_str(), 0);
       },
       true},
      {"link to nowhere",
       [](const std::string& o, const std::string&) { fs::create_symlink("nowhere", o); }, true},
      {"folder", [](const std::string& o, const std::string&) { fs::create_directory(o); }, false},
      {"link to a folder",
       [](const std::string& o, const std::string& d) {
         fs::create_directory(d + "/sub");
         fs::create_symlink(d + "/sub", o);
       },
       false},
  };
  for (const auto& c : cases) {
    c.make(Path("story.tvn"), m_folder.path().string());
    EXPECT_EQ(storyfiles::OutputExists(Path("story.tvn")), c.asks) << c.what;
    ScriptedPrompts no(false);
    ConvertFile(Path("story.txt"), no);
    EXPECT_EQ(no.questions.size(), c.asks ? 1u : 0u) << c.what;
    fs::remove_all(Path("story.tvn"));
    fs::remove_all(Path("sub"));
  }
  Write(Path(".txt"), "A");
  Write(Path(".tvn"), "hidden");
  ScriptedPrompts no(false);
  EXPECT_FALSE(ConvertFile(Path(".txt"), no));
  EXPECT_EQ(no.questions.size(), 1u) << "a dot file is asked about like any other";
  EXPECT_EQ(Read(Path(".tvn")), "hidden");
}

TEST_F(ConvertFileTest, FolderInTheWayIsAWriteFailure) {
  Write(Path("story.txt"), "A");
  fs::create_directory(Path("story.tvn"));
  ScriptedPrompts prompts;
  EXPECT_FALSE(ConvertFile(Path("story.txt"), prompts));
  ASSERT_EQ(prompts.failures.size(), 1u);
  EXPECT_EQ(prompts.failures[0].kind, ConvertFailure::Kind::WriteFailed);
  EXPECT_EQ(prompts.failures[0].path, Path("story.tvn"));
  EXPECT_TRUE(fs::is_directory(Path("story.tvn")));
  EXPECT_EQ(Names(), (std::vector<std::string>{"story.tvn", "story.txt"}));
}

// A .tvn that is the story text itself (a link or a hard link to it) would be the story
// replaced by its own codes; a .tvn no one may write is refused as a shell's redirect refuses it.
// Both are told after the question, before the story is read, and nothing changes.
TEST_F(ConvertFileTest, TheStoryItselfOrAnUnwritableTvnIsRefused) {
  const struct {
    const char* what;
    std::function<void()> stage;
    int error;
  } cases[] = {
      {"a link to the story", [this] { fs::create_symlink("story.txt", Path("story.tvn")); },
       storyfiles::kSameFile},
      {"a hard link to the story",
       [this] { fs::create_hard_link(Path("story.txt"), Path("story.tvn")); },
       storyfiles::kSameFile},
      {"no write bit at all",
       [this] {
         Write(Path("story.tvn"), "old");
         ::chmod(Path("story.tvn").c_str(), 0444);
       },
       EACCES},
  };
  for (const auto& c : cases) {
    fs::remove(Path("story.tvn"));
    Write(Path("story.txt"), "A\r\n");
    c.stage();
    const std::string before = *Read(Path("story.tvn"));
    ScriptedPrompts yes(true);
    EXPECT_FALSE(ConvertFile(Path("story.txt"), yes)) << c.what;
    EXPECT_EQ(yes.questions.size(), 1u) << c.what;
    ASSERT_EQ(yes.failures.size(), 1u) << c.what;
    EXPECT_EQ(yes.failures[0].kind, ConvertFailure::Kind::WriteFailed) << c.what;
    EXPECT_EQ(yes.failures[0].error, c.error) << c.what;
    EXPECT_EQ(Read(Path("story.txt")), "A\r\n") << c.what;
    EXPECT_EQ(Read(Path("story.tvn")), before) << c.what;
    EXPECT_EQ(Names(), (std::vector<std::string>{"story.tvn", "story.txt"})) << c.what;
    if (c.error == storyfiles::kSameFile) {
      EXPECT_EQ(FailureMessage(yes.failures[0]),
                "ファイルを書き込めません。\n" + Path("story.tvn") + "\n変換するファイル " +
                    Path("story.txt") + " そのものです（リンクで同じファイルを指しています）。");
    }
  }
}

TEST_F(ConvertFileTest, WhatIsNoOrdinaryFileIsRefusedAtOnce) {
  fs::create_directory(Path("folder.txt"));
  ASSERT_EQ(::mkfifo(Path("fifo.txt").c_str(), 0644), 0);  // would block a reader for ever
  fs::create_symlink("/dev/zero", Path("zero.txt"));       // would fill the memory
  const struct {
    const char* name;
    int error;
  } cases[] = {
      {"folder.txt", EISDIR},
      {"fifo.txt", storyfiles::kNotOrdinaryFile},
      {"zero.txt", storyfiles::kNotOrdinaryFile},
      {"missing.txt", ENOENT},
  };
  for (const auto& c : cases) {
    ScriptedPrompts prompts;
    EXPECT_FALSE(ConvertFile(Path(c.name), prompts)) << c.name;
    ASSERT_EQ(prompts.failures.size(), 1u) << c.name;
    EXPECT_EQ(prompts.failures[0].kind, ConvertFailure::Kind::ReadFailed) << c.name;
    EXPECT_EQ(prompts.failures[0].error, c.error) << c.name;
    const std::string message = FailureMessage(prompts.failures[0]);
    EXPECT_EQ(message.rfind("ファイルを読み込めません。\n" + Path(c.name) + "\n", 0), 0u)
        << message;
  }
  EXPECT_EQ(Names(), (std::vector<std::string>{"fifo.txt", "folder.txt", "zero.txt"}))
      << "no .tvn at all";
}

TEST_F(ConvertFileTest, TooLongLineIsNamedAndNothingIsWritten) {
  Write(Path("story.txt"), "short\r\n" + std::string(32766, 'a') + "\r\nlast");
  Write(Path("story.tvn"), "old");
  ScriptedPrompts prompts;
  EXPECT_FALSE(ConvertFile(Path("story.txt"), prompts));
  ASSERT_EQ(prompts.failures.size(), 1u);
  const ConvertFailure& failure = prompts.failures[0];
  EXPECT_EQ(failure.kind, ConvertFailure::Kind::LineTooLong);
  EXPECT_EQ(failure.line, 2u);
  const std::string message = FailureMessage(failure);
  EXPECT_NE(message.find(Path("story.txt")), std::string::npos) << message;
  EXPECT_NE(message.find("2 行目"), std::string::npos) << message;
  EXPECT_EQ(Read(Path("story.tvn")), "old");

  fs::remove(Path("story.tvn"));
  ScriptedPrompts fresh;
  EXPECT_FALSE(ConvertFile(Path("story.txt"), fresh));
  EXPECT_EQ(Names(), std::vector<std::string>{"story.txt"}) << "no .tvn is created";
}

TEST_F(ConvertFileTest, SameStoryInUtf8AndCodePage932GivesOneTvn) {
  // "[start]あ??漢" and a line of half-width katakana, as a Linux editor and a Windows one save it.
  Write(Path("utf8.txt"), "[start]\xE3\x81\x82??\xE6\xBC\xA2\r\n\xEF\xBD\xB1\r\n");
  Write(Path("bom.txt"), "\xEF\xBB\xBF[start]\xE3\x81\x82??\xE6\xBC\xA2\r\n\xEF\xBD\xB1\r\n");
  Write(Path("sjis.txt"), "[start]\x82\xA0??\x8A\xBF\r\n\xB1\r\n");
  const std::string expected = "91 115 116 97 114 116 93 -32096 63 63 -30017 13 10 177 13 10 ";
  for (const char* name : {"utf8", "bom", "sjis"}) {
    ScriptedPrompts prompts;
    EXPECT_TRUE(ConvertFile(Path(std::string(name) + ".txt"), prompts)) << name;
    EXPECT_EQ(Read(Path(std::string(name) + ".tvn")), expected) << name;
  }
}

TEST_F(ConvertFileTest, EmptyStoryEmptiesTheTvn) {
  Write(Path("story.txt"), "");
  Write(Path("story.tvn"), "old");
  ScriptedPrompts yes(true);
  EXPECT_TRUE(ConvertFile(Path("story.txt"), yes));
  EXPECT_EQ(Read(Path("story.tvn")), "");
}

// A write that the file system refuses: a folder where the user may read but not create.
TEST_F(ConvertFileTest, UnwritableFolderLeavesEverythingAsItWas) {
  Write(Path("story.txt"), "A");
  Write(Path("story.tvn"), "old");
  fs::permissions(m_folder.path(), fs::perms::owner_read | fs::perms::owner_exec |
                                       fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
  ::chmod(Path("story.txt").c_str(), 0644);
  // Root may write anywhere, so the conversion runs as nobody while it tries.
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::seteuid(65534), 0);
  }
  ScriptedPrompts yes(true);
  const bool written = ConvertFile(Path("story.txt"), yes);
  if (root) {
    ASSERT_EQ(::seteuid(0), 0);
  }
  EXPECT_FALSE(written);
  ASSERT_EQ(yes.failures.size(), 1u);
  EXPECT_EQ(yes.failures[0].kind, ConvertFailure::Kind::WriteFailed);
  EXPECT_EQ(yes.failures[0].error, EACCES);
  EXPECT_NE(FailureMessage(yes.failures[0]).find("アクセス"), std::string::npos);
  EXPECT_EQ(Read(Path("story.tvn")), "old");
  EXPECT_EQ(Names(), (std::vector<std::string>{"story.tvn", "story.txt"}));
}

// A write that fails halfway (the file-size limit standing in for a full disk).
TEST_F(ConvertFileTest, WriteFailingHalfwayKeepsTheOldTvnWhole) {
  Write(Path("story.txt"), std::string(10000, 'a'));
  Write(Path("story.tvn"), "old");
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previous), 0);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  ScriptedPrompts yes(true);
  const bool written = ConvertFile(Path("story.txt"), yes);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::sigaction(SIGXFSZ, &previous, nullptr);
  EXPECT_FALSE(written);
  ASSERT_EQ(yes.failures.size(), 1u);
  EXPECT_EQ(yes.failures[0].error, EFBIG);
  EXPECT_EQ(Read(Path("story.tvn")), "old");
  EXPECT_EQ(Names(), (std::vector<std::string>{"story.tvn", "story.txt"}));
}

// A story rewritten between the two readings (a .tvn of it would be of neither version: the
// first reading chose the encoding and the line ends, the second encodes what it reads) fails as
// a story that cannot be read, the old .tvn whole and no temporary left. Each rewriting shows in
// one witness alone: the hash of the bytes read, the size, or the modification time, which is
// trusted alone too: a time that moved is a write the bytes may not show, as when the rewriting
// put the first reading's bytes back, and no reader can tell that from a touch.
TEST_F(ConvertFileTest, StoryRewrittenBetweenItsReadingsIsAReadFailure) {
  std::string utf8;
  std::string sameLength;
  std::string codePage932;  // each line's three kana in two bytes each and three ASCII letters
  const std::string line = "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\n";   // あいう
  const std::string other = "\xE3\x81\x84\xE3\x81\x84\xE3\x81\x86\n";  // いいう
  for (int i = 0; i < 2000; ++i) {
    utf8 += line;
    sameLength += i == 1000 ? other : line;
    codePage932 += "\x82\xA0\x82\xA2\x82\xA4xyz\n";
  }
  ASSERT_EQ(codePage932.size(), utf8.size());
  const std::string story = Path("story.txt");
  const struct {
    const char* name;
    std::function<void()> rewrite;
  } cases[] = {
      {"the same length, other bytes", [&] { RewriteKeepingItsTime(story, sameLength); }},
      {"UTF-8 rewritten as code page 932 of the same length",
       [&] { RewriteKeepingItsTime(story, codePage932); }},
      {"longer", [&] { RewriteKeepingItsTime(story, utf8 + "\xE3\x81\x82\n"); }},
      {"the same bytes, only its time moved", [&] { MoveItsTime(story); }},
  };
  for (const auto& c : cases) {
    Write(story, utf8);
    Write(Path("story.tvn"), "old");
    ScriptedPrompts yes(true);
    {
      const RewrittenWhileRead rewritten(RewriteMoment::kSecondReading, c.rewrite);
      EXPECT_FALSE(ConvertFile(story, yes)) << c.name;
      EXPECT_TRUE(RewrittenWhileRead::Rewritten()) << c.name;
    }
    std::vector<std::string> told;
    for (const ConvertFailure& failure : yes.failures) told.push_back(FailureMessage(failure));
    EXPECT_EQ(told, (std::vector<std::string>{"ファイルを読み込めません。\n" + story +
                                              "\n読み込み中にファイルが変更されました。"}))
        << c.name;
    EXPECT_EQ(Read(Path("story.tvn")), "old") << c.name;
    EXPECT_EQ(Names(), (std::vector<std::string>{"story.tvn", "story.txt"})) << c.name;
  }
}

TEST_F(ConvertFileTest, ReplacingKeepsPermissionsAndLinks) {
  Write(Path("story.txt"), "A");
  Write(Path("story.tvn"), "old");
  ::chmod(Path("story.tvn").c_str(), 0640);
  ScriptedPrompts yes(true);
  ASSERT_TRUE(ConvertFile(Path("story.txt"), yes));
  EXPECT_EQ(fs::status(Path("story.tvn")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  fs::create_directory(Path("shelf"));
  fs::rename(Path("story.tvn"), Path("shelf/story.tvn"));
  fs::create_symlink("shelf/story.tvn", Path("story.tvn"));
  Write(Path("story.txt"), "B");
  ASSERT_TRUE(ConvertFile(Path("story.txt"), yes));
  EXPECT_TRUE(fs::is_symlink(Path("story.tvn")));
  EXPECT_EQ(Read(Path("shelf/story.tvn")), "66 13 10 ");
}

TEST(WriteOutput, ParentThatIsAFileFails) {
  const TempFolder folder;
  const std::string file = folder.Write("plain", "x");
  EXPECT_EQ(storyfiles::WriteOutput(file + "/story.tvn", "1 ").error, ENOTDIR);
}

}  // namespace
}  // namespace converter

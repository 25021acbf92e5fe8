// The overwrite question on a terminal: only an explicit yes replaces a file.
#include "converter/core/terminal_prompts.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace converter {
namespace {

struct AnswerCase {
  const char* typed;
  bool interactive;
  bool yes;
};

// Each row gets its own pair of streams, so input left unread by one answer cannot reach the next.
// The rows fix the edges: `y` counts even when the input ends without a line break and `yes` also
// with CRLF, while a leading space, an extra letter or an empty line means no.
TEST(TerminalPrompts, OnlyYOrYesOnATerminalIsYes) {
  const AnswerCase cases[] = {
      {"y\n", true, true},     {"yes\n", true, true},   {"yes\r\n", true, true},
      {"y", true, true},       {"n\n", true, false},    {"\n", true, false},
      {"", true, false},       {"Y es\n", true, false}, {" y\n", true, false},
      {"yess\n", true, false}, {"y\n", false, false},   {"yes\n", false, false},
  };
  for (const AnswerCase& c : cases) {
    std::string typed = c.typed;
    // fmemopen may refuse a buffer of size zero, so the empty answer is read from /dev/null, which
    // is at its end at once.
    std::FILE* in =
        typed.empty() ? std::fopen("/dev/null", "r") : ::fmemopen(typed.data(), typed.size(), "r");
    ASSERT_NE(in, nullptr);
    char* shown = nullptr;
    std::size_t shownSize = 0;
    std::FILE* out = ::open_memstream(&shown, &shownSize);
    TerminalPrompts prompts(in, out, c.interactive);
    EXPECT_EQ(prompts.AskYesNo(kOverwriteQuestion), c.yes)
        << "[" << c.typed << "] " << c.interactive;
    // Closing the memory stream brings `shown` up to date, so this must come before the text is
    // read; the buffer stays allocated until the test frees it.
    std::fclose(out);
    // This holds for the rows with `interactive` false too: the question is printed even when no
    // typed answer can make it a yes.
    EXPECT_NE(std::string(shown).find("上書きしますか"), std::string::npos);
    std::free(shown);
    std::fclose(in);
  }
}

TEST(TerminalPrompts, MessagesGoOutAsPlainText) {
  char* shown = nullptr;
  std::size_t shownSize = 0;
  std::FILE* out = ::open_memstream(&shown, &shownSize);
  TerminalPrompts prompts(stdin, out, false);
  prompts.ShowMessage(kNotTextMessage);
  prompts.ReportFailure({ConvertFailure::Kind::LineTooLong, "a.txt", 0, 7, {}});
  std::fclose(out);
  const std::string text(shown, shownSize);
  std::free(shown);
  // rfind with position 0 can match only at the very start, so a result of 0 means that the output
  // begins with this line.
  EXPECT_EQ(text.rfind("tessconv: このファイルはテキストファイルではありません。\n", 0), 0u)
      << text;
  EXPECT_NE(text.find("a.txt"), std::string::npos) << text;
  EXPECT_NE(text.find("7 行目"), std::string::npos) << text;
}

TEST(TerminalPrompts, FailureNamesTheFileHarmlessly) {
  char* shown = nullptr;
  std::size_t shownSize = 0;
  std::FILE* out = ::open_memstream(&shown, &shownSize);
  TerminalPrompts prompts(stdin, out, false);
  prompts.ReportFailure({ConvertFailure::Kind::ReadFailed, "a\x1b[2Jb.txt", ENOENT, 0, {}});
  std::fclose(out);
  const std::string text(shown, shownSize);
  std::free(shown);
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
  EXPECT_NE(text.find("a^[[2Jb.txt"), std::string::npos) << text;
}

}  // namespace
}  // namespace converter

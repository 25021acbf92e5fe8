// The overwrite question on a terminal: only an explicit yes replaces a file.
#include "terminal_prompts.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "terminal_text.h"

namespace storyconvert {
namespace {

struct AnswerCase {
  const char* typed;
  // Handed to the TerminalPrompts constructor; with false, even `y` and `yes` must come back as a
  // no.
  bool interactive;
  bool yes;
};

TEST(TerminalPrompts, OnlyYOrYesOnATerminalIsYes) {
  const AnswerCase cases[] = {
      {"y\n", true, true},     {"yes\n", true, true},   {"yes\r\n", true, true},
      {"y", true, true},       {"n\n", true, false},    {"\n", true, false},
      {"", true, false},       {"Y es\n", true, false}, {" y\n", true, false},
      {"yess\n", true, false}, {"y\n", false, false},   {"yes\n", false, false},
  };
  for (const AnswerCase& c : cases) {
    // fmemopen takes a non-const buffer and reads from it in place, so the row is copied into a
    // string that lives until `in` is closed at the end of the pass.
    std::string typed = c.typed;
    std::FILE* in =
        typed.empty() ? std::fopen("/dev/null", "r") : ::fmemopen(typed.data(), typed.size(), "r");
    // Ends the test here, since the prompts and the fclose below need a real stream.
    ASSERT_NE(in, nullptr);
    char* shown = nullptr;
    std::size_t shownSize = 0;
    std::FILE* out = ::open_memstream(&shown, &shownSize);
    TerminalPrompts prompts(in, out, c.interactive);
    EXPECT_EQ(prompts.AskYesNo(kOverwriteQuestion), c.yes)
        << "[" << c.typed << "] " << c.interactive;
    std::fclose(out);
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
  prompts.ReportFailure({ConvertFailure::Kind::LineTooLong, "a.txt", 0, 7});
  std::fclose(out);
  // The copy has to be made after fclose, which sets the final pointer and size, and before free
  // releases the buffer.
  const std::string text(shown, shownSize);
  std::free(shown);
  EXPECT_EQ(text.rfind("tessconv: このファイルはテキストファイルではありません。\n", 0), 0u)
      << text;
  EXPECT_NE(text.find("a.txt"), std::string::npos) << text;
  EXPECT_NE(text.find("7 行目"), std::string::npos) << text;
}

// Each row pairs a raw name with the exact text expected for it. Control characters below 0x20 and
// DEL become a caret and the character whose code differs by 0x40: ESC 0x1B gives `^[`, CR 0x0D
// gives `^M`, DEL 0x7F gives `^?`. A C1 control, a bidi override or a line separator becomes one
// U+FFFD, and so does each malformed byte, so FF E0 80 gives three. Literals are split after
// `\x9b` because a hex escape would otherwise take in the digits of `31m`.
TEST(TerminalSafe, NothingInANameCanSteerTheTerminal) {
  const struct {
    const char* what;
    std::string name;
    std::string shown;
  } cases[] = {
      {"plain and Japanese", "物語 1.txt", "物語 1.txt"},
      {"a title change", "a\x1b]0;PWNED\x07.txt", "a^[]0;PWNED^G.txt"},
      {"CR, LF and TAB", "a\rb\nc\td", "a^Mb^Jc^Id"},
      {"DEL", "a\x7f", "a^?"},
      {"C1 CSI",
       "a\xc2\x9b"
       "31m",
       "a\uFFFD"
       "31m"},
      {"bidi override", "\xe2\x80\xaetxt.exe", "\uFFFDtxt.exe"},
      {"line separator", "a\xe2\x80\xa8", "a\uFFFD"},
      {"malformed bytes one by one", "\xff\xe0\x80", "\uFFFD\uFFFD\uFFFD"},
      {"code page 932 name bytes", "\x82\xa0.txt", "\uFFFD\uFFFD.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(TerminalSafe(c.name), c.shown) << c.what;
}

TEST(TerminalPrompts, FailureNamesTheFileHarmlessly) {
  char* shown = nullptr;
  std::size_t shownSize = 0;
  std::FILE* out = ::open_memstream(&shown, &shownSize);
  TerminalPrompts prompts(stdin, out, false);
  prompts.ReportFailure({ConvertFailure::Kind::ReadFailed, "a\x1b[2Jb.txt", ENOENT, 0});
  std::fclose(out);
  const std::string text(shown, shownSize);
  std::free(shown);
  // Two checks are needed: the raw ESC must be gone, and the name must still be readable with `^[`
  // in its place, so dropping the character would fail as well.
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
  EXPECT_NE(text.find("a^[[2Jb.txt"), std::string::npos) << text;
}

}  // namespace
}  // namespace storyconvert

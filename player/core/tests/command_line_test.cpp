/*
 * Feeds argument lists, given without a program name, to ParseCommandLine and compares the fields
 * of the result, then looks through HelpText for the option names. A parameterised table covers
 * the action, the file and the decoy, and separate tests cover the reading options and the text of
 * an error. Each case parses its own list, so no case depends on another.
 */
#include "player/core/command_line.h"

#include <gtest/gtest.h>

namespace player {
namespace {

using Action = CommandLine::Action;

// `file` and `decoy` are optional so that absent and empty stay apart: `--decoy=` expects an empty
// decoy, no `--decoy` expects none. The kError rows expect neither, even where a file was among
// the arguments.
struct ArgsCase {
  std::vector<std::string> args;
  Action action;
  std::optional<std::string> file;
  std::optional<std::string> decoy;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ArgsCase; without it a failed case would be shown as raw bytes. The brackets keep empty
// arguments and spaces visible.
void PrintTo(const ArgsCase& c, std::ostream* os) {
  for (const std::string& arg : c.args) *os << '[' << arg << ']';
}

class ParsesCommandLine : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(ParsesCommandLine, AsGiven) {
  const ArgsCase& c = GetParam();
  const CommandLine parsed = ParseCommandLine(c.args);
  EXPECT_EQ(parsed.action, c.action);
  EXPECT_EQ(parsed.file, c.file);
  EXPECT_EQ(parsed.decoy, c.decoy);
  // Checks both directions at once: an error has a text, and any other action has none.
  EXPECT_EQ(parsed.error.empty(), c.action != Action::kError) << parsed.error;
}

// The rows fix some precedence: after `--` even `--help` is a file, `--decoy` takes the next
// argument whatever it looks like, and `--version` keeps the file named before it.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ParsesCommandLine,
    ::testing::Values(ArgsCase{{}, Action::kRun, std::nullopt, std::nullopt},
                      ArgsCase{{"story.tvn"}, Action::kRun, "story.tvn", std::nullopt},
                      ArgsCase{{"/tmp/物語 1.tvn"}, Action::kRun, "/tmp/物語 1.tvn", std::nullopt},
                      ArgsCase{{"-"}, Action::kRun, "-", std::nullopt},
                      ArgsCase{{"--", "--help"}, Action::kRun, "--help", std::nullopt},
                      ArgsCase{{"--decoy", "メモ帳", "s.tvn"}, Action::kRun, "s.tvn", "メモ帳"},
                      ArgsCase{{"s.tvn", "--decoy", "--help"}, Action::kRun, "s.tvn", "--help"},
                      ArgsCase{{"--decoy="}, Action::kRun, std::nullopt, ""},
                      ArgsCase{{"--decoy=Notes"}, Action::kRun, std::nullopt, "Notes"},
                      ArgsCase{{"--help"}, Action::kHelp, std::nullopt, std::nullopt},
                      ArgsCase{{"-h"}, Action::kHelp, std::nullopt, std::nullopt},
                      ArgsCase{{"s.tvn", "--version"}, Action::kVersion, "s.tvn", std::nullopt},
                      ArgsCase{{"--decoy"}, Action::kError, std::nullopt, std::nullopt},
                      ArgsCase{{"a.tvn", "b.tvn"}, Action::kError, std::nullopt, std::nullopt},
                      ArgsCase{{"--bogus"}, Action::kError, std::nullopt, std::nullopt},
                      ArgsCase{{"-x", "s.tvn"}, Action::kError, std::nullopt, std::nullopt}));

// The reading options, alone and together, each in both its spellings; none of them is on
// unless given.
TEST(ParseCommandLine, ReadsTheReadingOptions) {
  const CommandLine none = ParseCommandLine({"s.tvn"});
  EXPECT_FALSE(none.resume);
  EXPECT_FALSE(none.onTop);
  EXPECT_FALSE(none.watch);
  EXPECT_FALSE(none.book);
  EXPECT_EQ(none.hideKey, std::nullopt);
  EXPECT_EQ(none.autoInterval, std::nullopt);

  const CommandLine all = ParseCommandLine(
      {"--resume", "--hide-key", "ctrl+alt+h", "--auto", "2.5", "--on-top", "--watch", "--book"});
  EXPECT_EQ(all.action, Action::kRun);
  EXPECT_TRUE(all.resume);
  EXPECT_TRUE(all.watch);
  EXPECT_TRUE(all.book);
  EXPECT_TRUE(all.onTop);
  EXPECT_EQ(all.hideKey, "ctrl+alt+h");
  EXPECT_EQ(all.autoInterval, std::chrono::milliseconds(2500));
  EXPECT_EQ(all.file, std::nullopt);

  // The interval is given in seconds, and 0.5 is accepted as 500 ms while 0.4 is refused below, so
  // the two cases enclose the lower bound.
  const CommandLine joined = ParseCommandLine({"--hide-key=F12", "--auto=0.5", "s.tvn"});
  EXPECT_EQ(joined.hideKey, "F12");
  EXPECT_EQ(joined.autoInterval, std::chrono::milliseconds(500));
  EXPECT_EQ(joined.file, "s.tvn");

  // Missing values, an interval too short or not a number, values given to plain switches, and
  // `--autoplay`, which must not pass for `--auto`.
  for (const std::vector<std::string>& wrong :
       std::vector<std::vector<std::string>>{{"--auto"},
                                             {"--auto", "0.4"},
                                             {"--auto=fast"},
                                             {"--hide-key"},
                                             {"--resume=yes"},
                                             {"--on-top=1"},
                                             {"--book=a.txt"},
                                             {"--autoplay"}}) {
    const CommandLine parsed = ParseCommandLine(wrong);
    EXPECT_EQ(parsed.action, Action::kError) << wrong.front();
    EXPECT_NE(parsed.error, "") << wrong.front();
  }
}

// An option is echoed in the error, which goes to a terminal: its control characters must not
// act there.
TEST(ParseCommandLine, EscapesControlsInTheOptionItEchoes) {
  struct Case {
    std::string option, echoed;
  };
  // A C0 control is echoed as a caret and the character 0x40 above it, so 0x1B gives `^[`; a C1
  // control or an invalid byte gives U+FFFD. The literals are split before `31m` because a hex
  // escape would take in the digits that follow it.
  for (const Case& c : std::vector<Case>{
           {"--\x1b]2;PWNED\x07", "--^[]2;PWNED^G"},
           {"--a\rb\x7f", "--a^Mb^?"},
           {"--\xc2\x9b"
            "31m",
            "--\uFFFD"
            "31m"},                               // the one-character CSI
           {"--\xff\xc3", "--\uFFFD\uFFFD"},      // no UTF-8
           {"--物語\xc2\xa0", "--物語\xc2\xa0"},  // printable text stays as it is
       }) {
    const CommandLine parsed = ParseCommandLine({c.option});
    EXPECT_EQ(parsed.action, Action::kError);
    EXPECT_EQ(parsed.error, "unknown option " + c.echoed);
  }
}

// The list is kept by hand, so a new option is checked only once it is added here.
TEST(HelpText, NamesEveryOption) {
  for (const char* option : {"--decoy", "--help", "--version", "--resume", "--hide-key", "--auto",
                             "--on-top", "--watch", "--book", "PageDown", "PageUp", "FILE"}) {
    EXPECT_NE(HelpText().find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace player

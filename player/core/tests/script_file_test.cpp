#include "player/core/script_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <vector>

#include "player/core/tests/fake_window.h"
#include "player/core/tests/story_files.h"
#include "scriptfile/scriptcodec.h"

namespace player {
namespace {

using testing::FakeWindow;
using testing::TempFolder;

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

// Read and decoded in one pass, each way a read ends gives what decoding the text read gives,
// with the same pointer, title and flags.
TEST_P(ReadScriptFileEnds, DecodedInOnePassAsTheTextReadDecodes) {
  const ReadCase& c = GetParam();
  if (!c.answer) return;  // no file: the dialog is the open command's
  const TempFolder folder;
  folder.Write("story.tvn", "65 \r\n66 ");
  folder.Write("empty.tvn", "");
  const std::string path = c.answer->starts_with("/") ? *c.answer : folder.PathOf(*c.answer);
  FakeWindow read, decoded;
  engine::StoryState readState = AllFlagsOn(), decodedState = AllFlagsOn();
  const std::string text = ReadScriptFileNamed(path, read, readState);
  EXPECT_EQ(ReadScriptFileDecoded(path, decoded, decodedState), scriptfile::DecodeScript(text));
  EXPECT_EQ(decoded.events, read.events);
  EXPECT_EQ(FlagsOf(decodedState), FlagsOf(readState));
  EXPECT_EQ(decoded.pointer, read.pointer);
}

TEST(ReadScriptFileDecoded, AStoryOfManyPiecesAsWhole) {
  // Several megabytes, over many lines of tokens, cut into pieces of a quarter megabyte.
  std::string tvn;
  for (int i = 0; tvn.size() < (std::size_t{3} << 20); ++i) {
    tvn += std::to_string(i % 65536 - 32768) + (i % 1000 == 999 ? "\r\n" : " ");
  }
  const TempFolder folder;
  const std::string path = folder.Write("large.tvn", tvn);
  FakeWindow window, other;
  engine::StoryState state, otherState;
  const std::u16string decoded = ReadScriptFileDecoded(path, window, state);
  EXPECT_EQ(decoded, scriptfile::DecodeScript(ReadScriptFileNamed(path, other, otherState)));
  EXPECT_GT(decoded.size(), std::size_t{500000});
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

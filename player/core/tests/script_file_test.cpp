#include "player/core/script_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <vector>

#include "player/core/tests/fake_window.h"
#include "player/core/tests/story_files.h"
#include "scriptfile/scriptcodec.h"
#include "storyfiles/script_lines.h"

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

// The plain way to what ReadScriptFileDecoded gives: the file's lines read whole, with the same
// feedback, and decoded afterwards (the caller's DecodeScript).
std::string LinesRead(const std::string& path, PlayerWindow& window, engine::StoryState& state) {
  window.SetPointer(Pointer::kBusy);
  window.SetTitle(kLoadingTitle);
  std::string lines;
  if (storyfiles::ReadScriptLines(path, lines) != storyfiles::ReadOutcome::kRead) return lines;
  window.SetPointer(Pointer::kDefault);
  state.FlagA = state.FlagB = state.FlagC = engine::kFlagOff;
  return lines;
}

// The four ways a read ends, each from a state with every flag on.
struct ReadCase {
  const char* what;
  std::string path;    // a name in the temporary folder, or an absolute path
  std::string result;  // the lines read, before they are decoded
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
  const std::string path = c.path.starts_with("/") ? c.path : folder.PathOf(c.path);
  engine::StoryState state = AllFlagsOn();
  EXPECT_EQ(ReadScriptFileDecoded(path, window, state), scriptfile::DecodeScript(c.result));
  EXPECT_EQ(window.events, c.events);
  EXPECT_EQ(FlagsOf(state), c.flags);
  EXPECT_EQ(window.pointer, c.pointer);
}

// Read and decoded in one pass, each way a read ends gives what decoding the text read gives,
// with the same pointer, title and flags.
TEST_P(ReadScriptFileEnds, DecodedInOnePassAsTheTextReadDecodes) {
  const ReadCase& c = GetParam();
  const TempFolder folder;
  folder.Write("story.tvn", "65 \r\n66 ");
  folder.Write("empty.tvn", "");
  const std::string path = c.path.starts_with("/") ? c.path : folder.PathOf(c.path);
  FakeWindow read, decoded;
  engine::StoryState readState = AllFlagsOn(), decodedState = AllFlagsOn();
  const std::string text = LinesRead(path, read, readState);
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
  EXPECT_EQ(decoded, scriptfile::DecodeScript(LinesRead(path, other, otherState)));
  EXPECT_GT(decoded.size(), std::size_t{500000});
}

const std::vector<std::string> kReadToTheEnd = {"busy pointer", "title Now Loading...",
                                                "default pointer"};
const std::vector<std::string> kFailed = {"busy pointer", "title Now Loading..."};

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
        ReadCase{"typed name that does not exist",
                 "typed.tvn",
                 "",
                 kFailed,
                 {on, on, on, on, on},
                 Pointer::kBusy},
        ReadCase{"a folder", "/tmp", "", kFailed, {on, on, on, on, on}, Pointer::kBusy},
        ReadCase{
            "failed midway", "/proc/self/mem", "", kFailed, {on, on, on, on, on}, Pointer::kBusy}));

}  // namespace
}  // namespace player

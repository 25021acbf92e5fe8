// The checker driven by random stories, as a script alone (a .tvn) or with the author's text
// (the input's bytes read as a story text). Its findings come a line at a time in line and column
// order, each within its line (or at the tail behind the last line), with a message that is safe
// for a terminal; the gathered findings are those handed to the sink. And every line that the
// real engine shows on a random walk of keys, from a random start of flags D and E, is one that
// the reachability search says a reader reaches: the checker never calls a shown line unreached.
// A story text read straight into its script, as tessivel check reads one, gives the same
// findings.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/stepping.h"
#include "engine/story_state.h"
#include "engine/title_sink.h"
#include "fuzz/fuzz_check.h"
#include "storyfiles/story_input.h"
#include "storyfiles/story_script.h"
#include "tessivel/check/reachability.h"
#include "tessivel/check/script_map.h"
#include "tessivel/check/story_check.h"

namespace {

constexpr std::size_t kLongestStory = 4096;
constexpr int kKeys = 64;

// Pieces that stories are made of, so that random stories hold labels, jumps, choices and flag
// words that find each other, misspelt words and case-only near misses among them.
constexpr std::array<std::u16string_view, 36> kPieces{
    u"\r\n", u"\r\n", u"\r\n",         u"\r",     u"\n",  u" ",    u"[a]", u"[A]", u"[b]",
    u"[a",   u"??",   u"::",           u">>",     u">>A", u">>B",  u">>d", u",",   u", ",
    u"AON",  u"AOF",  u"EDN",          u"BOFF",   u"END", u"done", u"x",   u"\t",  u"\u3000",
    u"\x1b", u"あ",   u"\uFF1F\uFF1F", u"\u2603", u"é",   u"[c]",  u"[c",  u"ｱ",   u"\U0001F600"};

struct NoTitle : engine::TitleSink {
  void SetTitle(std::u16string_view) override {}
};

void CheckFindings(std::u16string_view script, std::u16string_view author) {
  const tessivel::ScriptMap map(script);
  std::vector<tessivel::Finding> handed;
  tessivel::CheckStory(script, author, [&](const tessivel::Finding& f) { handed.push_back(f); });
  for (std::size_t i = 0; i < handed.size(); ++i) {
    const tessivel::Finding& f = handed[i];
    CHECK(f.line >= 1 && f.line <= map.LineCount() + 1);
    CHECK(f.column >= 1);
    if (f.line <= map.LineCount() && author.empty())
      CHECK(f.column <= map.TextOf(f.line).size() + 1);
    CHECK(!f.message.empty());
    for (const char ch : f.message) CHECK(static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7F);
    if (i > 0) {
      const tessivel::Finding& before = handed[i - 1];
      CHECK(before.line < f.line || (before.line == f.line && before.column <= f.column));
    }
  }
  const std::vector<tessivel::Finding> gathered = tessivel::CheckStory(script, author);
  CHECK(gathered.size() == handed.size());
  for (std::size_t i = 0; i < handed.size(); ++i) {
    CHECK(gathered[i].line == handed[i].line && gathered[i].column == handed[i].column &&
          gathered[i].message == handed[i].message);
  }
}

// tessivel check reads a story text straight into its script, making an author's line again only
// where the code page changes it, and under -q looks for errors alone: the findings of checking
// the decoded text whole, or their errors.
void CheckReadStraight(const std::string& bytes, std::u16string_view script,
                       std::u16string_view author) {
  const std::vector<tessivel::Finding> whole = tessivel::CheckStory(script, author);
  const storyfiles::StoryScript story =
      storyfiles::StoryScriptOf(bytes, storyfiles::ScriptFor::kChecking);
  CHECK(story.script == script);
  for (const bool warnings : {true, false}) {
    std::vector<tessivel::Finding> got;
    tessivel::CheckOptions options;
    options.warnings = warnings;
    tessivel::CheckStoryText(story.script, story.changes, options,
                             [&](const tessivel::Finding& f) { got.push_back(f); });
    std::size_t at = 0;
    for (const tessivel::Finding& f : whole) {
      if (!warnings && f.severity != tessivel::Severity::kError) continue;
      CHECK(at < got.size());
      CHECK(got[at].line == f.line && got[at].column == f.column &&
            got[at].severity == f.severity && got[at].message == f.message);
      ++at;
    }
    CHECK(at == got.size());
  }
}

void CheckReached(const std::u16string& script, FuzzedDataProvider& keys) {
  tessivel::ScriptMap map(script);
  const std::vector<bool> reached = tessivel::ReachedLines(map);
  CHECK(reached.size() == map.LineCount());
  engine::StoryState state;
  state.ScriptText = script;
  state.FlagD = keys.ConsumeBool() ? engine::kFlagOn : engine::kFlagOff;
  state.FlagE = keys.ConsumeBool() ? engine::kFlagOn : engine::kFlagOff;
  NoTitle title;
  // The line a step reads from `pos` (1-based), unless it reads only the empty stretch at the CR
  // in front of a jump's target.
  const auto shown = [&](std::int32_t pos, bool afterJump) {
    if (pos <= 0 || afterJump) return;
    const auto at = static_cast<std::size_t>(pos - 1);
    if (at >= script.size() || script.find(u"\r\n", at) == std::u16string::npos) return;
    const std::size_t line = map.LineAt(at);
    if (line != 0 && !engine::Trim(map.TextOf(line)).empty()) CHECK(reached[line - 1]);
  };
  // Whether a step from `from` that returned `next` jumped: it went elsewhere than the next line.
  const auto jumped = [&](std::int32_t from, std::int32_t next) {
    const std::size_t end = script.find(u"\r\n", static_cast<std::size_t>(from - 1));
    return next != 0 && end != std::u16string::npos && next != static_cast<std::int32_t>(end + 3);
  };
  state.ScriptPos = 1;
  bool afterJump = false;
  for (int key = 0; key < kKeys; ++key) {
    if (state.IsChoicePending()) {
      const int digit = keys.ConsumeIntegralInRange(0, 4);
      const std::u16string item = engine::ListItem(state.ChoiceList, digit);
      const std::int32_t found = item.empty() ? 0 : engine::FindTarget(script, item);
      if (found == 0) continue;  // a digit that does nothing, or leads nowhere
      // The choice's own step reads from behind the target's text.
      const std::int32_t entry = found + 2 + static_cast<std::int32_t>(item.size());
      shown(entry, false);
      engine::ChooseItem(state, title, digit);
      afterJump = jumped(entry, state.ScriptPos);
    } else {
      if (state.ScriptPos <= 0) break;
      const std::int32_t from = state.ScriptPos;
      shown(from, afterJump);
      state.ScriptPos = engine::StepScript(state, title);
      afterJump = jumped(from, state.ScriptPos);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const int form = input.ConsumeIntegralInRange(0, 2);
  const std::vector<std::uint8_t> keyBytes = input.ConsumeBytes<std::uint8_t>(kKeys + 2);
  FuzzedDataProvider keys(keyBytes.data(), keyBytes.size());
  const std::vector<std::uint8_t> rest = input.ConsumeRemainingBytes<std::uint8_t>();
  std::u16string script;
  std::u16string author;
  if (form == 0) {  // a story text, as check reads one
    const auto length = static_cast<std::ptrdiff_t>(std::min(rest.size(), kLongestStory));
    const std::string bytes(rest.begin(), rest.begin() + length);
    storyfiles::StoryText story = storyfiles::ReadStoryText(bytes);
    script = std::move(story.script);
    author = std::move(story.characters);
    CheckReadStraight(bytes, script, author);
  } else if (form == 1) {  // a script of pieces
    for (std::size_t i = 0; i < rest.size() && script.size() < kLongestStory; ++i) {
      script += kPieces[rest[i] % kPieces.size()];
    }
  } else {  // any UTF-16 units at all, as a .tvn may hold
    for (std::size_t i = 0; i + 1 < rest.size() && script.size() < kLongestStory; i += 2) {
      script.push_back(static_cast<char16_t>(rest[i] | rest[i + 1] << 8));
    }
  }
  CheckFindings(script, author);
  CheckReached(script, keys);
  return 0;
}

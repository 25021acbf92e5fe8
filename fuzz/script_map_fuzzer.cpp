// The script map driven by random scripts: for every target a line names, and for texts cut
// from anywhere in the script, it finds what the engine's FindTarget finds (the first line, or
// the tail behind the last line end), the lines that begin with it (the first four and how many)
// as a search by hand finds them, and, for a target that begins no line, the first line that
// begins with it in letters of another case.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/line_parts.h"
#include "engine/stepping.h"
#include "fuzz/fuzz_check.h"
#include "tessivel/check/script_map.h"

namespace {

constexpr std::size_t kLongestScript = 2048;

// Few letters, so that targets begin one another, and CR, LF and their pair in many places.
constexpr std::array<std::u16string_view, 20> kPieces{
    u"\r\n", u"\r\n", u"\r", u"\n", u"a",   u"A",  u"b", u"[a]", u"[ab]", u"[",
    u"]",    u",",    u"??", u">>", u">>A", u"::", u" ", u"ａ",  u"Ａ",   u"aa"};

char16_t Folded(char16_t ch) {
  if (ch >= u'A' && ch <= u'Z') return static_cast<char16_t>(ch - u'A' + u'a');
  if (ch >= u'\uFF21' && ch <= u'\uFF3A') return static_cast<char16_t>(ch - u'\uFF21' + u'\uFF41');
  return ch;
}

void CheckTarget(tessivel::ScriptMap& map, std::u16string_view script, std::u16string_view target) {
  if (target.empty()) return;
  CHECK(map.Found(target) == engine::FindTarget(script, target));
  tessivel::TargetLines byHand;
  std::size_t folded = 0;
  for (std::size_t line = 2; line <= map.LineCount(); ++line) {
    // The line's own CR may close the target, as CR LF and the target find it.
    const std::u16string_view text =
        script.substr(map.StartOf(line), map.EndOf(line) - map.StartOf(line) + 1);
    if (text.starts_with(target)) {
      if (byHand.count < tessivel::TargetLines::kKept)
        byHand.first[byHand.count] = static_cast<std::uint32_t>(line);
      ++byHand.count;
    }
    if (folded == 0 && text.size() >= target.size()) {
      std::size_t i = 0;
      while (i < target.size() && Folded(text[i]) == Folded(target[i])) ++i;
      if (i == target.size()) folded = line;
    }
  }
  const tessivel::TargetLines lines = map.LinesFoundBy(target);
  CHECK(lines.count == byHand.count);
  for (std::size_t i = 0; i < lines.count && i < tessivel::TargetLines::kKept; ++i) {
    CHECK(lines.first[i] == byHand.first[i]);
  }
  if (lines.empty()) CHECK(map.FirstLineIgnoringCase(target) == folded);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::vector<std::uint8_t> cuts = input.ConsumeBytes<std::uint8_t>(16);
  std::u16string script;
  for (const std::uint8_t byte : input.ConsumeRemainingBytes<std::uint8_t>()) {
    if (script.size() >= kLongestScript) break;
    script += kPieces[byte % kPieces.size()];
  }
  tessivel::ScriptMap map(script);
  CHECK(map.LineCount() == 0 || map.StartOf(1) == 0);
  for (std::size_t line = 1; line <= map.LineCount(); ++line) {
    CHECK(script.substr(map.EndOf(line), 2) == u"\r\n");
    CHECK(map.TextOf(line).find(u"\r\n") == std::u16string_view::npos);
    CHECK(map.LineAt(map.StartOf(line)) == line && map.LineAt(map.EndOf(line) + 1) == line);
  }
  std::vector<std::u16string_view> targets;
  for (std::size_t line = 1; line <= map.LineCount(); ++line) {
    tessivel::ForEachTargetOf(engine::SplitLine(map.TextOf(line)), true,
                              [&](std::u16string_view item) { targets.push_back(item); });
  }
  // Texts no line need name: pieces of the script between two cuts.
  for (std::size_t i = 0; i + 1 < cuts.size() && !script.empty(); i += 2) {
    const std::size_t from = cuts[i] * script.size() / 256;
    targets.push_back(std::u16string_view(script).substr(from, cuts[i + 1] % 8 + 1));
  }
  for (const std::u16string_view target : targets) CheckTarget(map, script, target);
  return 0;
}

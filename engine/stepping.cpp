#include "engine/stepping.h"

#include <array>
#include <bit>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/line_parts.h"
#include "engine/list_item.h"

namespace engine {
namespace {

using View = std::u16string_view;
constexpr std::size_t npos = View::npos;

}  // namespace

std::int32_t FindTarget(View text, View target) {
  // Every line break is a candidate, so the search looks for CRs eight characters at a time and
  // compares only there: a jump near the end of a novel costs one quick pass over the script.
  const auto matchesAt = [&](std::size_t cr) {
    return cr + 1 < text.size() && text[cr + 1] == u'\n' &&
           text.substr(cr + 2, target.size()) == target;
  };
  std::size_t at = 0;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi16('\r');
  for (; at + 8 <= text.size(); at += 8) {
    const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    // Two mask bits a character; the low one of each pair marks a CR.
    auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(chars, cr))) & 0x5555u;
    for (; found != 0; found &= found - 1) {
      const std::size_t candidate = at + static_cast<std::size_t>(std::countr_zero(found)) / 2;
      if (matchesAt(candidate)) return static_cast<std::int32_t>(candidate + 1);
    }
  }
#endif
  for (; at < text.size(); ++at) {
    if (text[at] == u'\r' && matchesAt(at)) return static_cast<std::int32_t>(at + 1);
  }
  return 0;
}

std::int32_t StepScript(StoryState& state, TitleSink& title) {
  if (state.ScriptPos <= 0) return 0;
  const View script = state.ScriptText;
  const auto from = static_cast<std::size_t>(state.ScriptPos - 1);
  if (from >= script.size()) return 0;
  const std::size_t lineEnd = script.find(u"\r\n", from);
  if (lineEnd == npos) return 0;
  const auto nextLine = static_cast<std::int32_t>(lineEnd + 3);  // 1-based, behind the CR LF

  const LineParts parts = SplitLine(script.substr(from, lineEnd - from));

  if (parts.HasChoice()) state.ChoiceList = std::u16string(parts.choiceList);

  if (parts.HasCommand()) {
    title.SetTitle(parts.beforeCommand);
    const CommandEffect commands = ReadCommands(parts.commandPart);
    for (std::size_t flag = 0; flag < kStoryFlags.size(); ++flag) {
      if ((commands.on >> flag) & 1u) state.*kStoryFlags[flag] = kFlagOn;
      if ((commands.off >> flag) & 1u) state.*kStoryFlags[flag] = kFlagOff;
    }
    if (commands.ends) return 0;
  }

  if (!parts.HasJump()) {
    title.SetTitle(parts.display);
    return nextLine;
  }
  const View target = JumpTargetView(parts, FlagsOn(state));
  // A jump with no target text goes nowhere: the story reads on with the next line.
  const std::int32_t next = target.empty() ? nextLine : state.ScriptText.Find(target);
  title.SetTitle(parts.display);
  return next;
}

std::int32_t ChooseItem(StoryState& state, TitleSink& title, int index) {
  const std::u16string item = ListItem(state.ChoiceList, index);
  if (item.empty()) return 0;
  const std::int32_t lineBreak = state.ScriptText.Find(item);
  if (lineBreak == 0) return 0;  // no line starts with it: let the reader pick another target
  state.ChoiceList.clear();
  const std::int32_t from = lineBreak + 2 + static_cast<std::int32_t>(item.size());
  state.ScriptPos = from;
  state.ScriptPos = StepScript(state, title);
  return from;
}

bool ReadsLabelLine(View script, std::int32_t pos) {
  if (pos <= 0) return false;
  const auto from = static_cast<std::size_t>(pos - 1);
  if (from >= script.size() || script[from] == u'\r') return false;
  // The character behind the line break in front (npos + 1 is the script's start).
  const std::size_t start = from == 0 ? 0 : script.rfind(u'\n', from - 1) + 1;
  const std::size_t end = script.find(u"\r\n", from);
  return LabelLength(Trim(script.substr(start, end == npos ? npos : end - start))) != 0;
}

}  // namespace engine

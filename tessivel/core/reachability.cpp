#include "tessivel/core/reachability.h"

#include <cstdint>
#include <deque>
#include <unordered_map>
#include <unordered_set>

#include "player/engine/line_parts.h"
#include "player/engine/list_item.h"

namespace tessivel {
namespace {

using View = std::u16string_view;

constexpr int kChoiceDigits = 5;

// What a step from one position does, with the flags left open.
struct Step {
  bool readable = false;    // a line end follows: the step reads a line
  std::size_t line = 0;     // the line read
  std::size_t next = 0;     // 0-based start of the next line
  engine::LineParts parts;  // views into the map's script
  engine::CommandEffect commands;
};

Step TakeStep(ScriptMap& map, std::size_t pos) {
  Step step;
  const View script = map.Script();
  if (pos >= script.size()) return step;
  const std::size_t lineEnd = script.find(u"\r\n", pos);
  if (lineEnd == View::npos) return step;
  step.readable = true;
  step.line = map.LineAt(pos);
  step.next = lineEnd + 2;
  step.parts = engine::SplitLine(script.substr(pos, lineEnd - pos));
  step.commands = engine::ReadCommands(step.parts.commandPart);
  return step;
}

}  // namespace

std::vector<bool> ReachedLines(ScriptMap& map) {
  std::vector<bool> reached(map.LineCount(), false);
  std::unordered_map<std::size_t, Step> steps;
  std::unordered_set<std::uint64_t> seen;
  std::deque<std::uint64_t> queue;
  const auto visit = [&](std::size_t pos, unsigned flags) {
    const std::uint64_t state = (static_cast<std::uint64_t>(pos) << 5) | flags;
    if (seen.insert(state).second) queue.push_back(state);
  };
  constexpr unsigned kFlagD = 1u << 3;
  constexpr unsigned kFlagE = 1u << 4;
  for (const unsigned carried : {0u, kFlagD, kFlagE, kFlagD | kFlagE}) visit(0, carried);

  while (!queue.empty()) {
    const std::uint64_t state = queue.front();
    queue.pop_front();
    const auto pos = static_cast<std::size_t>(state >> 5);
    const auto flags = static_cast<unsigned>(state & 31u);
    auto known = steps.find(pos);
    if (known == steps.end()) known = steps.emplace(pos, TakeStep(map, pos)).first;
    const Step& step = known->second;
    if (!step.readable) continue;
    if (step.line != 0) reached[step.line - 1] = true;
    const unsigned after = (flags | step.commands.on) & ~step.commands.off;

    if (!step.parts.choiceList.empty()) {
      // While a choice is pending only the digits move the story on, the end word or not.
      for (int digit = 0; digit < kChoiceDigits; ++digit) {
        const std::u16string item = engine::ListItem(step.parts.choiceList, digit);
        if (item.empty()) continue;
        const std::int32_t found = map.Found(item);
        if (found == 0) continue;
        visit(static_cast<std::size_t>(found) + 1 + item.size(), after);
      }
      continue;
    }
    if (step.commands.ends) continue;
    const std::u16string target = engine::JumpTarget(step.parts, after);
    if (target.empty()) {  // no jump, or one with no target: on with the next line
      visit(step.next, after);
      continue;
    }
    // The step after a jump reads the empty stretch at the CR and goes on behind the line break.
    if (const std::int32_t found = map.Found(target); found != 0) {
      visit(static_cast<std::size_t>(found) + 1, after);
    }
  }
  return reached;
}

}  // namespace tessivel

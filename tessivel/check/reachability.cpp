#include "tessivel/check/reachability.h"

#include <cstdint>
#include <utility>

#include "engine/line_parts.h"
#include "engine/list_item.h"

namespace tessivel {
namespace {

using View = std::u16string_view;

constexpr std::uint32_t kNoPlace = 0xFFFFFFFFu;

// The set of flag values (bit f set: the flags f, bit 0 of f is FlagA) that `flags` become
// after a command part.
std::uint32_t After(std::uint32_t flags, const engine::CommandEffect& commands) {
  std::uint32_t after = 0;
  for (unsigned f = 0; f < 32; ++f) {
    if ((flags >> f) & 1u) after |= 1u << ((f | commands.on) & ~commands.off);
  }
  return after;
}

// The flag values of `flags` in which flag `flag` is on.
std::uint32_t WithFlagOn(std::uint32_t flags, int flag) {
  std::uint32_t on = 0;
  for (unsigned f = 0; f < 32; ++f) {
    if (((flags >> f) & 1u) && ((f >> flag) & 1u)) on |= 1u << f;
  }
  return on;
}

// The places a step may read from, each with the flag values it has been reached with: a line's
// start (most of them) or a place inside a line where a choice goes on. The second kind sits in
// a small open-addressed table of its own, so the whole costs a few bytes a line.
class Places {
 public:
  explicit Places(std::size_t lines) : m_lineFlags(lines, 0) {}

  // A step is to read from `pos` (0-based) in line `line` with the flag values `flags`.
  void Reach(std::size_t line, std::size_t pos, bool lineStart, std::uint32_t flags) {
    if (lineStart) {
      const std::uint32_t added = flags & ~m_lineFlags[line - 1];
      if (added == 0) return;
      m_lineFlags[line - 1] |= added;
      m_pendingLine.push_back({static_cast<std::uint32_t>(line), kNoPlace, added});
      return;
    }
    Inside& inside = InsideAt(static_cast<std::uint32_t>(pos));
    const std::uint32_t added = flags & ~inside.flags;
    if (added == 0) return;
    inside.flags |= added;
    m_pendingLine.push_back({static_cast<std::uint32_t>(line), inside.pos, added});
  }

  struct Pending {
    std::uint32_t line;
    std::uint32_t pos;  // kNoPlace for the line's start
    std::uint32_t flags;
  };
  bool Next(Pending& next) {
    if (m_pendingLine.empty()) return false;
    next = m_pendingLine.back();
    m_pendingLine.pop_back();
    return true;
  }

 private:
  struct Inside {
    std::uint32_t pos = kNoPlace;
    std::uint32_t flags = 0;
  };
  Inside& InsideAt(std::uint32_t pos) {
    if ((m_insideCount + 1) * 2 > m_inside.size()) Grow();
    const std::size_t mask = m_inside.size() - 1;
    for (std::size_t slot = Slot(pos, mask);; slot = (slot + 1) & mask) {
      if (m_inside[slot].pos == pos) return m_inside[slot];
      if (m_inside[slot].pos == kNoPlace) {
        ++m_insideCount;
        m_inside[slot].pos = pos;
        return m_inside[slot];
      }
    }
  }
  static std::size_t Slot(std::uint32_t pos, std::size_t mask) {
    return static_cast<std::size_t>((pos * 0x9E3779B97F4A7C15ULL) >> 32) & mask;
  }
  void Grow() {
    std::vector<Inside> old(m_inside.empty() ? 16 : m_inside.size() * 2);
    old.swap(m_inside);
    const std::size_t mask = m_inside.size() - 1;
    for (const Inside& inside : old) {
      if (inside.pos == kNoPlace) continue;
      std::size_t slot = Slot(inside.pos, mask);
      while (m_inside[slot].pos != kNoPlace) slot = (slot + 1) & mask;
      m_inside[slot] = inside;
    }
  }

  std::vector<std::uint32_t> m_lineFlags;
  std::vector<Inside> m_inside;
  std::size_t m_insideCount = 0;
  std::vector<Pending> m_pendingLine;
};

}  // namespace

std::vector<bool> ReachedLines(ScriptMap& map) {
  const std::size_t count = map.LineCount();
  const View script = map.Script();
  std::vector<bool> reached(count, false);
  if (count == 0) return reached;
  Places places(count);
  // Flags A to C start off; D and E keep what an earlier story left, either way.
  constexpr std::uint32_t kStart = (1u << 0) | (1u << 8) | (1u << 16) | (1u << 24);
  places.Reach(1, 0, true, kStart);

  // Where a step goes on with `flags`: behind the line break in front of the line a target
  // begins (the step after a jump reads the empty stretch at the CR first), or nowhere.
  const auto jump = [&](View target, std::uint32_t flags) {
    if (flags == 0) return;
    const TargetLines lines = map.LinesFoundBy(target);
    if (!lines.empty()) places.Reach(lines.front(), map.StartOf(lines.front()), true, flags);
  };
  Places::Pending step{};
  while (places.Next(step)) {
    std::size_t line = step.line;
    std::size_t pos = step.pos == kNoPlace ? map.StartOf(line) : step.pos;
    // A choice may go on at the LF of a line's own line end: the step then reads from there to
    // the next line's end, and counts as reading the line of that LF.
    std::size_t end = map.EndOf(line);
    if (pos > end) {
      if (line == count) continue;  // no line end behind it: nothing is read
      end = map.EndOf(line + 1);
    }
    reached[line - 1] = true;
    const engine::LineParts parts = engine::SplitLine(script.substr(pos, end - pos));
    const engine::CommandEffect commands = engine::ReadCommands(parts.commandPart);
    const std::uint32_t after = After(step.flags, commands);
    const std::size_t nextLine = pos > map.EndOf(line) ? line + 2 : line + 1;

    if (!parts.choiceList.empty()) {
      // While a choice is pending only the digits move the story on, the end word or not: each
      // goes on behind its target's text, inside the line it begins.
      for (int digit = 0; digit < kChoiceDigits; ++digit) {
        const View item = engine::ListItemView(parts.choiceList, digit);
        if (item.empty()) continue;
        const TargetLines lines = map.LinesFoundBy(item);
        if (lines.empty()) continue;
        const std::size_t entry = map.StartOf(lines.front()) + item.size();
        places.Reach(lines.front(), entry, entry == map.StartOf(lines.front()), after);
      }
      continue;
    }
    if (commands.ends) continue;
    const auto readOn = [&](std::uint32_t flags) {
      if (flags != 0 && nextLine <= count)
        places.Reach(nextLine, map.StartOf(nextLine), true, flags);
    };
    if (!parts.HasJump()) {
      readOn(after);
    } else if (parts.jumpFlag < 0) {
      if (parts.jumpTargets.empty()) {
        readOn(after);
      } else {
        jump(parts.jumpTargets, after);
      }
    } else {
      const std::uint32_t on = WithFlagOn(after, parts.jumpFlag);
      const std::uint32_t off = after & ~on;
      for (const auto& [index, flags] : {std::pair{0, on}, std::pair{1, off}}) {
        const View item = engine::ListItemView(parts.jumpTargets, index);
        if (item.empty()) {
          readOn(flags);
        } else {
          jump(item, flags);
        }
      }
    }
  }
  return reached;
}

}  // namespace tessivel

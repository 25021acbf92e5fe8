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

// The search itself: each place taken from the pending ones is read once for the flag values it
// was newly reached with, and the places that reading goes on to are reached in turn.
class Search {
 public:
  explicit Search(ScriptMap& map) : m_map(map), m_count(map.LineCount()), m_places(m_count) {}

  std::vector<bool> Run() {
    std::vector<bool> reached(m_count, false);
    if (m_count == 0) return reached;
    // Flags A to C start off; D and E keep what an earlier story left, either way.
    constexpr std::uint32_t kStart = (1u << 0) | (1u << 8) | (1u << 16) | (1u << 24);
    m_places.Reach(1, 0, true, kStart);
    Places::Pending step{};
    while (m_places.Next(step)) {
      if (const std::size_t line = Read(step); line != 0) reached[line - 1] = true;
    }
    return reached;
  }

 private:
  // Reads the stretch a step reads from `step`, reaching where it goes on; the line it counts as
  // reading, 0 when it reads none.
  std::size_t Read(const Places::Pending& step) {
    const std::size_t line = step.line;
    const std::size_t pos = step.pos == kNoPlace ? m_map.StartOf(line) : step.pos;
    // A line of display text alone, read from its start, reads on with the next line.
    if (pos == m_map.StartOf(line) && m_map.IsPlain(line)) {
      ReadOn(line + 1, step.flags);
      return line;
    }
    // A choice may go on at the LF of a line's own line end: the step then reads from there to
    // the next line's end, and counts as reading the line of that LF.
    std::size_t end = m_map.EndOf(line);
    if (pos > end) {
      if (line == m_count) return 0;  // no line end behind it: nothing is read
      end = m_map.EndOf(line + 1);
    }
    const engine::LineParts parts = engine::SplitLine(m_map.Script().substr(pos, end - pos));
    const engine::CommandEffect commands = engine::ReadCommands(parts.commandPart);
    const std::uint32_t after = After(step.flags, commands);
    if (!parts.choiceList.empty()) {
      Choose(parts, after);
    } else if (!commands.ends) {
      GoOn(parts, after, pos > m_map.EndOf(line) ? line + 2 : line + 1);
    }
    return line;
  }

  // While a choice is pending only the digits move the story on, the end word or not: each goes
  // on behind its target's text, inside the line it begins.
  void Choose(const engine::LineParts& parts, std::uint32_t after) {
    for (int digit = 0; digit < kChoiceDigits; ++digit) {
      const View item = engine::ListItemView(parts.choiceList, digit);
      if (item.empty()) continue;
      const TargetLines lines = m_map.LinesFoundBy(item);
      if (lines.empty()) continue;
      const std::size_t entry = m_map.StartOf(lines.front()) + item.size();
      m_places.Reach(lines.front(), entry, entry == m_map.StartOf(lines.front()), after);
    }
  }

  // A line that decides no choice: it reads on, or jumps, on a flag or not.
  void GoOn(const engine::LineParts& parts, std::uint32_t after, std::size_t nextLine) {
    if (!parts.HasJump()) {
      ReadOn(nextLine, after);
    } else if (parts.jumpFlag < 0) {
      if (parts.jumpTargets.empty()) {
        ReadOn(nextLine, after);
      } else {
        Jump(parts.jumpTargets, after);
      }
    } else {
      const std::uint32_t on = WithFlagOn(after, parts.jumpFlag);
      const std::uint32_t off = after & ~on;
      for (const auto& [index, flags] : {std::pair{0, on}, std::pair{1, off}}) {
        const View item = engine::ListItemView(parts.jumpTargets, index);
        if (item.empty()) {
          ReadOn(nextLine, flags);
        } else {
          Jump(item, flags);
        }
      }
    }
  }

  void ReadOn(std::size_t nextLine, std::uint32_t flags) {
    if (flags != 0 && nextLine <= m_count) {
      m_places.Reach(nextLine, m_map.StartOf(nextLine), true, flags);
    }
  }

  // Where a step goes on with `flags`: behind the line break in front of the line a target
  // begins (the step after a jump reads the empty stretch at the CR first), or nowhere.
  void Jump(View target, std::uint32_t flags) {
    if (flags == 0) return;
    const TargetLines lines = m_map.LinesFoundBy(target);
    if (!lines.empty()) m_places.Reach(lines.front(), m_map.StartOf(lines.front()), true, flags);
  }

  ScriptMap& m_map;
  const std::size_t m_count;
  Places m_places;
};

}  // namespace

std::vector<bool> ReachedLines(ScriptMap& map) { return Search(map).Run(); }

}  // namespace tessivel

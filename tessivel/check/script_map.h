#pragma once
// Where the lines of a script text lie, and which lines each jump or choice target finds: the
// lines behind a line break that begin with it, the first winning, as the engine's FindTarget
// finds them.
//
// Every target that a line names (the first five choice items, a jump's target or its two
// items) is known when the map is made: they are put in one flat table by a hash of their text,
// and each line is then walked once from its start, its prefixes' hashes looked up as it goes.
// So making the map costs time in proportion to the script, whatever its shape, and no sort; a
// target that no line names is looked up with FindTarget itself.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/line_parts.h"
#include "engine/list_item.h"

namespace tessivel {

// The digits 1 to 5: a line's first five choice items are what a reader can choose.
inline constexpr int kChoiceDigits = 5;

// Calls `visit` with every target a line names: the first five choice items, and, when the jump
// is taken (`withJump`: no end word stops the story first), the jump's whole target text or the
// first two items of a conditional jump's list; each unless empty.
template <typename Visit>
void ForEachTargetOf(const engine::LineParts& parts, bool withJump, Visit visit) {
  for (int index = 0; !parts.choiceList.empty() && index < kChoiceDigits; ++index) {
    if (const auto item = engine::ListItemView(parts.choiceList, index); !item.empty()) visit(item);
  }
  if (!withJump || !parts.HasJump()) return;
  if (parts.jumpFlag < 0) {
    if (!parts.jumpTargets.empty()) visit(parts.jumpTargets);
    return;
  }
  for (int index = 0; index < 2; ++index) {
    if (const auto item = engine::ListItemView(parts.jumpTargets, index); !item.empty())
      visit(item);
  }
}

// The lines a target finds: the first four of them in script order, and how many there are.
struct TargetLines {
  static constexpr std::size_t kKept = 4;
  std::uint32_t count = 0;
  std::array<std::uint32_t, kKept> first{};  // 1-based lines; the first `count` of them are set

  bool empty() const { return count == 0; }
  std::size_t front() const { return first[0]; }
  std::size_t size() const { return count; }
};

class ScriptMap {
 public:
  // `script` must outlive the map. Positions are kept in 32 bits: a script holds fewer than
  // 2^32 characters (the player's own positions are 31 bits).
  explicit ScriptMap(std::u16string_view script);

  std::u16string_view Script() const { return m_script; }
  // The lines that end in CR LF; a tail behind the last CR LF is never read and is no line.
  std::size_t LineCount() const { return m_starts.size(); }
  // 0-based start of line `line` (1-based) and of its CR LF.
  std::size_t StartOf(std::size_t line) const { return m_starts[line - 1]; }
  std::size_t EndOf(std::size_t line) const {
    return (line < m_starts.size() ? m_starts[line] : m_tailStart) - 2;
  }
  std::u16string_view TextOf(std::size_t line) const;
  // Whether line `line` holds no label and no marker ("??", "::", ">>"): it is all display text.
  bool IsPlain(std::size_t line) const { return (m_lineMarks[line - 1] & kMarkers) == 0; }
  // Whether line `line` holds a line feed (which ends no line of the script).
  bool HoldsLineFeed(std::size_t line) const { return (m_lineMarks[line - 1] & kFeed) != 0; }
  // SplitLine of the line; a plain one is not searched for its parts again.
  engine::LineParts PartsOf(std::size_t line) const;
  // The 1-based line that holds the 0-based position `pos`, its CR LF included; 0 for none.
  std::size_t LineAt(std::size_t pos) const;
  // Text behind the last CR LF: never shown, since a step needs a line end.
  std::u16string_view Tail() const { return m_script.substr(m_tailStart); }

  // The lines (2 and on) that begin with `target`, found behind a line break, in script order;
  // the first is the one the player goes to. Empty when no line does (the tail may still).
  TargetLines LinesFoundBy(std::u16string_view target) const;
  // FindTarget's answer for `target`: the 1-based position of the CR in front of the first line
  // found (or of the tail), or 0.
  std::int32_t Found(std::u16string_view target) const;
  // The first line (2 and on) that begins with `target` when the case of letters is ignored
  // (ASCII and full-width Latin letters); 0 when none does.
  std::size_t FirstLineIgnoringCase(std::u16string_view target);

 private:
  struct Target {
    std::uint64_t hash = 0;
    std::uint32_t offset = 0;  // its text in the script
    std::uint32_t length = 0;
    std::uint32_t parent = 0;   // 1 + the longest other target that begins it, or 0
    std::uint32_t foundAt = 0;  // 1 + the 0-based start of the first text that begins with it
    TargetLines lines;
    std::uint32_t foldedLine = 0;  // the first line that begins with it, case ignored
  };
  std::u16string_view TextOf(const Target& target) const {
    return m_script.substr(target.offset, target.length);
  }
  void Add(std::u16string_view text);
  void Grow();
  void LinkParents();
  // Calls `found` with the index of every target that `text` begins with, shortest first, for
  // the first `limit` characters of it.
  template <typename Visit>
  void Walk(std::u16string_view text, std::size_t limit, Visit found) const;
  void MatchIgnoringCase();
  const Target* Known(std::u16string_view target) const;

  // Whether some target begins with the character: most lines begin with none, and are not
  // walked.
  bool BeginsTarget(char16_t ch) const { return (m_firstChars[ch >> 6] >> (ch & 63)) & 1u; }

  std::u16string_view m_script;
  std::vector<std::uint32_t> m_starts;
  // Per line (index 0 is line 1): what the line holds, as bits.
  static constexpr std::uint8_t kMarkers = 1;  // a character of a marker, or a "[" in front
  static constexpr std::uint8_t kFeed = 2;     // a line feed
  std::vector<std::uint8_t> m_lineMarks;
  std::array<std::uint64_t, 0x10000 / 64> m_firstChars{};
  std::uint32_t m_tailStart = 0;

  std::vector<Target> m_targets;
  std::vector<std::uint32_t> m_slots;  // 1 + index into m_targets, 0 for a free slot
  std::vector<bool> m_lengths;         // whether some target has this length
  std::size_t m_longest = 0;           // the longest target's length
  bool m_foldedDone = false;
};

}  // namespace tessivel

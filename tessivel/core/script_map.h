#pragma once
// Where the lines of a script text lie, and which lines each jump or choice target finds: the
// lines behind a line break that begin with it, the first winning, as the engine's FindTarget
// finds them. The lines are kept sorted by their text, so a look-up costs a binary search, not
// a pass over the script; a target holding a CR, which can reach past its line, is looked up
// with FindTarget itself.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessivel {

class ScriptMap {
 public:
  // `script` must outlive the map.
  explicit ScriptMap(std::u16string_view script);

  std::u16string_view Script() const { return m_script; }
  // The lines that end in CR LF; a tail behind the last CR LF is never read and is no line.
  std::size_t LineCount() const { return m_starts.size(); }
  // 0-based start of line `line` (1-based) and of its CR LF.
  std::size_t StartOf(std::size_t line) const { return m_starts[line - 1]; }
  std::size_t EndOf(std::size_t line) const { return m_ends[line - 1]; }
  std::u16string_view TextOf(std::size_t line) const;
  // The 1-based line that holds the 0-based position `pos`, its CR LF included; 0 for none.
  std::size_t LineAt(std::size_t pos) const;
  // Text behind the last CR LF: never shown, since a step needs a line end.
  std::u16string_view Tail() const { return m_script.substr(m_tailStart); }

  // The 1-based lines that begin with `target` (found behind a line break), in script order;
  // the first is the one the player goes to. Empty when the target is not found.
  const std::vector<std::size_t>& LinesFoundBy(std::u16string_view target);
  // FindTarget's answer for `target`: the 1-based position of the CR in front of the first line
  // found, or 0.
  std::int32_t Found(std::u16string_view target);
  // The first line (2 and on) that begins with `target` when the case of letters is ignored
  // (ASCII and full-width Latin letters); 0 when none does.
  std::size_t FirstLineIgnoringCase(std::u16string_view target) const;

 private:
  struct Lookup {
    std::int32_t first = 0;
    std::vector<std::size_t> lines;
  };
  const Lookup& LookUp(std::u16string_view target);
  // The text that a target behind the line break in front of `line` is compared with.
  std::u16string_view Searched(std::size_t line) const;

  std::u16string_view m_script;
  std::vector<std::size_t> m_starts;
  std::vector<std::size_t> m_ends;
  std::vector<std::size_t> m_sorted;  // lines 2 and on, and the tail as the last line + 1
  std::size_t m_tailStart = 0;
  std::unordered_map<std::u16string, Lookup> m_lookups;
};

}  // namespace tessivel

/*
 * Splits a script at its CR LF line ends and answers which lines a target begins and where it is
 * first found. The constructor records the line bounds and sorts the line numbers by text; LookUp
 * searches that order and stores its result, from which LinesFoundBy and Found each hand out one
 * half. Lines count from 1 and offsets from 0, and a line or found position of 0 means none.
 */
#include "tessivel/core/script_map.h"

#include <algorithm>

#include "player/engine/stepping.h"

namespace tessivel {

ScriptMap::ScriptMap(std::u16string_view script) : m_script(script) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = script.find(u"\r\n", start);
    if (end == std::u16string_view::npos) break;
    m_starts.push_back(start);
    m_ends.push_back(end);
    start = end + 2;
  }
  m_tailStart = start;
  for (std::size_t line = 2; line <= m_starts.size() + 1; ++line) m_sorted.push_back(line);
  std::sort(m_sorted.begin(), m_sorted.end(),
            [this](std::size_t a, std::size_t b) { return Searched(a) < Searched(b); });
}

std::u16string_view ScriptMap::Searched(std::size_t line) const {
  return line > m_starts.size() ? Tail() : TextOf(line);
}

std::u16string_view ScriptMap::TextOf(std::size_t line) const {
  return m_script.substr(StartOf(line), EndOf(line) - StartOf(line));
}

std::size_t ScriptMap::LineAt(std::size_t pos) const {
  const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), pos);
  if (after == m_starts.begin()) return 0;
  const auto line = static_cast<std::size_t>(after - m_starts.begin());
  return pos <= EndOf(line) + 1 ? line : 0;
}

const ScriptMap::Lookup& ScriptMap::LookUp(std::u16string_view target) {
  const std::u16string key(target);
  if (const auto known = m_lookups.find(key); known != m_lookups.end()) return known->second;
  Lookup lookup;
  if (target.find(u'\r') != std::u16string_view::npos) {
    // A target holding a CR may run over a line end, which the sorted single lines cannot show, so
    // the script itself is searched.
    lookup.first = engine::FindTarget(m_script, target);
    std::size_t from = 0;
    for (std::int32_t found = lookup.first; found != 0;) {
      // The result is 1-based within the searched rest: from 0 and found 3 put the CR at offset 2
      // and the line at 4. Going on from offset 3 keeps the same CR from being found again.
      const std::size_t cr = from + static_cast<std::size_t>(found) - 1;
      if (const std::size_t line = LineAt(cr + 2); line != 0) lookup.lines.push_back(line);
      from = cr + 1;
      found = engine::FindTarget(m_script.substr(from), target);
    }
  } else {
    // Without a CR the target cannot reach past its line: it is found behind exactly those line
    // breaks whose line begins with it.
    auto at = std::lower_bound(
        m_sorted.begin(), m_sorted.end(), target,
        [this](std::size_t line, std::u16string_view t) { return Searched(line) < t; });
    std::vector<std::size_t> matches;
    // In sorted order the texts that begin with the target stand together, starting at the lower
    // bound.
    for (; at != m_sorted.end() && Searched(*at).starts_with(target); ++at) matches.push_back(*at);
    // Back from text order to script order, so that the front is the earliest match.
    std::sort(matches.begin(), matches.end());
    if (!matches.empty()) {
      const std::size_t start =
          matches.front() > m_starts.size() ? m_tailStart : StartOf(matches.front());
      lookup.first = static_cast<std::int32_t>(start - 1);  // the CR in front, 1-based
    }
    // A match in the tail counts for the first position but is not listed as a line.
    for (const std::size_t line : matches) {
      if (line <= m_starts.size()) lookup.lines.push_back(line);
    }
  }
  return m_lookups.emplace(key, std::move(lookup)).first->second;
}

const std::vector<std::size_t>& ScriptMap::LinesFoundBy(std::u16string_view target) {
  return LookUp(target).lines;
}

namespace {

// Folds ASCII and full-width capitals only, one unit to one unit.
char16_t Folded(char16_t ch) {
  if (ch >= u'A' && ch <= u'Z') return static_cast<char16_t>(ch - u'A' + u'a');
  if (ch >= u'\uFF21' && ch <= u'\uFF3A') return static_cast<char16_t>(ch - u'\uFF21' + u'\uFF41');
  return ch;
}

}  // namespace

std::size_t ScriptMap::FirstLineIgnoringCase(std::u16string_view target) const {
  for (std::size_t line = 2; line <= LineCount(); ++line) {
    // The CR of the line end may close a target too, as the search for CR LF and the target finds.
    const std::u16string_view text =
        m_script.substr(StartOf(line), EndOf(line) - StartOf(line) + 1);
    if (text.size() < target.size()) continue;
    std::size_t i = 0;
    while (i < target.size() && Folded(text[i]) == Folded(target[i])) ++i;
    if (i == target.size()) return line;
  }
  return 0;
}

std::int32_t ScriptMap::Found(std::u16string_view target) { return LookUp(target).first; }

}  // namespace tessivel

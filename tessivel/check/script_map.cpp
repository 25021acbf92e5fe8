#include "tessivel/check/script_map.h"

#include <algorithm>
#include <cstring>

#include "engine/line_parts.h"
#include "engine/list_item.h"
#include "engine/stepping.h"

namespace tessivel {
namespace {

using View = std::u16string_view;

// Texts are hashed as polynomials modulo the prime 2^61 - 1, so that a line's prefixes are
// hashed one character at a time as it is walked.
constexpr std::uint64_t kPrime = (std::uint64_t{1} << 61) - 1;
constexpr std::uint64_t kBase = 0x1F2E3D4C5B6A798ULL % kPrime;

__extension__ using Wide = unsigned __int128;

std::uint64_t HashOn(std::uint64_t hash, char16_t ch) {
  const Wide product = static_cast<Wide>(hash) * kBase;
  std::uint64_t next = static_cast<std::uint64_t>(product & kPrime) +
                       static_cast<std::uint64_t>(product >> 61) + ch + 1;
  while (next >= kPrime) next -= kPrime;
  return next;
}

std::uint64_t HashOf(View text) {
  std::uint64_t hash = 0;
  for (const char16_t ch : text) hash = HashOn(hash, ch);
  return hash;
}

std::size_t SlotOf(std::uint64_t hash, std::size_t length, std::size_t mask) {
  return static_cast<std::size_t>(
             (hash ^ (length * 0x9E3779B97F4A7C15ULL)) * 0xBF58476D1CE4E5B9ULL >> 32) &
         mask;
}

char16_t Folded(char16_t ch) {
  if (ch >= u'A' && ch <= u'Z') return static_cast<char16_t>(ch - u'A' + u'a');
  if (ch >= u'\uFF21' && ch <= u'\uFF3A') return static_cast<char16_t>(ch - u'\uFF21' + u'\uFF41');
  return ch;
}

bool EqualIgnoringCase(View a, View b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Folded(a[i]) != Folded(b[i])) return false;
  }
  return true;
}

// Whether one of the four units at `units` is below 64: the units as the lanes of one word, a
// lane of which is zero once its low six bits are taken off exactly when the unit is below 64.
bool AnyBelow64(const char16_t* units) {
  std::uint64_t word;
  std::memcpy(&word, units, sizeof word);
  const std::uint64_t high = word & 0xFFC0FFC0FFC0FFC0ULL;
  return ((high - 0x0001000100010001ULL) & ~high & 0x8000800080008000ULL) != 0;
}

}  // namespace

template <typename Visit>
void ScriptMap::Walk(View text, std::size_t limit, Visit found) const {
  limit = std::min({limit, text.size(), m_longest});
  const std::size_t mask = m_slots.size() - 1;
  std::size_t last = 0;  // 1 + the longest target found so far to begin the text
  std::size_t lastLength = 0;
  std::uint64_t hash = 0;
  for (std::size_t length = 1; length <= limit; ++length) {
    hash = HashOn(hash, text[length - 1]);
    if (!m_lengths[length]) continue;
    for (std::size_t slot = SlotOf(hash, length, mask); m_slots[slot] != 0;
         slot = (slot + 1) & mask) {
      const Target& target = m_targets[m_slots[slot] - 1];
      if (target.hash != hash || target.length != length || target.parent != last) continue;
      if (text.substr(lastLength, length - lastLength) !=
          m_script.substr(target.offset + lastLength, length - lastLength)) {
        continue;
      }
      last = m_slots[slot];
      lastLength = length;
      found(last - 1);
      break;
    }
  }
}

ScriptMap::ScriptMap(View script) : m_script(script) {
  // The lines and, in the same pass, whether each holds a character that may make a marker or
  // a line feed; a line that holds no marker and begins with no "[" is all display text. Every
  // target that a line names (none, for display text) is added while the line is at hand.
  m_slots.assign(64, 0);
  const char16_t* const units = script.data();
  std::size_t start = 0;
  std::uint8_t marks = 0;
  for (std::size_t i = 0; i + 1 < script.size(); ++i) {
    // Four units at a time while none of them is below 64, as in Japanese text nearly all are.
    while (i + 5 < script.size() && !AnyBelow64(units + i)) i += 4;
    const char16_t ch = units[i];
    if (ch > u'?') continue;  // CR, LF, ':', '>' and '?' are below 64, as is every space
    if (ch == u'\r') {
      if (units[i + 1] != u'\n') continue;
      std::size_t first = start;
      while (first < i && units[first] == u' ') ++first;
      if (first < i && units[first] == u'[') marks |= kMarkers;
      m_starts.push_back(static_cast<std::uint32_t>(start));
      m_lineMarks.push_back(marks);
      if ((marks & kMarkers) != 0) {
        ForEachTargetOf(engine::SplitLine(script.substr(start, i - start)), true,
                        [&](View item) { Add(item); });
      }
      start = i + 2;
      marks = 0;
      ++i;
    } else if (ch == u'?' || ch == u':' || ch == u'>') {
      marks |= kMarkers;
    } else if (ch == u'\n') {
      marks |= kFeed;
    }
  }
  m_tailStart = static_cast<std::uint32_t>(start);
  m_lengths.assign(m_longest + 1, false);
  for (const Target& target : m_targets) {
    m_lengths[target.length] = true;
    const char16_t first = m_script[target.offset];
    m_firstChars[first >> 6] |= std::uint64_t{1} << (first & 63);
  }
  LinkParents();

  // Each line is searched behind the line break in front of it, with its own CR: a target that
  // ends in a CR begins a line that ends where the target does. The tail has no line end.
  const auto count = [&](std::size_t target, std::uint32_t line, std::uint32_t at) {
    Target& found = m_targets[target];
    if (found.foundAt == 0) found.foundAt = at + 1;
    if (line == 0) return;
    if (found.lines.count < TargetLines::kKept) found.lines.first[found.lines.count] = line;
    ++found.lines.count;
  };
  for (std::size_t line = 2; line <= LineCount(); ++line) {
    if (!BeginsTarget(m_script[StartOf(line)])) continue;
    const View text = m_script.substr(StartOf(line), EndOf(line) - StartOf(line) + 1);
    Walk(text, text.size(), [&](std::size_t target) {
      count(target, static_cast<std::uint32_t>(line), static_cast<std::uint32_t>(StartOf(line)));
    });
  }
  if (LineCount() > 0) {
    Walk(Tail(), Tail().size(), [&](std::size_t target) { count(target, 0, m_tailStart); });
  }
}

void ScriptMap::Add(View text) {
  if ((m_targets.size() + 1) * 2 > m_slots.size()) Grow();
  const std::uint64_t hash = HashOf(text);
  const std::size_t mask = m_slots.size() - 1;
  for (std::size_t slot = SlotOf(hash, text.size(), mask);; slot = (slot + 1) & mask) {
    if (m_slots[slot] == 0) {
      Target target;
      target.hash = hash;
      target.offset = static_cast<std::uint32_t>(text.data() - m_script.data());
      target.length = static_cast<std::uint32_t>(text.size());
      m_targets.push_back(target);
      m_slots[slot] = static_cast<std::uint32_t>(m_targets.size());
      m_longest = std::max(m_longest, text.size());
      return;
    }
    const Target& known = m_targets[m_slots[slot] - 1];
    if (known.hash == hash && known.length == text.size() && TextOf(known) == text) return;
  }
}

void ScriptMap::Grow() {
  std::vector<std::uint32_t> slots(m_slots.size() * 2, 0);
  const std::size_t mask = slots.size() - 1;
  for (std::size_t index = 0; index < m_targets.size(); ++index) {
    std::size_t slot = SlotOf(m_targets[index].hash, m_targets[index].length, mask);
    while (slots[slot] != 0) slot = (slot + 1) & mask;
    slots[slot] = static_cast<std::uint32_t>(index + 1);
  }
  m_slots.swap(slots);
}

// A target's parent is the longest other target that begins it. Walking a text, a target of
// length L can begin it only if its parent was the last target found to begin it, so only the
// characters behind the parent need comparing: each character of a text is compared once at
// the most, however many targets begin with one another. The parents are found the same way,
// shorter targets first (by a count of the lengths, not a sort).
void ScriptMap::LinkParents() {
  std::vector<std::uint32_t> byLength(m_longest + 2, 0);
  for (const Target& target : m_targets) ++byLength[target.length + 1];
  for (std::size_t length = 1; length < byLength.size(); ++length) {
    byLength[length] += byLength[length - 1];
  }
  std::vector<std::uint32_t> order(m_targets.size());
  for (std::size_t index = 0; index < m_targets.size(); ++index) {
    order[byLength[m_targets[index].length]++] = static_cast<std::uint32_t>(index);
  }
  for (const std::uint32_t index : order) {
    std::size_t parent = 0;
    const View text = TextOf(m_targets[index]);
    Walk(text, text.size() - 1, [&](std::size_t target) { parent = target + 1; });
    m_targets[index].parent = static_cast<std::uint32_t>(parent);
  }
}

const ScriptMap::Target* ScriptMap::Known(View target) const {
  if (target.empty() || target.size() > m_longest) return nullptr;
  const std::uint64_t hash = HashOf(target);
  const std::size_t mask = m_slots.size() - 1;
  for (std::size_t slot = SlotOf(hash, target.size(), mask); m_slots[slot] != 0;
       slot = (slot + 1) & mask) {
    const Target& known = m_targets[m_slots[slot] - 1];
    if (known.hash == hash && known.length == target.size() && TextOf(known) == target) {
      return &known;
    }
  }
  return nullptr;
}

std::u16string_view ScriptMap::TextOf(std::size_t line) const {
  return m_script.substr(StartOf(line), EndOf(line) - StartOf(line));
}

engine::LineParts ScriptMap::PartsOf(std::size_t line) const {
  const View text = TextOf(line);
  if (!IsPlain(line)) return engine::SplitLine(text);
  engine::LineParts parts;
  parts.line = engine::Trim(text);
  parts.display = parts.line;
  return parts;
}

std::size_t ScriptMap::LineAt(std::size_t pos) const {
  const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), pos);
  if (after == m_starts.begin()) return 0;
  const auto line = static_cast<std::size_t>(after - m_starts.begin());
  return pos <= EndOf(line) + 1 ? line : 0;
}

TargetLines ScriptMap::LinesFoundBy(View target) const {
  if (const Target* known = Known(target)) return known->lines;
  // A text that no line names as a target: each line looked at in turn.
  TargetLines lines;
  for (std::size_t line = 2; line <= LineCount(); ++line) {
    if (!m_script.substr(StartOf(line), EndOf(line) - StartOf(line) + 1).starts_with(target)) {
      continue;
    }
    if (lines.count < TargetLines::kKept)
      lines.first[lines.count] = static_cast<std::uint32_t>(line);
    ++lines.count;
  }
  return lines;
}

std::int32_t ScriptMap::Found(View target) const {
  if (const Target* known = Known(target)) {
    return static_cast<std::int32_t>(known->foundAt == 0 ? 0 : known->foundAt - 2);
  }
  return engine::FindTarget(m_script, target);
}

void ScriptMap::MatchIgnoringCase() {
  m_foldedDone = true;
  // Only the targets that begin no line are looked for, in a table of their own by the hash of
  // their letters folded; a target is compared once it is found, and not looked at again.
  std::vector<std::uint32_t> slots(64, 0);
  std::vector<std::uint64_t> hashes(m_targets.size(), 0);
  std::vector<bool> lengths(m_longest + 1, false);
  std::size_t wanted = 0;
  std::size_t longest = 0;
  for (std::size_t index = 0; index < m_targets.size(); ++index) {
    if (!m_targets[index].lines.empty()) continue;
    ++wanted;
    longest = std::max<std::size_t>(longest, m_targets[index].length);
    lengths[m_targets[index].length] = true;
    for (const char16_t ch : TextOf(m_targets[index]))
      hashes[index] = HashOn(hashes[index], Folded(ch));
  }
  if (wanted == 0) return;
  while (slots.size() < wanted * 2) slots.resize(slots.size() * 2);
  const std::size_t mask = slots.size() - 1;
  for (std::size_t index = 0; index < m_targets.size(); ++index) {
    if (!m_targets[index].lines.empty()) continue;
    std::size_t slot = SlotOf(hashes[index], m_targets[index].length, mask);
    while (slots[slot] != 0) slot = (slot + 1) & mask;
    slots[slot] = static_cast<std::uint32_t>(index + 1);
  }
  for (std::size_t line = 2; line <= LineCount(); ++line) {
    const View text = m_script.substr(StartOf(line), EndOf(line) - StartOf(line) + 1);
    const std::size_t limit = std::min(text.size(), longest);
    std::uint64_t hash = 0;
    for (std::size_t length = 1; length <= limit; ++length) {
      hash = HashOn(hash, Folded(text[length - 1]));
      if (!lengths[length]) continue;
      for (std::size_t slot = SlotOf(hash, length, mask); slots[slot] != 0;
           slot = (slot + 1) & mask) {
        Target& target = m_targets[slots[slot] - 1];
        if (target.foldedLine != 0 || hashes[slots[slot] - 1] != hash || target.length != length)
          continue;
        if (EqualIgnoringCase(text.substr(0, length), TextOf(target))) {
          target.foldedLine = static_cast<std::uint32_t>(line);
        }
      }
    }
  }
}

std::size_t ScriptMap::FirstLineIgnoringCase(View target) {
  if (!m_foldedDone) MatchIgnoringCase();
  if (const Target* known = Known(target); known != nullptr && known->lines.empty()) {
    return known->foldedLine;
  }
  for (std::size_t line = 2; line <= LineCount(); ++line) {
    const View text = m_script.substr(StartOf(line), EndOf(line) - StartOf(line) + 1);
    if (text.size() >= target.size() && EqualIgnoringCase(text.substr(0, target.size()), target)) {
      return line;
    }
  }
  return 0;
}

}  // namespace tessivel

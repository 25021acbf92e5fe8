#include "engine/step_record.h"

#include <algorithm>
#include <cstdint>

namespace engine {
namespace {

using View = std::u16string_view;

constexpr unsigned kTitleLengthBits = 13;
constexpr unsigned kChoiceLengthBits = 11;

// Where `text` lies in `script` when it is a view into it, as an offset.
bool OffsetIn(View script, View text, std::size_t& offset) {
  const auto first = reinterpret_cast<std::uintptr_t>(script.data());
  const auto at = reinterpret_cast<std::uintptr_t>(text.data());
  if (at < first || at > first + script.size() * sizeof(char16_t)) return false;
  offset = (at - first) / sizeof(char16_t);
  return offset + text.size() <= script.size();
}

bool Fits(std::size_t value, unsigned bits) { return value < (std::size_t{1} << bits); }

}  // namespace

StepRecord::StepRecord(std::size_t bound) : m_bound(std::max<std::size_t>(bound, 1)) {}

void StepRecord::Clear() {
  m_entries.clear();
  m_copies.clear();
  m_firstCopy = 0;
}

void StepRecord::Start(const StoryState& state, View title, bool labelLine) {
  Clear();
  m_entries.push_back(Make(state, title));
  m_entries.back().labelLine = labelLine ? 1 : 0;
}

bool StepRecord::Add(const StoryState& state, View title, bool labelLine) {
  if (m_entries.empty()) {
    Start(state, title, labelLine);
    return true;
  }
  const std::size_t copies = m_copies.size();
  Entry entry = Make(state, title);
  entry.labelLine = labelLine ? 1 : 0;
  if (Same(entry, m_entries.back(), state.ScriptText)) {
    while (m_copies.size() > copies) m_copies.pop_back();
    return false;
  }
  m_entries.push_back(entry);
  if (m_entries.size() > m_bound) DropFront();
  return true;
}

bool StepRecord::Back(StoryState& state, View& title) {
  if (m_entries.size() < 2) return false;
  DropBack();
  const Entry& entry = m_entries.back();
  state.ScriptPos = entry.pos;
  state.ChoiceList = Choice(entry, state.ScriptText);
  SetFlagsOn(state, entry.flags);
  title = Title(entry, state.ScriptText);
  return true;
}

std::size_t StepRecord::StepsBackToLabel() const {
  if (m_entries.size() < 2) return 0;
  const std::size_t last = m_entries.size() - 1;
  // The line shown now is not looked at: when it began with a label, PageUp goes to the label
  // before it, and when it did not, to the label that began its scene: the last one before it
  // either way.
  std::size_t at = last;
  while (at-- > 0) {
    if (m_entries[at].labelLine != 0) return last - at;
  }
  return last;
}

StepRecord::Entry StepRecord::Make(const StoryState& state, View title) {
  const View script = state.ScriptText;
  Entry entry{};
  entry.pos = state.ScriptPos;
  entry.flags = FlagsOn(state) & 0x1Fu;

  // The engine shows a part of the line it read, so the title is a view into the script.
  std::size_t titleAt = 0;
  const bool titleInScript = OffsetIn(script, title, titleAt);
  if (titleInScript && Fits(title.size(), kTitleLengthBits)) {
    entry.titleAt = static_cast<std::uint32_t>(titleAt);
    entry.titleLength = static_cast<std::uint32_t>(title.size()) & ((1u << kTitleLengthBits) - 1);
  } else {
    entry.titleCopied = 1;
    entry.titleAt = Copy(title);
  }

  // A choice list is a copy of the end of the line whose question is the title: found behind it.
  const View choice = state.ChoiceList;
  if (choice.empty()) return entry;
  if (titleInScript && Fits(choice.size(), kChoiceLengthBits)) {
    const std::size_t from = titleAt + title.size();
    const std::size_t lineEnd = std::min(script.find(u"\r\n", from), script.size());
    const std::size_t found = script.substr(0, lineEnd).find(choice, from);
    if (found != View::npos) {
      entry.choiceAt = static_cast<std::uint32_t>(found);
      entry.choiceLength =
          static_cast<std::uint32_t>(choice.size()) & ((1u << kChoiceLengthBits) - 1);
      return entry;
    }
  }
  entry.choiceCopied = 1;
  entry.choiceAt = Copy(choice);
  return entry;
}

std::uint32_t StepRecord::Copy(View text) {
  m_copies.emplace_back(text);
  return m_firstCopy + static_cast<std::uint32_t>(m_copies.size() - 1);
}

View StepRecord::Title(const Entry& entry, View script) const {
  if (entry.titleCopied != 0) return m_copies[entry.titleAt - m_firstCopy];
  return script.substr(entry.titleAt, entry.titleLength);
}

View StepRecord::Choice(const Entry& entry, View script) const {
  if (entry.choiceCopied != 0) return m_copies[entry.choiceAt - m_firstCopy];
  return script.substr(entry.choiceAt, entry.choiceLength);
}

bool StepRecord::Same(const Entry& a, const Entry& b, View script) const {
  return a.pos == b.pos && a.flags == b.flags && Title(a, script) == Title(b, script) &&
         Choice(a, script) == Choice(b, script);
}

void StepRecord::DropFront() {
  const Entry& entry = m_entries.front();
  for (const bool copied : {entry.titleCopied != 0, entry.choiceCopied != 0}) {
    if (!copied) continue;
    m_copies.pop_front();
    ++m_firstCopy;
  }
  m_entries.pop_front();
}

void StepRecord::DropBack() {
  const Entry& entry = m_entries.back();
  for (const bool copied : {entry.choiceCopied != 0, entry.titleCopied != 0}) {
    if (copied) m_copies.pop_back();
  }
  m_entries.pop_back();
}

}  // namespace engine

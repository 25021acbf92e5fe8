#pragma once
// The record of the steps a reader took through one story, so that Up can take them back one at
// a time: each entry is the state a step left (ScriptPos, ChoiceList, the five flags) and the
// title it showed, and whether the line it showed began with a label (a scene's or a chapter's
// first line, which PageUp goes back to).
//
// An entry costs 16 bytes: the title and the choice list are kept as their place in the script
// text, which holds them both in all but odd cases (a choice carried over from another story, a
// title the engine did not set); only those are copied. The record keeps a bounded number of
// steps and drops the oldest beyond it.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "engine/story_state.h"

namespace engine {

class StepRecord {
 public:
  static constexpr std::size_t kDefaultBound = 100'000;

  // `bound`: the most entries kept, the first line's included (at least 1).
  explicit StepRecord(std::size_t bound = kDefaultBound);

  // A story was opened (or taken up again where the reader stopped): the record starts afresh
  // with the state it shows. `labelLine`: the line shown began with a label.
  void Start(const StoryState& state, std::u16string_view title, bool labelLine = false);
  // A step left `state` showing `title`. A step that changed nothing adds nothing: false.
  bool Add(const StoryState& state, std::u16string_view title, bool labelLine = false);
  // Takes the last step back: `state` gets the position, choice list and flags that the step
  // before left, and the title it showed is returned. Nothing when there is no step before (the
  // first entry is where the record started). The view stays valid until the record changes.
  bool Back(StoryState& state, std::u16string_view& title);
  // The steps that PageUp takes back, as many Backs: to the last entry whose line began with a
  // label; when that is the last entry itself, to the one before it; with none, to the first
  // entry. 0 when the record is at its first entry.
  std::size_t StepsBackToLabel() const;

  void Clear();
  std::size_t Size() const { return m_entries.size(); }

 private:
  // A text of the script by its place in it, or an index into m_copies.
  struct Entry {
    std::int32_t pos;
    std::uint32_t titleAt;
    std::uint32_t choiceAt;
    std::uint32_t titleLength : 13;
    std::uint32_t choiceLength : 11;
    std::uint32_t flags : 5;  // bit 0 is FlagA
    std::uint32_t titleCopied : 1;
    std::uint32_t choiceCopied : 1;
    std::uint32_t labelLine : 1;
  };
  static_assert(sizeof(Entry) == 16);

  // The entry for `state` and `title`, with copies made of what the script does not hold.
  Entry Make(const StoryState& state, std::u16string_view title);
  std::u16string_view Title(const Entry& entry, std::u16string_view script) const;
  std::u16string_view Choice(const Entry& entry, std::u16string_view script) const;
  bool Same(const Entry& a, const Entry& b, std::u16string_view script) const;
  std::uint32_t Copy(std::u16string_view text);
  void DropFront();
  void DropBack();

  std::size_t m_bound;
  std::deque<Entry> m_entries;
  std::deque<std::u16string> m_copies;
  std::uint32_t m_firstCopy = 0;  // the index of m_copies.front()
};

}  // namespace engine

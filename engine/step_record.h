#pragma once
// The record of the steps a reader took through one story, so that Up can take them back one at
// a time: each entry is the state a step left (ScriptPos, ChoiceList, the five flags) and the
// title it showed.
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
  // with the state it shows.
  void Start(const StoryState& state, std::u16string_view title);
  // A step left `state` showing `title`. A step that changed nothing adds nothing: false.
  bool Add(const StoryState& state, std::u16string_view title);
  // Takes the last step back: `state` gets the position, choice list and flags that the step
  // before left, and the title it showed is returned. Nothing when there is no step before (the
  // first entry is where the record started). The view stays valid until the record changes.
  bool Back(StoryState& state, std::u16string_view& title);

  void Clear();
  std::size_t Size() const { return m_entries.size(); }

 private:
  // A text of the script by its place in it, or an index into m_copies.
  struct Entry {
    std::int32_t pos;
    std::uint32_t titleAt;
    std::uint32_t choiceAt;
    std::uint32_t titleLength : 14;
    std::uint32_t choiceLength : 11;
    std::uint32_t flags : 5;  // bit 0 is FlagA
    std::uint32_t titleCopied : 1;
    std::uint32_t choiceCopied : 1;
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

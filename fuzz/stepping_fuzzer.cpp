// The stepping engine driven as the window drives it, by a random story and a random run of the
// Down arrow, the digit keys 1 to 5 and the open command. After every key the story state must be
// one the engine allows: ScriptPos 0, or a place a step may read from; flags 0 or -1; a pending
// choice and the title taken from one line of the story; and a stopped story stays as it is.
// Beside it a twin is driven by the same keys with every target looked for by a plain scan of
// the script (its text put in anew before each key, so nothing found before is kept): both must
// end each key alike. And the index of the story's labelled lines, that a long script looks its
// jumps up in, must answer every target cut from the story where a '[' stands as the scan does.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/label_index.h"
#include "engine/list_item.h"
#include "engine/stepping.h"
#include "engine/story_state.h"
#include "engine/title_sink.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/story_rules.h"

namespace {

using engine::StoryState;

// Pieces that stories are made of, so random stories hold labels, jumps, choices and flag words
// that find each other.
constexpr std::array<std::u16string_view, 40> kPieces{
    u"\r\n",    u"\r\n", u"\r\n", u"\r",  u"\n",   u" ",    u" ",      u"[",    u"]",    u"??",
    u"::",      u">>",   u">>A",  u">>B", u">>C",  u">>D",  u">>E",    u">>a",  u",",    u"AON",
    u"BON",     u"con",  u"DON",  u"EON", u"AOFF", u"boff", u"COFF",   u"DOFF", u"EOFF", u"END",
    u"weekend", u"[x]",  u"[y]",  u"x",   u"y",    u"あ",   u"\u3000", u"?",    u":",    u">"};

// The rest of the input, in order: either any UTF-16 units at all (pairs of bytes, low byte first,
// unpaired surrogates and NULs included) or one piece of kPieces per byte.
std::u16string StoryOf(FuzzedDataProvider& input, bool rawUnits) {
  const std::vector<std::uint8_t> bytes = input.ConsumeRemainingBytes<std::uint8_t>();
  std::u16string story;
  if (rawUnits) {
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
      story.push_back(static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8));
  } else {
    for (std::uint8_t byte : bytes) story += kPieces[byte % kPieces.size()];
  }
  return story;
}

class RecordedTitle : public engine::TitleSink {
 public:
  explicit RecordedTitle(const std::u16string& story) : m_story(story) {}
  void SetTitle(std::u16string_view title) override {
    CHECK(fuzz::IsTrimmedPartOfALine(title, m_story));
    m_title = title;
    ++m_sets;
  }
  const std::u16string& Text() const { return m_title; }
  std::size_t Sets() const { return m_sets; }

 private:
  const std::u16string& m_story;
  std::u16string m_title = u"Tessivel Ver.2.0";
  std::size_t m_sets = 0;
};

void CheckState(const StoryState& state) {
  fuzz::CheckPlaceAndFlags(state);
  CHECK(state.ChoiceList.empty() || fuzz::IsTrimmedPartOfALine(state.ChoiceList, state.ScriptText));
}

struct Snapshot {
  std::int32_t pos;
  std::u16string choices;
  std::array<std::int16_t, 5> flags;
  std::u16string title;
  bool operator==(const Snapshot&) const = default;
};

Snapshot SnapshotOf(const StoryState& state, const RecordedTitle& title) {
  return {state.ScriptPos,
          state.ChoiceList,
          {state.FlagA, state.FlagB, state.FlagC, state.FlagD, state.FlagE},
          title.Text()};
}

// What the window does for one step: the engine reads ScriptPos but never writes it.
void Step(StoryState& state, RecordedTitle& title) {
  const std::int32_t before = state.ScriptPos;
  const std::int32_t next = engine::StepScript(state, title);
  CHECK(state.ScriptPos == before);
  state.ScriptPos = next;
}

void Open(StoryState& state, RecordedTitle& title) {
  state.ScriptPos = 1;
  state.FlagA = state.FlagB = state.FlagC = engine::kFlagOff;
  if (state.IsStoryLoaded()) Step(state, title);
}

// Every target that begins at a '[' of the story, of up to 12 characters, and the index's answer
// for it against the scan's; a target the index leaves to the scan must be one without a label.
void CheckLabelIndex(std::u16string_view story) {
  const std::optional<engine::LabelIndex> index = engine::LabelIndex::Build(story);
  CHECK(index.has_value());
  for (std::size_t at = story.find(u'['); at != std::u16string_view::npos;
       at = story.find(u'[', at + 1)) {
    for (std::size_t size = 1; size <= 12 && at + size <= story.size(); ++size) {
      const std::u16string_view target = story.substr(at, size);
      const std::optional<std::int32_t> found = index->Find(story, target);
      const std::size_t close = target.find(u']');
      const bool labelled = close != std::u16string_view::npos &&
                            target.substr(0, close).find(u'\r') == std::u16string_view::npos;
      CHECK(found.has_value() == labelled);
      if (found.has_value()) CHECK(*found == engine::FindTarget(story, target));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Layout: the keys from the front, then the story; the last bytes give the number of keys and
  // the kind of story (see make_seeds.py).
  FuzzedDataProvider input(data, size);
  const auto keyCount = input.ConsumeIntegralInRange<std::size_t>(0, 300);
  const bool rawUnits = input.ConsumeBool();
  const std::vector<std::uint8_t> keys = input.ConsumeBytes<std::uint8_t>(keyCount);
  StoryState state;
  state.ScriptText = StoryOf(input, rawUnits);
  RecordedTitle title(state.ScriptText.Text());
  CheckLabelIndex(state.ScriptText);
  StoryState twin;
  twin.ScriptText = state.ScriptText.Text();
  RecordedTitle twinTitle(state.ScriptText.Text());
  // The key on the twin, a pending choice waiting as on the player.
  const auto onTwin = [&](std::uint8_t key) {
    twin.ScriptText = state.ScriptText.Text();
    const unsigned kind = key % 10u;
    if (kind < 4) {
      if (!twin.IsChoicePending() && twin.IsStoryLoaded()) Step(twin, twinTitle);
    } else if (kind < 9) {
      if (twin.IsChoicePending()) engine::ChooseItem(twin, twinTitle, static_cast<int>(kind - 4));
    } else {
      Open(twin, twinTitle);
    }
    CHECK(SnapshotOf(twin, twinTitle) == SnapshotOf(state, title));
  };

  Open(state, title);
  Open(twin, twinTitle);
  CheckState(state);
  for (std::uint8_t key : keys) {
    const Snapshot before = SnapshotOf(state, title);
    const unsigned kind = key % 10u;
    if (kind < 4) {  // Down
      // The window ignores Down while a choice waits.
      if (!state.IsChoicePending() && state.IsStoryLoaded()) Step(state, title);
      if (before.pos == 0) CHECK(SnapshotOf(state, title) == before);  // a stopped story stays
    } else if (kind < 9) {                                             // a digit key from 1 to 5
      if (!state.IsChoicePending()) {
        onTwin(key);
        continue;
      }
      const int index = static_cast<int>(kind - 4);
      const std::u16string item = engine::ListItem(state.ChoiceList, index);
      const bool answerable =
          !item.empty() && state.ScriptText.find(u"\r\n" + item) != std::u16string::npos;
      const std::size_t setsBefore = title.Sets();
      engine::ChooseItem(state, title, index);
      // An item that starts a line is answered with a step at once, which shows the rest of that
      // line, or finds no line end (the story's unended last line) and stops the story with the
      // choice answered; any other item leaves everything as it was.
      if (answerable) {
        CHECK(title.Sets() > setsBefore || (state.ScriptPos == 0 && state.ChoiceList.empty()));
      } else {
        CHECK(SnapshotOf(state, title) == before);
      }
    } else {  // the open command, with the same story again
      Open(state, title);
    }
    CheckState(state);
    onTwin(key);
  }
  return 0;
}

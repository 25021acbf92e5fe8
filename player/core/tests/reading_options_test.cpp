// The reading options through the window's handlers: --resume, --auto and --hide-key.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/reading_keys.h"
#include "place/place_keeper.h"
#include "player/core/auto_reading.h"
#include "player/core/main_form.h"
#include "player/core/tests/fake_window.h"
#include "player/core/tests/story_files.h"
#include "tests/support/nine_lines.h"
#include "tests/support/written_files.h"

namespace player {
namespace {

using engine::kVkDown;
using engine::kVkUp;
using testing::FakeWindow;
using namespace std::chrono_literals;

const std::string kStory = testing::EncodedStory(nine_lines::Lines());
constexpr std::uint16_t kDigit1 = 0x31;

// One run of the player: its state, window and handlers, keeping places in `folder`.
struct PlayerRun {
  FakeWindow window;
  engine::StoryState state;
  MainForm form{state, window};
  std::vector<std::string> lines;
  place::Keeper keeper;

  explicit PlayerRun(const std::string& folder)
      : keeper(place::PlaceStore(folder), [this](const place::Problem& problem) {
          lines.push_back(place::MessageOf(problem));
        }) {
    form.KeepPlaces(keeper);
  }
};

// Read to a pending choice and quit; the next run opens the story at that very line, the choice
// pending and the flag on, without showing the first line; once answered, it reads on.
TEST(Resume, TakesTheStoryUpWhereTheReaderStopped) {
  const testing::TempFolder folder;
  const std::string story = folder.Write("story.tvn", kStory);
  {
    PlayerRun first(folder.PathOf("state"));
    first.form.OpenNamedFile(story);
    first.form.Form_KeyDown(kVkDown);
    first.form.Form_KeyDown(kVkDown);
    ASSERT_EQ(first.window.title, "Go out?");
  }
  PlayerRun second(folder.PathOf("state"));
  second.form.OpenNamedFile(story);
  EXPECT_EQ(second.window.events,
            (std::vector<std::string>{"busy pointer", "title Now Loading...", "default pointer",
                                      "busy pointer", "title Now Loading...", "default pointer",
                                      "title Go out?"}));
  EXPECT_EQ(second.state.ScriptPos, 54);
  EXPECT_EQ(second.state.ChoiceList, u"[out],[stay]");
  EXPECT_EQ(second.state.FlagA, engine::kFlagOn);
  second.form.Form_KeyDown(kDigit1);
  EXPECT_EQ(second.window.title, "You go out.");
  second.form.Form_KeyDown(kVkUp);  // Up goes back as far as where the story was taken up
  second.form.Form_KeyDown(kVkUp);
  EXPECT_EQ(second.window.title, "Go out?");
  EXPECT_EQ(second.state.ChoiceList, u"[out],[stay]");
  EXPECT_EQ(second.lines, std::vector<std::string>{});
}

// A book's place is kept by its file, as a story's is: the next run with --book takes it up at
// the very line, the way back through Up starting there.
TEST(Resume, TakesABookUpWhereItsReaderStopped) {
  const testing::TempFolder folder;
  std::string text;
  for (const char* line : {"First line.", "Second line.", "Third line.", "Fourth line."}) {
    (text += line) += "\r\n";
  }
  const std::string book = folder.Write("book.txt", text);
  std::string shown;
  engine::StoryState left;
  {
    PlayerRun first(folder.PathOf("state"));
    first.form.ReadBooks();
    first.form.OpenNamedFile(book);
    first.form.Form_KeyDown(kVkDown);
    first.form.Form_KeyDown(kVkDown);
    shown = first.window.title;
    left = first.state;
  }
  PlayerRun second(folder.PathOf("state"));
  second.form.ReadBooks();
  second.form.OpenNamedFile(book);
  EXPECT_EQ(second.window.title, shown);
  EXPECT_EQ(second.state.ScriptPos, left.ScriptPos);
  EXPECT_EQ(second.state.ScriptText, left.ScriptText);
  EXPECT_EQ(second.lines, std::vector<std::string>{});
}

// A story changed since continues where the reader's steps lead in its new text, and says so
// once; one whose place was kept without its way (by the version before) starts at its
// beginning, and says so once. Either way the old place is gone.
TEST(Resume, AChangedStoryContinuesWhereTheStepsLead) {
  const struct {
    bool wayKept;
    const char* title;
    const char* told;
  } cases[] = {
      {true, "It pours.",
       "has changed since its place was kept: continued where its steps lead "
       "(1 of 1 taken)"},
      {false, "Evening.", "has changed since its place was kept: read from its beginning"},
  };
  for (const auto& c : cases) {
    const testing::TempFolder folder;
    const std::string story = folder.Write("story.tvn", kStory);
    {
      PlayerRun first(folder.PathOf("state"));
      first.form.OpenNamedFile(story);
      first.form.Form_KeyDown(kVkDown);
    }
    if (!c.wayKept) {
      const place::PlaceStore store(folder.PathOf("state"));
      const std::string file = store.PlaceFileOf(place::StoryPathOf(story));
      place::DecodedPlace kept = place::DecodePlace(Contents(file).value_or(""));
      ASSERT_EQ(kept.outcome, place::Decoded::kGood);
      std::string error;
      kept.place.trail.clear();
      ASSERT_TRUE(store.Save(kept.place, error)) << error;
    }
    folder.Write("story.tvn", testing::EncodedStory({u"Evening.", u"It pours. :: AON"}));
    PlayerRun second(folder.PathOf("state"));
    second.form.OpenNamedFile(story);
    EXPECT_EQ(second.window.title, c.title);
    ASSERT_EQ(second.lines.size(), 1u);
    EXPECT_NE(second.lines[0].find(c.told), std::string::npos) << second.lines[0];
    second.form.Form_KeyDown(kVkUp);
    EXPECT_EQ(second.window.title, "Evening.");
  }
}

struct TestClock {
  SteadyTime now{};
  std::function<SteadyTime()> Function() {
    return [this] { return now; };
  }
};

// Down by itself every interval by the test's own clock: it waits while a choice is pending and
// while the window is hidden, every step starts the wait again, and it stops at the end.
TEST(AutoReading, StepsOnTheClockAndWaitsWhereAReaderWould) {
  const testing::TempFolder folder;
  FakeWindow window;
  engine::StoryState state;
  MainForm form(state, window);
  TestClock clock;
  form.ReadOnByItself(1500ms, clock.Function());
  EXPECT_EQ(form.NextAutoStep(), std::nullopt);  // nothing loaded: it never opens a story itself
  window.answers.emplace_back(folder.Write("story.tvn", kStory));
  form.mnuFileOpen_Click();
  const SteadyTime start = clock.now;
  EXPECT_EQ(form.NextAutoStep(), start + 1500ms);

  const auto at = [&](std::chrono::milliseconds when) {
    clock.now = start + when;
    form.AutoStep();
    return window.title;
  };
  EXPECT_EQ(at(1499ms), "Morning.");
  EXPECT_EQ(at(1500ms), "It rains.");
  EXPECT_EQ(form.NextAutoStep(), start + 3000ms);
  clock.now = start + 2000ms;
  form.Form_KeyDown(kVkDown);  // the reader's own Down starts the wait again
  EXPECT_EQ(window.title, "Go out?");
  EXPECT_EQ(form.NextAutoStep(), std::nullopt);  // waits for the answer
  EXPECT_EQ(at(60'000ms), "Go out?");
  form.Form_KeyDown(kDigit1);
  EXPECT_EQ(form.NextAutoStep(), start + 61'500ms);
  EXPECT_EQ(at(61'500ms), "You walk on.");
  clock.now = start + 62'000ms;
  form.Form_KeyDown(kVkUp);  // Up restarts the wait too
  EXPECT_EQ(window.title, "You go out.");
  EXPECT_EQ(form.NextAutoStep(), start + 63'500ms);

  clock.now = start + 63'000ms;
  form.WindowHidden(true);
  EXPECT_EQ(form.NextAutoStep(), std::nullopt);
  EXPECT_EQ(at(90'000ms), "You go out.");
  form.WindowHidden(false);  // shown again at 90 s: a whole interval from then
  EXPECT_EQ(form.NextAutoStep(), start + 91'500ms);
  std::vector<std::string> titles;
  for (int step = 1; step <= 8; ++step) titles.push_back(at(90'000ms + step * 1500ms));
  EXPECT_EQ(titles,
            (std::vector<std::string>{"You walk on.", "", "A fork.", "", "The road is wet.",
                                      "The road is wet.", "The road is wet.", "The road is wet."}));
  EXPECT_EQ(form.NextAutoStep(), std::nullopt);  // the end
}

// While the open command's dialog or a box is up nothing is due: the timer firing inside the
// dialog's own loop must not read on in the story being replaced.
TEST(AutoReading, NeverStepsWhileADialogOrBoxIsUp) {
  const testing::TempFolder folder;
  FakeWindow window;
  engine::StoryState state;
  MainForm form(state, window);
  TestClock clock;
  form.ReadOnByItself(500ms, clock.Function());
  window.answers.emplace_back(folder.Write("story.tvn", kStory));
  form.mnuFileOpen_Click();
  std::vector<std::optional<SteadyTime>> dueMeanwhile;
  window.whileModal = [&] {
    clock.now += 10s;
    dueMeanwhile.push_back(form.NextAutoStep());
    form.AutoStep();
  };
  window.answers.emplace_back(folder.Write("other.tvn", testing::EncodedStory({u"Other."})));
  form.mnuFileOpen_Click();  // the dialog, then the other story
  form.mnuHelpVer_Click();   // the About box
  EXPECT_EQ(dueMeanwhile, (std::vector<std::optional<SteadyTime>>{std::nullopt, std::nullopt}));
  EXPECT_EQ(window.title, "Other.");
  EXPECT_NE(form.NextAutoStep(), std::nullopt);
}

// The window's timer is set from what the form tells it, so every handler must tell it once it
// ends, its box closed: the step that fell due while the About box was up (and was told "none
// due" from inside the box) is told again after it, and so is every other kind of handler.
TEST(AutoReading, EveryHandlerTellsTheWindowWhenTheNextStepIsDue) {
  const testing::TempFolder folder;
  const std::string story = folder.Write("story.tvn", kStory);
  FakeWindow window;
  engine::StoryState state;
  MainForm form(state, window);
  TestClock clock;
  std::vector<std::optional<SteadyTime>> told;
  form.ReadOnByItself(500ms, clock.Function(),
                      [&told](std::optional<SteadyTime> due) { told.push_back(due); });
  EXPECT_EQ(told, std::vector<std::optional<SteadyTime>>{std::nullopt});
  form.OpenNamedFile(story);
  // While a box is up the step falls due, and the timer fires inside the box's own loop.
  window.whileModal = [&] {
    clock.now += 1s;
    form.AutoStep();
  };
  struct Case {
    const char* handler;
    std::function<void()> run;
    bool stepDue;  // afterwards
  };
  const Case cases[] = {
      {"the About box", [&] { form.mnuHelpVer_Click(); }, true},
      {"the open dialog",
       [&] {
         window.answers.emplace_back(story);
         form.mnuFileOpen_Click();
       },
       true},
      {"a story named beforehand", [&] { form.OpenNamedFile(story); }, true},
      {"the window hidden", [&] { form.WindowHidden(true); }, false},
      {"the window shown again", [&] { form.WindowHidden(false); }, true},
      {"the hide key", [&] { form.HideKey(); }, true},
      {"a key of no use", [&] { form.Form_KeyDown(0); }, true},
      {"the close command", [&] { form.mnuFileClose_Click(); }, true},
      {"the reader's Down", [&] { form.Form_KeyDown(kVkDown); }, true},
      {"the Down by itself, to a choice",
       [&] {
         clock.now += 1s;
         form.AutoStep();
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handler);
    told.clear();
    c.run();
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), form.NextAutoStep());
    EXPECT_EQ(told.back().has_value(), c.stepDue);
  }
}

TEST(AutoReading, TakesSecondsAsADecimalFromHalfASecondToADay) {
  struct Case {
    const char* typed;
    std::optional<std::chrono::milliseconds> interval;
  };
  const Case cases[] = {
      {"0.5", 500ms},    {"1", 1000ms}, {"1.25", 1250ms},  {"2.0005", 2000ms}, {"86400", 86'400s},
      {"00003", 3000ms}, {"0.499", {}}, {"86400.001", {}}, {"0", {}},          {"", {}},
      {".5", {}},        {"5.", {}},    {"-1", {}},        {"+1", {}},         {"1e3", {}},
      {"0,5", {}},       {"nan", {}},   {"inf", {}},       {" 1", {}},         {"1 ", {}},
      {"9999999", {}},   {"1.2.3", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseAutoInterval(c.typed), c.interval) << "[" << c.typed << "]";
  }
}

// The hide key hides the shown window and brings the hidden one back; the story stays as it was.
TEST(HideKey, HidesTheShownWindowAndBringsBackTheHiddenOne) {
  const testing::TempFolder folder;
  FakeWindow window;
  engine::StoryState state;
  MainForm form(state, window);
  window.answers.emplace_back(folder.Write("story.tvn", kStory));
  form.mnuFileOpen_Click();
  window.events.clear();
  form.HideKey();
  form.HideKey();
  form.HideKey();
  EXPECT_EQ(window.events, (std::vector<std::string>{"minimise", "restore", "minimise"}));
  EXPECT_EQ(state.ScriptPos, 11);
}

}  // namespace
}  // namespace player

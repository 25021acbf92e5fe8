#include "player/core/main_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "book/book_story.h"
#include "engine/reading_keys.h"
#include "player/core/decode_step.h"
#include "player/core/script_file.h"
#include "player/core/tests/fake_window.h"
#include "player/core/tests/story_files.h"
#include "storyfiles/story_input.h"
#include "tests/support/nine_lines.h"
#include "tests/support/rewritten_story.h"

namespace player {
namespace {

using engine::ChoiceIndexOf;
using engine::kVkDown;
using engine::kVkSpace;
using engine::kVkUp;

using testing::FakeWindow;
using testing::TempFolder;
using testing::Utf8;

// The nine-line story: a choice, a flag, a plain and a conditional jump, two endings.
const std::string kStory = testing::EncodedStory(nine_lines::Lines());

constexpr std::uint16_t kDigit1 = 49, kDigit2 = 50, kKeypad1 = 97;

struct Player {
  TempFolder folder;
  FakeWindow window;
  engine::StoryState state;
  MainForm form{state, window};

  void Open(const std::string& bytes) {
    window.answers.emplace_back(
        folder.Write("story" + std::to_string(window.answers.size()), bytes));
    form.mnuFileOpen_Click();
  }
};

// Opens the nine-line story and reads it along one of its walks, the digits on the keys from
// `digit1` on: every row's title, position, choice list and flag A.
void ReadThrough(Player& p, std::string_view walk, std::uint16_t digit1) {
  const std::vector<nine_lines::Step> steps = nine_lines::Walk(walk);
  p.Open(kStory);
  for (const nine_lines::Step& step : steps) {
    SCOPED_TRACE(step.Describe());
    if (step.Digit() != 0) {
      p.form.Form_KeyDown(static_cast<std::uint16_t>(digit1 + step.Digit() - 1));
    } else if (step.key == "Down") {
      p.form.Form_KeyDown(kVkDown);
    }
    EXPECT_EQ(p.window.title, Utf8(step.line));
    EXPECT_EQ(p.state.ScriptPos, step.pos);
    EXPECT_EQ(Utf8(p.state.ChoiceList), Utf8(step.choices));
    EXPECT_EQ(p.state.FlagA == engine::kFlagOn, step.flagA);
  }
}

TEST(MainForm, ReadsTheStoryChoosingTheFirstWay) {
  Player p;
  ReadThrough(p, "out", kDigit1);
  EXPECT_EQ(p.state.FlagA, engine::kFlagOn);
  EXPECT_EQ(p.window.events.back(),
            "title The road is wet.");  // the stopped story shows nothing new
}

TEST(MainForm, ReadsTheStoryChoosingTheSecondWayOnTheKeypad) {
  Player p;
  ReadThrough(p, "stay", kKeypad1);
  EXPECT_EQ(p.state.FlagA, engine::kFlagOff);
}

TEST(MainForm, OpensAStoryWithTheFeedbackInOrder) {
  Player p;
  p.Open(testing::EncodedStory({u"あの日。"}));
  EXPECT_EQ(p.window.events,
            (std::vector<std::string>{"dialog", "busy pointer", "title Now Loading...",
                                      "default pointer", "busy pointer", "title Now Loading...",
                                      "default pointer", "title あの日。"}));
}

TEST(MainForm, OpensWithTheStoryDialog) {
  Player p;
  p.Open(kStory);
  ASSERT_TRUE(p.window.lastDialog);
  const OpenDialogSettings& asked = *p.window.lastDialog;
  EXPECT_EQ(Utf8(asked.title), "ファイルを開く");
  EXPECT_EQ(Utf8(asked.filterDescription), "Tessivelファイル(*.tvn)");
  EXPECT_EQ(Utf8(asked.filterPattern), "*.tvn");
  EXPECT_EQ(asked.fileName, u"");
  EXPECT_FALSE(asked.fileMustExist);
}

// Every way the open command ends with nothing to show, from a story being read.
TEST(MainForm, ReportsAStoryThatDoesNotLoadAndForgetsTheOldOne) {
  struct Case {
    const char* what;
    std::optional<std::string> answer;
    std::vector<std::string> events;
  };
  const std::vector<std::string> failed = {"dialog",
                                           "busy pointer",
                                           "title Now Loading...",
                                           "busy pointer",
                                           "title Now Loading...",
                                           "default pointer",
                                           "message ファイルが開けません | エラー"};
  const std::vector<Case> cases = {
      {"cancelled",
       std::nullopt,
       {"dialog", "busy pointer", "title Now Loading...", "default pointer",
        "message ファイルが開けません | エラー"}},
      {"missing", "missing.tvn", failed},
      {"empty", "", {}},
      {"not a story", "Hello, world.\r\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Player p;
    p.Open(kStory);
    p.form.Form_KeyDown(kVkDown);
    p.state.FlagD = engine::kFlagOn;
    p.window.events.clear();
    if (!c.answer) {
      p.form.mnuFileOpen_Click();
    } else if (*c.answer == "missing.tvn") {
      p.window.answers.emplace_back(p.folder.PathOf(*c.answer));
      p.form.mnuFileOpen_Click();
    } else {
      p.Open(*c.answer);
    }
    if (!c.events.empty()) {
      EXPECT_EQ(p.window.events, c.events);
    }
    EXPECT_EQ(p.window.events.back(), "message ファイルが開けません | エラー");
    EXPECT_EQ(p.window.title, "Now Loading...");
    EXPECT_EQ(p.window.pointer, Pointer::kDefault);
    EXPECT_EQ(p.state.ScriptText, u"");
    EXPECT_EQ(p.state.ScriptText.capacity(), std::u16string().capacity())
        << "nothing of the old story is held";
    EXPECT_EQ(p.state.ScriptPos, 1);
    EXPECT_EQ(p.state.FlagD, engine::kFlagOn);
    // Nothing is loaded now: Down asks for a story again.
    p.window.events.clear();
    p.form.Form_KeyDown(kVkDown);
    EXPECT_EQ(p.window.events.front(), "dialog");
  }
}

TEST(MainForm, OpensANamedFileWithoutTheDialog) {
  Player p;
  p.form.OpenNamedFile(p.folder.Write("named.tvn", kStory));
  EXPECT_EQ(p.window.title, "Morning.");
  EXPECT_EQ(p.state.ScriptPos, 11);
  EXPECT_EQ(p.window.lastDialog, std::nullopt);

  p.form.OpenNamedFile(p.folder.PathOf("missing.tvn"));
  EXPECT_EQ(p.window.events.back(), "message ファイルが開けません | エラー");
  EXPECT_EQ(p.window.title, "Now Loading...");
  EXPECT_EQ(p.state.ScriptText, u"");
  EXPECT_EQ(p.window.lastDialog, std::nullopt);
}

// The names in the folder, sorted: what a test can see was written beside a story.
std::vector<std::string> NamesIn(const TempFolder& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A story text named on the command line opens as the .tvn that tessconv would make of it, read
// and encoded in memory: the same script, title, position and flags, and nothing written.
TEST(MainForm, OpensANamedStoryTextAsItsTvn) {
  const std::string text = nine_lines::Text();
  Player byTvn;
  byTvn.form.OpenNamedFile(byTvn.folder.Write("story.tvn", kStory));

  const struct {
    const char* name;
    std::string bytes;
    std::string title;
  } cases[] = {
      {"story.txt", text, "Morning."},
      {"Story.TXT", text, "Morning."},
      {"朝.Txt", "\xEF\xBB\xBF" + text, "Morning."},          // UTF-8 with its mark
      {"cp932.txt", "\x82\xa0\x82\xa2\r\n\x82\xa4", "あい"},  // code page 932, no last CR LF
  };
  for (const auto& c : cases) {
    Player p;
    p.state.FlagA = engine::kFlagOn;
    const std::string path = p.folder.Write(c.name, c.bytes);
    p.form.OpenNamedFile(path);
    EXPECT_EQ(p.window.title, c.title) << c.name;
    EXPECT_EQ(p.state.FlagA, engine::kFlagOff) << c.name << ": a complete read";
    EXPECT_EQ(p.window.pointer, Pointer::kDefault) << c.name;
    EXPECT_EQ(NamesIn(p.folder), std::vector<std::string>{c.name}) << "nothing written beside it";
    if (c.title == "Morning.") {
      EXPECT_EQ(p.state.ScriptText, byTvn.state.ScriptText) << c.name;
      EXPECT_EQ(p.state.ScriptPos, byTvn.state.ScriptPos) << c.name;
      EXPECT_EQ(p.window.events, byTvn.window.events) << c.name;
    }
  }
}

// With --book, a file named or chosen (the dialog offering .txt files) is a book: it opens as the
// story that book::MakeBookStory makes of it, read as a story text is read, whatever its name,
// and nothing is written beside it. A book in code page 932 with CR LF, in Aozora Bunko's way.
TEST(MainForm, ReadsBooksMadeIntoStoriesInMemory) {
  const std::string book =
      "\x8f\xac\x90\xe0\r\n"  // 小説
      "\r\n"
      "\x91\xe6\x88\xea\x8f\xcd\r\n"                  // 第一章
      "\x96\x7b\x95\xb6\x82\xc5\x82\xb7\x81\x42\r\n"  // 本文です。
      "[x]\x81\x40>> [x] :: END ?? [x]\r\n";          // markers that a book's text must not act on
  const book::BookStory story = book::MakeBookStory(book, book::BookOptions{});
  ASSERT_TRUE(story.ok) << story.failure;
  const std::u16string script = storyfiles::ReadStoryText(story.text).script;
  const std::string firstLine =
      Utf8(script.substr(0, script.find(u"\r\n")));  // the story's first line has no label

  for (const char* name : {"book.txt", "book.tvn"}) {
    SCOPED_TRACE(name);
    Player p;
    p.form.ReadBooks();
    const std::string path = p.folder.Write(name, book);
    p.form.OpenNamedFile(path);
    EXPECT_EQ(p.state.ScriptText, script);
    EXPECT_EQ(p.window.title, firstLine);
    EXPECT_EQ(p.window.lastDialog, std::nullopt);
    EXPECT_EQ(NamesIn(p.folder), std::vector<std::string>{name});

    // The open command asks for a book and reads it the same way.
    p.window.answers.emplace_back(path);
    p.form.mnuFileOpen_Click();
    ASSERT_TRUE(p.window.lastDialog);
    EXPECT_EQ(p.window.lastDialog->filterPattern, u"*.txt");
    EXPECT_EQ(p.state.ScriptText, script);
    EXPECT_EQ(p.window.title, firstLine);

    // Made while the window is made, a book opens the same; another book named meanwhile is
    // read when it is opened.
    player::ReadBookAhead(path);
    const std::string other = p.folder.Write("other.txt", "Other\n");
    p.form.OpenNamedFile(other);
    EXPECT_EQ(p.state.ScriptText, u"Other\r\n");
    p.form.OpenNamedFile(path);
    EXPECT_EQ(p.state.ScriptText, script);
    EXPECT_EQ(p.window.title, firstLine);
    std::filesystem::remove(other);
  }

  // Without --book the open command asks for a .tvn, as ever.
  Player p;
  p.Open(kStory);
  ASSERT_TRUE(p.window.lastDialog);
  EXPECT_EQ(p.window.lastDialog->filterPattern, u"*.tvn");
}

// What tessconv refuses, or cannot read, takes the open command's failure path, the reason on
// standard error first; the flags stay, and nothing is written.
TEST(MainForm, RefusesANamedStoryTextAsTessconvWould) {
  TempFolder folder;
  std::filesystem::create_directory(folder.PathOf("folder.txt"));
  const std::string tooLong = "ok\r\nok\r\n" + std::string(32766, 'x') + "\r\nok\r\n";
  const struct {
    std::string path;
    std::string reason;
  } cases[] = {
      {folder.Write("long.txt", tooLong),
       ":3: line too long: a line holds at most 32765 characters"},
      {folder.PathOf("folder.txt"), ": cannot read: \"Is a directory\""},
      {folder.PathOf("missing.txt"), ": cannot read: \"No such file or directory\""},
      {folder.Write("empty.txt", ""), ": the story is empty: there is nothing to read"},
  };
  for (const auto& c : cases) {
    FakeWindow window;
    engine::StoryState state;
    state.FlagA = engine::kFlagOn;
    MainForm form(state, window);
    form.OpenNamedFile(c.path);
    EXPECT_EQ(
        window.events,
        (std::vector<std::string>{
            "busy pointer", "title Now Loading...", "stderr " + c.path + c.reason, "busy pointer",
            "title Now Loading...", "default pointer", "message ファイルが開けません | エラー"}))
        << c.path;
    EXPECT_EQ(state.ScriptText, u"");
    EXPECT_EQ(state.FlagA, engine::kFlagOn) << "a failed read leaves the flags";
  }
  EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"empty.txt", "folder.txt", "long.txt"}));
}

// --watch: each story opened is handed to the watch; a save is read again with nothing shown but
// the line the reader's steps now lead to; a save that cannot be read changes nothing but says
// why; a save while a box is up waits; a story that did not open opens once it is saved readable.
TEST(MainForm, AWatchedStoryIsReadAgainAlongTheReadersSteps) {
  Player p;
  std::vector<std::string> watched;
  p.form.WatchStories([&watched](const std::string& path) { watched.push_back(path); });
  const std::string text = nine_lines::Text();
  const std::string path = p.folder.Write("story.txt", text);
  const auto saved = [&](const std::string& from, const std::string& to) {
    std::string edited = text;
    edited.replace(edited.find(from), from.size(), to);
    p.folder.Write("story.txt", edited);
  };
  p.form.OpenNamedFile(path);
  for (const std::uint16_t key : {kVkDown, kVkDown, kDigit1}) p.form.Form_KeyDown(key);
  ASSERT_EQ(p.window.title, "You go out.");
  EXPECT_EQ(watched, std::vector<std::string>{path});

  p.window.events.clear();
  saved("You go out.", "You step out.");
  EXPECT_TRUE(p.form.StoryChanged());
  EXPECT_EQ(p.window.events, std::vector<std::string>{"title You step out."});
  p.form.Form_KeyDown(kVkUp);
  EXPECT_EQ(p.window.title, "Go out?");
  p.form.Form_KeyDown(kDigit1);

  p.window.events.clear();
  p.folder.Write("story.txt", text + std::string(32766, 'x') + "\r\n");
  EXPECT_TRUE(p.form.StoryChanged());
  EXPECT_EQ(p.window.events,
            std::vector<std::string>{"stderr " + path +
                                     ":10: line too long: a line holds at most 32765 characters"});
  p.form.Form_KeyDown(kVkDown);
  EXPECT_EQ(p.window.title, "You walk on.") << "the story before the save, read on";

  bool waited = false;
  p.window.whileModal = [&] { waited = !p.form.StoryChanged(); };
  p.form.mnuHelpVer_Click();
  EXPECT_TRUE(waited);
  p.window.whileModal = nullptr;

  const std::string broken = p.folder.Write("broken.txt", "");
  Player q;
  q.form.WatchStories(
      [&watched](const std::string& watchedPath) { watched.push_back(watchedPath); });
  q.form.OpenNamedFile(broken);
  ASSERT_EQ(q.state.ScriptText, u"");
  EXPECT_EQ(watched.back(), broken);
  p.folder.Write("broken.txt", text);
  EXPECT_TRUE(q.form.StoryChanged());
  EXPECT_EQ(q.window.title, "Morning.");
}

// A story text written to while it is read may have been read half before and half after: it
// is refused as one that cannot be read, by its size or its modification time, whichever moved.
TEST(MainForm, RefusesANamedStoryTextThatChangesAsItIsRead) {
  TempFolder folder;
  const std::string story = "\xE3\x81\x82\n\xE3\x81\x84\n";  // あ, い
  const std::string path = folder.PathOf("story.txt");
  const struct {
    const char* name;
    std::function<void()> rewrite;
  } cases[] = {
      {"grown", [&] { RewriteKeepingItsTime(path, story + story); }},
      {"its time moved", [&] { MoveItsTime(path); }},
  };
  for (const auto& c : cases) {
    folder.Write("story.txt", story);
    FakeWindow window;
    engine::StoryState state;
    state.FlagA = engine::kFlagOn;
    MainForm form(state, window);
    {
      const RewrittenWhileRead rewritten(RewriteMoment::kAfterFirstRead, c.rewrite);
      form.OpenNamedFile(path);
    }
    EXPECT_EQ(window.events, (std::vector<std::string>{
                                 "busy pointer", "title Now Loading...",
                                 "stderr " + path + ": cannot read: it changed while it was read",
                                 "busy pointer", "title Now Loading...", "default pointer",
                                 "message ファイルが開けません | エラー"}))
        << c.name;
    EXPECT_EQ(state.ScriptText, u"") << c.name;
    EXPECT_EQ(state.FlagA, engine::kFlagOn) << c.name;
  }
}

// A window that runs out of memory at its n-th title, as a title or a step of a huge story can.
class WindowOutOfMemory final : public FakeWindow {
 public:
  explicit WindowOutOfMemory(int failingTitle) : m_left(failingTitle) {}
  void SetTitle(std::u16string_view text) override {
    if (--m_left == 0) throw std::bad_alloc();
    FakeWindow::SetTitle(text);
  }

 private:
  int m_left;
};

// Memory that runs out while opening, decoding or stepping never ends the player: the story is
// dropped and told as one that cannot be opened, and the next one opens as ever.
TEST(MainForm, AStoryThatRunsOutOfMemoryIsDroppedAndTold) {
  const struct {
    const char* what;
    int failingTitle;  // 1, 2: the two "Now Loading..." of the open; 3: line 1; 4: Down
  } cases[] = {{"reading", 1}, {"decoding", 2}, {"the first line", 3}, {"a step", 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    WindowOutOfMemory window(c.failingTitle);
    engine::StoryState state;
    MainForm form(state, window);
    window.answers = {folder.Write("story.tvn", kStory), folder.Write("again.tvn", kStory)};
    form.mnuFileOpen_Click();
    if (c.failingTitle == 4) form.Form_KeyDown(kVkDown);
    EXPECT_EQ(window.events.back(), "message ファイルが開けません | エラー");
    EXPECT_EQ(window.pointer, Pointer::kDefault);
    EXPECT_TRUE(state.ScriptText.empty());
    EXPECT_TRUE(state.ChoiceList.empty());
    form.Form_KeyDown(kVkDown);  // nothing loaded: Down asks for a story, which now opens
    EXPECT_EQ(window.title, Utf8(nine_lines::Lines()[0]));
  }
}

TEST(MainForm, KeepsAPendingChoiceAcrossANewStory) {
  Player p;
  p.Open(kStory);
  p.form.Form_KeyDown(kVkDown);
  p.form.Form_KeyDown(kVkDown);
  ASSERT_EQ(p.state.ChoiceList, u"[out],[stay]");
  p.Open(testing::EncodedStory({u"Second story.", u"[stay]Stayed in the second.", u"Next."}));
  EXPECT_EQ(p.window.title, "Second story.");
  EXPECT_EQ(p.state.ChoiceList, u"[out],[stay]");
  p.form.Form_KeyDown(kVkDown);  // still waits for the answer
  EXPECT_EQ(p.window.title, "Second story.");
  p.form.Form_KeyDown(kDigit2);  // answered in the new story's text
  EXPECT_EQ(p.window.title, "Stayed in the second.");
  p.form.Form_KeyDown(kVkDown);
  EXPECT_EQ(p.window.title, "Next.");
}

enum class StoryAt { kNothingLoaded, kReading, kChoicePending, kStopped };

void PrintTo(StoryAt at, std::ostream* os) {
  constexpr const char* names[] = {"nothing loaded", "reading", "choice pending", "stopped"};
  *os << names[static_cast<int>(at)];
}

void Bring(Player& p, StoryAt at) {
  const std::string story =
      testing::EncodedStory({u"First.", u"Which? ?? [a],[b],[c],[d],[e],[f]", u"[a]A.", u"[b]B.",
                             u"[c]C.", u"[d]D.", u"[e]E.", u"[f]F.", u"The end. :: END"});
  if (at == StoryAt::kNothingLoaded) return;
  p.Open(story);
  if (at == StoryAt::kReading) return;
  p.form.Form_KeyDown(kVkDown);
  if (at == StoryAt::kChoicePending) return;
  p.form.Form_KeyDown(kDigit1 + 4);
  p.form.Form_KeyDown(kVkDown);
  p.form.Form_KeyDown(kVkDown);
  p.form.Form_KeyDown(kVkDown);
  ASSERT_EQ(p.state.ScriptPos, 0);
}

class InEveryState : public ::testing::TestWithParam<StoryAt> {};

// Only Space, Down, Up, PageDown, PageUp and the digits 1 to 5 (top row and keypad) mean
// anything.
TEST_P(InEveryState, OtherKeysDoNothing) {
  Player p;
  Bring(p, GetParam());
  const engine::StoryState before = p.state;
  p.window.events.clear();
  for (int key = 0; key <= 0xFFFF; ++key) {
    const auto code = static_cast<std::uint16_t>(key);
    if (code == kVkSpace || code == kVkDown || code == kVkUp || code == engine::kVkPageDown ||
        code == engine::kVkPageUp || ChoiceIndexOf(code)) {
      continue;
    }
    p.form.Form_KeyDown(code);
  }
  EXPECT_EQ(p.window.events, std::vector<std::string>{});
  EXPECT_EQ(p.state.ScriptText, before.ScriptText);
  EXPECT_EQ(p.state.ScriptPos, before.ScriptPos);
  EXPECT_EQ(p.state.ChoiceList, before.ChoiceList);
}

// Up shows the line before through the window where there is one; on the first line and with
// nothing loaded it shows nothing.
TEST_P(InEveryState, UpGoesBackWhereThereIsAStepToTakeBack) {
  Player p;
  Bring(p, GetParam());
  p.window.events.clear();
  p.form.Form_KeyDown(kVkUp);
  switch (GetParam()) {
    case StoryAt::kNothingLoaded:
    case StoryAt::kReading:  // the first line
      EXPECT_EQ(p.window.events, std::vector<std::string>{});
      break;
    case StoryAt::kChoicePending:
      EXPECT_EQ(p.window.events, std::vector<std::string>{"title First."});
      EXPECT_EQ(p.state.ChoiceList, u"");
      EXPECT_EQ(p.state.ScriptPos, 9);
      break;
    case StoryAt::kStopped:
      EXPECT_EQ(p.window.events, std::vector<std::string>{"title F."});
      EXPECT_NE(p.state.ScriptPos, 0);
      break;
  }
}

TEST_P(InEveryState, SpaceMinimisesOnceAndChangesNoStory) {
  Player p;
  Bring(p, GetParam());
  const engine::StoryState before = p.state;
  p.window.events.clear();
  p.form.Form_KeyDown(kVkSpace);
  p.form.Form_KeyDown(kVkSpace);  // already minimised: nothing more
  EXPECT_EQ(p.window.events, std::vector<std::string>{"minimise"});
  EXPECT_EQ(p.state.ScriptPos, before.ScriptPos);
  EXPECT_EQ(p.state.ChoiceList, before.ChoiceList);
}

TEST_P(InEveryState, DownAndDigitsDoWhatTheStateAllows) {
  const StoryAt at = GetParam();
  const std::vector<std::uint16_t> digits = {49, 50, 51, 52, 53, 97, 98, 99, 100, 101};
  for (std::size_t i = 0; i < digits.size(); ++i) {
    SCOPED_TRACE(digits[i]);
    Player p;
    Bring(p, at);
    p.window.events.clear();
    p.form.Form_KeyDown(digits[i]);
    if (at == StoryAt::kChoicePending) {
      const std::string answers[] = {"A.", "B.", "C.", "D.", "E."};
      EXPECT_EQ(p.window.events, std::vector<std::string>{"title " + answers[i % 5]});
      EXPECT_EQ(p.state.ChoiceList, u"");
    } else {
      EXPECT_EQ(p.window.events, std::vector<std::string>{});
    }
  }
  Player p;
  Bring(p, at);
  p.window.events.clear();
  const std::int32_t posBefore = p.state.ScriptPos;
  p.form.Form_KeyDown(kVkDown);
  switch (at) {
    case StoryAt::kNothingLoaded:
      EXPECT_EQ(p.window.events.front(), "dialog");
      break;
    case StoryAt::kReading:
      EXPECT_EQ(p.window.events, std::vector<std::string>{"title Which?"});
      break;
    case StoryAt::kChoicePending:
    case StoryAt::kStopped:
      EXPECT_EQ(p.window.events, std::vector<std::string>{});
      EXPECT_EQ(p.state.ScriptPos, posBefore);
      break;
  }
}

// PageDown reads on to the question (the next label lies behind the answer) and opens nothing;
// PageUp goes back to the last line that began with a label, or to the first line. Either shows
// one title at most, however many steps it took.
TEST_P(InEveryState, PagesMoveWhereTheStateAllows) {
  struct Page {
    std::uint16_t key;
    std::vector<std::string> events;
  };
  std::vector<Page> pages;
  switch (GetParam()) {
    case StoryAt::kNothingLoaded:
      pages = {{engine::kVkPageDown, {}}, {engine::kVkPageUp, {}}};
      break;
    case StoryAt::kReading:
      pages = {{engine::kVkPageDown, {"title Which?"}}, {engine::kVkPageUp, {"title First."}}};
      break;
    case StoryAt::kChoicePending:
      pages = {{engine::kVkPageDown, {}}, {engine::kVkPageUp, {"title First."}}};
      break;
    case StoryAt::kStopped:
      pages = {{engine::kVkPageDown, {}},
               {engine::kVkPageUp, {"title F."}},
               {engine::kVkPageUp, {"title E."}}};
      break;
  }
  Player p;
  Bring(p, GetParam());
  for (const Page& page : pages) {
    p.window.events.clear();
    p.form.Form_KeyDown(page.key);
    EXPECT_EQ(p.window.events, page.events) << page.key;
  }
}

INSTANTIATE_TEST_SUITE_P(States, InEveryState,
                         ::testing::Values(StoryAt::kNothingLoaded, StoryAt::kReading,
                                           StoryAt::kChoicePending, StoryAt::kStopped));

TEST(MainForm, HoldsAChoiceWhoseItemIsMissing) {
  Player p;
  p.Open(testing::EncodedStory({u"Q ?? [a],,[c]", u"[a]A.", u"[c]C."}));
  p.form.Form_KeyDown(kDigit1 + 1);  // the empty item
  p.form.Form_KeyDown(kDigit1 + 3);  // beyond the list
  EXPECT_EQ(p.window.title, "Q");
  EXPECT_EQ(p.state.ChoiceList, u"[a],,[c]");
  p.form.Form_KeyDown(kDigit1 + 2);
  EXPECT_EQ(p.window.title, "C.");
}

TEST(MainForm, AboutShowsTheVersionUnderTheProgramsName) {
  Player p;
  p.form.mnuHelpVer_Click();
  ASSERT_EQ(p.window.events.size(), 1u);
  const std::string& shown = p.window.events[0];
  EXPECT_TRUE(shown.starts_with("message Tessivel Ver.2.01\r\n\r\n")) << shown;
  EXPECT_TRUE(shown.ends_with(" | tessplay")) << shown;
  const std::string text = Utf8(kAboutText);
  EXPECT_EQ(text.find("\r\n", text.find("\r\n\r\n") + 4), std::string::npos) << "three lines";
  EXPECT_FALSE(text.ends_with("\n"));
  EXPECT_GT(text.size(), std::string("Tessivel Ver.2.01\r\n\r\n").size()) << "a maker's line";
  EXPECT_EQ(p.window.title, "Tessivel Ver.2.0");
}

TEST(MainForm, ExitEndsWithoutAnythingElse) {
  Player p;
  p.Open(kStory);
  p.window.events.clear();
  p.form.mnuFileClose_Click();
  EXPECT_EQ(p.window.events, std::vector<std::string>{"exit"});
}

TEST(DecodeStep, FramesTheDecodingWithTheBusyPointer) {
  FakeWindow window;
  EXPECT_EQ(DecodeStep(window, "65 -32096 13 10 \r\n"), u"Aあ\r\n");
  EXPECT_EQ(DecodeStep(window, ""), u"");
  const std::vector<std::string> once = {"busy pointer", "title Now Loading...", "default pointer"};
  std::vector<std::string> twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(window.events, twice);
}

}  // namespace
}  // namespace player

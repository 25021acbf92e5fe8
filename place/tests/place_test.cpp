#include <gtest/gtest.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers): POSIX raise of SIGKILL
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "place/place_file.h"
#include "place/place_keeper.h"
#include "place/place_store.h"
#include "storyfiles/output_file.h"
#include "storyfiles/system_calls.h"
#include "tests/support/as_nobody.h"
#include "tests/support/failing_calls.h"
#include "tests/support/temp_folder.h"
#include "tests/support/written_files.h"

namespace {

namespace fs = std::filesystem;
using place::Found;
using place::Place;
using place::PlaceStore;

const std::u16string kScript = u"朝。\r\nGo out? ?? [out],[stay]\r\n[out]Out.\r\n";

Place SomePlace(std::string story = "/stories/朝.tvn") {
  Place p;
  p.story = std::move(story);
  p.fingerprint = place::FingerprintOf(kScript);
  p.pos = 31;
  p.flags = 0b10101;
  p.choiceList = u"[out],[stay]";
  p.title = u"Go out? \xD800 それとも";      // a lone surrogate comes back as it was
  p.trail = std::string("\x08\x04\x03", 3);  // FlagD on, two Downs, the second answer
  return p;
}

TEST(PlaceFile, ComesBackExactlyThroughItsFile) {
  const TempFolder folder;
  const PlaceStore store(folder.PathOf("state/tessivel"));  // folders made as needed
  const Place kept = SomePlace();
  std::string error;
  ASSERT_TRUE(store.Save(kept, error)) << error;
  const place::LoadedPlace loaded = store.Load(kept.story, kept.fingerprint);
  ASSERT_EQ(loaded.found, Found::kPlace);
  EXPECT_EQ(loaded.place, kept);
  // One file, named by a hash of the story's path, holding the path; nothing else beside it.
  const std::string name = fs::path(store.PlaceFileOf(kept.story)).filename().string();
  EXPECT_EQ(Names(store.Folder()), std::vector<std::string>{name});
  EXPECT_NE(Contents(store.PlaceFileOf(kept.story)).value_or("").find(kept.story),
            std::string::npos);
  EXPECT_EQ(fs::status(store.Folder()).permissions() & fs::perms::all, fs::perms::owner_all);
  const auto kOwnerReadWrite = fs::perms::owner_read | fs::perms::owner_write;
  EXPECT_EQ(fs::status(store.PlaceFileOf(kept.story)).permissions(), kOwnerReadWrite);
  // Another story's place is another file.
  EXPECT_NE(store.PlaceFileOf("/stories/other.tvn"), store.PlaceFileOf(kept.story));
  EXPECT_EQ(store.Load("/stories/other.tvn", kept.fingerprint).found, Found::kNone);
}

// A story whose text is not the one the place was kept for starts afresh, and its old place
// goes: one more character, one character changed, the same text in another file's place.
TEST(PlaceFile, AChangedStoryDropsItsPlace) {
  const std::u16string changed[] = {kScript + u"More.\r\n", u"夜。" + kScript.substr(2)};
  for (const std::u16string& text : changed) {
    const TempFolder folder;
    const PlaceStore store(folder.PathOf("places"));
    const Place kept = SomePlace();
    std::string error;
    ASSERT_TRUE(store.Save(kept, error));
    EXPECT_EQ(store.Load(kept.story, place::FingerprintOf(text)).found, Found::kChanged);
    EXPECT_FALSE(fs::exists(store.PlaceFileOf(kept.story)));
    EXPECT_EQ(store.Load(kept.story, kept.fingerprint).found, Found::kNone);
  }
}

// Every cut, every changed byte and every other version is refused, never read as a place.
TEST(PlaceFile, ADamagedFileOrAnotherVersionIsNeverTakenForAPlace) {
  const std::string good = place::EncodePlace(SomePlace());
  for (std::size_t size = 0; size < good.size(); ++size) {
    EXPECT_EQ(place::DecodePlace(good.substr(0, size)).outcome, place::Decoded::kDamaged) << size;
  }
  for (std::size_t at = 0; at < good.size(); ++at) {
    std::string flipped = good;
    flipped[at] = static_cast<char>(flipped[at] ^ 0x20);
    EXPECT_NE(place::DecodePlace(flipped).outcome, place::Decoded::kGood) << at;
  }
  EXPECT_EQ(place::DecodePlace(good + "x").outcome, place::Decoded::kDamaged);

  // Well framed, with a right checksum, yet impossible: a position beyond the story, a flag
  // beyond the five.
  Place beyond = SomePlace();
  beyond.pos = static_cast<std::int32_t>(kScript.size()) + 2;
  EXPECT_EQ(place::DecodePlace(place::EncodePlace(beyond)).outcome, place::Decoded::kDamaged);
  beyond.pos = static_cast<std::int32_t>(kScript.size()) + 1;
  EXPECT_EQ(place::DecodePlace(place::EncodePlace(beyond)).outcome, place::Decoded::kGood);
  Place flags = SomePlace();
  flags.flags = 0x20;
  EXPECT_EQ(place::DecodePlace(place::EncodePlace(flags)).outcome, place::Decoded::kDamaged);
  Place way = SomePlace();
  way.trail = std::string("\x08\x00", 2);  // an empty run of Downs: no way the engine keeps
  EXPECT_EQ(place::DecodePlace(place::EncodePlace(way)).outcome, place::Decoded::kDamaged);

  // The next version framed as a good file: told apart from damage, with its number.
  std::string other = good.substr(0, good.size() - 8);
  other[8] = static_cast<char>(place::kPlaceVersion + 1);
  const std::uint64_t sum = place::Hash64(other);
  for (int i = 0; i < 8; ++i) other += static_cast<char>((sum >> (8 * i)) & 0xFF);
  const place::DecodedPlace decoded = place::DecodePlace(other);
  EXPECT_EQ(decoded.outcome, place::Decoded::kOtherVersion);
  EXPECT_EQ(decoded.version, place::kPlaceVersion + 1);

  const TempFolder folder;
  const PlaceStore store(folder.path().string());
  const Place kept = SomePlace();
  for (const std::string& bytes :
       {std::string(), good.substr(0, 20), std::string("TSVLAST1") + good}) {
    folder.Write(fs::path(store.PlaceFileOf(kept.story)).filename().string(), bytes);
    EXPECT_EQ(store.Load(kept.story, kept.fingerprint).found, Found::kDamaged);
  }
  EXPECT_EQ(place::DecodeLast(good), std::nullopt);
}

// A place file as the version before the way wrote it (these very bytes) is still a place,
// without a way; and that version is still written for a test like this one.
TEST(PlaceFile, AFileOfVersionOneIsAPlaceWithoutItsWay) {
  const std::string hex =
      "545356504c41434501000000100000002f73746f726965732fe69c9d2e74766e2800000000000000e553945e"
      "86f7e7a71f000000080c0000005b006f00750074005d002c005b0073007400610079005d000700000047006f"
      "0020006f00750074003f0000e881d457356ffa";
  std::string bytes;
  for (std::size_t at = 0; at < hex.size(); at += 2) {
    bytes += static_cast<char>(std::stoi(hex.substr(at, 2), nullptr, 16));
  }
  Place expected = SomePlace();
  expected.flags = 0b01000;
  expected.title = u"Go out?";
  expected.trail.clear();
  const place::DecodedPlace decoded = place::DecodePlace(bytes);
  ASSERT_EQ(decoded.outcome, place::Decoded::kGood);
  EXPECT_EQ(decoded.version, 1u);
  EXPECT_EQ(decoded.place, expected);
  EXPECT_EQ(place::EncodePlace(expected, 1), bytes);
}

// A folder, a FIFO or a link where the place file would be is neither read nor replaced.
TEST(PlaceFile, WhatIsNotARegularFileIsLeftAlone) {
  const TempFolder folder;
  const PlaceStore store(folder.path().string());
  const Place kept = SomePlace();
  const std::string file = store.PlaceFileOf(kept.story);
  const std::string target = folder.Write("target", "the link's target");
  const auto makers = {
      +[](const std::string& path, const std::string&) { return ::mkdir(path.c_str(), 0700); },
      +[](const std::string& path, const std::string&) { return ::mkfifo(path.c_str(), 0600); },
      +[](const std::string& path, const std::string& to) {
        return ::symlink(to.c_str(), path.c_str());
      },
  };
  for (const auto make : makers) {
    ASSERT_EQ(make(file, target), 0);
    const auto type = fs::symlink_status(file).type();
    EXPECT_EQ(store.Load(kept.story, kept.fingerprint).found, Found::kNotRegular);
    std::string error;
    EXPECT_FALSE(store.Save(kept, error));
    EXPECT_EQ(fs::symlink_status(file).type(), type);
    EXPECT_EQ(Contents(target), "the link's target");
    fs::remove(file);
  }
  EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"target"});
}

// A place is replaced whole by a new file: one who holds the old file (a hard link to it) still
// sees it whole, and no temporary stays behind, also when the write fails.
TEST(PlaceFile, IsReplacedByANewFileNeverRewrittenInPlace) {
  const TempFolder folder;
  const PlaceStore store(folder.PathOf("places"));
  Place kept = SomePlace();
  std::string error;
  ASSERT_TRUE(store.Save(kept, error));
  const std::string file = store.PlaceFileOf(kept.story);
  const std::optional<std::string> old = Contents(file);
  const std::string held = folder.PathOf("held");
  ASSERT_EQ(::link(file.c_str(), held.c_str()), 0);
  kept.pos = 1;
  kept.title = u"朝。";
  // The place file is the program's own: replaced whatever its bits, by one for the user alone.
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  ASSERT_TRUE(store.Save(kept, error)) << error;
  EXPECT_EQ(Contents(held), old);
  EXPECT_EQ(store.Load(kept.story, kept.fingerprint).place, kept);
  EXPECT_EQ(Names(store.Folder()).size(), 1u);  // no temporary left
  EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);

  // What a writer killed between its temporary and the rename left goes at the next opening;
  // another story's temporaries stay.
  // another story's temporaries stay. Both kinds: the writer's own, and mkostemp's of the
  // program before it.
  const auto temporaries = [&store](const std::string& story) {
    const fs::path place = store.PlaceFileOf(story);
    const std::string name = place.filename().string();
    return std::vector<fs::path>{place.string() + ".a1B2c3",
                                 place.parent_path() / ("." + name + ".042195.tmp")};
  };
  for (const auto& leftover : temporaries(kept.story)) std::ofstream(leftover) << "cut short";
  for (const auto& leftover : temporaries("/other.tvn")) std::ofstream(leftover) << "cut short";
  store.RemoveLeftovers(kept.story);
  for (const auto& leftover : temporaries(kept.story)) EXPECT_FALSE(fs::exists(leftover));
  for (const auto& leftover : temporaries("/other.tvn")) EXPECT_TRUE(fs::exists(leftover));
  EXPECT_TRUE(fs::exists(file));

  const PlaceStore nowhere(folder.PathOf("held/places"));  // a file where a folder must be
  EXPECT_FALSE(nowhere.Save(kept, error));
  EXPECT_NE(error, "");
}

// A temporary goes only once no one writes it: one a living writer holds stays, those of
// writers killed before their rename go (the place file's and `last`'s alike), and a writer
// whose temporary was taken for a leftover between its making and its lock makes another.
TEST(PlaceFile, ATemporaryIsRemovedOnlyWhenItsWriterIsGone) {
  const TempFolder folder;
  const PlaceStore store(folder.PathOf("places"));
  const Place kept = SomePlace();
  std::string error;
  ASSERT_TRUE(store.Save(kept, error)) << error;
  ASSERT_TRUE(store.SaveLast(kept.story, error)) << error;
  const std::vector<std::string> kept_files = Names(store.Folder());
  ASSERT_EQ(kept_files.size(), 2u);
  const std::string files[] = {store.PlaceFileOf(kept.story), store.Folder() + "/last"};
  static constexpr storyfiles::OutputOptions kOwn = {.ownFile = true};

  for (const std::string& file : files) {
    storyfiles::OutputFile writing(kOwn);
    ASSERT_TRUE(writing.Open(file));
    ASSERT_TRUE(writing.Write("half a place"));
    store.RemoveLeftovers(kept.story);
    EXPECT_EQ(Names(store.Folder()).size(), 3u) << file;  // the temporary being written stays
    EXPECT_TRUE(writing.Commit()) << file;
  }
  for (const std::string& file : files) {
    // Killed with its temporary half written: nothing removes it but the next opening.
    const int ended = InChild([&file] {
      storyfiles::OutputFile cut(kOwn);
      if (!cut.Open(file) || !cut.Write("half a place")) return 1;
      ::raise(SIGKILL);
      return 2;
    });
    EXPECT_EQ(ended, 128 + SIGKILL);
  }
  std::ofstream(store.Folder() + "/last.a1B2c3") << "the program before's";
  EXPECT_EQ(Names(store.Folder()).size(), 5u);
  store.RemoveLeftovers(kept.story);
  EXPECT_EQ(Names(store.Folder()), kept_files);

  // The other opening's removal comes between the making of the temporary and its lock.
  static const PlaceStore* s_other = nullptr;
  static const Place* s_story = nullptr;
  static int s_raced = 0;
  s_other = &store;
  s_story = &kept;
  s_raced = 0;
  storyfiles::SystemCalls racing = storyfiles::kSystemCalls;
  racing.flock = [](int fd, int operation) {
    if (operation == LOCK_EX && s_raced++ == 0) s_other->RemoveLeftovers(s_story->story);
    return storyfiles::kSystemCalls.flock(fd, operation);
  };
  {
    const storyfiles::ReplacedSystemCalls replaced(racing);
    EXPECT_TRUE(store.Save(kept, error)) << error;
  }
  EXPECT_EQ(s_raced, 2);  // the first temporary removed, a second one made and kept
  EXPECT_EQ(store.Load(kept.story, kept.fingerprint).place, kept);
  EXPECT_EQ(Names(store.Folder()), kept_files);
}

// A disk that fails the place file's writing is told with its cause, and leaves the place kept
// before, whole, and no temporary.
TEST(PlaceFile, AFailingDiskLeavesTheOldPlace) {
  const struct {
    Faults faults;
    const char* error;
  } cases[] = {
      {{.makeError = ENOSPC}, "cannot make a temporary file: \"No space left on device\""},
      {{.writeError = ENOSPC}, "cannot write: \"No space left on device\""},
      {{.flushError = EIO}, "cannot write: \"Input/output error\""},
      {{.renameError = EIO}, "cannot write: \"Input/output error\""},
  };
  for (const auto& c : cases) {
    const TempFolder folder;
    const PlaceStore store(folder.PathOf("places"));
    Place kept = SomePlace();
    std::string error;
    ASSERT_TRUE(store.Save(kept, error)) << error;
    const Place before = kept;
    kept.pos = 1;
    {
      const FailingCalls calls(c.faults);
      EXPECT_FALSE(store.Save(kept, error));
      EXPECT_FALSE(FailingCalls::TemporaryOpen());
    }
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(store.Load(before.story, before.fingerprint).place, before) << c.error;
    EXPECT_EQ(Names(store.Folder()).size(), 1u) << c.error;
  }
}

TEST(PlaceFile, TheFolderFollowsXdgStateHome) {
  const char* home = std::getenv("HOME");
  const std::string savedHome = home != nullptr ? home : "";
  struct Case {
    const char* state;  // nullptr: unset
    const char* home;
    std::string folder;
  };
  const Case cases[] = {
      {"/var/state", "/home/reader", "/var/state/tessivel"},
      {"", "/home/reader", "/home/reader/.local/state/tessivel"},
      {"relative/state", "/home/reader", "/home/reader/.local/state/tessivel"},
      {nullptr, "/home/reader", "/home/reader/.local/state/tessivel"},
  };
  for (const Case& c : cases) {
    if (c.state != nullptr) {
      ::setenv("XDG_STATE_HOME", c.state, 1);
    } else {
      ::unsetenv("XDG_STATE_HOME");
    }
    ::setenv("HOME", c.home, 1);
    EXPECT_EQ(place::DefaultFolder(), c.folder) << (c.state ? c.state : "unset");
  }
  ::unsetenv("XDG_STATE_HOME");
  ::setenv("HOME", savedHome.c_str(), 1);
}

TEST(PlaceFile, AStoryIsKnownByItsFullPathLinksResolved) {
  const TempFolder folder;
  const std::string story = folder.Write("story.tvn", "65 13 10 ");
  const std::string link = folder.PathOf("link.tvn");
  ASSERT_EQ(::symlink(story.c_str(), link.c_str()), 0);
  const std::string real = fs::canonical(story).string();
  EXPECT_EQ(place::StoryPathOf(link), real);
  const fs::path here = fs::current_path();
  fs::current_path(folder.path());
  EXPECT_EQ(place::StoryPathOf("story.tvn"), real);
  EXPECT_EQ(place::StoryPathOf("gone.tvn"), fs::current_path().string() + "/gone.tvn");
  fs::current_path(here);
}

struct Keeping {
  TempFolder folder;
  std::vector<std::string> lines;
  std::optional<place::Keeper> keeper;

  Keeping() { Start(); }
  void Start() {
    keeper.reset();
    keeper.emplace(PlaceStore(folder.PathOf("state")), [this](const place::Problem& problem) {
      lines.push_back(place::MessageOf(problem));
    });
  }
  engine::StoryState State(std::int32_t pos, std::u16string choices = u"") {
    engine::StoryState state;
    state.ScriptText = kScript;
    state.ScriptPos = pos;
    state.ChoiceList = std::move(choices);
    state.FlagD = engine::kFlagOn;
    return state;
  }
};

// The keeper from the opening of a story to the next run: each step kept, the last one taken up
// again, the story named in `last`, and one line for a changed story.
TEST(PlaceKeeper, KeepsEveryStepAndTakesUpTheLast) {
  Keeping k;
  const std::string story = k.folder.Write("story.tvn", "65 13 10 ");
  EXPECT_EQ(k.keeper->Opened(story, kScript), std::nullopt);
  k.keeper->Stepped(k.State(10), u"朝。");
  k.keeper->Stepped(k.State(31, u"[out],[stay]"), u"Go out?");
  k.Start();  // the keeper's end waits for its writes
  EXPECT_EQ(k.keeper->LastStory(), fs::canonical(story).string());
  const std::optional<Place> kept = k.keeper->Opened(story, kScript);
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->pos, 31);
  EXPECT_EQ(kept->choiceList, u"[out],[stay]");
  EXPECT_EQ(kept->title, u"Go out?");
  engine::StoryState restored;
  place::Restore(*kept, restored);
  EXPECT_EQ(restored.ScriptPos, 31);
  EXPECT_EQ(restored.ChoiceList, u"[out],[stay]");
  EXPECT_EQ(restored.FlagA, engine::kFlagOff);
  EXPECT_EQ(restored.FlagD, engine::kFlagOn);
  EXPECT_EQ(k.lines, std::vector<std::string>{});

  k.Start();
  EXPECT_EQ(k.keeper->Opened(story, kScript + u"An added line.\r\n"), std::nullopt);
  ASSERT_EQ(k.lines.size(), 1u);
  EXPECT_NE(k.lines[0].find("has changed since its place was kept"), std::string::npos);
  EXPECT_EQ(k.keeper->Opened(story, kScript), std::nullopt);  // the old place is gone
}

// A reader's way through the story, as tessplay and tessivel play keep it with each step.
struct WayReader : engine::TitleSink {
  engine::StoryState state;
  std::u16string title;
  engine::Reading reading{state, *this};
  void SetTitle(std::u16string_view shown) override { title = shown; }
  // The story `script`, opened from `path` with `keeper`, taken up where it was left if it can.
  bool Open(place::Keeper& keeper, const std::string& path, std::u16string script) {
    state = {};
    state.ScriptText = std::move(script);
    state.ScriptPos = 1;
    const bool resumed = place::Resume(&keeper, reading, state, path, u"");
    if (!resumed) reading.Open(u"");
    Kept(keeper);
    return resumed;
  }
  void Kept(place::Keeper& keeper) { keeper.Stepped(state, reading.Title(), &reading.Trail()); }
};

// A story edited since its place was kept continues where the way kept leads in the new text,
// as far as it leads, and says so in one line; the way goes on being kept, also through a
// resume of the unchanged text.
TEST(PlaceKeeper, AChangedStoryContinuesWhereItsWayLeads) {
  const std::u16string kTwoAnswers =
      u"朝。\r\nGo out? ?? [out],[stay]\r\n[stay]In.\r\n[out]Out.\r\nRain.\r\n";
  struct Case {
    const char* edit;
    std::u16string script;
    std::u16string title;
    std::string told;
  };
  const Case cases[] = {
      {"the line reworded",
       u"朝。\r\nGo out? ?? [out],[stay]\r\n[stay]In.\r\n[out]Out.\r\nRain falls.\r\n",
       u"Rain falls.", "(4 of 4 taken)"},
      {"the answer's target gone", u"朝。\r\nGo out? ?? [out],[stay]\r\n[out]Out.\r\nRain.\r\n",
       u"Go out?", "(1 of 4 taken)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edit);
    Keeping k;
    const std::string story = fs::canonical(k.folder.Write("story.txt", "x")).string();
    WayReader r;
    EXPECT_FALSE(r.Open(*k.keeper, story, kTwoAnswers));
    r.reading.Step();
    r.reading.Choose(1);
    r.Kept(*k.keeper);
    ASSERT_EQ(r.title, u"In.");
    k.Start();
    ASSERT_TRUE(r.Open(*k.keeper, story, kTwoAnswers));  // the same text: taken up as kept
    r.reading.Back();                                    // Up has nothing before the place taken up
    r.reading.Step();
    r.reading.Step();
    r.Kept(*k.keeper);
    ASSERT_EQ(r.title, u"Rain.");
    ASSERT_EQ(r.reading.Trail().Steps(), 4u);
    k.Start();
    ASSERT_TRUE(r.Open(*k.keeper, story, c.script));
    EXPECT_EQ(r.title, c.title);
    ASSERT_EQ(k.lines.size(), 1u);
    EXPECT_EQ(k.lines[0], story +
                              " has changed since its place was kept: continued where its "
                              "steps lead " +
                              c.told);
    k.Start();
    ASSERT_TRUE(r.Open(*k.keeper, story, c.script));
    EXPECT_EQ(r.title, c.title);
    EXPECT_EQ(k.lines.size(), 1u);
  }
}

// A write that fails is told once for each cause, however many steps fail by it; a write that
// fails by another cause after it is told too.
TEST(PlaceKeeper, TellsEachCauseOfAFailedWriteOnce) {
  Keeping k;
  const std::string story = fs::canonical(k.folder.Write("story.tvn", "65 13 10 ")).string();
  EXPECT_EQ(k.keeper->Opened(story, kScript), std::nullopt);
  for (const Faults& faults : {Faults{.writeError = ENOSPC}, Faults{.renameError = EIO}}) {
    const FailingCalls calls(faults);
    for (const std::int32_t pos : {10, 31, 10}) {
      k.keeper->Stepped(k.State(pos), u"朝。");
      k.keeper->Wait();
    }
  }
  // The system's cause quoted, whatever its language.
  const std::string failed = "cannot keep the place of " + story + ": cannot write: \"";
  EXPECT_EQ(k.lines, (std::vector<std::string>{failed + std::strerror(ENOSPC) + "\"",
                                               failed + std::strerror(EIO) + "\""}));
}

// Two readers of one story, each opening it and stepping in turn as fast as they can, with no
// lock between them but the files': neither loses a write, and the place is one of theirs.
TEST(PlaceKeeper, TwoReadersOfOneStoryBothKeepTheirPlaces) {
  constexpr int kSteps = 3000;
  const TempFolder folder;
  const std::string story = fs::canonical(folder.Write("story.tvn", "65 13 10 ")).string();
  const std::string places = folder.PathOf("state");
  std::vector<std::string> told[2];
  const auto read = [&](int reader) {
    place::Keeper keeper(PlaceStore(places), [&told, reader](const place::Problem& problem) {
      told[reader].push_back(place::MessageOf(problem));
    });
    engine::StoryState state;
    state.ScriptText = kScript;
    for (int step = 0; step < kSteps; ++step) {
      if (step % 3 == 0) keeper.Opened(story, kScript);
      state.ScriptPos = 1 + (step % 2) * 9 + reader * 21;  // 1 or 10, 22 or 31
      keeper.Stepped(state, u"朝。");
    }
  };
  std::thread other(read, 1);
  read(0);
  other.join();
  EXPECT_EQ(told[0], std::vector<std::string>{});
  EXPECT_EQ(told[1], std::vector<std::string>{});
  const PlaceStore store(places);
  const place::LoadedPlace loaded = store.Load(story, place::FingerprintOf(kScript));
  ASSERT_EQ(loaded.found, Found::kPlace);
  EXPECT_TRUE(loaded.place.pos == 10 || loaded.place.pos == 31) << loaded.place.pos;
  EXPECT_EQ(store.LastStory(), story);
  EXPECT_EQ(Names(places).size(), 2u);  // the place and `last`: no temporary left
}

// What keeps a place from being kept is told by its own cause in one line, and a place file that
// cannot be read is left as it is: a file where the folder must be, in the folder's stead or
// above it; a loop of links; a folder's name too long; a place file's name too long; a place
// file the reader may not read.
TEST(PlaceKeeper, TellsTheRealCauseOfAPlaceNotKeptInOneLine) {
  const TempFolder top;
  const std::string story = fs::canonical(top.Write("story.tvn", "65 13 10 ")).string();
  const std::string file = top.Write("file", "not a folder");
  ASSERT_EQ(::symlink("loop", top.PathOf("loop").c_str()), 0);
  std::string deep = top.path().string();
  while (deep.size() < 4080 - 201) deep += "/" + std::string(200, 'd');
  deep += "/" + std::string(4080 - deep.size() - 1, 'e');
  std::string tooLong = top.PathOf("long");
  while (tooLong.size() < PATH_MAX) tooLong += "/" + std::string(200, 'f');
  const std::string mine = top.PathOf("mine");
  const std::string unreadable = PlaceStore(mine).PlaceFileOf(story);
  const auto says = [](const std::string& folder, int cause) {
    return "cannot keep places in " + folder + ": \"" + std::strerror(cause) + "\"";
  };
  const auto unread = [&story](const std::string& place, int cause) {
    return "cannot read the kept place " + place + ": \"" + std::strerror(cause) +
           "\": the place of " + story + " is not kept";
  };
  struct Case {
    std::string folder;
    std::string line;
    bool asNobody = false;
  };
  const Case cases[] = {
      {file + "/tessivel", says(file + "/tessivel", ENOTDIR)},  // XDG_STATE_HOME a file
      {file, says(file, ENOTDIR)},
      {top.PathOf("loop/tessivel"), says(top.PathOf("loop/tessivel"), ELOOP)},
      {top.PathOf("loop"), says(top.PathOf("loop"), ELOOP)},
      {tooLong, says(tooLong, ENAMETOOLONG)},
      {deep, unread(PlaceStore(deep).PlaceFileOf(story), ENAMETOOLONG)},
      {mine, unread(unreadable, EACCES), true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines;
    const auto run = [&c, &story, &lines] {
      place::Keeper keeper(PlaceStore(c.folder), [&lines](const place::Problem& problem) {
        lines.push_back(place::MessageOf(problem));
      });
      engine::StoryState state;
      state.ScriptText = kScript;
      state.ScriptPos = 10;
      if (keeper.Opened(story, kScript)) return 1;
      keeper.Stepped(state, u"朝。");
      keeper.Wait();
      return lines == std::vector<std::string>{c.line} ? 0 : 2;
    };
    if (!c.asNobody) {
      EXPECT_EQ(run(), 0) << c.line << "\n"
                          << (lines.empty() ? "nothing" : lines.back()) << " (" << lines.size()
                          << " lines)";
      continue;
    }
    if (const std::string cannot = CannotActForNobody(); !cannot.empty()) {
      std::cout << "[ SKIPPED  ] an unreadable place file: " << cannot << "\n";
      continue;
    }
    std::string error;
    ASSERT_TRUE(PlaceStore(mine).Save(SomePlace(story), error)) << error;
    const std::optional<std::string> before = Contents(unreadable);
    ASSERT_EQ(::chmod(top.path().c_str(), 0755), 0);
    ASSERT_EQ(::chown(mine.c_str(), kNobody, kNobody), 0);  // nobody's folder, root's place
    EXPECT_EQ(InChild([&run] { return BecomeNobody() ? run() : 99; }), 0) << c.line;
    EXPECT_EQ(Contents(unreadable), before);
  }
  EXPECT_FALSE(fs::exists(top.PathOf("long")));  // nothing made of a name too long
}

// Damage, another version and a folder in the place's stead are each told in one line, and the
// story opens at its beginning.
TEST(PlaceKeeper, TellsWhatItIgnoresInOneLine) {
  Keeping k;
  const std::string story = fs::canonical(k.folder.Write("story.tvn", "65 13 10 ")).string();
  const PlaceStore store(k.folder.PathOf("state"));
  std::string error;
  ASSERT_TRUE(store.Save(SomePlace(story), error));
  const std::string file = store.PlaceFileOf(story);
  std::ofstream(file, std::ios::binary) << "not a place";
  EXPECT_EQ(k.keeper->Opened(story, kScript), std::nullopt);
  fs::remove(file);
  fs::create_directory(file);
  EXPECT_EQ(k.keeper->Opened(story, kScript), std::nullopt);
  k.keeper->Stepped(k.State(10), u"朝。");
  k.keeper->Wait();
  EXPECT_TRUE(fs::is_directory(file));
  ASSERT_EQ(k.lines.size(), 2u) << k.lines.back();
  EXPECT_EQ(k.lines[0], "the kept place " + file + " is damaged: ignored");
  EXPECT_EQ(k.lines[1], file + " is not a regular file: the place of " + story + " is not kept");
}

}  // namespace

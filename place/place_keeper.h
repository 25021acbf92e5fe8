#pragma once
// The reader's place in the story being read with `--resume`: taken up when the story opens,
// kept after every step. The files are written on a thread of their own, so that a step shows
// its line as fast as without `--resume`; opening another story and quitting wait for them.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>

#include "engine/reading.h"
#include "engine/story_state.h"
#include "place/place_file.h"
#include "place/place_store.h"

namespace place {

// What the keeper tells the reader, each in one line of the program's own words.
struct Problem {
  enum class Kind {
    kChanged,       // `story` changed since its place was kept: read from its beginning
    kReplayed,      // `story` changed since its place was kept: continued where `taken` of
                    // the `steps` steps kept lead in the new text
    kDamaged,       // the place `file` is damaged: ignored
    kOtherVersion,  // the place `file` is of `version`: ignored
    kNotRegular,    // `file` is not a regular file: the place of `story` is not kept
    kNotKept,       // the place of `story` could not be written: `cause`
    kLastNotKept,   // `file` (the `last` file) could not be written: `cause`
    kNoFolder,      // no place is kept in the folder `file`: `cause`
    kUnreadable,    // the place `file` cannot be read (`cause`): left as it is, and not kept
  };
  Kind kind;
  std::string story;
  std::string file;
  std::string cause;
  std::uint32_t version = 0;
  std::size_t taken = 0;
  std::size_t steps = 0;
};
// The problem in the user's language, the paths made safe for a terminal.
std::string MessageOf(const Problem& problem);

class Keeper {
 public:
  // `complain` gets each problem; it may be called from the writing thread.
  Keeper(PlaceStore store, std::function<void(const Problem&)> complain);
  ~Keeper();
  Keeper(const Keeper&) = delete;
  Keeper& operator=(const Keeper&) = delete;

  // What TakeUp finds: the place kept, and whether it was kept for another text of the story
  // (then only its way is of use: `changed` is not told, the caller tells what the way gave).
  struct Kept {
    Place place;
    bool changed = false;
  };
  // The story at `path`, whose text is `script`, was opened: the place to take it up at, when
  // one is kept for this very text or one with a way is kept for another. The `last` file names
  // the story from now on.
  std::optional<Kept> TakeUp(const std::string& path, std::u16string_view script);
  // The place of TakeUp when it is kept for this very text.
  std::optional<Place> Opened(const std::string& path, std::u16string_view script);
  // A step left `state` showing `title`, with `trail` the way there (none: not known): kept in
  // the background. A step that changed nothing writes nothing.
  void Stepped(const engine::StoryState& state, std::u16string_view title,
               const engine::StepTrail* trail = nullptr);
  // The story open now was read again (--watch) and its text is now `script`: the places kept
  // from now on are for it.
  void Changed(std::u16string_view script);
  // Tells the reader what its complaint function is told.
  void Tell(const Problem& problem) const { m_complain(problem); }
  // Returns once every place handed over is written (or has failed).
  void Wait();

  // The story read last with --resume.
  std::optional<std::string> LastStory() const { return m_store.LastStory(); }

 private:
  void Write();

  const PlaceStore m_store;
  const std::function<void(const Problem&)> m_complain;
  // The story open now, as the window thread knows it.
  std::optional<Place> m_shown;
  bool m_keeping = false;  // false where the place cannot be kept (not a regular file there)
  bool m_onDisk = false;   // m_shown is kept already, or handed over to be

  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::optional<Place> m_pending;  // the newest place not yet taken by the writer
  bool m_writing = false;
  bool m_stop = false;
  // The causes of failed writes told for the story open now: each told once.
  std::set<std::string> m_told;
  std::thread m_writer;
};

// Puts the kept place into the story state: position, choice list, flags.
void Restore(const Place& place, engine::StoryState& state);

// Takes up the story now in `state` (ScriptPos 1), opened from `path`, where its reader stopped,
// when `keeper` keeps a place for it: false when it keeps none, or there is no keeper (no
// --resume), and the story is to be opened with its first step. A place kept for another text
// of the story, with its way, continues where that way leads in this text (shown after
// `titleBefore`, as an open would be), which the keeper tells in one line.
bool Resume(Keeper* keeper, engine::Reading& reading, engine::StoryState& state,
            const std::string& path, std::u16string_view titleBefore);

}  // namespace place

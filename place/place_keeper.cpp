/*
 * Carries a reader's place from one opening of a story to the next. TakeUp waits for earlier
 * writes, makes the folder, names the story in `last` and loads its place; Resume then either
 * restores that place or replays its way in a changed text. From there Stepped compares each new
 * state with the one shown before and hands a differing one to the writing thread, which saves it
 * through the store. The mutex guards what both threads touch (the pending place, the writing and
 * stop marks, the causes told), while m_shown, m_keeping and m_onDisk stay with the thread that
 * opens and steps.
 */
#include "place/place_keeper.h"

#include <cstring>
#include <utility>

#include "terminaltext/terminal_text.h"
#include "tessivel/translation/language.h"
#include "tessivel/translation/translation.h"

namespace place {
namespace {

using tessivel::Fill;
using tessivel::Tr;

std::string Safe(std::string_view path) { return terminaltext::TerminalSafeBytes(path); }

}  // namespace

// The switch has no default, so that a compiler can warn when a new kind has no message here.
std::string MessageOf(const Problem& problem) {
  const std::string story = Safe(problem.story), file = Safe(problem.file);
  const std::string& cause = problem.cause;
  switch (problem.kind) {
    case Problem::Kind::kChanged:
      return Fill(Tr("{story} has changed since its place was kept: read from its beginning"),
                  {{"story", story}});
    case Problem::Kind::kReplayed:
      return Fill(Tr("{story} has changed since its place was kept: continued where its steps "
                     "lead ({taken} of {steps} taken)"),
                  {{"story", story},
                   {"taken", std::to_string(problem.taken)},
                   {"steps", std::to_string(problem.steps)}});
    case Problem::Kind::kDamaged:
      return Fill(Tr("the kept place {file} is damaged: ignored"), {{"file", file}});
    case Problem::Kind::kOtherVersion:
      return Fill(Tr("the kept place {file} is of version {version}, not {ours}: ignored"),
                  {{"file", file},
                   {"version", std::to_string(problem.version)},
                   {"ours", std::to_string(kPlaceVersion)}});
    case Problem::Kind::kNotRegular:
      return Fill(Tr("{file} is not a regular file: the place of {story} is not kept"),
                  {{"file", file}, {"story", story}});
    case Problem::Kind::kNotKept:
      return Fill(Tr("cannot keep the place of {story}: {cause}"),
                  {{"story", story}, {"cause", cause}});
    case Problem::Kind::kLastNotKept:
      return Fill(Tr("cannot name the story read last in {file}: {cause}"),
                  {{"file", file}, {"cause", cause}});
    case Problem::Kind::kNoFolder:
      return Fill(Tr("cannot keep places in {file}: {cause}"), {{"file", file}, {"cause", cause}});
    case Problem::Kind::kUnreadable:
      return Fill(
          Tr("cannot read the kept place {file}: {cause}: the place of {story} is not kept"),
          {{"file", file}, {"cause", cause}, {"story", story}});
  }
  return {};
}

Keeper::Keeper(PlaceStore store, std::function<void(const Problem&)> complain)
    : m_store(std::move(store)), m_complain(std::move(complain)) {}

// The stop mark is set under the mutex, or the writer could miss it between testing its condition
// and falling asleep. A place still pending is written before the thread ends, because Write looks
// at m_pending before it gives up. Without any step kept there is no thread to join.
Keeper::~Keeper() {
  {
    const std::lock_guard lock(m_mutex);
    m_stop = true;
  }
  m_changed.notify_all();
  if (m_writer.joinable()) m_writer.join();
}

// A place whose way could lead on in a changed text also gives nothing here, and no complaint is
// made of it.
std::optional<Place> Keeper::Opened(const std::string& path, std::u16string_view script) {
  std::optional<Kept> kept = TakeUp(path, script);
  if (!kept || kept->changed) return std::nullopt;
  return std::move(kept->place);
}

std::optional<Keeper::Kept> Keeper::TakeUp(const std::string& path, std::u16string_view script) {
  Wait();  // the place of the story read before is on the disk, also if it is this one again
  Place opened;
  opened.story = StoryPathOf(path);
  opened.fingerprint = FingerprintOf(script);
  m_shown = opened;
  // Stays false when the folder cannot be made, which turns the later calls of Stepped into
  // no-ops.
  m_keeping = false;
  m_onDisk = false;
  {
    const std::lock_guard lock(m_mutex);
    m_told.clear();
  }
  std::string error;
  // Without a folder nothing below can succeed: its one cause, told once.
  if (!m_store.MakeFolder(error)) {
    m_complain({Problem::Kind::kNoFolder, opened.story, m_store.Folder(), error});
    return std::nullopt;
  }
  m_keeping = true;
  m_store.RemoveLeftovers(opened.story);
  if (!m_store.SaveLast(opened.story, error)) {
    m_complain({Problem::Kind::kLastNotKept, opened.story, m_store.Folder() + "/last", error});
  }

  const LoadedPlace loaded = m_store.Load(opened.story, opened.fingerprint);
  switch (loaded.found) {
    case Found::kNone:
      break;
    case Found::kPlace:
      // With m_onDisk set as well, a first Stepped that reports this same state writes nothing.
      m_shown = loaded.place;
      m_onDisk = true;
      return Kept{loaded.place};
    case Found::kChanged:
      // m_shown keeps the new text's fingerprint and m_onDisk stays false, so the next step writes
      // a place for the new text. Only a place without a way is complained of here.
      if (!loaded.place.trail.empty()) return Kept{loaded.place, true};
      m_complain({Problem::Kind::kChanged, opened.story, loaded.file, {}});
      break;
    case Found::kDamaged:
      m_complain({Problem::Kind::kDamaged, opened.story, loaded.file, {}});
      break;
    case Found::kOtherVersion:
      m_complain({Problem::Kind::kOtherVersion, opened.story, loaded.file, {}, loaded.version});
      break;
    case Found::kNotRegular:
      m_complain({Problem::Kind::kNotRegular, opened.story, loaded.file, {}});
      // Unlike damage or another version, where m_keeping stays true and the next step replaces
      // the file.
      m_keeping = false;
      break;
    case Found::kUnreadable:
      m_complain({Problem::Kind::kUnreadable, opened.story, loaded.file,
                  tessivel::SystemText(loaded.error)});
      m_keeping = false;
      break;
  }
  return std::nullopt;
}

void Keeper::Stepped(const engine::StoryState& state, std::u16string_view title,
                     const engine::StepTrail* trail) {
  if (!m_shown || !m_keeping) return;
  // Starting from a copy brings the story's path and fingerprint along; a step changes only the
  // other fields.
  Place now = *m_shown;
  now.pos = state.ScriptPos;
  now.flags = static_cast<std::uint8_t>(engine::FlagsOn(state));
  now.choiceList = state.ChoiceList;
  now.title = title;
  now.trail = trail != nullptr ? trail->Encode() : std::string();
  // Equality alone is not enough: after Changed, or for a story just opened, m_shown can equal the
  // new state although no file holds it.
  if (m_onDisk && now == *m_shown) return;
  m_onDisk = true;
  m_shown = now;
  {
    const std::lock_guard lock(m_mutex);
    // There is one slot, not a queue: if steps to 10, 22 and 31 come during one slow write, only
    // 31 is written after it.
    m_pending = std::move(now);
    // The thread starts with the first place to write; its Write blocks on the mutex until this
    // scope ends.
    if (!m_writer.joinable()) m_writer = std::thread([this] { Write(); });
  }
  m_changed.notify_all();
}

void Keeper::Changed(std::u16string_view script) {
  if (!m_shown) return;
  m_shown->fingerprint = FingerprintOf(script);
  // The fingerprint in m_shown is copied into the next place, so the comparison in Stepped would
  // not notice the new text; this forces the write even when the position is the same.
  m_onDisk = false;
}

void Keeper::Wait() {
  std::unique_lock lock(m_mutex);
  // Both are needed: during a save the slot is already empty, but the file is not yet written.
  m_changed.wait(lock, [this] { return !m_pending && !m_writing; });
}

void Keeper::Write() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_changed.wait(lock, [this] { return m_pending || m_stop; });
    if (!m_pending) return;  // stopped with nothing left to write
    const Place place = std::move(*m_pending);
    m_pending.reset();
    // Set before the mutex is released, so Wait cannot see an empty slot and no writing in
    // between.
    m_writing = true;
    // The disk is used without the mutex, so a step can hand over its place during a slow save.
    lock.unlock();
    std::string error;
    const bool saved = m_store.Save(place, error);
    lock.lock();
    m_writing = false;
    if (!saved && m_told.insert(error).second) {
      // The mutex is held during this call, so the complaint function must not call Stepped, Wait
      // or TakeUp on this keeper: they lock the same mutex.
      m_complain({Problem::Kind::kNotKept, place.story, m_store.PlaceFileOf(place.story), error});
    }
    // Stepped, Wait and the writer share one condition variable, hence notify_all; this one wakes
    // a Wait, which tests its condition again.
    m_changed.notify_all();
  }
}

// The script text is not touched: the position only has meaning in the text the place was kept
// for, which must already be in `state`.
void Restore(const Place& place, engine::StoryState& state) {
  state.ScriptPos = place.pos;
  state.ChoiceList = place.choiceList;
  engine::SetFlagsOn(state, place.flags);
}

bool Resume(Keeper* keeper, engine::Reading& reading, engine::StoryState& state,
            const std::string& path, std::u16string_view titleBefore) {
  if (keeper == nullptr) return false;
  const std::optional<Keeper::Kept> kept = keeper->TakeUp(path, state.ScriptText);
  if (!kept) return false;
  const std::optional<engine::StepTrail> trail = engine::StepTrail::Decode(kept->place.trail);
  if (!kept->changed) {
    Restore(kept->place, state);
    reading.Resume(kept->place.title, trail ? &*trail : nullptr);
    return true;
  }
  // Its way only: DecodePlace let in no place with a way that is not one.
  const std::size_t taken = reading.Replay(*trail, titleBefore);
  Problem told{Problem::Kind::kReplayed, StoryPathOf(path), {}, {}};
  told.taken = taken;
  told.steps = trail->Steps();
  keeper->Tell(told);
  return true;
}

}  // namespace place

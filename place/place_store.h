#pragma once
// The folder where `--resume` keeps the reader's places: one file a story, named by a hash of
// the story's full path and holding that path, and the file `last` naming the story read last.
// Every file is replaced whole and atomically by storyfiles' one writing rule (a temporary beside
// it, flushed, renamed, and the folder flushed), so a killed program or a power cut leaves the
// old place or the new one.

#include <optional>
#include <string>
#include <string_view>

#include "place/place_file.h"

namespace place {

// $XDG_STATE_HOME/tessivel, or ~/.local/state/tessivel when XDG_STATE_HOME is unset, empty or
// not an absolute path; empty when there is no home either.
std::string DefaultFolder();

// The full path of a story as its place is kept under: the file it names, links resolved, or
// the path made absolute when it cannot be resolved.
std::string StoryPathOf(const std::string& path);

enum class Found {
  kNone,     // nothing kept for this story (yet)
  kPlace,    // the place kept
  kChanged,  // kept for another text of the story: dropped, and given for its way
  kDamaged,  // unreadable, cut short, or not a place file
  kOtherVersion,
  kNotRegular,  // a folder, a link, a FIFO or a device: left alone, and no place is kept there
  kUnreadable,  // there, and cannot be read (its `error`): left alone, and no place is kept there
};

struct LoadedPlace {
  Found found = Found::kNone;
  Place place;                // for kPlace and kChanged
  std::string file;           // the place file's path
  std::uint32_t version = 0;  // for kOtherVersion
  int error = 0;              // for kUnreadable: the errno value of the reading
};

class PlaceStore {
 public:
  explicit PlaceStore(std::string folder) : m_folder(std::move(folder)) {}

  const std::string& Folder() const { return m_folder; }
  // The place file of the story at the full path `story`.
  std::string PlaceFileOf(std::string_view story) const;

  // The place kept for `story` whose text now has `fingerprint`. A place kept for another text
  // of it is removed.
  LoadedPlace Load(const std::string& story, const Fingerprint& fingerprint) const;
  // Makes the folder where it is missing: false with the cause in `error` (the system's text for
  // what stands in its way, or that there is no home) when there is no folder to keep places in.
  bool MakeFolder(std::string& error) const;
  // Removes the temporaries that killed writers left beside the place file of `story` and beside
  // `last`; a temporary that another process is writing now stays.
  void RemoveLeftovers(std::string_view story) const;
  // Keeps `place` in its story's file. False with errno's text in `error` when it could not.
  bool Save(const Place& place, std::string& error) const;

  // The story read last with --resume, when the `last` file names one.
  std::optional<std::string> LastStory() const;
  bool SaveLast(std::string_view story, std::string& error) const;

 private:
  bool Replace(const std::string& file, std::string_view bytes, std::string& error) const;

  std::string m_folder;
};

}  // namespace place

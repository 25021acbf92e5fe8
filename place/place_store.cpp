#include "place/place_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "storyfiles/output_file.h"
#include "storyfiles/story_files.h"
#include "tessivel/translation/language.h"
#include "tessivel/translation/translation.h"

namespace place {
namespace {

using tessivel::Fill;
using tessivel::Tr;

// A place file holds two texts of one line each at most: far below this.
constexpr std::size_t kLargestPlaceFile = std::size_t{16} << 20;

std::string Hex64(std::uint64_t value) {
  std::array<char, 17> text{};
  std::snprintf(text.data(), text.size(), "%016llx", static_cast<unsigned long long>(value));
  return text.data();
}

// Makes `folder` and the folders above it that are missing, for this user only, and opens it as
// a folder: 0, or the errno value that stops it (ENOTDIR for a file where a folder must be,
// ELOOP, EACCES, ENAMETOOLONG before anything is made).
int MakeFolders(const std::string& folder) {
  if (folder.size() >= PATH_MAX) return ENAMETOOLONG;
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    if (slash == std::string::npos) break;
  }
  // mkdir says EEXIST also for a file, or a link to nowhere, where the folder should be.
  const int opened = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (opened < 0) return errno;
  ::close(opened);
  return 0;
}

// A place file is the program's own: never read or replaced through a link.
constexpr storyfiles::ReadOptions kPlaceReading = {.followLinks = false,
                                                   .largest = kLargestPlaceFile};
constexpr storyfiles::OutputOptions kPlaceWriting = {.ownFile = true};

enum class Read { kRead, kMissing, kNotRegular, kFailed };

// The whole of an ordinary file, never through a link, never waiting on a FIFO; `error` is the
// errno value of a reading that failed.
Read ReadWhole(const std::string& path, std::string& bytes, int& error) {
  error = storyfiles::ReadWholeFile(path, bytes, nullptr, kPlaceReading).error;
  if (error == 0) return Read::kRead;
  if (error == ENOENT) return Read::kMissing;
  // What stands there says whether it is something else than a file (ELOOP is also what a link
  // at the last name gives) or a file that cannot be read, or nothing reachable at all (a loop
  // of links above it, a name too long, a file where a folder must be).
  struct stat there {};
  if (::lstat(path.c_str(), &there) == 0 && !S_ISREG(there.st_mode)) return Read::kNotRegular;
  if (error == storyfiles::kNotOrdinaryFile) error = EINVAL;  // replaced since it was opened
  return Read::kFailed;
}

}  // namespace

std::string DefaultFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::string(state) + "/tessivel";
  const char* home = std::getenv("HOME");
  std::string folder = home != nullptr && home[0] == '/' ? home : "";
  if (folder.empty()) {
    if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr) {
      folder = user->pw_dir;
    }
  }
  if (folder.empty()) return {};
  return folder + "/.local/state/tessivel";
}

std::string StoryPathOf(const std::string& path) {
  if (char* resolved = ::realpath(path.c_str(), nullptr)) {
    std::string full = resolved;
    std::free(resolved);
    return full;
  }
  if (path.starts_with('/')) return path;
  std::array<char, PATH_MAX> here{};
  if (::getcwd(here.data(), here.size()) == nullptr) return path;
  return std::string(here.data()) + "/" + path;
}

std::string PlaceStore::PlaceFileOf(std::string_view story) const {
  return m_folder + "/" + Hex64(Hash64(story)) + ".place";
}

LoadedPlace PlaceStore::Load(const std::string& story, const Fingerprint& fingerprint) const {
  LoadedPlace loaded;
  loaded.file = PlaceFileOf(story);
  std::string bytes;
  switch (ReadWhole(loaded.file, bytes, loaded.error)) {
    case Read::kMissing:
      loaded.error = 0;
      return loaded;
    case Read::kNotRegular:
      loaded.found = Found::kNotRegular;
      return loaded;
    case Read::kFailed:
      // Larger than any place file: a file of ours gone wrong, which the next step replaces.
      loaded.found = loaded.error == EFBIG ? Found::kDamaged : Found::kUnreadable;
      return loaded;
    case Read::kRead:
      break;
  }
  DecodedPlace decoded = DecodePlace(bytes);
  if (decoded.outcome == Decoded::kOtherVersion) {
    loaded.found = Found::kOtherVersion;
    loaded.version = decoded.version;
    return loaded;
  }
  if (decoded.outcome == Decoded::kDamaged) {
    loaded.found = Found::kDamaged;
    return loaded;
  }
  // Another story whose path has the same hash: as if nothing were kept; the next step replaces it.
  if (decoded.place.story != story) return loaded;
  if (decoded.place.fingerprint != fingerprint) {
    ::unlink(loaded.file.c_str());
    loaded.found = Found::kChanged;
    loaded.place = std::move(decoded.place);  // its way may lead on in the new text
    return loaded;
  }
  loaded.found = Found::kPlace;
  loaded.place = std::move(decoded.place);
  return loaded;
}

bool PlaceStore::Replace(const std::string& file, std::string_view bytes,
                         std::string& error) const {
  const auto failed = [&error](const char* what, int cause) {
    error =
        Fill(Tr("{failure}: {cause}"), {{"failure", what}, {"cause", tessivel::SystemText(cause)}});
    return false;
  };
  if (!MakeFolder(error)) return false;
  // A file the user cannot read is not theirs to replace unseen (a place of another's, say).
  if (::access(file.c_str(), R_OK) != 0 && errno != ENOENT)
    return failed(Tr("cannot read it"), errno);
  storyfiles::OutputFile out(kPlaceWriting);
  if (const storyfiles::FileResult opened = out.Open(file); !opened) {
    if (opened.error == storyfiles::kNotOrdinaryFile)
      return failed(Tr("not a regular file"), EEXIST);
    return failed(Tr("cannot make a temporary file"), opened.error);
  }
  storyfiles::FileResult written = out.Write(bytes);
  if (written) written = out.Commit();
  if (!written) return failed(Tr("cannot write"), written.error);
  return true;
}

bool PlaceStore::MakeFolder(std::string& error) const {
  const int cause = m_folder.empty() ? ENOENT : MakeFolders(m_folder);
  if (cause == 0) return true;
  error = m_folder.empty() ? std::string(Tr("no home folder")) : tessivel::SystemText(cause);
  return false;
}

void PlaceStore::RemoveLeftovers(std::string_view story) const {
  const std::string files[] = {PlaceFileOf(story).substr(m_folder.size() + 1), "last"};
  // The temporaries of the one writing rule, and those of the program before it, which were the
  // file's name, a point and mkostemp's six characters.
  const auto leftover = [&files](std::string_view found) {
    for (const std::string& file : files) {
      if ((found.size() == file.size() + 7 && found.starts_with(file + ".")) ||
          storyfiles::IsTemporaryOf(found, file)) {
        return true;
      }
    }
    return false;
  };
  DIR* folder = ::opendir(m_folder.c_str());
  if (folder == nullptr) return;
  while (const dirent* entry = ::readdir(folder)) {
    if (leftover(entry->d_name)) storyfiles::RemoveAbandoned(::dirfd(folder), entry->d_name);
  }
  ::closedir(folder);
}

bool PlaceStore::Save(const Place& place, std::string& error) const {
  return Replace(PlaceFileOf(place.story), EncodePlace(place), error);
}

std::optional<std::string> PlaceStore::LastStory() const {
  std::string bytes;
  int error = 0;
  if (ReadWhole(m_folder + "/last", bytes, error) != Read::kRead) return std::nullopt;
  return DecodeLast(bytes);
}

bool PlaceStore::SaveLast(std::string_view story, std::string& error) const {
  return Replace(m_folder + "/last", EncodeLast(story), error);
}

}  // namespace place

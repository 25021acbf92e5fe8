#include "place/place_store.h"

#include <dirent.h>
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

namespace place {
namespace {

// A place file holds two texts of one line each at most: far below this.
constexpr std::size_t kLargestPlaceFile = std::size_t{16} << 20;

std::string Hex64(std::uint64_t value) {
  std::array<char, 17> text{};
  std::snprintf(text.data(), text.size(), "%016llx", static_cast<unsigned long long>(value));
  return text.data();
}

// Makes `folder` and the folders above it that are missing, for this user only.
bool MakeFolders(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
}

// A place file is the program's own: never read or replaced through a link.
constexpr storyfiles::ReadOptions kPlaceReading = {.followLinks = false,
                                                   .largest = kLargestPlaceFile};
constexpr storyfiles::OutputOptions kPlaceWriting = {.ownFile = true};

enum class Read { kRead, kMissing, kNotRegular, kFailed };

// The whole of an ordinary file, never through a link, never waiting on a FIFO.
Read ReadWhole(const std::string& path, std::string& bytes) {
  const int error = storyfiles::ReadWholeFile(path, bytes, nullptr, kPlaceReading).error;
  switch (error) {
    case 0:
      return Read::kRead;
    case ENOENT:
      return Read::kMissing;
    case storyfiles::kNotOrdinaryFile:
    case ELOOP:
    case ENXIO:
    case EISDIR:
      return Read::kNotRegular;
    default:
      return Read::kFailed;
  }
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
  switch (ReadWhole(loaded.file, bytes)) {
    case Read::kMissing:
      return loaded;
    case Read::kNotRegular:
      loaded.found = Found::kNotRegular;
      return loaded;
    case Read::kFailed:
      loaded.found = Found::kDamaged;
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
    return loaded;
  }
  loaded.found = Found::kPlace;
  loaded.place = std::move(decoded.place);
  return loaded;
}

bool PlaceStore::Replace(const std::string& file, std::string_view bytes,
                         std::string& error) const {
  const auto failed = [&error](const char* what, int cause) {
    error = std::string(what) + ": " + std::strerror(cause);
    return false;
  };
  if (m_folder.empty()) return failed("no folder for the place (no home)", ENOENT);
  if (!MakeFolders(m_folder)) return failed("cannot make the folder", errno);
  storyfiles::OutputFile out(kPlaceWriting);
  if (const storyfiles::FileResult opened = out.Open(file); !opened) {
    if (opened.error == storyfiles::kNotOrdinaryFile) return failed("not a regular file", EEXIST);
    return failed("cannot make a temporary file", opened.error);
  }
  storyfiles::FileResult written = out.Write(bytes);
  if (written) written = out.Commit();
  if (!written) return failed("cannot write", written.error);
  return true;
}

void PlaceStore::RemoveLeftovers(std::string_view story) const {
  const std::string file = PlaceFileOf(story).substr(m_folder.size() + 1);
  // The temporaries of the one writing rule, and those of the program before it, which were the
  // place file's name, a point and mkostemp's six characters.
  const std::string name = file + ".";
  DIR* folder = ::opendir(m_folder.c_str());
  if (folder == nullptr) return;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string_view found = entry->d_name;
    if ((found.size() == name.size() + 6 && found.starts_with(name)) ||
        storyfiles::IsTemporaryOf(found, file)) {
      ::unlinkat(::dirfd(folder), entry->d_name, 0);
    }
  }
  ::closedir(folder);
}

bool PlaceStore::Save(const Place& place, std::string& error) const {
  return Replace(PlaceFileOf(place.story), EncodePlace(place), error);
}

std::optional<std::string> PlaceStore::LastStory() const {
  std::string bytes;
  if (ReadWhole(m_folder + "/last", bytes) != Read::kRead) return std::nullopt;
  return DecodeLast(bytes);
}

bool PlaceStore::SaveLast(std::string_view story, std::string& error) const {
  return Replace(m_folder + "/last", EncodeLast(story), error);
}

}  // namespace place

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

#include "storyfiles/descriptor.h"

namespace place {
namespace {

// A place file holds two texts of one line each at most: far below this.
constexpr off_t kLargestPlaceFile = 16 << 20;

using storyfiles::Descriptor;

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

enum class Read { kRead, kMissing, kNotRegular, kFailed };

// The whole of an ordinary file, never through a link, never waiting on a FIFO.
Read ReadWhole(const std::string& path, std::string& bytes) {
  const Descriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) {
    if (errno == ENOENT) return Read::kMissing;
    return errno == ELOOP || errno == ENXIO || errno == EISDIR ? Read::kNotRegular : Read::kFailed;
  }
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return Read::kFailed;
  if (!S_ISREG(info.st_mode)) return Read::kNotRegular;
  if (info.st_size > kLargestPlaceFile) return Read::kFailed;
  bytes.clear();
  std::array<char, std::size_t{16} * 1024> piece;
  for (;;) {
    const ssize_t got = ::read(file.get(), piece.data(), piece.size());
    if (got == 0) return Read::kRead;
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 || bytes.size() + static_cast<std::size_t>(got) > kLargestPlaceFile) {
      return Read::kFailed;
    }
    bytes.append(piece.data(), static_cast<std::size_t>(got));
  }
}

bool IsOtherThanRegular(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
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
  const auto failed = [&error](const char* what) {
    error = std::string(what) + ": " + std::strerror(errno);
    return false;
  };
  if (m_folder.empty()) {
    errno = ENOENT;
    return failed("no folder for the place (no home)");
  }
  if (!MakeFolders(m_folder)) return failed("cannot make the folder");
  if (IsOtherThanRegular(file)) {
    errno = EEXIST;
    return failed("not a regular file");
  }
  std::string temporary = file + ".XXXXXX";
  Descriptor out(::mkostemp(temporary.data(), O_CLOEXEC));
  if (out.get() < 0) return failed("cannot make a temporary file");
  bool written = storyfiles::WriteAll(out.get(), bytes) == 0 && ::fdatasync(out.get()) == 0;
  if (written) {
    const int closeError = out.Close();
    if (closeError != 0) errno = closeError;
    written = closeError == 0 && ::rename(temporary.c_str(), file.c_str()) == 0;
  }
  if (!written) {
    const int cause = errno;
    ::unlink(temporary.c_str());
    errno = cause;
    return failed("cannot write");
  }
  // The rename itself lasts once the folder is on the disk.
  const Descriptor folder(::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() >= 0) ::fsync(folder.get());
  return true;
}

void PlaceStore::RemoveLeftovers(std::string_view story) const {
  // A temporary is the place file's name, a point and mkostemp's six characters.
  const std::string name = PlaceFileOf(story).substr(m_folder.size() + 1) + ".";
  DIR* folder = ::opendir(m_folder.c_str());
  if (folder == nullptr) return;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string_view found = entry->d_name;
    if (found.size() == name.size() + 6 && found.starts_with(name)) {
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

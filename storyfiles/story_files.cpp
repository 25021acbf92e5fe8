#include "storyfiles/story_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>

namespace storyfiles {
namespace {

FileIdentity IdentityFrom(const struct stat& info) { return {true, info.st_dev, info.st_ino}; }

int WriteAll(int fd, std::string_view data) {
  // A megabyte a call: the kernel takes one call of a whole 100 MB .tvn several times slower
  // (about 250 ms against 50 ms here) than the same bytes in pieces.
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), std::min(data.size(), kPiece));
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file that a write to `path` means to replace: the target of a link, or `path` itself.
std::string ReplacedPath(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
      std::string target(resolved);
      std::free(resolved);
      return target;
    }
  }
  return path;
}

}  // namespace

FileResult OpenOrdinaryFile(const std::string& path, OpenedFile& opened) {
  opened = {};
  // A name cut short by a NUL would be another file's.
  if (path.empty() || path.find('\0') != std::string::npos) return {ENOENT};
  // Without blocking, so that a FIFO is refused at once instead of waiting for a writer.
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd) return {errno};
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return {errno};
  if (S_ISDIR(info.st_mode)) return {EISDIR};
  // A device or a FIFO is no story: /dev/zero would fill the memory, a FIFO would never end.
  if (!S_ISREG(info.st_mode)) return {kNotOrdinaryFile};
  opened.fd = std::move(fd);
  opened.size = static_cast<std::size_t>(info.st_size);
  opened.identity = IdentityFrom(info);
  return {};
}

FileResult ReadWholeFile(const std::string& path, std::string& bytes, FileIdentity* identity) {
  bytes.clear();
  OpenedFile file;
  if (const FileResult opened = OpenOrdinaryFile(path, file); !opened) return opened;
  if (identity != nullptr) *identity = file.identity;
  // Straight into the string, sized by the file; then on to the end, which a growing file moves.
  bytes.resize(file.size + 1);
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) bytes.resize(bytes.size() * 2);
    const ssize_t got = ::read(file.fd.get(), bytes.data() + filled, bytes.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      bytes.clear();
      return {error};
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  return {file.fd.Close()};
}

bool OutputExists(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return false;
  if (S_ISDIR(info.st_mode)) return false;
  if (S_ISLNK(info.st_mode) && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
    return false;
  return true;
}

FileIdentity IdentityOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return {};
  return IdentityFrom(info);
}

FileResult WriteFileAtomically(const std::string& path, std::string_view contents) {
  const std::string target = ReplacedPath(path);
  const std::string folder = FolderOf(target);
  // The start of the name is enough to tell whose temporary file it is, and keeps a long name
  // within the file system's limit once the marks are added.
  constexpr std::size_t kNameStart = 200;
  const std::size_t slash = target.rfind('/');
  const std::string base = target.substr(slash == std::string::npos ? 0 : slash + 1, kNameStart);

  // A hidden name beside the target, so the rename stays in one file system.
  std::random_device seed;
  std::mt19937 random(seed());
  std::string temporary;
  int raw = -1;
  for (int attempt = 0; attempt < 100 && raw < 0; ++attempt) {
    temporary = folder + "/." + base + "." + std::to_string(random() % 1000000) + ".tmp";
    raw = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (raw < 0 && errno != EEXIST) return {errno};
  }
  if (raw < 0) return {EEXIST};
  Descriptor fd(raw);

  int error = 0;
  struct stat old {};
  if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    if (::fchmod(fd.get(), old.st_mode & 07777) != 0) error = errno;
  }
  if (error == 0) error = WriteAll(fd.get(), contents);
  if (error == 0 && ::fsync(fd.get()) != 0) error = errno;
  if (const int closed = fd.Close(); closed != 0 && error == 0) error = closed;
  if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return {error};
  }
  // The rename itself reaches the disk with the folder; a failure here no longer loses data.
  Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir) ::fsync(dir.get());
  return {};
}

}  // namespace storyfiles

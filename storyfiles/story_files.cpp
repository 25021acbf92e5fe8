#include "storyfiles/story_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "storyfiles/system_calls.h"

namespace storyfiles {
namespace {

FileIdentity IdentityFrom(const struct stat& info) { return {true, info.st_dev, info.st_ino}; }

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

FileResult OpenOrdinaryFile(const std::string& path, OpenedFile& opened,
                            const ReadOptions& options) {
  opened = {};
  // A name cut short by a NUL would be another file's.
  if (path.empty() || path.find('\0') != std::string::npos) return {ENOENT};
  // Without blocking, so that a FIFO is refused at once instead of waiting for a writer.
  const int noLinks = options.followLinks ? 0 : O_NOFOLLOW;
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | noLinks));
  if (!fd) return {errno};
  struct stat info {};
  if (Sys().fstat(fd.get(), &info) != 0) return {errno};
  if (S_ISDIR(info.st_mode)) return {EISDIR};
  // A device or a FIFO is no story: /dev/zero would fill the memory, a FIFO would never end.
  if (!S_ISREG(info.st_mode)) return {kNotOrdinaryFile};
  if (static_cast<std::uintmax_t>(info.st_size) > options.largest) return {EFBIG};
  opened.fd = std::move(fd);
  opened.size = static_cast<std::size_t>(info.st_size);
  opened.modified = info.st_mtim;
  opened.identity = IdentityFrom(info);
  return {};
}

FileResult CheckUnchanged(const OpenedFile& file) {
  struct stat info {};
  if (Sys().fstat(file.fd.get(), &info) != 0) return {errno};
  // A write moves the modification time (a rewrite of the same length shows nowhere else), and
  // one that lands within the same tick of the clock still shows when it changed the size.
  if (static_cast<std::uintmax_t>(info.st_size) != file.size ||
      !SameTime(info.st_mtim, file.modified)) {
    return {kChangedWhileRead};
  }
  return {};
}

FileResult ReadWholeFile(const std::string& path, std::string& bytes, FileIdentity* identity,
                         const ReadOptions& options) {
  bytes.clear();
  OpenedFile file;
  if (const FileResult opened = OpenOrdinaryFile(path, file, options); !opened) return opened;
  if (identity != nullptr) *identity = file.identity;
  // Straight into the string, sized by the file; then on to the end, which a growing file moves.
  bytes.resize(file.size + 1);
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) bytes.resize(bytes.size() * 2);
    const ssize_t got = Sys().read(file.fd.get(), bytes.data() + filled, bytes.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      bytes.clear();
      return {error};
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
    if (filled > options.largest) {
      bytes.clear();
      return {EFBIG};
    }
  }
  bytes.resize(filled);
  if (const FileResult unchanged = CheckUnchanged(file); !unchanged) {
    bytes.clear();
    return unchanged;
  }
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

}  // namespace storyfiles

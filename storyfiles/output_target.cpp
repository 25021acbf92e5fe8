#include "storyfiles/output_target.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <system_error>

namespace storyfiles {
namespace {

// The descriptor that `path` names when it is one of the process's own: /proc/self/fd/N,
// /proc/PID/fd/N (its own PID), /proc/thread-self/fd/N, /dev/fd/N, /dev/stdin, /dev/stdout,
// /dev/stderr, however its folder is spelt. -1 for any other path.
int OwnDescriptorNamed(const std::string& path) {
  std::string folder = FolderOf(path);
  const std::string name = NameOf(path);
  if (char* canonical = ::realpath(folder.c_str(), nullptr)) {
    folder = canonical;
    std::free(canonical);
  }
  if (folder == "/dev") {
    if (name == "stdin") return 0;
    if (name == "stdout") return 1;
    if (name == "stderr") return 2;
    return -1;
  }
  const std::string self = "/proc/" + std::to_string(::getpid());
  const bool own = folder == "/dev/fd" || folder == "/proc/self/fd" || folder == self + "/fd" ||
                   (folder.starts_with(self + "/task/") && folder.ends_with("/fd"));
  if (!own || name.empty()) return -1;
  int fd = -1;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), fd);
  return error == std::errc() && end == name.data() + name.size() ? fd : -1;
}

// The text of the link at `path`, which lstat gave `size`: 0, or the errno value of readlink.
int ReadLink(const std::string& path, off_t size, std::string& link) {
  link.assign(static_cast<std::size_t>(size > 0 ? size : PATH_MAX), '\0');
  const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
  if (length < 0) return errno;
  link.resize(static_cast<std::size_t>(length));
  return 0;
}

}  // namespace

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

Target Resolve(const std::string& path) {
  Target target;
  if (path.empty()) {
    target.error = ENOENT;
    return target;
  }
  std::string current = path;
  for (int links = 0;; ++links) {
    if (const int fd = OwnDescriptorNamed(current); fd >= 0) {
      target.descriptor = fd;
      return target;
    }
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0) {
      if (const int error = errno; error != ENOENT) {
        target.error = error;
      } else {
        target.path = current;  // where the new file is made
      }
      return target;
    }
    if (!S_ISLNK(info.st_mode)) {
      target.path = current;
      target.exists = true;
      // A device or a FIFO is opened by the name given; its links do not matter.
      if (::stat(current.c_str(), &target.info) != 0) target.error = errno;
      return target;
    }
    if (links == 40) {
      target.error = ELOOP;
      return target;
    }
    std::string link;
    if (const int error = ReadLink(current, info.st_size, link); error != 0) {
      target.error = error;
      return target;
    }
    // A link into /proc that names no path ("pipe:[123]") is opened through its own name.
    if (link.empty() || (link.front() != '/' && link.find(":[") != std::string::npos)) {
      target.path = current;
      target.exists = ::stat(current.c_str(), &target.info) == 0;
      return target;
    }
    current = link.front() == '/' ? link : FolderOf(current) + "/" + link;
  }
}

Target ResolveOwnFile(const std::string& path) {
  Target target;
  target.path = path;
  if (path.empty()) {
    target.error = ENOENT;
  } else if (::lstat(path.c_str(), &target.info) == 0) {
    target.exists = true;
    if (!S_ISREG(target.info.st_mode)) target.error = kNotOrdinaryFile;
  } else if (errno != ENOENT) {
    target.error = errno;
  }
  return target;
}

int MayReplace(const Target& target, int folder) {
  if (::geteuid() == 0) {
    // Root may write anything; a file that no one may write is the owner's "do not".
    if ((target.info.st_mode & 0222) == 0) return EACCES;
  } else if (::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0) {
    return errno;
  }
  struct stat dir {};
  if (::fstat(folder, &dir) != 0) return errno;
  // In a sticky folder only the file's owner, the folder's owner or root may rename over it:
  // refused now rather than after the whole output is written.
  if ((dir.st_mode & S_ISVTX) != 0 && ::geteuid() != 0 && target.info.st_uid != ::geteuid() &&
      dir.st_uid != ::geteuid()) {
    return EPERM;
  }
  return 0;
}

bool SameFile(const struct stat& info, const FileIdentity& input) {
  return input.known && info.st_dev == input.device && info.st_ino == input.inode;
}

}  // namespace storyfiles

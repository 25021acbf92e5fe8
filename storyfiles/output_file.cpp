#include "storyfiles/output_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers): POSIX sigaction, not in <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <system_error>
#include <thread>

namespace storyfiles {
namespace {

constexpr std::array<int, 3> kCleanupSignals = {SIGINT, SIGTERM, SIGHUP};

// --- the temporary removed by a signal -------------------------------------------------------
// One temporary exists at a time (the programs write one output at a time, on one thread). The
// handler reads only these, and calls only unlinkat, sigaction and raise, which are
// async-signal-safe.
volatile std::sig_atomic_t g_armed = 0;
int g_folder = -1;
char g_name[NAME_MAX + 1];
struct sigaction g_previous[kCleanupSignals.size()];

extern "C" void RemoveTemporaryAndRaise(int signal) {
  if (g_armed != 0) {
    ::unlinkat(g_folder, g_name, 0);
    g_armed = 0;
  }
  for (std::size_t i = 0; i < kCleanupSignals.size(); ++i) {
    // The signal's own disposition back, then the signal again: the program ends as it would
    // have, or its own handler runs once this one returns.
    if (kCleanupSignals[i] == signal) ::sigaction(signal, &g_previous[i], nullptr);
  }
  ::raise(signal);
}

// Blocks the cleanup signals for as long as it lives, so that the temporary is created and
// registered, or renamed and forgotten, as one step.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : kCleanupSignals) sigaddset(&held, signal);
    ::sigprocmask(SIG_BLOCK, &held, &m_saved);
  }
  ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &m_saved, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t m_saved;
};

// Called with the signals held.
void Arm(int folder, const std::string& name) {
  g_folder = folder;
  std::memcpy(g_name, name.c_str(), name.size() + 1);
  g_armed = 1;
  struct sigaction action {};
  action.sa_handler = RemoveTemporaryAndRaise;
  sigemptyset(&action.sa_mask);
  for (const int signal : kCleanupSignals) sigaddset(&action.sa_mask, signal);
  for (std::size_t i = 0; i < kCleanupSignals.size(); ++i) {
    struct sigaction previous {};
    ::sigaction(kCleanupSignals[i], nullptr, &previous);
    // An ignored signal (nohup's SIGHUP) stays ignored: it ends nothing, so nothing is left.
    if (previous.sa_handler == SIG_IGN) continue;
    g_previous[i] = previous;
    ::sigaction(kCleanupSignals[i], &action, nullptr);
  }
}

// Called with the signals held.
void Disarm() {
  if (g_armed == 0) return;
  g_armed = 0;
  for (std::size_t i = 0; i < kCleanupSignals.size(); ++i) {
    struct sigaction current {};
    ::sigaction(kCleanupSignals[i], nullptr, &current);
    if (current.sa_handler == RemoveTemporaryAndRaise) {
      ::sigaction(kCleanupSignals[i], &g_previous[i], nullptr);
    }
  }
}

// --- where the output goes -------------------------------------------------------------------

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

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

// What an output path stands for once its links are followed.
struct Target {
  int error = 0;
  int descriptor = -1;  // one of the process's own descriptors, named through a path
  std::string path;     // the file to write or to replace
  bool exists = false;
  struct stat info {};  // of `path` when it exists
};

// Follows the links from `path` one at a time, as the kernel would, watching for a name of the
// process's own descriptors on the way; a link that points nowhere gives the path it points to,
// where the new file is made.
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
      if (errno != ENOENT) {
        target.error = errno;
        return target;
      }
      target.path = current;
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
    std::string link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : PATH_MAX), '\0');
    const ssize_t length = ::readlink(current.c_str(), link.data(), link.size());
    if (length < 0) {
      target.error = errno;
      return target;
    }
    link.resize(static_cast<std::size_t>(length));
    // A link into /proc that names no path ("pipe:[123]") is opened through its own name.
    if (link.empty() || (link.front() != '/' && link.find(":[") != std::string::npos)) {
      target.path = current;
      target.exists = ::stat(current.c_str(), &target.info) == 0;
      return target;
    }
    current = link.front() == '/' ? link : FolderOf(current) + "/" + link;
  }
}

// The refusals for an existing ordinary file, asked of `folder` (the open folder it is in).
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

// The temporary's name: a hidden name that begins like the replaced file's, short enough that
// it fits where that name fits, and never cut inside a UTF-8 character.
std::string TemporaryName(const std::string& name, unsigned number) {
  constexpr std::size_t kMarks = 1 + 1 + 6 + 4;  // ".", ".", six digits, ".tmp"
  std::size_t keep = std::min(name.size(), std::size_t{NAME_MAX} - kMarks);
  while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
    --keep;
  std::string digits = std::to_string(number % 1000000);
  digits.insert(0, 6 - digits.size(), '0');
  return "." + name.substr(0, keep) + "." + digits + ".tmp";
}

}  // namespace

FileResult CheckOutput(const std::string& path, const FileIdentity& input) {
  const Target target = Resolve(path);
  if (target.error != 0) return {target.error};
  if (target.descriptor >= 0) {
    struct stat info {};
    if (::fstat(target.descriptor, &info) != 0) return {errno};
    return {SameFile(info, input) ? kSameFile : 0};
  }
  if (!target.exists) return {};
  if (SameFile(target.info, input)) return {kSameFile};
  if (S_ISDIR(target.info.st_mode)) return {EISDIR};
  if (!S_ISREG(target.info.st_mode)) {
    return {::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno};
  }
  const Descriptor folder(
      ::open(FolderOf(target.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) return {errno};
  return {MayReplace(target, folder.get())};
}

// Every 8 MB: in larger pieces the disk waits idle meanwhile, in smaller ones the flushes cost
// more than they spare (measured on a 100 MB .tvn: the flush on Commit from about 160 ms to
// about 25 ms where the disk is slow).
constexpr std::uint64_t kFlushEvery = std::uint64_t{8} << 20;

class OutputFile::Flusher {
 public:
  // Starts the thread, which blocks every signal so that the temporary's handlers run on the
  // writing thread; throws std::system_error when it cannot.
  explicit Flusher(int fd) : m_fd(fd) {
    sigset_t all;
    sigset_t old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    try {
      m_thread = std::thread([this] { Run(); });
    } catch (...) {
      pthread_sigmask(SIG_SETMASK, &old, nullptr);
      throw;
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
  }
  Flusher(const Flusher&) = delete;
  Flusher& operator=(const Flusher&) = delete;
  ~Flusher() {
    {
      const std::lock_guard lock(m_mutex);
      m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
  }

  // Asks for a flush of what has been written so far; one asked while another runs follows it.
  void Ask() {
    {
      const std::lock_guard lock(m_mutex);
      m_asked = true;
    }
    m_wake.notify_one();
  }

 private:
  void Run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
      m_wake.wait(lock, [this] { return m_asked || m_stop; });
      if (m_stop) return;
      m_asked = false;
      lock.unlock();
      // A failure here is found again by the flush on Commit, which reports it.
      ::fdatasync(m_fd);
      lock.lock();
    }
  }

  const int m_fd;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_asked = false;
  bool m_stop = false;
  std::thread m_thread;
};

OutputFile::OutputFile() = default;
OutputFile::~OutputFile() { Abandon(); }

void OutputFile::StopFlushing() noexcept {
  m_flusher.reset();
  m_written = 0;
  m_flushedUpTo = 0;
}

FileResult OutputFile::Open(const std::string& path, const FileIdentity& input) {
  Abandon();
  Target target = Resolve(path);
  if (target.error != 0) return {target.error};

  if (target.descriptor >= 0) {
    m_file = Descriptor(::fcntl(target.descriptor, F_DUPFD_CLOEXEC, 0));
    if (!m_file) return {errno};
    struct stat info {};
    if (::fstat(m_file.get(), &info) != 0 || SameFile(info, input)) {
      const int error = SameFile(info, input) ? kSameFile : errno;
      m_file.Close();
      return {error};
    }
    m_direct = true;
    WidenPipe(m_file.get());
    return {};
  }
  if (target.exists && SameFile(target.info, input)) return {kSameFile};
  if (target.exists && S_ISDIR(target.info.st_mode)) return {EISDIR};

  if (target.exists && !S_ISREG(target.info.st_mode)) {
    // A device or a FIFO: straight through, as a shell's redirect writes it. A FIFO waits here
    // for its reader, as it does for the shell.
    int fd = -1;
    do {
      fd = ::open(target.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return {errno};
    m_file = Descriptor(fd);
    m_direct = true;
    WidenPipe(fd);
    return {};
  }

  m_folder = Descriptor(::open(FolderOf(target.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!m_folder) return {errno};
  m_name = NameOf(target.path);
  if (m_name.empty() || m_name == "." || m_name == "..") {
    m_folder.Close();
    return {EISDIR};
  }
  if (target.exists) {
    if (const int error = MayReplace(target, m_folder.get()); error != 0) {
      m_folder.Close();
      return {error};
    }
  }

  std::random_device seed;
  std::mt19937 random(seed());
  int error = EEXIST;
  for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
    std::string name = TemporaryName(m_name, static_cast<unsigned>(random()));
    const SignalsHeld held;
    const int fd =
        ::openat(m_folder.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      error = errno;
      continue;
    }
    m_file = Descriptor(fd);
    m_temporary = std::move(name);
    Arm(m_folder.get(), m_temporary);
    error = 0;
  }
  if (error != 0) {
    m_folder.Close();
    return {error};
  }
  if (target.exists) {
    // The owner and group where the process may give them (root may; another user keeps the
    // group when it is one of theirs), then the permission bits, which a change of owner clears
    // of set-user-ID.
    if (::fchown(m_file.get(), target.info.st_uid, target.info.st_gid) != 0) {
      (void)::fchown(m_file.get(), static_cast<uid_t>(-1), target.info.st_gid);
    }
    if (::fchmod(m_file.get(), target.info.st_mode & 07777) != 0) {
      const int chmodError = errno;
      Abandon();
      return {chmodError};
    }
  }
  return {};
}

FileResult OutputFile::Write(std::string_view bytes) {
  if (!m_file) return {EBADF};
  if (const int error = WriteAll(m_file.get(), bytes); error != 0) return {error};
  m_written += bytes.size();
  // A device or a FIFO is written straight through: nothing to flush.
  if (!m_direct && m_written - m_flushedUpTo >= kFlushEvery) {
    m_flushedUpTo = m_written;
    try {
      if (!m_flusher) m_flusher = std::make_unique<Flusher>(m_file.get());
      m_flusher->Ask();
    } catch (const std::system_error&) {
      // No thread: the flush on Commit does it all, as it would have.
    }
  }
  return {};
}

FileResult OutputFile::Commit() {
  if (!m_file) return {EBADF};
  if (m_direct) {
    m_direct = false;
    return {m_file.Close()};
  }
  StopFlushing();
  int error = 0;
  if (::fsync(m_file.get()) != 0) error = errno;
  if (const int closed = m_file.Close(); closed != 0 && error == 0) error = closed;
  if (error == 0) {
    const SignalsHeld held;
    if (::renameat(m_folder.get(), m_temporary.c_str(), m_folder.get(), m_name.c_str()) != 0) {
      error = errno;
    } else {
      Disarm();
      m_temporary.clear();
    }
  }
  if (error != 0) {
    Abandon();
    return {error};
  }
  // The rename itself reaches the disk with the folder; a failure here no longer loses data.
  ::fsync(m_folder.get());
  m_folder.Close();
  return {};
}

void OutputFile::Abandon() noexcept {
  StopFlushing();
  m_file.Close();
  if (!m_temporary.empty()) {
    const SignalsHeld held;
    ::unlinkat(m_folder.get(), m_temporary.c_str(), 0);
    Disarm();
    m_temporary.clear();
  }
  m_folder.Close();
  m_direct = false;
}

FileResult WriteOutput(const std::string& path, std::string_view contents,
                       const FileIdentity& input) {
  OutputFile output;
  if (const FileResult opened = output.Open(path, input); !opened) return opened;
  if (const FileResult written = output.Write(contents); !written) return written;
  return output.Commit();
}

}  // namespace storyfiles

#include "storyfiles/output_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <random>
#include <system_error>

#include "storyfiles/flusher.h"
#include "storyfiles/output_target.h"
#include "storyfiles/signal_cleanup.h"
#include "storyfiles/system_calls.h"

namespace storyfiles {
namespace {

// The temporary's name: a hidden name that begins like the replaced file's, short enough that
// it fits where that name fits, and never cut inside a UTF-8 character.
std::string TemporaryName(const std::string& name, unsigned number) {
  constexpr std::size_t kMarks = 1 + 1 + 6 + 4;  // ".", ".", six digits, ".tmp"
  std::size_t keep = std::min(name.size(), std::size_t{NAME_MAX} - kMarks);
  while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
    --keep;
  std::string digits = std::to_string(number % 1000000);
  digits.insert(0, 6 - digits.size(), '0');
  // The '.' as a char, not as ".": GCC 12 at -O3 warns of an impossible overlap (-Wrestrict,
  // GCC bug 105329) when a one-character literal is put before a temporary string.
  return '.' + name.substr(0, keep) + "." + digits + ".tmp";
}

}  // namespace

bool IsTemporaryOf(std::string_view candidate, const std::string& name) {
  const std::string pattern = TemporaryName(name, 0);
  const std::size_t digits = pattern.size() - 4 - 6;
  if (candidate.size() != pattern.size()) return false;
  if (candidate.substr(0, digits) != std::string_view(pattern).substr(0, digits)) return false;
  if (!candidate.ends_with(".tmp")) return false;
  return std::all_of(candidate.begin() + static_cast<std::ptrdiff_t>(digits), candidate.end() - 4,
                     [](char c) { return c >= '0' && c <= '9'; });
}

bool RemoveAbandoned(int folder, const std::string& name) {
  const Descriptor file(Sys().openat(folder, name.c_str(),
                                     O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0));
  struct stat held {};
  if (!file || ::fstat(file.get(), &held) != 0 || !S_ISREG(held.st_mode)) return false;
  if (Sys().flock(file.get(), LOCK_EX | LOCK_NB) != 0) return false;
  // Locked, so no writer holds it: the name still leads to this very file (not yet renamed
  // away and its name made again), and nothing else can take it while the lock is held. A
  // writer that made it and has not locked it yet finds it removed once it does, and makes
  // another (MakeTemporary).
  struct stat named {};
  if (::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
      named.st_dev != held.st_dev || named.st_ino != held.st_ino) {
    return false;
  }
  return Sys().unlinkat(folder, name.c_str(), 0) == 0;
}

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
      Sys().open(FolderOf(target.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (!folder) return {errno};
  return {MayReplace(target, folder.get())};
}

OutputFile::OutputFile(OutputOptions options) : m_options(options) {}
OutputFile::~OutputFile() { Abandon(); }

void OutputFile::StopFlushing() noexcept {
  m_flusher.reset();
  m_written = 0;
  m_flushedUpTo = 0;
}

FileResult OutputFile::Open(const std::string& path, const FileIdentity& input) {
  Abandon();
  const Target target = m_options.ownFile ? ResolveOwnFile(path) : Resolve(path);
  if (target.error != 0) return {target.error};
  if (target.descriptor >= 0) return OpenDuplicate(target.descriptor, input);
  if (target.exists && SameFile(target.info, input)) return {kSameFile};
  if (target.exists && S_ISDIR(target.info.st_mode)) return {EISDIR};
  // A device or a FIFO: straight through, as a shell's redirect writes it.
  if (target.exists && !S_ISREG(target.info.st_mode)) return OpenStraightThrough(target.path);

  if (const FileResult opened = OpenFolder(target); !opened) return opened;
  if (const FileResult made = MakeTemporary(); !made) {
    m_folder.Close();
    return made;
  }
  if (target.exists && !m_options.ownFile) {
    if (const FileResult kept = KeepOwnerAndMode(target.info); !kept) {
      Abandon();
      return kept;
    }
  }
  return {};
}

FileResult OutputFile::OpenDuplicate(int descriptor, const FileIdentity& input) {
  m_file = Descriptor(::fcntl(descriptor, F_DUPFD_CLOEXEC, 0));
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

FileResult OutputFile::OpenStraightThrough(const std::string& path) {
  // A FIFO waits here for its reader, as it does for the shell.
  int fd = -1;
  do {
    fd = Sys().open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC, 0);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return {errno};
  m_file = Descriptor(fd);
  m_direct = true;
  WidenPipe(fd);
  return {};
}

FileResult OutputFile::OpenFolder(const Target& target) {
  m_folder =
      Descriptor(Sys().open(FolderOf(target.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (!m_folder) return {errno};
  m_name = NameOf(target.path);
  int error = 0;
  if (m_name.empty() || m_name == "." || m_name == "..") {
    error = EISDIR;
  } else if (target.exists && !m_options.ownFile) {
    error = MayReplace(target, m_folder.get());
  }
  if (error != 0) m_folder.Close();
  return {error};
}

FileResult OutputFile::MakeTemporary() {
  std::random_device seed;
  std::mt19937 random(seed());
  int error = EEXIST;
  for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
    std::string name = TemporaryName(m_name, static_cast<unsigned>(random()));
    const SignalsHeld held;
    const int fd =
        Sys().openat(m_folder.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                     m_options.ownFile ? 0600 : 0666);
    if (fd < 0) {
      error = errno;
      continue;
    }
    m_file = Descriptor(fd);
    if (m_options.ownFile) {
      error = HoldOwnTemporary();
      if (error == EEXIST) {
        // Taken for a leftover and removed between its making and its lock: another name.
        m_file.Close();
        continue;
      }
      if (error != 0) {
        m_file.Close();
        Sys().unlinkat(m_folder.get(), name.c_str(), 0);
        return {error};
      }
    }
    m_temporary = std::move(name);
    if (!m_options.ownFile) Arm(m_folder.get(), m_temporary);
    error = 0;
  }
  return {error};
}

int OutputFile::HoldOwnTemporary() {
  int locked = 0;
  do {
    locked = Sys().flock(m_file.get(), LOCK_EX);
  } while (locked != 0 && errno == EINTR);
  // A file system that has no locks: no keeper of these files can lock a leftover there
  // either, so none is ever taken for one.
  if (locked != 0 && errno != ENOLCK && errno != EOPNOTSUPP && errno != EINVAL) return errno;
  struct stat made {};
  if (::fstat(m_file.get(), &made) != 0) return errno;
  if (made.st_nlink == 0) return EEXIST;
  m_held = Descriptor(::fcntl(m_file.get(), F_DUPFD_CLOEXEC, 0));
  return m_held ? 0 : errno;
}

FileResult OutputFile::KeepOwnerAndMode(const struct stat& replaced) {
  // The owner and group where the process may give them (root may; another user keeps the group
  // when it is one of theirs), then the permission bits, which a change of owner clears of
  // set-user-ID.
  if (Sys().fchown(m_file.get(), replaced.st_uid, replaced.st_gid) != 0) {
    (void)Sys().fchown(m_file.get(), static_cast<uid_t>(-1), replaced.st_gid);
  }
  if (Sys().fchmod(m_file.get(), replaced.st_mode & 07777) != 0) return {errno};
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
  if (Sys().fsync(m_file.get()) != 0) error = errno;
  if (const int closed = m_file.Close(); closed != 0 && error == 0) error = closed;
  if (error == 0) {
    const SignalsHeld held;
    if (Sys().renameat(m_folder.get(), m_temporary.c_str(), m_folder.get(), m_name.c_str()) != 0) {
      error = errno;
    } else {
      if (!m_options.ownFile) Disarm();
      m_temporary.clear();
    }
  }
  if (error != 0) {
    Abandon();
    return {error};
  }
  m_held.Close();  // renamed: the lock has nothing left to guard
  // The rename itself reaches the disk with the folder; a failure here no longer loses data.
  Sys().fsync(m_folder.get());
  m_folder.Close();
  return {};
}

void OutputFile::Abandon() noexcept {
  StopFlushing();
  m_file.Close();
  if (!m_temporary.empty()) {
    const SignalsHeld held;
    Sys().unlinkat(m_folder.get(), m_temporary.c_str(), 0);
    if (!m_options.ownFile) Disarm();
    m_temporary.clear();
  }
  m_held.Close();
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

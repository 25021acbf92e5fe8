#pragma once
// The calls that writing an output and reading a story text make to the system, through one
// table, so that a test can put others in their place and make a disk fill up, fail, take part
// of a write or be interrupted, where the real disk would need root and a mount of its own, or
// rewrite a story text between two of its reads, where a real writer would be a race. The table
// holds the system's own calls unless a test replaces them: one indirect call a system call, and
// the bytes are never touched on the way.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

namespace storyfiles {

struct SystemCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  int (*openat)(int folder, const char* name, int flags, mode_t mode);
  ssize_t (*write)(int fd, const void* bytes, std::size_t size);
  int (*fsync)(int fd);
  int (*fdatasync)(int fd);
  int (*close)(int fd);
  int (*fchown)(int fd, uid_t owner, gid_t group);
  int (*fchmod)(int fd, mode_t mode);
  int (*renameat)(int fromFolder, const char* from, int toFolder, const char* to);
  int (*unlinkat)(int folder, const char* name, int flags);
  int (*flock)(int fd, int operation);
  ssize_t (*read)(int fd, void* bytes, std::size_t size);
  ssize_t (*pread)(int fd, void* bytes, std::size_t size, off_t offset);
  int (*fstat)(int fd, struct stat* info);
};

// The system's own calls.
extern const SystemCalls kSystemCalls;

// The table every writer calls through: kSystemCalls, or a test's for as long as its
// ReplacedSystemCalls lives.
extern SystemCalls g_systemCalls;
inline const SystemCalls& Sys() noexcept { return g_systemCalls; }

// Puts `calls` in the table's place for as long as it lives; for a test, on its one thread, with
// no output open across its beginning or its end.
class ReplacedSystemCalls {
 public:
  explicit ReplacedSystemCalls(const SystemCalls& calls) noexcept : m_saved(g_systemCalls) {
    g_systemCalls = calls;
  }
  ~ReplacedSystemCalls() { g_systemCalls = m_saved; }
  ReplacedSystemCalls(const ReplacedSystemCalls&) = delete;
  ReplacedSystemCalls& operator=(const ReplacedSystemCalls&) = delete;

 private:
  const SystemCalls m_saved;
};

}  // namespace storyfiles

#pragma once
// The system calls of storyfiles' writers made to go wrong as a disk goes wrong: full, failing,
// taking part of a write, or interrupted before it takes anything. Every fault but the rename's
// touches only the temporary the writer makes (the file it opens with O_CREAT), so that the
// output's folder, a device and the test's own files are written as ever.

#include <fcntl.h>
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "storyfiles/system_calls.h"

struct Faults {
  int makeError = 0;      // making the temporary
  int writeError = 0;     // each write to it
  int interruptions = 0;  // how many writes to it are interrupted first, taking nothing
  std::size_t writeAtMost = SIZE_MAX;  // the most a write to it takes
  int flushError = 0;                  // its fsync, and the fdatasync of the flushing thread
  int closeError = 0;                  // its close, which closes it all the same
  int modeError = 0;                   // its fchmod
  int renameError = 0;                 // the rename over the output
};

// Puts the faulty calls in storyfiles' table for as long as it lives.
class FailingCalls {
 public:
  explicit FailingCalls(const Faults& faults) : m_replaced(Calls()) {
    s_faults = faults;
    s_temporary = -1;
    s_writes = 0;
  }

  // The writes to the temporary that got to the system, interrupted ones too.
  static int Writes() { return s_writes; }
  // The interruptions still to come: 0 once every one has happened.
  static int InterruptionsLeft() { return s_faults.interruptions; }
  // Whether the temporary's descriptor is still open.
  static bool TemporaryOpen() { return s_temporary >= 0; }

 private:
  static int Failed(int error) {
    errno = error;
    return -1;
  }
  static bool Faulty(int fd, int error) { return fd == s_temporary && error != 0; }

  static storyfiles::SystemCalls Calls() {
    storyfiles::SystemCalls calls = storyfiles::kSystemCalls;
    calls.openat = [](int folder, const char* name, int flags, mode_t mode) {
      if ((flags & O_CREAT) != 0 && s_faults.makeError != 0) return Failed(s_faults.makeError);
      const int fd = storyfiles::kSystemCalls.openat(folder, name, flags, mode);
      if ((flags & O_CREAT) != 0) s_temporary = fd;
      return fd;
    };
    calls.write = [](int fd, const void* bytes, std::size_t size) -> ssize_t {
      if (fd != s_temporary) return storyfiles::kSystemCalls.write(fd, bytes, size);
      ++s_writes;
      if (s_faults.interruptions > 0) {
        --s_faults.interruptions;
        return Failed(EINTR);
      }
      if (s_faults.writeError != 0) return Failed(s_faults.writeError);
      const std::size_t taken = size < s_faults.writeAtMost ? size : s_faults.writeAtMost;
      return taken == 0 ? 0 : storyfiles::kSystemCalls.write(fd, bytes, taken);
    };
    calls.fsync = [](int fd) {
      return Faulty(fd, s_faults.flushError) ? Failed(s_faults.flushError)
                                             : storyfiles::kSystemCalls.fsync(fd);
    };
    // On the flushing thread, which starts after the temporary is made and ends before it is
    // closed, and only reads what it shares.
    calls.fdatasync = [](int fd) {
      return Faulty(fd, s_faults.flushError) ? Failed(s_faults.flushError)
                                             : storyfiles::kSystemCalls.fdatasync(fd);
    };
    calls.close = [](int fd) {
      const int closed = storyfiles::kSystemCalls.close(fd);
      const bool faulty = Faulty(fd, s_faults.closeError);
      if (fd == s_temporary) s_temporary = -1;
      return faulty ? Failed(s_faults.closeError) : closed;
    };
    calls.fchmod = [](int fd, mode_t mode) {
      return Faulty(fd, s_faults.modeError) ? Failed(s_faults.modeError)
                                            : storyfiles::kSystemCalls.fchmod(fd, mode);
    };
    calls.renameat = [](int fromFolder, const char* from, int toFolder, const char* to) {
      return s_faults.renameError != 0
                 ? Failed(s_faults.renameError)
                 : storyfiles::kSystemCalls.renameat(fromFolder, from, toFolder, to);
    };
    return calls;
  }

  static inline Faults s_faults;
  static inline int s_temporary = -1;
  static inline int s_writes = 0;
  storyfiles::ReplacedSystemCalls m_replaced;
};

#pragma once
// A story text rewritten underneath its reader at a chosen moment, as a writer racing the reader
// would rewrite it, but on cue: through storyfiles' table of system calls, when the second
// reading of a conversion begins (its first pread at an offset before the one read last), or
// when the first read of a whole file has returned. The rewriting itself goes past the table.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "storyfiles/system_calls.h"

enum class RewriteMoment { kSecondReading, kAfterFirstRead };

// Puts `rewrite` in between, once, for as long as it lives.
class RewrittenWhileRead {
 public:
  RewrittenWhileRead(RewriteMoment moment, std::function<void()> rewrite)
      : m_replaced(Calls(moment)) {
    s_rewrite = std::move(rewrite);
    s_lastOffset = 0;
  }
  ~RewrittenWhileRead() { s_rewrite = {}; }
  RewrittenWhileRead(const RewrittenWhileRead&) = delete;
  RewrittenWhileRead& operator=(const RewrittenWhileRead&) = delete;

  // Whether the rewriting has happened.
  static bool Rewritten() { return !s_rewrite; }

 private:
  static void RewriteNow() {
    if (s_rewrite) std::exchange(s_rewrite, {})();
  }

  static storyfiles::SystemCalls Calls(RewriteMoment moment) {
    storyfiles::SystemCalls calls = storyfiles::kSystemCalls;
    if (moment == RewriteMoment::kSecondReading) {
      calls.pread = [](int fd, void* bytes, std::size_t size, off_t offset) {
        if (offset < s_lastOffset) RewriteNow();
        s_lastOffset = offset;
        return storyfiles::kSystemCalls.pread(fd, bytes, size, offset);
      };
    } else {
      calls.read = [](int fd, void* bytes, std::size_t size) {
        const ssize_t got = storyfiles::kSystemCalls.read(fd, bytes, size);
        RewriteNow();
        return got;
      };
    }
    return calls;
  }

  static inline std::function<void()> s_rewrite;
  static inline off_t s_lastOffset = 0;
  storyfiles::ReplacedSystemCalls m_replaced;
};

// The file at `path` rewritten in place to hold `bytes` (the same file, which a reader that has
// it open goes on reading), with the modification time it had before, so that only its bytes
// or its size tell.
inline void RewriteKeepingItsTime(const std::string& path, std::string_view bytes) {
  struct stat before {};
  ::stat(path.c_str(), &before);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// The file at `path` with its modification time a second later, its bytes untouched (as touch
// leaves them).
inline void MoveItsTime(const std::string& path) {
  struct stat before {};
  ::stat(path.c_str(), &before);
  timespec times[2] = {before.st_atim, before.st_mtim};
  ++times[1].tv_sec;
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

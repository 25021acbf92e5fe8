#include "player/core/script_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <new>
#include <stdexcept>

#include "player/core/line_joiner.h"

namespace player {
namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : m_fd(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (m_fd >= 0) ::close(m_fd);
  }
  int get() const { return m_fd; }

 private:
  int m_fd;
};

ReadOutcome ReadLines(int fd, std::size_t sizeHint, std::string& lines) {
  LineJoiner joiner(lines);
  // The file's bytes go straight into the result, a piece at a time: one copy of the story.
  lines.reserve(lines.size() + sizeHint + 2);
  std::array<char, 64 * 1024> piece;
  for (;;) {
    const ssize_t got = ::read(fd, piece.data(), piece.size());
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      joiner.DropUnfinishedLine();
      return ReadOutcome::kFailedMidway;
    }
    joiner.Append(std::string_view(piece.data(), static_cast<std::size_t>(got)));
  }
  joiner.Finish();
  return ReadOutcome::kRead;
}

}  // namespace

ReadOutcome ReadScriptLines(const std::string& path, std::string& lines) {
  if (path.empty() || path.find('\0') != std::string::npos) return ReadOutcome::kNotOpened;
  // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below anyway.
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) return ReadOutcome::kNotOpened;
  struct stat info {};
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return ReadOutcome::kNotOpened;
  const std::size_t start = lines.size();
  try {
    return ReadLines(file.get(), static_cast<std::size_t>(info.st_size), lines);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  // A file too large to hold: nothing of it is kept, as if its first line had failed.
  lines.resize(start);
  lines.shrink_to_fit();
  return ReadOutcome::kFailedMidway;
}

std::string ReadScriptFile(PlayerWindow& window, engine::StoryState& state) {
  const std::optional<std::string> path = window.AskOpenFileName(kOpenStoryDialog);
  if (!path) return {};
  return ReadScriptFileNamed(*path, window, state);
}

std::string ReadScriptFileNamed(const std::string& path, PlayerWindow& window,
                                engine::StoryState& state) {
  window.SetPointer(Pointer::kBusy);
  window.SetTitle(kLoadingTitle);
  std::string lines;
  if (ReadScriptLines(path, lines) != ReadOutcome::kRead) return lines;
  window.SetPointer(Pointer::kDefault);
  state.FlagA = engine::kFlagOff;
  state.FlagB = engine::kFlagOff;
  state.FlagC = engine::kFlagOff;
  return lines;
}

}  // namespace player

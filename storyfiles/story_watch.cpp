#include "storyfiles/story_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace storyfiles {
namespace {

// A write (each one, so that a long save keeps the wait for its end going), the end of a write,
// a file made or moved in under the name.
constexpr std::uint32_t kSaved = IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO;

}  // namespace

StoryWatch::~StoryWatch() { Stop(); }

void StoryWatch::Stop() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  m_name.clear();
}

int StoryWatch::Watch(const std::string& path) {
  Stop();
  std::string file = path;
  if (char* resolved = ::realpath(path.c_str(), nullptr)) {
    file = resolved;
    std::free(resolved);
  }
  const std::size_t slash = file.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : file.substr(0, slash));
  m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (m_fd < 0) return errno;
  if (::inotify_add_watch(m_fd, folder.c_str(), kSaved | IN_ONLYDIR) < 0) {
    const int error = errno;
    Stop();
    return error;
  }
  m_name = slash == std::string::npos ? file : file.substr(slash + 1);
  return 0;
}

StoryWatch::Taken StoryWatch::Take() {
  if (m_fd < 0) return Taken::kNothing;
  Taken taken = Taken::kNothing;
  alignas(inotify_event) char events[4096];
  for (;;) {
    const ssize_t got = ::read(m_fd, events, sizeof events);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return taken;  // EAGAIN: all taken
    for (ssize_t at = 0; at < got;) {
      inotify_event event{};
      std::memcpy(&event, events + at, sizeof event);
      const char* name = events + at + sizeof event;
      // The name is padded with zero bytes to its length.
      if ((event.mask & kSaved) != 0 && event.len > 0 &&
          ::strnlen(name, event.len) == m_name.size() &&
          std::memcmp(name, m_name.data(), m_name.size()) == 0) {
        taken =
            (event.mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) != 0 ? Taken::kSaved : Taken::kWriting;
      }
      // So many events came that some were lost: one of them may have been the story's.
      if ((event.mask & IN_Q_OVERFLOW) != 0) taken = Taken::kWriting;
      at += static_cast<ssize_t>(sizeof event + event.len);
    }
  }
}

}  // namespace storyfiles

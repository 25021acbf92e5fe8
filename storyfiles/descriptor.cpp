#include "storyfiles/descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

#include "storyfiles/system_calls.h"

namespace storyfiles {

int Descriptor::Close() noexcept {
  if (m_fd < 0) return 0;
  const int result = Sys().close(m_fd);
  m_fd = -1;
  return result == 0 ? 0 : errno;
}

int WriteAll(int fd, std::string_view data) {
  // A megabyte a call: the kernel takes one call of a whole 100 MB .tvn several times slower
  // (about 250 ms against 50 ms here) than the same bytes in pieces.
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  while (!data.empty()) {
    const ssize_t written = Sys().write(fd, data.data(), std::min(data.size(), kPiece));
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return EIO;  // nothing taken: asking again would never end
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

void WidenPipe(int fd) noexcept {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode)) return;
  const int room = ::fcntl(fd, F_GETPIPE_SZ);
  if (room >= 0 && room < kWidePipeBytes) (void)::fcntl(fd, F_SETPIPE_SZ, kWidePipeBytes);
}

}  // namespace storyfiles

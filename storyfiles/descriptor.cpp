#include "storyfiles/descriptor.h"

#include <unistd.h>

#include <cerrno>

namespace storyfiles {

int Descriptor::Close() noexcept {
  if (m_fd < 0) return 0;
  const int result = ::close(m_fd);
  m_fd = -1;
  return result == 0 ? 0 : errno;
}

}  // namespace storyfiles

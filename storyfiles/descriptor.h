#pragma once
// A file descriptor that is closed on every way out of a scope: the one descriptor type of every
// story-file reader and writer.

#include <utility>

namespace storyfiles {

class Descriptor {
 public:
  Descriptor() noexcept = default;
  explicit Descriptor(int fd) noexcept : m_fd(fd) {}
  Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      Close();
      m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { Close(); }

  int get() const noexcept { return m_fd; }
  explicit operator bool() const noexcept { return m_fd >= 0; }
  // Closes now: 0, or the errno of the close's own failure, which can be the first word of a
  // full disk. Closing nothing succeeds.
  int Close() noexcept;

 private:
  int m_fd = -1;
};

}  // namespace storyfiles

#pragma once
// A file descriptor that is closed on every way out of a scope: the one descriptor type of every
// story-file reader and writer.

#include <string_view>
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

// Writes all of `bytes` to the descriptor `fd`, a megabyte a call, again after an interrupted
// call: 0, or the errno value of the write that failed (EIO for a write that took nothing).
int WriteAll(int fd, std::string_view bytes);

// The room a widened pipe holds: a megabyte, the most a user's pipe may have by default.
inline constexpr int kWidePipeBytes = 1 << 20;

// Gives the pipe behind `fd` a megabyte of room where it has less and the system allows it, so
// that a large output wakes its reader once a megabyte rather than every 64 KB (decoding a
// 100 MB .tvn into a pipe took half the time). Anything but a pipe, and a refusal, are left be.
void WidenPipe(int fd) noexcept;

}  // namespace storyfiles

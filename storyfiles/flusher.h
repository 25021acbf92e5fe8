#pragma once
// The flushing of a temporary while it is written, so that the flush on Commit has little left
// to do: from a thread of its own, asked every kFlushEvery bytes.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace storyfiles {

// Every 8 MB: in larger pieces the disk waits idle meanwhile, in smaller ones the flushes cost
// more than they spare (measured on a 100 MB .tvn: the flush on Commit from about 160 ms to
// about 25 ms where the disk is slow).
constexpr std::uint64_t kFlushEvery = std::uint64_t{8} << 20;

class Flusher {
 public:
  // Starts the thread, which blocks every signal so that the temporary's handlers run on the
  // writing thread; throws std::system_error when it cannot.
  explicit Flusher(int fd);
  Flusher(const Flusher&) = delete;
  Flusher& operator=(const Flusher&) = delete;
  ~Flusher();

  // Asks for a flush of what has been written so far; one asked while another runs follows it.
  void Ask();

 private:
  void Run();

  const int m_fd;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_asked = false;
  bool m_stop = false;
  std::thread m_thread;
};

}  // namespace storyfiles

/*
 * Syncs a descriptor's data from a background thread, which sleeps until a flag is set and
 * releases the mutex during the disk call, so asking doesn't wait for the disk.
 */
#include "storyfiles/flusher.h"

#include <pthread.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers): POSIX pthread_sigmask, sigset_t
#include <unistd.h>

#include "storyfiles/system_calls.h"

namespace storyfiles {

Flusher::Flusher(int fd) : m_fd(fd) {
  sigset_t all;
  sigset_t old;
  sigfillset(&all);
  // A new thread inherits its creator's mask, so the block must precede its creation.
  pthread_sigmask(SIG_SETMASK, &all, &old);
  try {
    m_thread = std::thread([this] { Run(); });
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    throw;
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

Flusher::~Flusher() {
  {
    const std::lock_guard lock(m_mutex);
    m_stop = true;
  }
  m_wake.notify_one();
  // Waits out a running flush, so the descriptor must stay open until then.
  m_thread.join();
}

void Flusher::Ask() {
  {
    const std::lock_guard lock(m_mutex);
    m_asked = true;
  }
  m_wake.notify_one();
}

void Flusher::Run() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_wake.wait(lock, [this] { return m_asked || m_stop; });
    // Stopping wins over a pending request, which is dropped.
    if (m_stop) return;
    // Cleared before flushing: three asks during one flush cause one more.
    m_asked = false;
    lock.unlock();
    // A failure here is found again by the flush on Commit, which reports it.
    Sys().fdatasync(m_fd);
    lock.lock();
  }
}

}  // namespace storyfiles

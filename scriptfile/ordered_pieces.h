#pragma once
// A stream worked on a piece at a time by helper threads and taken back in order: the caller's
// thread fills the pieces (reads them) and takes them back (writes them), a few helpers do the
// work between, so that a large story costs a fraction of one thread's time and a few pieces of
// memory. The helpers block every signal, so that a handler always runs on the caller's thread.

#include <pthread.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers): POSIX pthread_sigmask, sigset_t

#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <semaphore>
#include <system_error>
#include <thread>
#include <vector>

namespace scriptfile {

// How the work on a stream ended.
enum class PiecesEnd { kDone, kFillFailed, kTakeFailed };

template <class Piece>
class OrderedPieces {
 public:
  // `work` runs on a helper thread, on one piece at a time; it must touch nothing but its piece.
  explicit OrderedPieces(std::function<void(Piece&)> work, unsigned mostHelpers = 4)
      : m_work(std::move(work)) {
    const unsigned processors = std::max(1U, std::thread::hardware_concurrency());
    m_slots.resize(std::max(1U, std::min(mostHelpers, processors - 1)));
    for (auto& slot : m_slots) slot = std::make_unique<Slot>();
  }
  OrderedPieces(const OrderedPieces&) = delete;
  OrderedPieces& operator=(const OrderedPieces&) = delete;
  ~OrderedPieces() { StopHelpers(); }

  // Fills, works and takes every piece of the stream in order. `fill(piece, last)` fills the
  // next piece (reusing what the piece holds from before) and sets `last` on the final one;
  // false stops everything. `take(piece)` gets the worked pieces in order; false stops. A stream
  // of one piece is worked on the calling thread, with no helper started.
  PiecesEnd Run(const std::function<bool(Piece&, bool&)>& fill,
                const std::function<bool(Piece&)>& take) {
    bool last = false;
    std::size_t n = 0;
    for (; !last; ++n) {
      Slot& slot = *m_slots[n % m_slots.size()];
      if (!Collect(slot, take)) return PiecesEnd::kTakeFailed;
      if (!fill(slot.piece, last)) return PiecesEnd::kFillFailed;
      // The piece is in flight only once the helpers are settled: helpers that could not all
      // start are stopped, and must not wait for a piece that no helper was handed.
      const bool helped = !(last && n == 0) && StartHelpers();
      slot.inFlight = true;
      if (helped) {
        slot.filled.release();
      } else {
        Work(slot);
      }
    }
    // The pieces still in flight, from the oldest.
    for (std::size_t k = 0; k < m_slots.size(); ++k) {
      if (!Collect(*m_slots[(n + k) % m_slots.size()], take)) return PiecesEnd::kTakeFailed;
    }
    return PiecesEnd::kDone;
  }

 private:
  struct Slot {
    Piece piece;
    bool inFlight = false;
    bool stop = false;
    bool outOfMemory = false;  // the work failed to get memory
    std::binary_semaphore filled{0};
    std::binary_semaphore done{0};
  };

  void Work(Slot& slot) const {
    m_work(slot.piece);
    slot.done.release();
  }

  // A helper's failure to get memory is the caller's: thrown here, on the caller's thread, where
  // it is caught, rather than on the helper's, where it would end the program.
  static bool Collect(Slot& slot, const std::function<bool(Piece&)>& take) {
    if (!slot.inFlight) return true;
    slot.done.acquire();
    slot.inFlight = false;
    if (slot.outOfMemory) {
      slot.outOfMemory = false;
      throw std::bad_alloc();
    }
    return take(slot.piece);
  }

  // A helper for every slot; false when they could not all be started, the caller then working
  // every piece itself.
  bool StartHelpers() {
    if (m_started) return !m_helpers.empty();
    m_started = true;
    if (m_slots.size() < 2) return false;
    sigset_t all;
    sigset_t old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    // A thread that cannot be made (no memory for its stack or its state) leaves the work to the
    // caller.
    try {
      m_helpers.reserve(m_slots.size());
      for (auto& slot : m_slots) {
        m_helpers.emplace_back([this, s = slot.get()] {
          for (;;) {
            s->filled.acquire();
            if (s->stop) return;
            try {
              Work(*s);
            } catch (...) {
              s->outOfMemory = true;
              s->done.release();
            }
          }
        });
      }
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (m_helpers.size() < m_slots.size()) {
      StopHelpers();
      return false;
    }
    return true;
  }

  void StopHelpers() {
    for (std::size_t i = 0; i < m_helpers.size(); ++i) {
      Slot& slot = *m_slots[i];
      if (slot.inFlight) slot.done.acquire();
      slot.inFlight = false;
      slot.stop = true;
      slot.filled.release();
    }
    for (std::thread& helper : m_helpers) helper.join();
    m_helpers.clear();
  }

  std::function<void(Piece&)> m_work;
  std::vector<std::unique_ptr<Slot>> m_slots;
  std::vector<std::thread> m_helpers;
  bool m_started = false;
};

}  // namespace scriptfile

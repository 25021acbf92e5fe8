#include "storyfiles/signal_cleanup.h"

#include <unistd.h>

#include <array>
#include <climits>
#include <csignal>
#include <cstring>

namespace storyfiles {
namespace {

constexpr std::array<int, 3> kCleanupSignals = {SIGINT, SIGTERM, SIGHUP};

// One temporary exists at a time (the programs write one output at a time, on one thread). The
// handler reads only these, and calls only unlinkat, sigaction and raise, which are
// async-signal-safe.
volatile std::sig_atomic_t g_armed = 0;
int g_folder = -1;
char g_name[NAME_MAX + 1];
struct sigaction g_previous[kCleanupSignals.size()];

extern "C" void RemoveTemporaryAndRaise(int signal) {
  if (g_armed != 0) {
    ::unlinkat(g_folder, g_name, 0);
    g_armed = 0;
  }
  for (std::size_t i = 0; i < kCleanupSignals.size(); ++i) {
    // The signal's own disposition back, then the signal again: the program ends as it would
    // have, or its own handler runs once this one returns.
    if (kCleanupSignals[i] == signal) ::sigaction(signal, &g_previous[i], nullptr);
  }
  ::raise(signal);
}

}  // namespace

SignalsHeld::SignalsHeld() {
  sigset_t held;
  sigemptyset(&held);
  for (const int signal : kCleanupSignals) sigaddset(&held, signal);
  ::sigprocmask(SIG_BLOCK, &held, &m_saved);
}

SignalsHeld::~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &m_saved, nullptr); }

void Arm(int folder, const std::string& name) {
  g_folder = folder;
  std::memcpy(g_name, name.c_str(), name.size() + 1);
  g_armed = 1;
  struct sigaction action {};
  action.sa_handler = RemoveTemporaryAndRaise;
  sigemptyset(&action.sa_mask);
  for (const int signal : kCleanupSignals) sigaddset(&action.sa_mask, signal);
  for (std::size_t i = 0; i < kCleanupSignals.size(); ++i) {
    struct sigaction previous {};
    ::sigaction(kCleanupSignals[i], nullptr, &previous);
    // An ignored signal (nohup's SIGHUP) stays ignored: it ends nothing, so nothing is left.
    if (previous.sa_handler == SIG_IGN) continue;
    g_previous[i] = previous;
    ::sigaction(kCleanupSignals[i], &action, nullptr);
  }
}

// Called with the signals held.
void Disarm() {
  if (g_armed == 0) return;
  g_armed = 0;
  for (std::size_t i = 0; i < kCleanupSignals.size(); ++i) {
    struct sigaction current {};
    ::sigaction(kCleanupSignals[i], nullptr, &current);
    if (current.sa_handler == RemoveTemporaryAndRaise) {
      ::sigaction(kCleanupSignals[i], &g_previous[i], nullptr);
    }
  }
}

}  // namespace storyfiles

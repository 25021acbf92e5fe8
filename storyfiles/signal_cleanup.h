#pragma once
// The temporary removed by a signal: while an output's temporary exists, SIGINT, SIGTERM and
// SIGHUP remove it before the program ends. One temporary exists at a time (the programs write
// one output at a time, on one thread); a file of the program's own, which may be written on a
// thread of its own meanwhile, is never registered.

#include <signal.h>  // NOLINT(modernize-deprecated-headers): POSIX sigset_t, not in <csignal>

#include <string>

namespace storyfiles {

// Blocks the cleanup signals for as long as it lives, so that the temporary is created and
// registered, or renamed and forgotten, as one step.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t m_saved;
};

// Registers the temporary `name` in the open folder `folder`, to be removed by a cleanup signal.
// Called with the signals held.
void Arm(int folder, const std::string& name);

// Forgets the temporary registered, and gives the signals back their own dispositions. Called
// with the signals held.
void Disarm();

}  // namespace storyfiles

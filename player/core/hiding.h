#pragma once
// Whether the strip is out of the reader's sight, told from what the window system shows of it,
// never from the program's own request alone: some desktops cannot minimise (sway, Weston's X
// server), and a request they ignore must leave the strip as it was, its story's line showing
// and every key reading on. The decoy shows, and --auto waits, only while this says hidden.

#include <chrono>
#include <optional>

#include "player/core/auto_reading.h"

namespace player {

class Hiding {
 public:
  // What the window system tells of a minimised window. kStated: it says so itself (X11's
  // WM_STATE Iconic, Qt's own state where there is no window manager). kActivation: it says
  // nothing (Wayland's compositors): the window losing the activation just after the program
  // asked to minimise it is the sign that it was done.
  enum class Evidence { kStated, kActivation };

  // How long after the request a loss of the activation still counts as its being carried out:
  // a compositor takes the activation away at once, and later the reader has clicked elsewhere.
  static constexpr std::chrono::milliseconds kGrace{3000};

  explicit Hiding(Evidence evidence) : m_evidence(evidence) {}

  // The program, or Qt's own title bar, asked the window system to minimise the window.
  void Asked(SteadyTime now) { m_askedAt = now; }
  // What the window system states now (kStated only); a repeat of the last statement changes
  // nothing, so that any change of the window's properties may call it.
  void Stated(bool minimised);
  void Deactivated(SteadyTime now);
  void Activated();
  // A key came to the window: whoever pressed it sees it. True when that ends a hidden time, so
  // that the key only brings the story's line back and does not step the story unseen.
  bool KeyReached();

  bool Hidden() const { return m_hidden; }

 private:
  Evidence m_evidence;
  std::optional<SteadyTime> m_askedAt;  // a request not yet answered
  bool m_stated = false;
  bool m_hidden = false;
};

}  // namespace player

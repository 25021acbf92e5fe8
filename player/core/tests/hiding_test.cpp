#include "player/core/hiding.h"

#include <gtest/gtest.h>

namespace player {
namespace {

using std::chrono::milliseconds;
using Evidence = Hiding::Evidence;

// One thing the window system or the reader does, `at` milliseconds in, and whether the strip
// counts as hidden after it (a key's own answer in `swallowed`: it only brought the line back).
struct Event {
  enum Kind { kAsk, kStateMinimised, kStateNormal, kDeactivate, kActivate, kKey } kind;
  int at;
  bool hidden;
  bool swallowed = false;
};

struct Case {
  const char* desktop;
  Evidence evidence;
  std::vector<Event> events;
};

// Desktops as they answer Space. Nothing shows the strip hidden until the window system does,
// and a request it ignores leaves the strip in view; whatever says hidden, a key that reaches
// the strip shows it is in view.
const Case kCases[] = {
    {"X11, minimised and restored",
     Evidence::kStated,
     {{Event::kAsk, 0, false},
      {Event::kDeactivate, 10, false},
      {Event::kStateMinimised, 20, true},
      {Event::kStateNormal, 5000, false}}},
    {"X11, the window manager's own button",
     Evidence::kStated,
     {{Event::kStateMinimised, 0, true}, {Event::kStateNormal, 100, false}}},
    {"X11 that cannot minimise (Weston's X server)",
     Evidence::kStated,
     {{Event::kAsk, 0, false}, {Event::kKey, 500, false}, {Event::kAsk, 9000, false}}},
    {"X11, iconic yet a key reaches it",
     Evidence::kStated,
     {{Event::kStateMinimised, 0, true},
      {Event::kKey, 100, false, true},
      {Event::kKey, 200, false},
      {Event::kStateMinimised, 300, false},  // a repeat is no news
      {Event::kStateNormal, 400, false},
      {Event::kStateMinimised, 500, true}}},
    {"X11 takes no notice of the activation",
     Evidence::kStated,
     {{Event::kStateMinimised, 0, true}, {Event::kActivate, 10, true}}},
    {"Wayland, minimised and brought back (kwin, Weston)",
     Evidence::kActivation,
     {{Event::kAsk, 0, false}, {Event::kDeactivate, 40, true}, {Event::kActivate, 5000, false}}},
    {"Wayland, minimised late but within the grace",
     Evidence::kActivation,
     {{Event::kAsk, 0, false}, {Event::kDeactivate, 3000, true}}},
    {"Wayland that cannot minimise (sway), the reader clicking elsewhere later",
     Evidence::kActivation,
     {{Event::kAsk, 0, false},
      {Event::kDeactivate, 3001, false},
      {Event::kActivate, 4000, false},
      {Event::kDeactivate, 5000, false}}},
    {"Wayland that cannot minimise, a key at once",
     Evidence::kActivation,
     {{Event::kAsk, 0, false}, {Event::kKey, 100, false}, {Event::kDeactivate, 200, false}}},
    {"Wayland, hidden yet a key reaches it",
     Evidence::kActivation,
     {{Event::kAsk, 0, false},
      {Event::kDeactivate, 10, true},
      {Event::kKey, 20, false, true},
      {Event::kDeactivate, 30, false}}},
    {"Wayland, a deactivation without a request (a dialog, another window)",
     Evidence::kActivation,
     {{Event::kDeactivate, 0, false}, {Event::kActivate, 10, false}}},
    {"Wayland has no statement to go by",
     Evidence::kActivation,
     {{Event::kStateMinimised, 0, false}, {Event::kStateNormal, 10, false}}},
};

TEST(Hiding, HiddenOnlyWhileTheWindowSystemShowsIt) {
  const SteadyTime start{};
  for (const Case& c : kCases) {
    Hiding hiding(c.evidence);
    for (const Event& event : c.events) {
      const SteadyTime now = start + milliseconds(event.at);
      bool swallowed = false;
      switch (event.kind) {
        case Event::kAsk:
          hiding.Asked(now);
          break;
        case Event::kStateMinimised:
          hiding.Stated(true);
          break;
        case Event::kStateNormal:
          hiding.Stated(false);
          break;
        case Event::kDeactivate:
          hiding.Deactivated(now);
          break;
        case Event::kActivate:
          hiding.Activated();
          break;
        case Event::kKey:
          swallowed = hiding.KeyReached();
          break;
      }
      EXPECT_EQ(hiding.Hidden(), event.hidden) << c.desktop << ", at " << event.at << " ms";
      EXPECT_EQ(swallowed, event.swallowed) << c.desktop << ", at " << event.at << " ms";
    }
  }
}

}  // namespace
}  // namespace player

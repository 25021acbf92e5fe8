#pragma once
// Where the window systems differ in what the strip must do: the X side (window_system_x11.cpp),
// the Wayland side (window_system_wayland.cpp) and the rest (window_system_null.cpp). frmMain
// asks the one it is on and branches on none. What a side does not override is Qt's own
// handling (window_system.cpp), all that the rest has.

#include <QWidget>
#include <cstddef>
#include <functional>
#include <memory>

#include "player/core/hiding.h"

namespace player {

class WindowSystem {
 public:
  // The side of the window system the program is on, chosen once by Qt's platform: xcb, Wayland
  // or anything else (offscreen). `changed` runs whenever the window manager changes the frame or
  // whether the window is hidden, where Qt's own events do not tell.
  static std::unique_ptr<WindowSystem> For(QWidget& window, std::function<void()> changed);
  virtual ~WindowSystem() = default;

  // The platform reports X keycodes as native scan codes (xcb and Wayland do).
  virtual bool ScanCodesAreX() const = 0;
  // Sizes the client so that the strip, frame included, is its 6750 twips wide (`stripWidth` in
  // Qt's pixels) and the client `clientHeight` high. False while the frame is not known yet.
  virtual bool FitWidth(int stripWidth, int clientHeight);
  // What tells whether the window manager minimised the window: its own statement on X, where
  // Qt counts the window as minimised as soon as it asks, also where the window manager cannot
  // minimise; on Wayland, whose compositor tells no one, the loss of the activation.
  virtual Hiding::Evidence HidingEvidence() const { return Hiding::Evidence::kStated; }
  // Where the window system states it (HidingEvidence kStated): the window is minimised now.
  // On X the window manager's WM_STATE; elsewhere Qt's own state.
  virtual bool StatesMinimised() const;
  // The longest title, in UTF-16 units, that the window system takes in one request.
  virtual std::size_t TitleLimit() const;
  // The title has just been set; `shown` is what shows of the client.
  virtual void TitleSet(QWidget& /*shown*/) {}
  // Hands what the window asked of the window system to it now.
  virtual void Flush() {}

 protected:
  explicit WindowSystem(QWidget& window) : m_window(window) {}

  QWidget& m_window;
};

// The side For takes for Qt's platform `name`: xcb is X11, any of Qt's Wayland platforms
// (wayland, wayland-egl ...) Wayland, anything else neither.
enum class WindowSystemKind { kX11, kWayland, kNull };
WindowSystemKind WindowSystemKindOf(QStringView platformName);

// The backends, each in its own file; For chooses among them.
std::unique_ptr<WindowSystem> X11WindowSystem(QWidget& window, std::function<void()> changed);
std::unique_ptr<WindowSystem> WaylandWindowSystem(QWidget& window);
std::unique_ptr<WindowSystem> NullWindowSystem(QWidget& window);

}  // namespace player

/*
 * Picks the backend from Qt's platform name and holds the defaults that backends inherit. For
 * tries the X side and, when it yields null, falls through to the plain one. The defaults rely on
 * Qt alone: its frame margins, its minimised state, no title limit.
 */
#include "player/app/window_system.h"

#include <QGuiApplication>
#include <QWindow>
#include <algorithm>
#include <limits>
#include <utility>

namespace player {

WindowSystemKind WindowSystemKindOf(QStringView platformName) {
  if (platformName.startsWith(u"wayland")) return WindowSystemKind::kWayland;
  if (platformName == u"xcb") return WindowSystemKind::kX11;
  return WindowSystemKind::kNull;
}

std::unique_ptr<WindowSystem> WindowSystem::For(QWidget& window, std::function<void()> changed) {
  switch (WindowSystemKindOf(QGuiApplication::platformName())) {
    case WindowSystemKind::kWayland:
      return WaylandWindowSystem(window);
    case WindowSystemKind::kX11:
      // No X connection behind xcb would be a Qt gone wrong: Qt's own handling then.
      if (std::unique_ptr<WindowSystem> x11 = X11WindowSystem(window, std::move(changed))) {
        return x11;
      }
      break;
    case WindowSystemKind::kNull:
      break;
  }
  return NullWindowSystem(window);
}

std::size_t WindowSystem::TitleLimit() const { return std::numeric_limits<std::size_t>::max(); }

bool WindowSystem::FitWidth(int stripWidth, int clientHeight) {
  const QMargins frame = m_window.windowHandle()->frameMargins();
  if (frame.isNull()) return false;
  // Frame sides of 4 pixels each leave a 450 pixel strip a client of 442. The floor of 1 covers
  // frames as wide as the strip.
  m_window.resize(std::max(1, stripWidth - frame.left() - frame.right()), clientHeight);
  return true;
}

bool WindowSystem::StatesMinimised() const { return m_window.isMinimized(); }

}  // namespace player

#include "player/app/window_system.h"

#include <QGuiApplication>
#include <QWindow>
#include <algorithm>
#include <limits>
#include <utility>

namespace player {

std::unique_ptr<WindowSystem> WindowSystem::For(QWidget& window, std::function<void()> changed) {
  const QString platform = QGuiApplication::platformName();
  if (platform.startsWith(u"wayland")) return WaylandWindowSystem(window);
  if (platform == u"xcb") {
    if (std::unique_ptr<WindowSystem> x11 = X11WindowSystem(window, std::move(changed))) return x11;
  }
  return NullWindowSystem(window);
}

std::size_t WindowSystem::TitleLimit() const { return std::numeric_limits<std::size_t>::max(); }

bool WindowSystem::FitWidth(int stripWidth, int clientHeight) {
  const QMargins frame = m_window.windowHandle()->frameMargins();
  if (frame.isNull()) return false;
  m_window.resize(std::max(1, stripWidth - frame.left() - frame.right()), clientHeight);
  return true;
}

bool WindowSystem::Hidden() const { return m_window.isMinimized(); }

}  // namespace player

// Qt's Wayland platform: the compositor tells no one whether it minimised the window, and Qt's
// own title bar is drawn with the window's frames.

#include <utility>

#include "player/app/window_system.h"

namespace player {
namespace {

class WaylandSystem final : public WindowSystem {
 public:
  explicit WaylandSystem(QWidget& window) : WindowSystem(window) {}

  bool ScanCodesAreX() const override { return true; }
  // From a minimise until the window is active again: Qt counts it as restored at once.
  bool Hidden() const override { return m_hiddenUntilActive || m_window.isMinimized(); }
  void Minimising() override { m_hiddenUntilActive = true; }
  // The compositor's own minimise button too.
  void StateChanged() override {
    if (m_window.isMinimized()) m_hiddenUntilActive = true;
  }
  bool Activated() override { return std::exchange(m_hiddenUntilActive, false); }
  // The title bar is drawn with the window's next frame, not when the title changes, and the
  // loading steps do not return to the event loop meanwhile: a frame is painted now. `shown` is
  // all that shows of the client; the window beneath it would paint nothing.
  void TitleSet(QWidget& shown) override {
    if (m_window.isVisible()) shown.repaint();
  }

 private:
  bool m_hiddenUntilActive = false;
};

}  // namespace

std::unique_ptr<WindowSystem> WaylandWindowSystem(QWidget& window) {
  return std::make_unique<WaylandSystem>(window);
}

}  // namespace player

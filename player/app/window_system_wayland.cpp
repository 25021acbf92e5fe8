// Qt's Wayland platform: the compositor tells no one whether it minimised the window (only the
// activation it takes away tells), and Qt's own title bar is drawn with the window's frames.

#include "player/app/window_system.h"

namespace player {
namespace {

class WaylandSystem final : public WindowSystem {
 public:
  explicit WaylandSystem(QWidget& window) : WindowSystem(window) {}

  bool ScanCodesAreX() const override { return true; }
  Hiding::Evidence HidingEvidence() const override { return Hiding::Evidence::kActivation; }
  // The title bar is drawn with the window's next frame, not when the title changes, and the
  // loading steps do not return to the event loop meanwhile: a frame is painted now. `shown` is
  // all that shows of the client; the window beneath it would paint nothing.
  void TitleSet(QWidget& shown) override {
    if (m_window.isVisible()) shown.repaint();
  }
};

}  // namespace

std::unique_ptr<WindowSystem> WaylandWindowSystem(QWidget& window) {
  return std::make_unique<WaylandSystem>(window);
}

}  // namespace player

// Neither X nor Wayland (offscreen among them): Qt's own handling is all there is.

#include "player/app/window_system.h"

namespace player {
namespace {

class NullSystem final : public WindowSystem {
 public:
  explicit NullSystem(QWidget& window) : WindowSystem(window) {}

  bool ScanCodesAreX() const override { return false; }
};

}  // namespace

std::unique_ptr<WindowSystem> NullWindowSystem(QWidget& window) {
  return std::make_unique<NullSystem>(window);
}

}  // namespace player

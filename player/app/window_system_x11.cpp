// X11: the window manager states the frame and the iconic state in the window's properties, and
// draws the title from them, so a new title needs no paint of the program's (TitleSet is Qt's
// nothing). X11Window reads and writes the properties.

#include <QPalette>
#include <QtMath>
#include <utility>

#include "player/app/window_system.h"
#include "player/app/x11_window.h"
#include "player/core/strip_size.h"

namespace player {
namespace {

class X11System final : public WindowSystem {
 public:
  X11System(QWidget& window, std::unique_ptr<X11Window> x11)
      : WindowSystem(window), m_x11(std::move(x11)) {
    m_x11->SetBackground(window.palette().color(QPalette::Window));
  }

  bool ScanCodesAreX() const override { return true; }
  // In the screen's pixels, not from Qt's `stripWidth`: at Qt's scale 2, 6750 twips are 900
  // pixels, frame included, and Qt would round the frame in its own pixels.
  bool FitWidth(int /*stripWidth*/, int clientHeight) override {
    const std::optional<QMargins> extents = m_x11->FrameExtents();
    if (!extents) return false;
    const qreal ratio = m_window.devicePixelRatioF();
    const int screenWidth = TwipsToPixels(kStripTwips, qRound(m_window.logicalDpiX() * ratio));
    m_x11->SetClientSize(screenWidth - extents->left() - extents->right(),
                         qRound(clientHeight * ratio));
    m_x11->Flush();
    return true;
  }
  bool StatesMinimised() const override { return m_x11->Iconic(); }
  std::size_t TitleLimit() const override { return m_x11->TitleLimit(); }
  void Flush() override { m_x11->Flush(); }

 private:
  std::unique_ptr<X11Window> m_x11;
};

}  // namespace

std::unique_ptr<WindowSystem> X11WindowSystem(QWidget& window, std::function<void()> changed) {
  std::unique_ptr<X11Window> x11 = X11Window::Of(window, std::move(changed));
  if (!x11) return nullptr;
  return std::make_unique<X11System>(window, std::move(x11));
}

}  // namespace player

#pragma once
// What the player's window asks of the X server itself, where Qt's own handling does not tell
// the reader's truth: the frame as the window manager states it, whether the window manager has
// really iconified the window, the size in screen pixels, the colour of rows not yet painted,
// and how long a title one request can carry.

#include <xcb/xproto.h>

#include <QAbstractNativeEventFilter>
#include <QColor>
#include <QMargins>
#include <QWidget>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

namespace player {

// The program's connection to the X server, or none when it is not on X. Platforms without X
// (offscreen among them) may still offer Qt's X11 interface, with no connection behind it.
xcb_connection_t* X11Connection();

class X11Window : public QAbstractNativeEventFilter {
 public:
  // The X side of `window`, or nothing when the program is not on X (Wayland, offscreen).
  // `changed` runs whenever the window manager changes the frame or the iconic state.
  static std::unique_ptr<X11Window> Of(QWidget& window, std::function<void()> changed);
  ~X11Window() override;
  X11Window(const X11Window&) = delete;
  X11Window& operator=(const X11Window&) = delete;

  // _NET_FRAME_EXTENTS in screen pixels, nothing until the window manager has set them. Only
  // these count as the frame: a compositing window manager's frame window may be larger (a
  // shadow around it), and may be moved without a word to the client.
  std::optional<QMargins> FrameExtents() const { return m_frame; }
  // The window manager has really put the window out of sight, which some cannot do (the
  // request is then ignored and the window stays in view): WM_STATE is Iconic, or _NET_WM_STATE
  // holds _NET_WM_STATE_HIDDEN (kwin keeps a minimised window mapped, WM_STATE Normal, where it
  // keeps thumbnails of all windows; mutter says it of a window on another workspace too).
  bool Iconic() const { return m_iconic || m_netHidden; }
  // The client's size in screen pixels, whatever Qt's scale: Qt would round the frame in its
  // own scaled pixels and miss the width by one or two.
  void SetClientSize(int width, int height);
  // The colour the X server fills the window with before the program paints it (a window
  // manager may hold the client higher than asked, and that room must not show black).
  void SetBackground(const QColor& colour);
  // The longest title, in UTF-16 units, that each of the title's property writes fits in one
  // request: a longer one would end the connection.
  std::size_t TitleLimit() const;
  // Hands what was asked of the X server to it now.
  void Flush();

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  X11Window(xcb_connection_t* connection, unsigned window, std::function<void()> changed);
  xcb_get_property_cookie_t AskFrameExtents() const;
  xcb_get_property_cookie_t AskIconic() const;
  xcb_get_property_cookie_t AskNetHidden() const;
  void TakeFrameExtents(xcb_get_property_cookie_t cookie);
  void TakeIconic(xcb_get_property_cookie_t cookie);
  void TakeNetHidden(xcb_get_property_cookie_t cookie);

  xcb_connection_t* m_connection;
  unsigned m_window;
  std::function<void()> m_changed;
  unsigned m_frameExtentsAtom = 0;
  unsigned m_wmStateAtom = 0;
  unsigned m_netStateAtom = 0;
  unsigned m_netHiddenAtom = 0;
  std::optional<QMargins> m_frame;
  bool m_iconic = false;
  bool m_netHidden = false;
};

}  // namespace player

/*
 * Keeps what the X server says of one window, so that the class's getters answer from memory
 * without a round trip. Construction asks for the atoms and then the three properties; after that
 * a change of one of them reaches the event filter, which asks for that property again, stores the
 * answer and only then runs the owner's callback. Each question has an Ask half that sends it and
 * a Take half that waits for the reply and uses up the cookie. The size and background requests go
 * the other way and wait in xcb's buffer until something flushes it.
 */
#include "player/app/x11_window.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "player/app/xcb_reply.h"

namespace player {
namespace {

// A ChangeProperty request: 24 bytes before the data, 4 more when it is a big request.
constexpr std::size_t kChangePropertyHeader = 28;
// Qt writes a title twice: as UTF-8 (_NET_WM_NAME, at most 3 bytes a UTF-16 unit) and through
// Xlib as WM_NAME in the locale's compound text, whose charset switches can cost more; 8 bytes
// a unit covers both.
constexpr std::size_t kTitleBytesPerUnit = 8;
// The first value of WM_STATE as ICCCM numbers it: 0 withdrawn, 1 normal, 3 iconic.
constexpr std::uint32_t kWmStateIconic = 3;
// The most _NET_WM_STATE atoms read: a window manager sets a handful.
constexpr std::uint32_t kNetStates = 32;

xcb_intern_atom_cookie_t AskAtom(xcb_connection_t* connection, const char* name) {
  // The 0 lets the server create a name nobody has used yet, so the atom is already right if a
  // window manager sets the property later.
  return xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
}

xcb_atom_t AtomOf(xcb_connection_t* connection, xcb_intern_atom_cookie_t cookie) {
  const ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
  // Without a reply the atom is none, and a property asked for by it reads as empty.
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The 32-bit values of the window's property `atom`, of any type; asked first, read later, so
// that several questions share one round trip to the server.
xcb_get_property_cookie_t AskCardinals(xcb_connection_t* connection, xcb_window_t window,
                                       xcb_atom_t atom, std::uint32_t count) {
  // The first 0 leaves the property in place after the read. `count` is in 32-bit units and is an
  // upper limit: a longer property is cut there.
  return xcb_get_property(connection, 0, window, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, count);
}

// Empty when there is no such property.
std::vector<std::uint32_t> CardinalsOf(xcb_connection_t* connection,
                                       xcb_get_property_cookie_t cookie) {
  const ReplyPtr<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(connection, cookie, nullptr));
  // A property that does not exist is answered with format 0, so this catches it too; 8- or 16-bit
  // data would be misread below.
  if (!reply || reply->format != 32) return {};
  const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
  // The length comes in bytes: four extents are 16 bytes, hence 4 values.
  const int length = xcb_get_property_value_length(reply.get()) / 4;
  return std::vector<std::uint32_t>(values, values + std::max(0, length));
}

}  // namespace

xcb_connection_t* X11Connection() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

std::unique_ptr<X11Window> X11Window::Of(QWidget& window, std::function<void()> changed) {
  xcb_connection_t* connection = X11Connection();
  if (!connection) return nullptr;
  // The constructor is private, which std::make_unique could not reach. winId() makes Qt create
  // the native window if there is none yet.
  std::unique_ptr<X11Window> side(
      new X11Window(connection, static_cast<unsigned>(window.winId()), std::move(changed)));
  // The application does not own the filter; the destructor takes it out again.
  QCoreApplication::instance()->installNativeEventFilter(side.get());
  return side;
}

X11Window::X11Window(xcb_connection_t* connection, unsigned window, std::function<void()> changed)
    : m_connection(connection), m_window(window), m_changed(std::move(changed)) {
  // Every question before the first answer: the strip waits for the server twice, not seven times.
  const xcb_intern_atom_cookie_t frameExtents = AskAtom(connection, "_NET_FRAME_EXTENTS");
  const xcb_intern_atom_cookie_t wmState = AskAtom(connection, "WM_STATE");
  const xcb_intern_atom_cookie_t netState = AskAtom(connection, "_NET_WM_STATE");
  const xcb_intern_atom_cookie_t netHidden = AskAtom(connection, "_NET_WM_STATE_HIDDEN");
  // The first answer waits for the round trip that the others share. The property questions need
  // these atoms, which is why there is a second wait.
  m_frameExtentsAtom = AtomOf(connection, frameExtents);
  m_wmStateAtom = AtomOf(connection, wmState);
  m_netStateAtom = AtomOf(connection, netState);
  m_netHiddenAtom = AtomOf(connection, netHidden);
  const xcb_get_property_cookie_t extents = AskFrameExtents();
  const xcb_get_property_cookie_t state = AskIconic();
  const xcb_get_property_cookie_t states = AskNetHidden();
  TakeFrameExtents(extents);
  TakeIconic(state);
  TakeNetHidden(states);
}

X11Window::~X11Window() {
  // The application may be gone before this object, and then there is nothing to take the filter
  // out of.
  if (QCoreApplication* application = QCoreApplication::instance()) {
    application->removeNativeEventFilter(this);
  }
}

xcb_get_property_cookie_t X11Window::AskFrameExtents() const {
  return AskCardinals(m_connection, m_window, m_frameExtentsAtom, 4);
}

xcb_get_property_cookie_t X11Window::AskIconic() const {
  // WM_STATE holds the state and the icon window; only the state is used.
  return AskCardinals(m_connection, m_window, m_wmStateAtom, 2);
}

xcb_get_property_cookie_t X11Window::AskNetHidden() const {
  return AskCardinals(m_connection, m_window, m_netStateAtom, kNetStates);
}

void X11Window::TakeFrameExtents(xcb_get_property_cookie_t cookie) {
  const std::vector<std::uint32_t> extents = CardinalsOf(m_connection, cookie);
  // A missing or short answer leaves the last known frame standing, or none if there never was
  // one.
  if (extents.size() < 4) return;
  // Capped while still unsigned: 0xFFFFFFFF becomes 4096, where a plain cast would give -1.
  const auto side = [](std::uint32_t pixels) { return static_cast<int>(std::min(pixels, 4096u)); };
  // The property's order is left, right, top, bottom, but QMargins takes left, top, right, bottom:
  // 1, 2, 30, 4 becomes left 1, top 30, right 2, bottom 4.
  m_frame = QMargins(side(extents[0]), side(extents[2]), side(extents[1]), side(extents[3]));
}

void X11Window::TakeIconic(xcb_get_property_cookie_t cookie) {
  const std::vector<std::uint32_t> state = CardinalsOf(m_connection, cookie);
  // Unlike the frame, a missing property resets this: the window then counts as not iconic.
  m_iconic = !state.empty() && state[0] == kWmStateIconic;
}

void X11Window::TakeNetHidden(xcb_get_property_cookie_t cookie) {
  const std::vector<std::uint32_t> states = CardinalsOf(m_connection, cookie);
  m_netHidden = std::find(states.begin(), states.end(), m_netHiddenAtom) != states.end();
}

bool X11Window::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  // The top bit only marks an event sent by another client, so it is masked off before comparing.
  if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
  const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
  if (notify->window != m_window) return false;
  if (notify->atom == m_frameExtentsAtom) {
    TakeFrameExtents(AskFrameExtents());
  } else if (notify->atom == m_wmStateAtom) {
    TakeIconic(AskIconic());
  } else if (notify->atom == m_netStateAtom) {
    TakeNetHidden(AskNetHidden());
  } else {
    return false;
  }
  // Runs after the new value is stored, so the callback can read it through the getters. It also
  // runs when the property was rewritten with the same value.
  if (m_changed) m_changed();
  return false;  // Qt reads the change too
}

void X11Window::SetClientSize(int width, int height) {
  // X refuses a width or height of 0, and a negative one would turn into a huge unsigned number.
  const std::uint32_t size[] = {static_cast<std::uint32_t>(std::max(1, width)),
                                static_cast<std::uint32_t>(std::max(1, height))};
  // The values must follow the order of the mask's bits, width before height.
  xcb_configure_window(m_connection, m_window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                       size);
}

void X11Window::SetBackground(const QColor& colour) {
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
  if (!screen) return;
  // Widens 8 bits to the 16 that X takes, with both ends exact: 0 stays 0 and 255 * 257 is 65535.
  const auto channel = [](int value) { return static_cast<std::uint16_t>(value * 257); };
  const ReplyPtr<xcb_alloc_color_reply_t> reply(xcb_alloc_color_reply(
      m_connection,
      xcb_alloc_color(m_connection, screen->default_colormap, channel(colour.red()),
                      channel(colour.green()), channel(colour.blue())),
      nullptr));
  // Without a colour from the server the window keeps the background it had.
  if (!reply) return;
  const std::uint32_t pixel = reply->pixel;
  xcb_change_window_attributes(m_connection, m_window, XCB_CW_BACK_PIXEL, &pixel);
}

std::size_t X11Window::TitleLimit() const {
  // In units of 4 bytes, big requests included when the server has them.
  const std::size_t request = std::size_t{xcb_get_maximum_request_length(m_connection)} * 4;
  // With a limit of 65535 units: 262140 bytes, less 28 is 262112, divided by 8 is 32764 UTF-16
  // units. A broken connection reports 0, and the comparison keeps the unsigned subtraction from
  // wrapping.
  return request > kChangePropertyHeader ? (request - kChangePropertyHeader) / kTitleBytesPerUnit
                                         : 0;
}

void X11Window::Flush() { xcb_flush(m_connection); }

}  // namespace player

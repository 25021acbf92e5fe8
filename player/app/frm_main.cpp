#include "player/app/frm_main.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "messagebox/plain_message_box.h"
#include "player/app/open_dialog.h"
#include "player/app/qt_text.h"
#include "player/app/virtual_key.h"
#include "player/core/strip_size.h"

namespace player {
namespace {

// The client area is left a pixel high: Qt maps no window without one.
constexpr int kClientHeight = 1;

// The X server's connection when the window is on X; platforms without one (offscreen among
// them) may still offer the interface, with no connection behind it.
xcb_connection_t* X11Connection() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

}  // namespace

QString EscapedForQtTitle(const QString& title) {
  QString escaped = title;
  escaped.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
  return escaped;
}

frmMain::frmMain(engine::StoryState& state, std::optional<std::u16string> decoy)
    : m_handlers(state, *this),
      m_title(std::move(decoy)),
      m_menuBar(new QMenuBar(this)),
      m_scanCodesAreX(QGuiApplication::platformName() == u"xcb" ||
                      QGuiApplication::platformName().startsWith(u"wayland")) {
  setObjectName(QStringLiteral("frmMain"));
  // No control takes the focus: every key comes to Form_KeyDown.
  setFocusPolicy(Qt::StrongFocus);
  m_menuBar->setFocusPolicy(Qt::NoFocus);

  m_mnuFile = m_menuBar->addMenu(QStringLiteral("ﾌｧｲﾙ(&F)"));
  m_mnuFile->setObjectName(QStringLiteral("mnuFile"));
  m_mnuFileOpen = m_mnuFile->addAction(QStringLiteral("開く(&O)"));
  m_mnuFileOpen->setObjectName(QStringLiteral("mnuFileOpen"));
  m_mnuFileClose = m_mnuFile->addAction(QStringLiteral("終了(&X)"));
  m_mnuFileClose->setObjectName(QStringLiteral("mnuFileClose"));
  m_mnuHelp = m_menuBar->addMenu(QStringLiteral("ﾍﾙﾌﾟ(&H)"));
  m_mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
  m_mnuHelpVer = m_mnuHelp->addAction(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&V)"));
  m_mnuHelpVer->setObjectName(QStringLiteral("mnuHelpVer"));

  connect(m_mnuFileOpen, &QAction::triggered, this, [this] { m_handlers.mnuFileOpen_Click(); });
  connect(m_mnuFileClose, &QAction::triggered, this, [this] { m_handlers.mnuFileClose_Click(); });
  connect(m_mnuHelpVer, &QAction::triggered, this, [this] { m_handlers.mnuHelpVer_Click(); });

  SetTitle(kStartTitle);
  Form_Load();
}

void frmMain::Form_Load() {
  m_stripWidth = TwipsToPixels(kStripTwips, logicalDpiX());
  // The frame is not known until the window manager has framed the window; until then the
  // whole width goes to the client, and FitWidthToFrame takes the frame off.
  setMinimumSize(1, kClientHeight);
  resize(m_stripWidth, kClientHeight);
}

void frmMain::FitWidthToFrame() {
  if (m_widthFitted || !windowHandle()) return;
  const QMargins frame = windowHandle()->frameMargins();
  if (frame.isNull()) return;
  m_widthFitted = true;
  resize(std::max(1, m_stripWidth - frame.left() - frame.right()), kClientHeight);
}

bool frmMain::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Expose:
    case QEvent::WindowActivate:
      FitWidthToFrame();
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

void frmMain::WhenOnScreen(std::function<void()> work) {
  m_whenOnScreen = std::move(work);
  winId();  // the native window, whose exposure tells that the strip is on the screen
  windowHandle()->installEventFilter(this);
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed() &&
      m_whenOnScreen) {
    windowHandle()->removeEventFilter(this);
    // After the exposure has been handled, not in the middle of it.
    QTimer::singleShot(0, this, std::exchange(m_whenOnScreen, nullptr));
  }
  return QWidget::eventFilter(watched, event);
}

void frmMain::resizeEvent(QResizeEvent* event) {
  // The client area is too low for the menu bar: it sits above the client's top edge, where its
  // menus still open by their access keys, and they drop down right under the strip.
  const int barHeight = m_menuBar->sizeHint().height();
  m_menuBar->setGeometry(0, height() - barHeight, width(), barHeight);
  QWidget::resizeEvent(event);
}

void frmMain::keyPressEvent(QKeyEvent* event) {
  m_handlers.Form_KeyDown(VirtualKeyOf(*event, m_scanCodesAreX));
  event->accept();
}

void frmMain::changeEvent(QEvent* event) {
  if (event->type() == QEvent::WindowStateChange) {
    m_title.SetMinimised(isMinimized());
    ShowTitle();
  }
  QWidget::changeEvent(event);
}

void frmMain::SetTitle(std::u16string_view title) {
  m_title.SetStoryTitle(title);
  ShowTitle();
}

void frmMain::ShowTitle() {
  const QString shown = Qt16(m_title.Shown());
  setWindowTitle(EscapedForQtTitle(shown));
  // Qt puts the program's name in place of an empty title; an empty line of the story is meant
  // to show as an empty title bar.
  if (shown.isEmpty()) ClearX11Title();
  Flush();
}

void frmMain::ClearX11Title() {
  xcb_connection_t* connection = X11Connection();
  if (!connection || !windowHandle()) return;
  const auto atom = [connection](const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return found;
  };
  static const xcb_atom_t netWmName = atom("_NET_WM_NAME");
  static const xcb_atom_t utf8String = atom("UTF8_STRING");
  const auto window = static_cast<xcb_window_t>(winId());
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, netWmName, utf8String, 8, 0,
                      nullptr);
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING,
                      8, 0, nullptr);
}

bool frmMain::IsMinimised() const { return isMinimized(); }

void frmMain::Minimise() { showMinimized(); }

void frmMain::SetPointer(Pointer pointer) {
  if (pointer == Pointer::kBusy) {
    setCursor(Qt::WaitCursor);
  } else {
    unsetCursor();
  }
  Flush();
}

std::optional<std::string> frmMain::AskOpenFileName(const OpenDialogSettings& settings) {
  if (m_dialog == nullptr) m_dialog = MakeOpenDialog(this);
  std::optional<std::string> chosen = player::AskOpenFileName(*m_dialog, settings);
  // The dialog is only hidden, so a completion list that typing a name brought up would stay
  // open and keep the keyboard: the keys that follow are the story's.
  while (QWidget* popup = QApplication::activePopupWidget()) popup->hide();
  return chosen;
}

void frmMain::ShowMessage(std::u16string_view text, std::u16string_view title) {
  // One box serves every message, as one dialog serves every open: Qt leaves a little memory
  // behind for each box it builds (its button's pictures stay in the pixmap cache).
  if (m_messageBox == nullptr) {
    m_messageBox =
        new QMessageBox(QMessageBox::NoIcon, QString(), QString(), QMessageBox::Ok, this);
    messagebox::MakePlain(*m_messageBox);
  }
  // CR LF breaks a line in the message texts; Qt breaks lines at LF.
  QString shown = Qt16(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  m_messageBox->setWindowTitle(Qt16(title));
  m_messageBox->setText(shown);
  m_messageBox->exec();
}

void frmMain::Exit() { QCoreApplication::exit(0); }

void frmMain::Flush() {
  if (xcb_connection_t* connection = X11Connection()) xcb_flush(connection);
}

}  // namespace player

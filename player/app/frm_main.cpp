#include "player/app/frm_main.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include "player/app/open_dialog.h"
#include "player/app/qt_text.h"
#include "player/app/virtual_key.h"
#include "player/core/strip_size.h"
#include "terminaltext/standard_error.h"
#include "windowkit/plain_message_box.h"

namespace player {
namespace {

// The client area is left a pixel high: Qt maps no window without one.
constexpr int kClientHeight = 1;

}  // namespace

QString EscapedForQtTitle(const QString& title) {
  QString escaped = title;
  escaped.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
  return escaped;
}

frmMain::frmMain(engine::StoryState& state, std::optional<std::u16string> decoy)
    : m_handlers(state, *this),
      m_title(std::move(decoy)),
      m_system(WindowSystem::For(*this,
                                 [this] {
                                   FitWidthToFrame();
                                   HiddenChanged();
                                 })),
      m_hiding(m_system->HidingEvidence()),
      m_cover(new QWidget(this)) {
  setObjectName(QStringLiteral("frmMain"));
  m_cover->setAutoFillBackground(true);
  m_cover->setBackgroundRole(QPalette::Window);
  // Shown with the menu bar (ShowChildren): a child shown with the window is announced to the
  // accessibility bridge before the map request, and making the bridge is a D-Bus connection,
  // perhaps a dbus-launch, which held the strip back by 3 ms.
  m_cover->hide();
  // No control takes the focus: every key comes to Form_KeyDown.
  setFocusPolicy(Qt::StrongFocus);

  // The menus' items now, the menus and their bar once the strip is on its way to the screen
  // (ShowChildren).
  m_mnuFileOpen = new QAction(QStringLiteral("開く(&O)"), this);
  m_mnuFileOpen->setObjectName(QStringLiteral("mnuFileOpen"));
  m_mnuFileClose = new QAction(QStringLiteral("終了(&X)"), this);
  m_mnuFileClose->setObjectName(QStringLiteral("mnuFileClose"));
  m_mnuHelpVer = new QAction(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&V)"), this);
  m_mnuHelpVer->setObjectName(QStringLiteral("mnuHelpVer"));

  // Each menu command is a handler of the form's.
  const auto command = [this](void (MainForm::*click)()) {
    return [this, click] { (m_handlers.*click)(); };
  };
  connect(m_mnuFileOpen, &QAction::triggered, this, command(&MainForm::mnuFileOpen_Click));
  connect(m_mnuFileClose, &QAction::triggered, this, command(&MainForm::mnuFileClose_Click));
  connect(m_mnuHelpVer, &QAction::triggered, this, command(&MainForm::mnuHelpVer_Click));

  SetTitle(kStartTitle);
  Form_Load();
}

void frmMain::Form_Load() {
  m_stripWidth = TwipsToPixels(kStripTwips, logicalDpiX());
  // The frame is not known until the window manager has framed the window; until then the
  // whole width goes to the client, and FitWidthToFrame takes the frame off.
  // The reader may widen or narrow the strip by its edge; its height stays.
  setMinimumSize(1, kClientHeight);
  setMaximumHeight(kClientHeight);
  resize(m_stripWidth, kClientHeight);
}

void frmMain::FitWidthToFrame() {
  if (m_widthFitted || !windowHandle()) return;
  m_widthFitted = m_system->FitWidth(m_stripWidth, kClientHeight);
}

bool frmMain::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Expose:
      FitWidthToFrame();
      break;
    case QEvent::WindowActivate:
      FitWidthToFrame();
      m_hiding.Activated();
      HiddenChanged();
      break;
    case QEvent::WindowDeactivate:
      m_hiding.Deactivated(std::chrono::steady_clock::now());
      HiddenChanged();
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

void frmMain::ShowStrip() {
  show();
  Flush();  // the map request on its way before the menu bar loads the font database
  ShowChildren();
}

void frmMain::showEvent(QShowEvent* event) {
  // Shown some other way than by ShowStrip (the tests): the children come with the next events.
  if (m_menuBar == nullptr) QTimer::singleShot(0, this, [this] { ShowChildren(); });
  QWidget::showEvent(event);
}

void frmMain::ShowChildren() {
  if (m_menuBar != nullptr) return;
  m_menuBar = new QMenuBar(this);
  m_menuBar->setFocusPolicy(Qt::NoFocus);
  m_mnuFile = m_menuBar->addMenu(QStringLiteral("ﾌｧｲﾙ(&F)"));
  m_mnuFile->setObjectName(QStringLiteral("mnuFile"));
  m_mnuFile->addActions({m_mnuFileOpen, m_mnuFileClose});
  m_mnuHelp = m_menuBar->addMenu(QStringLiteral("ﾍﾙﾌﾟ(&H)"));
  m_mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
  m_mnuHelp->addAction(m_mnuHelpVer);
  PlaceMenuBar();
  m_menuBar->show();
  m_cover->show();
  m_cover->raise();
}

void frmMain::PlaceMenuBar() {
  // The client area is too low for the menu bar: it sits above the client's top edge, where its
  // menus still open by their access keys, and they drop down right under the strip.
  const int barHeight = m_menuBar->sizeHint().height();
  m_menuBar->setGeometry(0, height() - barHeight, width(), barHeight);
}

void frmMain::resizeEvent(QResizeEvent* event) {
  if (m_menuBar != nullptr) PlaceMenuBar();
  m_cover->setGeometry(rect());
  m_cover->raise();
  QWidget::resizeEvent(event);
}

void frmMain::keyPressEvent(QKeyEvent* event) {
  event->accept();
  // A key while the decoy shows only brings the story's line back: the reader sees the strip,
  // and the story does not step behind the decoy.
  if (m_hiding.KeyReached()) {
    HiddenChanged();
    return;
  }
  m_handlers.Form_KeyDown(VirtualKeyOf(*event, m_system->ScanCodesAreX()));
}

void frmMain::changeEvent(QEvent* event) {
  if (event->type() == QEvent::WindowStateChange) {
    // Qt's own title bar's minimise button too (Qt's Wayland platform draws one).
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    if (isMinimized() && !(change->oldState() & Qt::WindowMinimized)) {
      m_hiding.Asked(std::chrono::steady_clock::now());
    }
    HiddenChanged();
  }
  QWidget::changeEvent(event);
}

void frmMain::HiddenChanged() {
  m_hiding.Stated(m_system->StatesMinimised());
  m_title.SetMinimised(m_hiding.Hidden());
  ShowTitle();
  m_handlers.WindowHidden(m_hiding.Hidden());
}

void frmMain::ReadOnByItself(std::chrono::milliseconds interval) {
  m_autoTimer = new QTimer(this);
  m_autoTimer->setSingleShot(true);
  m_autoTimer->setTimerType(Qt::PreciseTimer);
  connect(m_autoTimer, &QTimer::timeout, this, [this] { m_handlers.AutoStep(); });
  // After each of its handlers, the timer's own among them, the form says when to set it for.
  m_handlers.ReadOnByItself(
      interval, [] { return std::chrono::steady_clock::now(); },
      [this](std::optional<SteadyTime> due) { SetAutoTimer(due); });
}

void frmMain::SetAutoTimer(std::optional<SteadyTime> due) {
  if (!due) {
    m_autoTimer->stop();
    return;
  }
  const auto wait =
      std::chrono::ceil<std::chrono::milliseconds>(*due - std::chrono::steady_clock::now());
  m_autoTimer->start(std::max(wait, std::chrono::milliseconds(0)));
}

void frmMain::SetTitle(std::u16string_view title) {
  m_title.SetStoryTitle(title);
  ShowTitle();
}

void frmMain::ShowTitle() {
  setWindowTitle(EscapedForQtTitle(Qt16(TitleBarText(m_title.Shown(), m_system->TitleLimit()))));
  m_system->TitleSet(*m_cover);
  Flush();
}

bool frmMain::IsMinimised() const { return m_hiding.Hidden(); }

void frmMain::Minimise() {
  m_hiding.Asked(std::chrono::steady_clock::now());
  showMinimized();
  HiddenChanged();
}

void frmMain::Restore() {
  setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  show();
  raise();
  activateWindow();
}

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
    windowkit::MakePlain(*m_messageBox);
  }
  // CR LF breaks a line in the message texts; Qt breaks lines at LF.
  QString shown = Qt16(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  m_messageBox->setWindowTitle(Qt16(title));
  m_messageBox->setText(shown);
  m_messageBox->exec();
}

void frmMain::Exit() { QCoreApplication::exit(0); }

void frmMain::ReportOnStandardError(std::string_view line) {
  terminaltext::SayOnStandardError("tessplay: " + std::string(line) + "\n");
}

void frmMain::Flush() { m_system->Flush(); }

}  // namespace player

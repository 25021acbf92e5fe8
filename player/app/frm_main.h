#pragma once
// frmMain, the player's one window: a strip that is little more than a title bar, whose title is
// the story's display. Its handlers are MainForm's; this class only joins them to Qt.

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/story_state.h"
#include "player/app/window_system.h"
#include "player/core/hiding.h"
#include "player/core/main_form.h"
#include "player/core/player_window.h"
#include "player/core/shown_title.h"

namespace player {

// Qt's title handling treats "[*]" as the place of a modified mark; doubled, it stands for
// itself. Returns `title` so that Qt shows it as it is.
QString EscapedForQtTitle(const QString& title);

class frmMain : public QWidget, public PlayerWindow {
  Q_OBJECT

 public:
  // `decoy`: the title to show while minimised, if the reader asked for one.
  frmMain(engine::StoryState& state, std::optional<std::u16string> decoy);

  MainForm& Handlers() { return m_handlers; }
  // The outer width that the strip is fitted to, frame included.
  int StripWidth() const { return m_stripWidth; }
  QAction* mnuFileOpen() const { return m_mnuFileOpen; }
  QAction* mnuFileClose() const { return m_mnuFileClose; }
  QAction* mnuHelpVer() const { return m_mnuHelpVer; }

  // Runs `work` once the window is on the screen, so that a box it shows stands over the strip.
  void WhenOnScreen(std::function<void()> work);

  // Shows the strip, and only once its mapping has been asked of the window system, the menu
  // bar: making the bar and its size take longer than the rest of the start together (its size
  // loads Qt's font database). No key is handled before the bar is up, so Alt+F and Alt+H work
  // as soon as the strip is on the screen.
  void ShowStrip();

  // --auto: a Down by itself every `interval` while the story is being read.
  void ReadOnByItself(std::chrono::milliseconds interval);

  void SetTitle(std::u16string_view title) override;
  bool IsMinimised() const override;
  void Minimise() override;
  void Restore() override;
  void SetPointer(Pointer pointer) override;
  std::optional<std::string> AskOpenFileName(const OpenDialogSettings& settings) override;
  void ShowMessage(std::u16string_view text, std::u16string_view title) override;
  void Exit() override;
  void ReportOnStandardError(std::string_view line) override;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void Form_Load();
  void FitWidthToFrame();
  // The menu bar and the cover, once the strip's map request is on its way.
  void ShowChildren();
  void PlaceMenuBar();
  // The window may have been hidden or shown again: the title (a decoy while hidden) and --auto
  // follow.
  void HiddenChanged();
  // --auto's timer set for `due`, stopped for nothing.
  void SetAutoTimer(std::optional<SteadyTime> due);
  void ShowTitle();
  // Hands what the window asked of the window system to it now: the loading steps run without
  // returning to the event loop, and their title and pointer are meant to be seen meanwhile.
  void Flush();

  MainForm m_handlers;
  ShownTitle m_title;
  std::unique_ptr<WindowSystem> m_system;
  // Whether the reader sees the strip, as the window system shows it: not from a minimise
  // request alone, which some desktops ignore.
  Hiding m_hiding;
  QMenuBar* m_menuBar = nullptr;  // made by ShowChildren
  // Over the client area, in the window's colour: where a window manager holds the client
  // higher than the strip asks (kwin), the reader sees an empty band, not the menu bar.
  QWidget* m_cover;
  QMenu* m_mnuFile;
  QAction* m_mnuFileOpen;
  QAction* m_mnuFileClose;
  QMenu* m_mnuHelp;
  QAction* m_mnuHelpVer;
  QFileDialog* m_dialog = nullptr;      // the open-file dialog `Dialog`, made on first use
  QMessageBox* m_messageBox = nullptr;  // made on first use
  std::function<void()> m_whenOnScreen;
  QTimer* m_autoTimer = nullptr;  // made for --auto only
  int m_stripWidth = 0;
  bool m_widthFitted = false;
};

}  // namespace player

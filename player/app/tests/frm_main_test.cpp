// The Qt glue of frmMain on the offscreen platform: key events, the real dialog and message
// boxes, the menus, the title as Qt hands it on. The handlers' logic is tested in the core.

#include "player/app/frm_main.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <functional>

#include "player/app/virtual_key.h"
#include "player/app/window_system.h"
#include "player/core/strip_size.h"
#include "player/core/tests/story_files.h"
#include "windowkit/program_words.h"

using player::frmMain;

namespace {

// Runs `handle` on the next modal widget of type Modal as soon as it is up, from inside its own
// event loop. Gives up after about two seconds, so a missing box fails the test, not the run.
template <class Modal = QWidget>
void WhenModal(std::function<void(Modal*)> handle, int triesLeft = 200) {
  // Each try waits 10 ms, so 200 of them make the two seconds. Call it before the code that opens
  // the modal: that code returns only once the modal has closed. The lambda is mutable so that
  // `handle` can be moved on to the next try.
  QTimer::singleShot(10, [handle = std::move(handle), triesLeft]() mutable {
    // The cast gives null for no modal and for one of another type alike. A wait for the message
    // box, begun while the file dialog is still up, therefore goes on until the dialog has made
    // way.
    if (auto* modal = qobject_cast<Modal*>(QApplication::activeModalWidget())) {
      handle(modal);
    } else if (triesLeft > 0) {
      WhenModal<Modal>(std::move(handle), triesLeft - 1);
    } else {
      qWarning("no %s came up", Modal::staticMetaObject.className());
      // Closing whatever else is up ends its event loop, so the test gets on to the comparisons
      // that fail it.
      if (QWidget* other = QApplication::activeModalWidget()) other->close();
    }
  });
}

// The dialog's file name box, by the name Qt gives it.
QLineEdit* NameBoxOf(QFileDialog* dialog) {
  return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// Types a name into the dialog's file name box, as a reader would, and presses Open.
void TypeAndOpen(QFileDialog* dialog, const QString& name) {
  QLineEdit* edit = NameBoxOf(dialog);
  QVERIFY(edit);
  edit->setText(name);
  // QFileDialog makes accept() protected while QDialog has it public. The cast makes the call
  // possible, and as the function is virtual, QFileDialog's own version still runs.
  static_cast<QDialog*>(dialog)->accept();  // what the Open button does
}

// What a message box showed, copied while it was up, to be compared after it has closed. `icon`
// and `okHasIcon` start with values the tests do not expect, so a box that never came cannot pass
// for a right one.
struct SeenMessage {
  QString text, title, okWord;
  QMessageBox::Icon icon = QMessageBox::Information;
  QMessageBox::StandardButtons buttons;
  bool okHasIcon = true;
};

// Reads everything before the click, because the click ends the box's event loop. The box must
// have an OK button. The values stand in the order of SeenMessage's members, so the two have to
// change together.
void DismissMessage(SeenMessage& seen, QMessageBox* box) {
  seen = {box->text(), box->windowTitle(),     box->button(QMessageBox::Ok)->text(),
          box->icon(), box->standardButtons(), !box->button(QMessageBox::Ok)->icon().isNull()};
  box->button(QMessageBox::Ok)->click();
}

// The words on the dialog's buttons and on the labels of its folder, name and type boxes.
QStringList WordsOf(QFileDialog* dialog) {
  // A button or label that is not found adds an empty string, which keeps the other words in their
  // places for the comparison with kDialogWords. Without the button box the list is two words
  // shorter and the comparison fails as well.
  QStringList words;
  if (auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))) {
    for (QDialogButtonBox::StandardButton button :
         {QDialogButtonBox::Open, QDialogButtonBox::Cancel}) {
      words << (buttons->button(button) ? buttons->button(button)->text() : QString());
    }
  }
  for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
    auto* label = dialog->findChild<QLabel*>(QString::fromLatin1(name));
    words << (label ? label->text() : QString());
  }
  return words;
}

// What the dialog's buttons and labels say: the program's own words, as this test loads no
// translation of Qt's.
const QStringList kDialogWords = {QStringLiteral("開く(&O)"), QStringLiteral("キャンセル"),
                                  QStringLiteral("アドレス:"), QStringLiteral("ファイル名(&N):"),
                                  QStringLiteral("ファイルの種類:")};

// Sends the event straight to the widget, whatever has the focus, and returns after it has been
// handled, so a test can compare titles on the next line. `scanCode` becomes the event's native
// scan code; the native virtual key and modifiers stay 0.
void PressKey(QWidget& target, int key, Qt::KeyboardModifiers modifiers, quint32 scanCode,
              bool autoRepeat = false) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, scanCode, 0, 0, QString(), autoRepeat);
  QApplication::sendEvent(&target, &press);
}

}  // namespace

// Qt Test runs each private slot as a test, and one with a _data twin once for each row. The tests
// that need a window build their own StoryState and frmMain, so no title or reading position
// passes from one to the next. The state is declared before the window and so is destroyed after
// it.
class FrmMainTest : public QObject {
  Q_OBJECT

 private slots:
  void mapsKeysToVirtualKeys_data();
  void mapsKeysToVirtualKeys();
  void handsTitlesToTheWindowAsTheyAre_data();
  void handsTitlesToTheWindowAsTheyAre();
  void startsAsAStripWithTheStartTitle();
  void hasTheMenusWithTheirAccessKeys();
  void cancelledDialogEndsInTheMessage();
  void typedNameThatDoesNotExistEndsInTheMessage();
  void chosenStoryShowsItsFirstLine();
  void everyOpenStartsWithAnEmptyNameAndNothingToUndo();
  void messagesOneAfterAnotherShowTheirOwnWords();
  void downWithNothingLoadedAsksForAStory();
  void aboutBoxShowsTheVersion();
  void openButtonKeepsItsWordWhileAFolderIsNamed();
  void autoReadsOnAfterTheAboutBox();
  void spaceMinimisesAndTheDecoyShowsMeanwhile();
  void exitEndsTheEventLoop();
  void choosesTheWindowSystemByQtsPlatform_data();
  void choosesTheWindowSystemByQtsPlatform();
  void aKeyWhileTheDecoyShowsOnlyBringsTheLineBack();
};

void FrmMainTest::mapsKeysToVirtualKeys_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
  QTest::addColumn<quint32>("scanCode");
  QTest::addColumn<bool>("scanCodesAreX");
  QTest::addColumn<int>("virtualKey");
  const Qt::KeyboardModifiers none, shift(Qt::ShiftModifier), keypad(Qt::KeypadModifier);
  // With X keycodes the place decides: keycode 14 gives 48 + 1 + (14 - 10) = 53. Keycode 19
  // follows the 9 on the keyboard but means 0, so it must give 48 and not 58.
  QTest::newRow("1") << int(Qt::Key_1) << none << 10u << true << 49;
  QTest::newRow("5") << int(Qt::Key_5) << none << 14u << true << 53;
  QTest::newRow("0") << int(Qt::Key_0) << none << 19u << true << 48;
  QTest::newRow("Shift+1, US and Japanese layouts")
      << int(Qt::Key_Exclam) << shift << 10u << true << 49;
  QTest::newRow("Shift+2, Japanese layout") << int(Qt::Key_QuoteDbl) << shift << 11u << true << 50;
  QTest::newRow("Shift+2, US layout") << int(Qt::Key_At) << shift << 11u << true << 50;
  QTest::newRow("1 on a French layout") << int(Qt::Key_Ampersand) << none << 10u << true << 49;
  QTest::newRow("Ctrl+3") << int(Qt::Key_3) << Qt::KeyboardModifiers(Qt::ControlModifier) << 12u
                          << true << 51;
  // The keypad modifier and the Qt digit decide here, and the keycode plays no part: keypad 3 is
  // 96 + 3 = 99.
  QTest::newRow("keypad 1") << int(Qt::Key_1) << keypad << 87u << true << 97;
  QTest::newRow("keypad 2") << int(Qt::Key_2) << keypad << 88u << true << 98;
  QTest::newRow("keypad 3") << int(Qt::Key_3) << keypad << 89u << true << 99;
  QTest::newRow("keypad 4") << int(Qt::Key_4) << keypad << 83u << true << 100;
  QTest::newRow("keypad 5") << int(Qt::Key_5) << keypad << 84u << true << 101;
  // The same keycode 87 as for keypad 1, but Qt reports End. That is no digit, so the code comes
  // from the table of other keys.
  QTest::newRow("keypad 1 without NumLock is End")
      << int(Qt::Key_End) << keypad << 87u << true << 0x23;
  QTest::newRow("keypad 2 without NumLock is Down")
      << int(Qt::Key_Down) << keypad << 88u << true << 40;
  QTest::newRow("Down") << int(Qt::Key_Down) << none << 116u << true << 40;
  QTest::newRow("Shift+Down") << int(Qt::Key_Down) << shift << 116u << true << 40;
  QTest::newRow("Space") << int(Qt::Key_Space) << none << 65u << true << 32;
  QTest::newRow("Shift+Space") << int(Qt::Key_Space) << shift << 65u << true << 32;
  // Without X keycodes only the Qt key is left to go by: Key_2 gives 48 + 2 = 50, while Key_Exclam
  // in the next row fits no range and no table entry and gives 0.
  QTest::newRow("digit without X keycodes") << int(Qt::Key_2) << none << 0u << false << 50;
  QTest::newRow("! without X keycodes is no digit")
      << int(Qt::Key_Exclam) << shift << 0u << false << 0;
  // Keycode 24 lies past the top row's 10 to 19, so the letter range applies: Q is 16 places after
  // A, and 0x41 + 16 = 0x51.
  QTest::newRow("letter") << int(Qt::Key_Q) << none << 24u << true << 0x51;
  QTest::newRow("Up") << int(Qt::Key_Up) << none << 111u << true << 0x26;
  QTest::newRow("unknown") << int(Qt::Key_MediaPlay) << none << 172u << true << 0;
}

void FrmMainTest::mapsKeysToVirtualKeys() {
  QFETCH(int, key);
  QFETCH(Qt::KeyboardModifiers, modifiers);
  QFETCH(quint32, scanCode);
  QFETCH(bool, scanCodesAreX);
  QFETCH(int, virtualKey);
  // Both sides are made int, as QCOMPARE wants one type, and a failure then prints plain numbers.
  QCOMPARE(int(player::VirtualKeyOf(key, modifiers, scanCode, scanCodesAreX)), virtualKey);
}

void FrmMainTest::handsTitlesToTheWindowAsTheyAre_data() {
  QTest::addColumn<QString>("title");
  // In a widget's title Qt takes [*] for the place of its "modified" mark: it removes a single one
  // and reads a doubled one as a literal. One, two and three in a row, nested and broken ones must
  // all come through unchanged, as must &, outer spaces and half-width kana. Each title also names
  // its row.
  for (const char* title : {"[*]", "a [*] b", "[*][*]", "[*][*][*]", "[*]*]", "[*[*]]", "*", "&F",
                            "  spaced  ", "雨の朝。", "ﾊﾞｰｼﾞｮﾝ", "Tessivel Ver.2.0 — tessplay"}) {
    QTest::newRow(title) << QString::fromUtf8(title);
  }
}

void FrmMainTest::handsTitlesToTheWindowAsTheyAre() {
  QFETCH(QString, title);
  engine::StoryState state;
  frmMain window(state, std::nullopt);
  window.show();
  window.SetTitle(title.toStdU16String());
  // The native window exists only once the widget has been shown. Its title is compared, not the
  // widget's, because it is what is left after QWidget has dealt with any [*].
  QVERIFY(window.windowHandle());
  QCOMPARE(window.windowHandle()->title(), title);
}

void FrmMainTest::startsAsAStripWithTheStartTitle() {
  engine::StoryState state;
  frmMain window(state, std::nullopt);
  QCOMPARE(window.windowTitle(), QStringLiteral("Tessivel Ver.2.0"));
  // A twip is 1/1440 inch, so 6750 of them are 4.6875 inches, or 450 pixels at 96 dpi. The
  // window's own dpi is used so that the test holds on other screens too.
  QCOMPARE(window.StripWidth(), player::TwipsToPixels(6750, window.logicalDpiX()));
  QCOMPARE(window.height(), 1);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  // Asked again after the window is up, since showing it is a further chance for the height to
  // change.
  QCOMPARE(window.height(), 1);
}

void FrmMainTest::hasTheMenusWithTheirAccessKeys() {
  engine::StoryState state;
  frmMain window(state, std::nullopt);
  // The bar is made once the strip has been asked to map, not before.
  QVERIFY(!window.findChild<QMenuBar*>());
  window.ShowStrip();
  auto* bar = window.findChild<QMenuBar*>();
  QVERIFY(bar);
  QStringList menus;
  for (QAction* menu : bar->actions()) menus << menu->text();
  QCOMPARE(menus, QStringList({QStringLiteral("ﾌｧｲﾙ(&F)"), QStringLiteral("ﾍﾙﾌﾟ(&H)")}));
  QCOMPARE(window.mnuFileOpen()->text(), QStringLiteral("開く(&O)"));
  QCOMPARE(window.mnuFileClose()->text(), QStringLiteral("終了(&X)"));
  QCOMPARE(window.mnuHelpVer()->text(), QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&V)"));
  const QList<QAction*> items = {window.mnuFileOpen(), window.mnuFileClose(), window.mnuHelpVer()};
  // The letters after & work only as access keys in the menus. A shortcut would let an item fire
  // from the strip with no menu open.
  for (QAction* item : items) QVERIFY(item->shortcut().isEmpty());
  // Comparing the action lists themselves also fixes the order and rules out extra entries,
  // separators included.
  QCOMPARE(bar->actions()[0]->menu()->actions(), QList<QAction*>({items[0], items[1]}));
  QCOMPARE(bar->actions()[1]->menu()->actions(), QList<QAction*>({items[2]}));
}

void FrmMainTest::cancelledDialogEndsInTheMessage() {
  engine::StoryState state;
  frmMain window(state, std::nullopt);
  window.show();
  QString title;
  QStringList filters;
  QString selectedFilter;
  // Starts as a mode the test does not expect, as `ownDialog` does below, so that a dialog never
  // seen fails the comparisons.
  QFileDialog::FileMode mode = QFileDialog::Directory;
  bool ownDialog = false;
  QStringList startFiles;
  QStringList words;
  SeenMessage seen;
  WhenModal<QFileDialog>([&](QFileDialog* dialog) {
    title = dialog->windowTitle();
    words = WordsOf(dialog);
    filters = dialog->nameFilters();
    selectedFilter = dialog->selectedNameFilter();
    mode = dialog->fileMode();
    ownDialog = dialog->testOption(QFileDialog::DontUseNativeDialog);
    startFiles = dialog->selectedFiles();
    // Has to be set before reject(): the message comes up inside the trigger() call below, which
    // returns only after both modals are gone. The inner handler uses `seen`, which belongs to the
    // test and outlives the dialog's handler.
    WhenModal<QMessageBox>([&](QMessageBox* box) { DismissMessage(seen, box); });
    dialog->reject();
  });
  window.mnuFileOpen()->trigger();
  QCOMPARE(title, QStringLiteral("ファイルを開く"));
  QCOMPARE(filters, QStringList({QStringLiteral("Tessivelファイル(*.tvn)")}));
  QCOMPARE(selectedFilter, QStringLiteral("Tessivelファイル(*.tvn)"));
  QCOMPARE(mode, QFileDialog::AnyFile);  // a typed name need not exist
  QVERIFY(ownDialog);
  // With nothing chosen, Qt's dialog may name its current folder here; a folder passes, a
  // preselected file does not.
  for (const QString& file : startFiles) QVERIFY2(QFileInfo(file).isDir(), qPrintable(file));
  QCOMPARE(words, kDialogWords);
  QCOMPARE(seen.text, QStringLiteral("ファイルが開けません"));
  QCOMPARE(seen.title, QStringLiteral("エラー"));
  QCOMPARE(seen.okWord, QStringLiteral("OK"));
  QCOMPARE(seen.icon, QMessageBox::NoIcon);
  QVERIFY(!seen.okHasIcon);  // no icon, on the button either
  QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  // The loading title stays after the failed open, while the pointer is the default one again.
  QCOMPARE(window.windowTitle(), QStringLiteral("Now Loading..."));
  QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);  // the default pointer
}

void FrmMainTest::typedNameThatDoesNotExistEndsInTheMessage() {
  const player::testing::TempFolder folder;
  engine::StoryState state;
  frmMain window(state, std::nullopt);
  window.show();
  SeenMessage seen;
  WhenModal<QFileDialog>([&](QFileDialog* dialog) {
    WhenModal<QMessageBox>([&](QMessageBox* box) { DismissMessage(seen, box); });
    // Nothing was written under this name. The dialog takes it all the same, being in AnyFile
    // mode, so the message has to come from the form.
    TypeAndOpen(dialog, QString::fromStdString(folder.PathOf("typed.tvn")));
  });
  window.mnuFileOpen()->trigger();
  QCOMPARE(seen.text, QStringLiteral("ファイルが開けません"));
  QCOMPARE(window.windowTitle(), QStringLiteral("Now Loading..."));
  QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
}

void FrmMainTest::chosenStoryShowsItsFirstLine() {
  const player::testing::TempFolder folder;
  // The file's name is not ASCII either, so the path must also survive the way through QString and
  // the dialog.
  const std::string path = folder.Write(
      "朝.tvn", player::testing::EncodedStory({u"雨の朝。", u"傘を持つ。", u"外へ出る。"}));
  engine::StoryState state;
  frmMain window(state, std::nullopt);
  window.show();
  WhenModal<QFileDialog>(
      [&](QFileDialog* dialog) { TypeAndOpen(dialog, QString::fromStdString(path)); });
  window.mnuFileOpen()->trigger();
  QCOMPARE(window.windowTitle(), QStringLiteral("雨の朝。"));
  // 116 lies outside the top row's keycodes 10 to 19, so the key is Down whether or not scan codes
  // are read as X keycodes.
  PressKey(window, Qt::Key_Down, Qt::NoModifier, 116);
  QCOMPARE(window.windowTitle(), QStringLiteral("傘を持つ。"));
  PressKey(window, Qt::Key_Down, Qt::NoModifier, 116, /*autoRepeat=*/true);  // counts as well
  QCOMPARE(window.windowTitle(), QStringLiteral("外へ出る。"));
}

// The one dialog is shown again for every open; what was typed last time is not in it.
void FrmMainTest::everyOpenStartsWithAnEmptyNameAndNothingToUndo() {
  engine::StoryState state;
  frmMain window(state, std::nullopt);
  window.show();
  SeenMessage seen;
  WhenModal<QFileDialog>([&](QFileDialog* dialog) {
    QLineEdit* edit = NameBoxOf(dialog);
    QVERIFY(edit);
    // Key events are needed because setText clears the undo history, which would leave the second
    // open nothing to bring back.
    QTest::keyClicks(edit, QStringLiteral("typed.tvn"));  // letter by letter, as a reader types
    WhenModal<QMessageBox>([&](QMessageBox* box) { DismissMessage(seen, box); });
    dialog->reject();
  });
  window.mnuFileOpen()->trigger();
  // Starts non-empty, so a second dialog that never came up cannot pass as one with an empty name.
  QString nameAtStart = QStringLiteral("not seen"), nameAfterUndo = nameAtStart;
  WhenModal<QFileDialog>([&](QFileDialog* dialog) {
    QLineEdit* edit = NameBoxOf(dialog);
    QVERIFY(edit);
    nameAtStart = edit->text();
    // Undo in the freshly opened dialog must not bring back the name typed in the cancelled one.
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    nameAfterUndo = edit->text();
    WhenModal<QMessageBox>([&](QMessageBox* box) { DismissMessage(seen, box); });
    dialog->reject();
  });
  window.mnuFileOpen()->trigger();
  QCOMPARE(nameAtStart, QString());
  QCOMPARE(nameAfterUndo, QString());
}

// One box serves every message: each shows its own title and words, never the last one's.
void FrmMainTest::messagesOneAfterAnotherShowTheirOwnWords() {
  engine::StoryState state;
  frmMain window(state, std::nullopt);
  window.show();
  SeenMessage error, about;
  WhenModal<QFileDialog>([&](QFileDialog* dialog) {
    WhenModal<QMessageBox>([&](QMessageBox* box) { DismissMessage(error, box); });
    dialog->reject();
  });
  window.mnuFileOpen()->trigger();
  // The second message differs from the first in title and in text, so anything left over from the
  // error would show in `about`.
  WhenModal<QMessageBox>([&](QMessageBox* box) { DismissMessage(about, box); });
  window.mnuHelpVer()->trigger();
  QCOMPARE(error.title, QStringLiteral("エラー"));
  QCOMPARE(error.text, QStringLiteral("ファイルが開けません"));
  QCOMPARE(about.title, QStringLiteral("tessplay"));
  QVERIFY2(about.text.startsWith(QStringLiteral("Tessivel Ver.2.01\n")), qPrintable(about.text));
  QCOMPARE(about.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  QCOMPARE(about.okWord, QStringLiteral("OK"));
}

// While a folder is named in the dialog Qt words the open button itself (it then opens the
// folder); with the program's words installed, as tessplay installs them, it reads the same.
void FrmMainTest::openButtonKeepsItsWordWhileAFolderIsNamed() {
  const player::testing::TempFolder folder;
  // Held to the end of the test, as the words last only as long as the translator. Its destructor
  // takes it out of the application again, so other tests run without it.
  const std::unique_ptr<QTranslator> dialogWords = windowkit::InstallDialogWords();
  engine::StoryState state;
  frmMain window(state, std::nullopt);
  window.show();
  QStringList onAFolder, onAFile;
  WhenModal<QFileDialog>([&](QFileDialog* dialog) {
    QLineEdit* edit = NameBoxOf(dialog);
    QVERIFY(edit);
    // The folder comes first and a file name after it, so the button's word is checked both while
    // Qt words it for a folder and after the change back.
    edit->setText(QString::fromStdString(folder.PathOf("")));
    onAFolder = WordsOf(dialog);
    edit->setText(QString::fromStdString(folder.PathOf("story.tvn")));
    onAFile = WordsOf(dialog);
    WhenModal<QMessageBox>([&](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
    dialog->reject();
  });
  window.mnuFileOpen()->trigger();
  QCOMPARE(onAFolder, kDialogWords);
  QCOMPARE(onAFile, kDialogWords);
}

void FrmMainTest::downWithNothingLoadedAsksForAStory() {
  engine::StoryState state;
  frmMain window(state, std::nullopt);
  window.show();
  QString asked;
  SeenMessage seen;
  // Takes a modal of any type and lets the title tell which it was. Closing the dialog counts as
  // cancelling, so the error message follows.
  WhenModal<QWidget>([&](QWidget* modal) {
    asked = modal->windowTitle();
    WhenModal<QMessageBox>([&](QMessageBox* box) { DismissMessage(seen, box); });
    modal->close();
  });
  // Shift is held on purpose: the virtual key for Down is the same with it, so it must ask for a
  // story just as plain Down does.
  PressKey(window, Qt::Key_Down, Qt::ShiftModifier, 116);
  QCOMPARE(asked, QStringLiteral("ファイルを開く"));
  QCOMPARE(seen.title, QStringLiteral("エラー"));
}

void FrmMainTest::aboutBoxShowsTheVersion() {
  engine::StoryState state;
  frmMain window(state, std::nullopt);
  window.show();
  SeenMessage seen;
  WhenModal<QMessageBox>([&](QMessageBox* box) { DismissMessage(seen, box); });
  window.mnuHelpVer()->trigger();
  const QStringList lines = seen.text.split(u'\n');
  // The count comes first because a failed QCOMPARE leaves the test, and the indexing below needs
  // three lines. split() keeps the empty one in the middle.
  QCOMPARE(lines.size(), 3);
  QCOMPARE(lines[0], QStringLiteral("Tessivel Ver.2.01"));
  QCOMPARE(lines[1], QString());
  QVERIFY(!lines[2].isEmpty());
  QCOMPARE(seen.title, QStringLiteral("tessplay"));
  QCOMPARE(seen.icon, QMessageBox::NoIcon);
  QVERIFY(!seen.okHasIcon);  // no icon, on the button either
  QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  // The box names 2.01, the strip's start title 2.0; opening the box must leave the title alone.
  QCOMPARE(window.windowTitle(), QStringLiteral("Tessivel Ver.2.0"));
}

// --auto's next line falls due while the About box is up: it is shown once the box is closed, and
// the reading goes on by itself from there.
void FrmMainTest::autoReadsOnAfterTheAboutBox() {
  const player::testing::TempFolder folder;
  const std::string path = folder.Write(
      "朝.tvn", player::testing::EncodedStory({u"雨の朝。", u"傘を持つ。", u"外へ出る。"}));
  engine::StoryState state;
  frmMain window(state, std::nullopt);
  window.ReadOnByItself(std::chrono::milliseconds(200));
  window.show();
  window.Handlers().OpenNamedFile(path);
  QCOMPARE(window.windowTitle(), QStringLiteral("雨の朝。"));
  WhenModal<QMessageBox>([](QMessageBox* box) {
    // The box stays up for 500 ms, well past the 200 ms after which the next line is due. With
    // `box` as its context the timer cannot fire on a box that is gone.
    QTimer::singleShot(500, box, [box] { box->button(QMessageBox::Ok)->click(); });
  });
  window.mnuHelpVer()->trigger();
  // Polls while the event loop runs, for up to two seconds a line, so the test checks the order of
  // the lines without depending on exact times.
  QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(), QStringLiteral("傘を持つ。"), 2000);
  QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(), QStringLiteral("外へ出る。"), 2000);
}

void FrmMainTest::spaceMinimisesAndTheDecoyShowsMeanwhile() {
  engine::StoryState state;
  frmMain window(state, u"メモ");
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  PressKey(window, Qt::Key_Space, Qt::NoModifier, 65);
  QVERIFY(window.isMinimized());
  QCOMPARE(window.windowTitle(), QStringLiteral("メモ"));
  // A title set while the window is minimised must not replace the decoy, yet must not be lost: it
  // is the one expected once the window is back.
  window.SetTitle(u"The story goes on.");
  QCOMPARE(window.windowTitle(), QStringLiteral("メモ"));
  window.showNormal();
  QCOMPARE(window.windowTitle(), QStringLiteral("The story goes on."));
}

void FrmMainTest::exitEndsTheEventLoop() {
  engine::StoryState state;
  frmMain window(state, std::nullopt);
  window.show();
  bool ranAfterwards = false;
  // The timers end with the test, run or not: one left pending would fire in a later test's event
  // loop, on this frame's variables gone by then, or end that test's loop.
  const QObject scope;
  // Triggered from inside the loop, because an exit asked for before exec() would have no effect.
  // The inner timer could fire only if the loop went on after the menu item, and `ranAfterwards`
  // would then tell.
  QTimer::singleShot(0, &window, [&] {
    window.mnuFileClose()->trigger();
    QTimer::singleShot(0, &scope, [&] { ranAfterwards = true; });
  });
  QTimer::singleShot(5000, &scope, [] { QCoreApplication::exit(1); });  // a guard, not the result
  // The menu's exit gives 0 and the guard gives 1, so the code also tells which of them ended the
  // loop.
  QCOMPARE(QCoreApplication::exec(), 0);
  QVERIFY(!ranAfterwards);
}

void FrmMainTest::choosesTheWindowSystemByQtsPlatform_data() {
  using player::WindowSystemKind;
  QTest::addColumn<QString>("platform");
  QTest::addColumn<WindowSystemKind>("kind");
  QTest::newRow("xcb") << QStringLiteral("xcb") << WindowSystemKind::kX11;
  QTest::newRow("wayland") << QStringLiteral("wayland") << WindowSystemKind::kWayland;
  // Qt has several Wayland platforms whose names begin alike, so the match is by prefix; xcb is
  // matched whole, and offscreen stands for the names that are neither.
  QTest::newRow("wayland-egl") << QStringLiteral("wayland-egl") << WindowSystemKind::kWayland;
  QTest::newRow("offscreen") << QStringLiteral("offscreen") << WindowSystemKind::kNull;
}

void FrmMainTest::choosesTheWindowSystemByQtsPlatform() {
  QFETCH(QString, platform);
  QFETCH(player::WindowSystemKind, kind);
  QCOMPARE(player::WindowSystemKindOf(platform), kind);
}

// A key that reaches the strip while the decoy shows tells that the reader sees it (the window
// system's minimise was not what it said): the story's line comes back, and the story has not
// stepped behind the decoy; the next key reads on.
void FrmMainTest::aKeyWhileTheDecoyShowsOnlyBringsTheLineBack() {
  const player::testing::TempFolder folder;
  const std::string path = folder.Write(
      "朝.tvn", player::testing::EncodedStory({u"雨の朝。", u"傘を持つ。", u"外へ出る。"}));
  engine::StoryState state;
  frmMain window(state, u"メモ");
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  window.Handlers().OpenNamedFile(path);
  // Minimises with the story at its first line, so the decoy now covers a line that the next key
  // has to bring back.
  PressKey(window, Qt::Key_Space, Qt::NoModifier, 65);
  QCOMPARE(window.windowTitle(), QStringLiteral("メモ"));
  PressKey(window, Qt::Key_Down, Qt::NoModifier, 116);
  QCOMPARE(window.windowTitle(), QStringLiteral("雨の朝。"));
  PressKey(window, Qt::Key_Down, Qt::NoModifier, 116);
  // Had the key before also stepped the story, this one would already show the third line.
  QCOMPARE(window.windowTitle(), QStringLiteral("傘を持つ。"));
}

// Supplies a main() with a QApplication. The .moc include below is needed because a class with
// Q_OBJECT is defined in this .cpp and not in a header.
QTEST_MAIN(FrmMainTest)
#include "frm_main_test.moc"

// frmMain as built: its caption, sizes in twips, the label's wrapped caption, and a drop on the
// label or on the window deciding the same conversion. Runs on Qt's offscreen platform (96 dpi).
#include "converter/app/frm_main.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

// Qt Test runs the private slots as tests, except that one ending in _data fills the table for the
// slot it is named after. The helpers under plain private are not slots, so they are not run.
class FrmMainTest : public QObject {
  Q_OBJECT

 private slots:
  void LooksAsDrawn() {
    converter::frmMain window;
    QCOMPARE(window.objectName(), QStringLiteral("frmMain"));
    QCOMPARE(window.windowTitle(), QStringLiteral("TSファイル変換"));
    QCOMPARE(window.size(), QSize(168, 142));
    // Equal minimum and maximum sizes keep the user from resizing the window.
    QCOMPARE(window.minimumSize(), window.maximumSize());
    const Qt::WindowFlags flags = window.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(window.acceptDrops());

    const auto* label = window.findChild<QLabel*>(QStringLiteral("Label1"));
    QVERIFY(label);
    QCOMPARE(label->geometry(), QRect(4, 8, 157, 55));
    QCOMPARE(label->text(), QStringLiteral("テキストファイルをTessivelファイル形式に変換します。"
                                           "ドラッグ＆ドロップしてください。"));
    QVERIFY(label->wordWrap());
    // A longer caption or a larger font that wraps to more than 55 pixels at width 157 fails here
    // instead of being cut off on screen.
    QVERIFY2(label->heightForWidth(label->width()) <= label->height(),
             "the whole caption fits in the label's box");
  }

  // Both drop targets hand over the first path only; the window converts it.
  void DropsConvertTheFirstFile_data() {
    QTest::addColumn<bool>("onLabel");
    QTest::newRow("on Label1") << true;
    QTest::newRow("on the window") << false;
  }
  void DropsConvertTheFirstFile() {
    QFETCH(bool, onLabel);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    WriteFile(dir.filePath(QStringLiteral("first.txt")), "A");
    WriteFile(dir.filePath(QStringLiteral("second.txt")), "B");

    converter::frmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QWidget* target = onLabel ? window.findChild<QLabel*>(QStringLiteral("Label1"))
                              : static_cast<QWidget*>(&window);
    // sendEvent goes straight to the target without a hit test, so each point is in the target's
    // own coordinates. The window's point, y = 110, lies below the label, which ends at 8 + 55 =
    // 63.
    const QPoint at = onLabel ? QPoint(10, 10) : QPoint(80, 110);

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(dir.filePath(QStringLiteral("first.txt"))),
                  QUrl::fromLocalFile(dir.filePath(QStringLiteral("second.txt")))});
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    QVERIFY(drop.isAccepted());

    const QString first = dir.filePath(QStringLiteral("first.tvn"));
    // The event loop runs while this waits, so the check holds whether the conversion happens
    // inside the drop handler or after it returns.
    QTRY_VERIFY(QFile::exists(first));
    // The story has no line end, yet its last line gets one: 65 for "A", then 13 10.
    QCOMPARE(ReadFile(first), QByteArray("65 13 10 "));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("second.tvn"))));
  }

  void DraggedTextIsRefused() {
    converter::frmMain window;
    QMimeData data;
    data.setText(QStringLiteral("/tmp/story.txt"));
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Cleared first, so that an accepted event below could only come from its handling.
    enter.ignore();
    QCoreApplication::sendEvent(&window, &enter);
    QVERIFY(!enter.isAccepted());
  }

 private:
  // A failing QVERIFY returns from this helper only, so the calling test runs on though marked as
  // failed. The file is closed, and so flushed, on return, before a conversion reads it.
  static void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  static QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
};

QTEST_MAIN(FrmMainTest)
#include "frm_main_test.moc"

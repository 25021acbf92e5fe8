// The plain box on the offscreen platform: what it shows, the words on its buttons and what
// Ctrl+C copies.

#include "windowkit/plain_message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QtTest>

class PlainMessageBoxTest : public QObject {
  Q_OBJECT

 private slots:
  void showsNoIconAndTheTextAsItIs() {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("tessconv"),
                    QStringLiteral("<b>物語</b>.txt"), QMessageBox::Yes | QMessageBox::No);
    windowkit::MakePlain(box);
    QCOMPARE(box.icon(), QMessageBox::NoIcon);
    QCOMPARE(box.textFormat(), Qt::PlainText);
    for (const QAbstractButton* button : box.buttons()) {
      QVERIFY2(button->icon().isNull(), qPrintable(button->text()));
    }
  }

  // The words are the program's own: this test loads no translation of Qt's, which would have
  // put "&Yes" and "Cancel" on the buttons. A word with a key in it is pressed with Alt and that
  // key, as Windows boxes are.
  void eachButtonCarriesItsJapaneseWord_data() {
    QTest::addColumn<QMessageBox::StandardButton>("button");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QKeySequence>("key");
    QTest::newRow("OK") << QMessageBox::Ok << QStringLiteral("OK") << QKeySequence();
    QTest::newRow("Cancel") << QMessageBox::Cancel << QStringLiteral("キャンセル")
                            << QKeySequence();
    QTest::newRow("Yes") << QMessageBox::Yes << QStringLiteral("はい(&Y)")
                         << QKeySequence(Qt::ALT | Qt::Key_Y);
    QTest::newRow("No") << QMessageBox::No << QStringLiteral("いいえ(&N)")
                        << QKeySequence(Qt::ALT | Qt::Key_N);
  }

  void eachButtonCarriesItsJapaneseWord() {
    QFETCH(QMessageBox::StandardButton, button);
    QFETCH(QString, word);
    QFETCH(QKeySequence, key);
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("tessconv"),
                    QStringLiteral("上書きしますか"), button | QMessageBox::Ok);
    windowkit::MakePlain(box);
    QCOMPARE(box.button(button)->text(), word);
    QCOMPARE(box.button(button)->shortcut(), key);
  }

  void ctrlCCopiesTitleTextAndButtonsBetweenRules() {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("エラー"),
                    QStringLiteral("ファイルが開けません"), QMessageBox::Yes | QMessageBox::No);
    windowkit::MakePlain(box);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QApplication::clipboard()->clear();
    QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
    const QString rule = QStringLiteral("---------------------------\n");
    QCOMPARE(QApplication::clipboard()->text(),
             rule + QStringLiteral("エラー\n") + rule + QStringLiteral("ファイルが開けません\n") +
                 rule + QStringLiteral("はい(Y)   いいえ(N)   \n") + rule);
  }
};

QTEST_MAIN(PlainMessageBoxTest)
#include "plain_message_box_test.moc"

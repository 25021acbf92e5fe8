// The plain box on the offscreen platform: what it shows and what Ctrl+C copies.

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

  void ctrlCCopiesTitleTextAndButtonsBetweenRules() {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("エラー"),
                    QStringLiteral("ファイルが開けません"), QMessageBox::Yes | QMessageBox::No);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("はい(&Y)"));
    box.button(QMessageBox::No)->setText(QStringLiteral("いいえ(&N)"));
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

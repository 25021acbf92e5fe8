/*
 * Turns a message box into a plain one and ties the copy key to a text put together when the key
 * is pressed, so a title or text changed after MakePlain is copied as it then stands.
 */
#include "windowkit/plain_message_box.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QIcon>
#include <QShortcut>

#include "windowkit/program_words.h"

namespace windowkit {

void MakePlain(QMessageBox& box) {
  box.setIcon(QMessageBox::NoIcon);
  box.setTextFormat(Qt::PlainText);  // a file name with "<" in it is shown as it is
  GiveButtonWords(box);
  for (QAbstractButton* button : box.buttons()) button->setIcon(QIcon());
  // The box owns the shortcut, so the reference the lambda captures is not used after the box is
  // gone.
  auto* copy = new QShortcut(QKeySequence::Copy, &box);
  QObject::connect(copy, &QShortcut::activated, &box,
                   [&box] { QGuiApplication::clipboard()->setText(CopyTextOf(box)); });
}

QString CopyTextOf(const QMessageBox& box) {
  const QString rule = QStringLiteral("---------------------------\n");
  QString buttons;
  for (const QAbstractButton* button : box.buttons()) {
    // "はい(&Y)" is copied as "はい(Y)" and three spaces.
    buttons += QString(button->text()).remove(u'&') + QStringLiteral("   ");
  }
  return rule + box.windowTitle() + u'\n' + rule + box.text() + u'\n' + rule + buttons + u'\n' +
         rule;
}

}  // namespace windowkit

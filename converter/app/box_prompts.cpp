#include "box_prompts.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <QShortcut>

namespace tessconv {
namespace {

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// What Ctrl+C puts on the clipboard, laid out as message boxes have long copied themselves:
// the title, the text and the buttons between rules, so a failure can be pasted into a report.
QString CopyTextOf(const QMessageBox& box) {
  const QString rule = QStringLiteral("---------------------------\n");
  QString buttons;
  for (const QAbstractButton* button : box.buttons()) {
    buttons += QString(button->text()).remove(u'&') + QStringLiteral("   ");
  }
  return rule + box.windowTitle() + u'\n' + rule + box.text() + u'\n' + rule + buttons + u'\n' +
         rule;
}

int ShowBox(QWidget* parent, std::string_view text, QMessageBox::StandardButtons buttons,
            QMessageBox::StandardButton defaultButton) {
  QMessageBox box(QMessageBox::NoIcon, FromUtf8(storyconvert::kBoxTitle), FromUtf8(text), buttons,
                  parent);
  box.setTextFormat(Qt::PlainText);  // a file name with "<" in it is shown as it is
  box.setDefaultButton(defaultButton);
  for (QAbstractButton* button : box.buttons())
    button->setIcon(QIcon());  // no icon, on the buttons either
  const QShortcut copy(QKeySequence::Copy, &box);
  QObject::connect(&copy, &QShortcut::activated, &box,
                   [&box] { QGuiApplication::clipboard()->setText(CopyTextOf(box)); });
  return box.exec();
}

}  // namespace

void BoxPrompts::ShowMessage(std::string_view text) {
  ShowBox(m_parent, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool BoxPrompts::AskYesNo(std::string_view question) {
  return ShowBox(m_parent, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
         QMessageBox::Yes;
}

void BoxPrompts::ReportFailure(const storyconvert::ConvertFailure& failure) {
  ShowMessage(storyconvert::FailureMessage(failure));
}

}  // namespace tessconv

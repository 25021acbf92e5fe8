/*
 * Shows the converter's messages and questions in modal boxes. The prompts all end in ShowBox,
 * which blocks until the user answers, so a conversion waits on each box.
 */
#include "converter/app/box_prompts.h"

#include <QMessageBox>

#include "windowkit/plain_message_box.h"

namespace converter {
namespace {

// The size is passed on because a string_view need not end in a zero.
QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

int ShowBox(QWidget* parent, std::string_view text, QMessageBox::StandardButtons buttons,
            QMessageBox::StandardButton defaultButton) {
  QMessageBox box(QMessageBox::NoIcon, FromUtf8(kBoxTitle), FromUtf8(text), buttons, parent);
  windowkit::MakePlain(box);
  box.setDefaultButton(defaultButton);
  return box.exec();
}

}  // namespace

void BoxPrompts::ShowMessage(std::string_view text) {
  ShowBox(m_parent, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool BoxPrompts::AskYesNo(std::string_view question) {
  // Yes is the default button, and any answer but Yes counts as no.
  return ShowBox(m_parent, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
         QMessageBox::Yes;
}

void BoxPrompts::ReportFailure(const ConvertFailure& failure) {
  ShowMessage(FailureMessage(failure));
}

}  // namespace converter

#include "open_dialog.h"

#include <QFile>

namespace player {
namespace {

QString Qt16(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

void SetUpOpenDialog(QFileDialog& dialog, const OpenDialogSettings& settings) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setWindowTitle(Qt16(settings.title));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(settings.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  // Qt reads a filter's patterns from the parentheses at the end of its text.
  QString filter = Qt16(settings.filterDescription);
  const QString pattern = Qt16(settings.filterPattern);
  if (!filter.endsWith(QChar(u'(') + pattern + QChar(u')'))) {
    filter += QStringLiteral(" (") + pattern + QChar(u')');
  }
  dialog.setNameFilters({filter});
  dialog.selectNameFilter(filter);
  dialog.selectFile(Qt16(settings.fileName));
  // Each open starts like a new dialog, with no back and forward list from the last one.
  dialog.setHistory({});
}

std::optional<std::string> AskOpenFileName(QFileDialog& dialog,
                                           const OpenDialogSettings& settings) {
  SetUpOpenDialog(dialog, settings);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  return QFile::encodeName(chosen.first()).toStdString();
}

}  // namespace player

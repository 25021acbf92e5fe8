#include "player/app/open_dialog.h"

#include <QFile>
#include <QIcon>
#include <QIdentityProxyModel>
#include <QImage>
#include <QLineEdit>

#include "player/app/qt_text.h"
#include "windowkit/program_words.h"

namespace player {
namespace {

// The folder model hands its header a new blank picture at every paint, to indent the column
// name past the file icons. Each new picture is a new entry in Qt's application-wide pixmap
// cache that is never asked for again, so a dialog shown story after story kept growing. This
// hands the header one picture, made once, that looks the same.
class SteadyHeaderPictures : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    QVariant data = QIdentityProxyModel::headerData(section, orientation, role);
    if (role != Qt::DecorationRole || data.typeId() != QMetaType::QImage) return data;
    const auto picture = data.value<QImage>();
    if (m_picture.isNull() || m_pictureSize != picture.size()) {
      m_picture = QIcon(QPixmap::fromImage(picture));
      m_pictureSize = picture.size();
    }
    return m_picture;
  }

 private:
  mutable QIcon m_picture;
  mutable QSize m_pictureSize;
};

}  // namespace

QFileDialog* MakeOpenDialog(QWidget* parent) {
  auto* dialog = new QFileDialog(parent);
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setProxyModel(new SteadyHeaderPictures(dialog));
  windowkit::GiveDialogWords(*dialog);
  return dialog;
}

void SetUpOpenDialog(QFileDialog& dialog, const OpenDialogSettings& settings) {
  // The dialog is kept for every open, so each setting is made only when it differs: Qt builds
  // the buttons afresh on every change of the accept mode and the filter list on every change of
  // the filters, and what it builds leaves a little memory behind.
  const QString title = Qt16(settings.title);
  if (dialog.windowTitle() != title) dialog.setWindowTitle(title);
  if (dialog.acceptMode() != QFileDialog::AcceptOpen) dialog.setAcceptMode(QFileDialog::AcceptOpen);
  const QFileDialog::FileMode mode =
      settings.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile;
  if (dialog.fileMode() != mode) dialog.setFileMode(mode);
  // Qt reads a filter's patterns from the parentheses at the end of its text.
  QString filter = Qt16(settings.filterDescription);
  const QString pattern = Qt16(settings.filterPattern);
  if (!filter.endsWith(QChar(u'(') + pattern + QChar(u')'))) {
    filter += QStringLiteral(" (") + pattern + QChar(u')');
  }
  if (dialog.nameFilters() != QStringList{filter}) dialog.setNameFilters({filter});
  if (dialog.selectedNameFilter() != filter) dialog.selectNameFilter(filter);
  // Each open starts like a new dialog: the name box holds the starting name with nothing to
  // undo from an earlier open, and there is no back and forward list.
  const QString fileName = Qt16(settings.fileName);
  if (auto* nameBox = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
    nameBox->setText(fileName);
  }
  if (!fileName.isEmpty()) dialog.selectFile(fileName);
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

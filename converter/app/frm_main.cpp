#include "converter/app/frm_main.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QMimeData>
#include <QTimer>

#include "converter/app/box_prompts.h"
#include "converter/core/convert_file.h"
#include "windowkit/core/twips.h"

namespace converter {
namespace {

using windowkit::TwipsToPixels;

// True when the dragged data holds files; a drop of anything else (dragged text) is refused.
bool HoldsFiles(const QMimeData* data) {
  return data && data->hasUrls() && !data->urls().isEmpty() &&
         data->urls().constFirst().isLocalFile();
}

// The label's box is sized for the small fonts of old desktops; today's CJK fonts set their lines
// wider apart, so the caption's font shrinks until the whole wrapped caption fits in the box.
void FitCaption(QLabel& label) {
  QFont font = label.font();
  constexpr qreal kSmallestPoints = 6.0;
  for (qreal points = font.pointSizeF(); points >= kSmallestPoints; points -= 0.5) {
    font.setPointSizeF(points);
    label.setFont(font);
    if (label.heightForWidth(label.width()) <= label.height()) return;
  }
}

}  // namespace

frmMain::frmMain()
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::CustomizeWindowHint),
      m_Label1(new QLabel(QStringLiteral("テキストファイルをTessivelファイル形式に変換します。"
                                         "ドラッグ＆ドロップしてください。"),
                          this)) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(QStringLiteral("TSファイル変換"));
  // Label1 takes no drops of its own: Qt hands a drag over it to the window.
  setAcceptDrops(true);
  const int dpiX = logicalDpiX();
  const int dpiY = logicalDpiY();
  setFixedSize(TwipsToPixels(2520, dpiX), TwipsToPixels(2130, dpiY));

  m_Label1->setObjectName(QStringLiteral("Label1"));
  m_Label1->setWordWrap(true);
  m_Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  m_Label1->setGeometry(TwipsToPixels(60, dpiX), TwipsToPixels(120, dpiY),
                        TwipsToPixels(2355, dpiX), TwipsToPixels(825, dpiY));
  FitCaption(*m_Label1);
}

void frmMain::dragEnterEvent(QDragEnterEvent* event) {
  if (HoldsFiles(event->mimeData())) event->acceptProposedAction();
}

void frmMain::dragMoveEvent(QDragMoveEvent* event) {
  if (HoldsFiles(event->mimeData())) event->acceptProposedAction();
}

void frmMain::dropEvent(QDropEvent* event) {
  if (!HoldsFiles(event->mimeData())) return;
  event->acceptProposedAction();
  OnFilesDropped(event->mimeData()->urls());
}

void frmMain::OnFilesDropped(const QList<QUrl>& urls) {
  if (urls.isEmpty() || m_converting) return;
  SetConverting(true);
  const QString path = urls.constFirst().toLocalFile();
  QTimer::singleShot(0, this, [this, path] { ConvertDropped(path); });
}

void frmMain::ConvertDropped(const QString& path) {
  BoxPrompts prompts(this);
  converter::ConvertFile(QFile::encodeName(path).toStdString(), prompts);
  SetConverting(false);
}

void frmMain::SetConverting(bool converting) {
  // One conversion at a time: from the drop until the conversion ends the window takes no drop,
  // so the program a file comes from sees it refused instead of silently lost. (Behind a box
  // Qt refuses drops anyway; this covers the moment before the first box too.)
  m_converting = converting;
  setAcceptDrops(!converting);
}

}  // namespace converter

/*
 * Accepts a drag whose first URL is a local file and hands the dropped URLs on through
 * filesDropped. Enter, move and drop all apply the same test.
 */
#include "drop_label.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

namespace tessconv {

bool HoldsFiles(const QMimeData* data) {
  // Only the first URL is tested, so the rest of the list may hold remote ones.
  return data && data->hasUrls() && !data->urls().isEmpty() &&
         data->urls().constFirst().isLocalFile();
}

DropLabel::DropLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setAcceptDrops(true);
}

void DropLabel::dragEnterEvent(QDragEnterEvent* event) {
  if (HoldsFiles(event->mimeData())) event->acceptProposedAction();
}

void DropLabel::dragMoveEvent(QDragMoveEvent* event) {
  if (HoldsFiles(event->mimeData())) event->acceptProposedAction();
}

void DropLabel::dropEvent(QDropEvent* event) {
  if (!HoldsFiles(event->mimeData())) return;
  event->acceptProposedAction();
  emit filesDropped(event->mimeData()->urls());
}

}  // namespace tessconv

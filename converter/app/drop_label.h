#pragma once
// A label that accepts dropped files and only reports them; the window decides what to do.

#include <QLabel>
#include <QList>
#include <QMimeData>
#include <QUrl>

namespace tessconv {

class DropLabel final : public QLabel {
  Q_OBJECT
 public:
  explicit DropLabel(const QString& text, QWidget* parent);

 signals:
  void filesDropped(const QList<QUrl>& urls);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
};

// True when the dragged data holds files; a drop of anything else (dragged text) is refused.
bool HoldsFiles(const QMimeData* data);

}  // namespace tessconv

#pragma once
// frmMain, the converter's window: a caption, a wrapped Label1, and files dropped on either of
// them converted one drop at a time.

#include <QList>
#include <QUrl>
#include <QWidget>

class QLabel;

namespace converter {

class frmMain final : public QWidget {
  Q_OBJECT
 public:
  frmMain();

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // The first dropped path is converted; the others are ignored. The conversion runs once the
  // drop has been answered, so the program the file came from is not held up by the boxes.
  void OnFilesDropped(const QList<QUrl>& urls);
  void ConvertDropped(const QString& path);
  void SetConverting(bool converting);

  QLabel* m_Label1;
  bool m_converting = false;
};

}  // namespace converter

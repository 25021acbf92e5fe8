// A drag source for the end-to-end tests: a small window that, when the mouse is pressed on it,
// drags the files named on its command line, the way a file manager does, and prints whether
// the drop was taken. The drop then reaches
// tessconv through the windowing system's own drag-and-drop protocol.
#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <cstdio>

namespace {

class DragSource final : public QLabel {
 public:
  explicit DragSource(QList<QUrl> urls)
      : QLabel(QStringLiteral("drag me")), m_urls(std::move(urls)) {
    setWindowTitle(QStringLiteral("drag source"));
    setFixedSize(120, 80);
  }

 protected:
  void mousePressEvent(QMouseEvent*) override {
    auto* dragged = new QMimeData;
    dragged->setUrls(m_urls);
    // On the heap and left to Qt, which keeps the data for the target's requests after the drop.
    auto* drag = new QDrag(this);
    drag->setMimeData(dragged);
    const Qt::DropAction action = drag->exec(Qt::CopyAction);
    std::printf("%s\n", action == Qt::IgnoreAction ? "refused" : "dropped");
    std::fflush(stdout);
    // Stays running: the target fetches the dragged data from the source after the drop.
  }

 private:
  QList<QUrl> m_urls;
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QList<QUrl> urls;
  for (const QString& path : QApplication::arguments().mid(1))
    urls.append(QUrl::fromLocalFile(path));
  DragSource source(urls);
  source.move(0, 0);
  source.show();
  return QApplication::exec();
}

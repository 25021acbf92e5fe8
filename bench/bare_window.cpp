// The least a Qt program does before its window is mapped: one titled widget, shown. bench/compare
// shows its start beside tessplay's as what the machine allows a Qt window.

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Tessivel Ver.2.0"));
  window.resize(450, 1);
  window.show();
  return QApplication::exec();
}

// The reference of the start benchmark: a bare Qt main window with an MDI
// area, the least a program must do to show what the frame shows, started
// and first painted the same way as the program.
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Bare"));
  window.setCentralWidget(new QMdiArea);
  window.resize(800, 600);
  window.show();
  return app.exec();
}

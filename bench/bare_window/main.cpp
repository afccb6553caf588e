// The reference of the start benchmark: a bare Qt main window with an MDI
// area, the least a program must do to show what the frame shows, started
// and first painted the same way as the program. It opens at the frame's
// first-start place (platform/ui/qt/frame.cpp, placeWindow: 4/5 of the
// screen's free area, in its middle), so that both paint the same area.
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QScreen>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Bare"));
  window.setCentralWidget(new QMdiArea);
  window.resize(800, 600);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect area = screen->availableGeometry();
    window.resize(area.width() * 4 / 5, area.height() * 4 / 5);
    window.move(area.center() - QPoint(window.width() / 2, window.height() / 2));
  }
  window.show();
  return app.exec();
}

// The reference of the start benchmark: a bare Qt main window with an MDI
// area, the frame's menus and its toolbar, the least a program must do to
// show what the frame shows, started and first painted the same way as the
// program. It opens at the frame's first-start place (platform/ui/qt/frame.cpp,
// placeWindow: 4/5 of the screen's free area, in its middle), so that both
// paint the same area.
//
//   work_bare_window [MENUS]
//
// MENUS, written by the benchmark from the frame's command table, holds a
// line a menu, item, separator or button, its fields split by tabs:
// "menu" title; "item" text, icon; "separator"; "tool" tip, icon;
// "toolseparator". The icons are the desktop theme's, by their names.
#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QToolBar>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Bare"));
  window.setCentralWidget(new QMdiArea);
  if (argc > 1) {
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
      QMenu* menu = nullptr;
      QToolBar* tools = window.addToolBar(QString());
      tools->setIconSize(QSize(22, 22));
      for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(u'\t');
        if (f[0] == u"menu") menu = window.menuBar()->addMenu(f.value(1));
        else if (f[0] == u"item" && menu) menu->addAction(QIcon::fromTheme(f.value(2)), f.value(1));
        else if (f[0] == u"separator" && menu) menu->addSeparator();
        else if (f[0] == u"tool") tools->addAction(QIcon::fromTheme(f.value(2)), f.value(1));
        else if (f[0] == u"toolseparator") tools->addSeparator();
      }
    }
  }
  window.resize(800, 600);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect area = screen->availableGeometry();
    window.resize(area.width() * 4 / 5, area.height() * 4 / 5);
    window.move(area.center() - QPoint(window.width() / 2, window.height() / 2));
  }
  window.show();
  return app.exec();
}

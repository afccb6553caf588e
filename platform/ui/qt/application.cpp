#include "platform/ui/qt/application.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include "platform/ui/backend.h"
#include "platform/ui/frame_backend.h"
#include "platform/ui/qt/backend.h"
#include "platform/ui/qt/frame.h"
#include "platform/ui/qt/session.h"

namespace ui {

int runApplication(int& argc, char** argv, Procedure program, ApplicationOptions options) {
  QApplication app(argc, argv);
  // The frame hides into the tray and dialogs close while it is hidden: the
  // program ends when its first thread returns, never with its last window.
  app.setQuitOnLastWindowClosed(false);
  if (options.onStart) options.onStart(app);

  QtBackend windows;
  setBackend(&windows);
  QtFrameBackend frame(windows);
  frame.setWindowHook(options.onFrame);
  setFrameBackend(&frame);
  if (options.onSessionEnd) watchSessionEnd(options.onSessionEnd);

  startThread([&app, program = std::move(program)](const ThreadParams& p) {
    program(p);
    QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
  });
  app.exec();

  bool allEnded = waitForThreads(options.exitWait);
  // Threads still running past the wait must find a back end that no longer
  // touches widgets.
  setFrameBackend(nullptr);
  setBackend(nullptr);
  return allEnded ? 0 : 1;
}

}  // namespace ui

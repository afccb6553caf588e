#include "platform/ui/qt/application.h"

#include <clocale>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>

#include <QAccessible>
#include <QApplication>
#include <QMainWindow>
#include <QThread>
#include <QTimer>
#include <qpa/qplatformnativeinterface.h>

#include "platform/ui/backend.h"
#include "platform/ui/frame_backend.h"
#include "platform/ui/qt/backend.h"
#include "platform/ui/qt/frame.h"
#include "platform/ui/qt/session.h"

namespace ui {
namespace {

// Work run beside the making of the QApplication. It reads the environment,
// and the QApplication changes it: the xcb plugin takes the desktop
// launcher's startup id out of it, which on another thread's getenv is a
// data race. So the id is taken out here, before the thread starts, and
// handed to the plugin once it exists; the locale that Qt sets first thing
// is set here first, so that Qt's own setting changes nothing. A start with
// a Wayland activation token, which its plugin takes out and which cannot be
// handed back, does the work here and now.
class Alongside {
 public:
  explicit Alongside(std::function<void()> work) {
    if (!work) return;
    if (std::getenv("XDG_ACTIVATION_TOKEN")) {
      work();
      return;
    }
    if (const char* id = std::getenv("DESKTOP_STARTUP_ID")) {
      startupId_ = id;
      unsetenv("DESKTOP_STARTUP_ID");
    }
    std::setlocale(LC_ALL, "");
    // Qt takes the first thread that makes one of its objects for the
    // program's main thread: this one claims it before the work beside it
    // can (it reads the settings file into one).
    QThread::currentThread();
    try {
      thread_ = std::thread(work);
    } catch (const std::system_error&) {
      work();
    }
  }
  ~Alongside() { finish(); }

  // Once the QApplication exists. A platform without startup notification
  // has no use for the id.
  void handOverStartupId() {
    if (startupId_.empty()) return;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    void* function =
        native ? reinterpret_cast<void*>(native->nativeResourceFunctionForIntegration("setstartupid"))
               : nullptr;
    if (function) reinterpret_cast<void (*)(const char*)>(function)(startupId_.c_str());
    startupId_.clear();
  }

  void finish() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
  std::string startupId_;
};

}  // namespace

int runApplication(int& argc, char** argv, Procedure program, ApplicationOptions options) {
  Alongside alongside(std::move(options.alongsideStart));
  QApplication app(argc, argv);
  alongside.handOverStartupId();
#if QT_CONFIG(accessibility)
  // The accessibility bridge is made here rather than as the event loop
  // starts: it looks for the session bus, and on a desktop without one
  // libdbus forks a helper program to find it, a fork that costs the more,
  // the more threads are at work beside it. The program's are not yet.
  QAccessible::isActive();
#endif
  // The frame hides into the tray and dialogs close while it is hidden: the
  // program ends when its first thread returns, never with its last window.
  app.setQuitOnLastWindowClosed(false);
  if (options.onStart) options.onStart(app);

  QtBackend windows;
  setBackend(&windows);
  QtFrameBackend frame(windows);
  frame.setWindowHook(options.onFrame);
  std::thread afterShown;
  if (options.afterFrameShown)
    frame.setShownHook([&afterShown, work = std::move(options.afterFrameShown)]() mutable {
      try {
        afterShown = std::thread(work);
      } catch (const std::system_error&) {
        work();
      }
    });
  setFrameBackend(&frame);
  if (options.onSessionEnd) watchSessionEnd(options.onSessionEnd);

  QObject* calls = newGuiReceiver(&app);
  startThread([calls, program = std::move(program)] {
    program();
    postToGui(calls, [] { QCoreApplication::quit(); });
  });
  // The first thread starts meanwhile; the GUI builds no window before the
  // work begun alongside is done.
  alongside.finish();
  std::thread besideGui;
  if (options.besideGui) besideGui = std::thread(std::move(options.besideGui));
  app.exec();
  if (besideGui.joinable()) besideGui.join();
  if (afterShown.joinable()) afterShown.join();

  bool allEnded = waitForThreads(options.exitWait);
  // Threads still running past the wait must find a back end that no longer
  // touches widgets.
  setFrameBackend(nullptr);
  setBackend(nullptr);
  return allEnded ? 0 : 1;
}

}  // namespace ui

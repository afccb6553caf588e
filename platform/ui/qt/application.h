#pragma once
// The program's GUI thread: the process's main thread owns the QApplication
// and the Qt back ends of the windows and the frame, runs no program code and
// never waits for a procedure thread while the program runs.

#include <chrono>
#include <functional>

#include "platform/runtime/thread.h"

class QApplication;
class QWidget;

namespace ui {

struct ApplicationOptions {
  // Run on a thread of its own from the start, beside the making of the
  // QApplication (Qt's connecting to the display) and onStart; done before
  // the GUI builds its first window. It must not use Qt; it may read the
  // environment, which nothing changes meanwhile.
  std::function<void()> alongsideStart = {};
  // Run on a thread of its own once that work is done, beside the GUI's
  // first events (Qt's own start of its event loop, the first window's
  // making); it may use what Qt makes safe on any thread (the font
  // database, reading images). The QApplication outlives it.
  std::function<void()> besideGui = {};
  // Run on a thread of its own once the frame is first on screen: work the
  // frame's first drawing does not need. Never run when no frame is shown.
  std::function<void()> afterFrameShown = {};
  // Run on the GUI thread once the QApplication exists (the program's look).
  std::function<void(QApplication&)> onStart = {};
  // Run on the GUI thread whenever the frame's main window has been built.
  std::function<void(QWidget&)> onFrame = {};
  // The desktop session ends or a termination signal came: runs on the GUI
  // thread, never in a signal handler.
  std::function<void()> onSessionEnd = {};
  // How long the process waits for procedure threads after the program's
  // first thread has returned.
  std::chrono::milliseconds exitWait = std::chrono::seconds(5);
};

// Builds the GUI, starts `program` as the process's first runtime thread
// (thread 1), runs the GUI until that thread returns, then waits, bounded,
// for the other threads. The process's exit code: 0, or 1 when threads were
// still running when the wait ran out.
int runApplication(int& argc, char** argv, Procedure program, ApplicationOptions options = {});

}  // namespace ui

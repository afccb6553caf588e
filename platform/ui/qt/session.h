#pragma once
// The end of the desktop session and the termination signals (SIGTERM,
// SIGHUP, SIGINT) as the program's close-down: `closeDown` runs on the GUI
// thread for each of them, never inside a signal handler. Install it once, on
// the GUI thread after the QApplication.

#include <functional>

namespace ui {

void watchSessionEnd(std::function<void()> closeDown);

}  // namespace ui

#pragma once
// The program's look for the whole process: builds the process-wide menu
// style, theme engine and layout-switch guard in that order (they go in the
// reverse order at process end) and gives the application the program's
// style. Called once on the GUI thread, right after the application object
// is made.

class QApplication;

namespace theme {

void installAppLook(QApplication& app);

}  // namespace theme

#pragma once
// A procedure that ends on an exception (a fault of the program, never the
// user's) takes its windows with it: its thread then tells the user which
// window closed, once the exception has undone what the procedure held (its
// transactions rolled back, so the data is as the last commit left it).

#include <string>

namespace ui::detail {

// The calling thread's window `title` closed as an exception left it.
void windowLost(std::string title);
// A window opens on the calling thread: an earlier exception ended inside
// its procedure, and the windows it closed are not lost.
void windowOpening();
// Makes every procedure thread's failure told from now on; the window
// layer calls it as its first window opens.
void tellProcedureFailures();

}  // namespace ui::detail

#pragma once
// A box, dialog or window that waits for the user while its thread holds the
// data's write lock keeps every other writer waiting for as long as it
// stands: another window, another copy of the program, and on a server every
// other workstation, whose saves then fail after kWriteWait. What is told
// about a write is told once its transaction is over.
//
// The layer looks before each box, file dialog, popup menu and window is
// shown. What it finds is a fault of the program: written to the developer's
// log, never shown to the user nor stopping him; a test program makes it a
// failure (setWriteLockWatcher).

#include <functional>
#include <string>
#include <string_view>

namespace ui {

// When this thread holds the data's write lock, tells the watcher what was
// about to wait for the user: `what` ("the message box") with its title and
// the text it shows, if any.
void checkWriteLockFree(std::string_view what, std::string_view title, std::string_view text = {});

// Who is told, with a sentence naming what waited; empty: the developer's
// log. Returns the one told before.
using WriteLockWatcher = std::function<void(const std::string&)>;
WriteLockWatcher setWriteLockWatcher(WriteLockWatcher watcher);

}  // namespace ui

#pragma once
// Routing of a thread's events to the loop that waits for them.
//
// A thread may have several windows open (a list and the form it called, a
// form and its message box), but only the newest one's loop runs. Events for
// an earlier window wait aside until its loop runs again; events for a
// window that has closed are dropped; events the program posts without a
// window go to the loop that runs.

#include <chrono>
#include <functional>
#include <optional>

#include "platform/runtime/thread.h"

namespace ui::detail {

enum class Route { Take, Defer, Drop };

// How a window's event loop routes an event: its own and the thread's are
// taken, those of the thread's other open windows kept for them, those of a
// window already closed dropped.
Route routeForWindow(int window, const Event& e);

// The next event that `route` takes, waiting until `deadline` at most
// (std::nullopt then). Deferred events are offered first, in their order.
std::optional<Event> nextEvent(const std::function<Route(const Event&)>& route,
                               std::optional<std::chrono::steady_clock::time_point> deadline);

// Waits for the answer to the box `window` (a message box, file dialog or
// menu) that the thread has opened. A close-down first closes the box,
// answering `cancel`, and is handed on to the thread's windows.
Event awaitAnswer(int window, int cancel);

// A window of the calling thread opened held (Window::openHeld): `show`
// sends it to the screen before the thread opens another window or box, or
// waits for an event. Empty: none is held.
void holdBack(std::function<void()> show);
void showHeldWindow();

// The windows of the calling thread that are open, oldest first. Each
// opening is numbered, counting up on the thread; the window or box opened
// covers those open before it.
int windowOpened(int window);  // its opening's number
// The number of the newest opening that covered the window; 0 for none.
int coveredBy(int window);
void windowClosed(int window);  // also drops its waiting events
bool windowOpenHere(int window);
int openWindowsHere();

}  // namespace ui::detail

#pragma once
// Long work on a procedure's thread (a download, a long walk) that waits on
// no event of its own asks now and then whether the program is closing
// down, so that it stops at once instead of holding the close-down.

namespace ui {

// Whether the close-down event has reached the calling thread. Looked for
// without waiting; the events met on the way keep waiting for their loops,
// and the close-down itself stays for the window loop that runs next.
bool closeDownArrived();

}  // namespace ui

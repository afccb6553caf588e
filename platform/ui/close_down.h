#pragma once
// Long work on a procedure's thread (a download, a long walk) that waits on
// no event of its own asks now and then whether the program is closing
// down, so that it stops at once instead of holding the close-down, and
// whether the user asked it to stop.

namespace ui {

class Control;

// Whether the close-down event has reached the calling thread. Looked for
// without waiting; the events met on the way keep waiting for their loops,
// and the close-down itself stays for the window loop that runs next.
bool closeDownArrived();

// Whether the user has pressed `button` (a window's "stop" while its work
// runs), or the close box of its window, since last asked. Looked for
// without waiting, as the close-down is; the press is taken, the other
// events keep waiting for their loops.
bool pressedMeanwhile(const Control& button);

}  // namespace ui

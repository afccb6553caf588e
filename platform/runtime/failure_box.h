#pragma once
// A failure told through the error reporter: `text` under `title` with the
// exclamation icon and Ok alone. What is told where the calling thread has
// no window to own a box (the data file or the server that cannot be opened
// before the frame is up, a move to the server that failed, the windows an
// exception closed) goes this way; the developer's log keeps its words.

#include <string>

void tellFailure(std::string title, std::string text);

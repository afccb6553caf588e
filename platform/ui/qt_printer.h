#pragma once
// The printer the program prints on: the one chosen in the frame's printer
// set-up dialog, else the system's default. GUI thread only.

class QPrinter;

namespace ui {

QPrinter& programPrinter();

}  // namespace ui

#pragma once
// The printer the program prints on: the one chosen in the frame's printer
// set-up dialog, else the system's default.

#include <string>

class QPrinter;

namespace ui {

// The printer the set-up dialog works on. GUI thread only.
QPrinter& programPrinter();

// The printer chosen in the set-up dialog; empty while none was chosen (the
// system's default applies then). Any thread.
std::string chosenPrinterName();
// Keeps the printer the set-up dialog was answered with.
void setChosenPrinterName(std::string name);

}  // namespace ui

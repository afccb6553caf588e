#pragma once
// Printing pages on a printer (QPrinter through CUPS), and the printer
// settings that the report-parameter dialog sets on the report's thread.

#include <string>
#include <vector>

#include "platform/report/page_spool.h"

class QPrinter;

namespace report {

// The printer the frame's set-up dialog works on. GUI thread only.
QPrinter& programPrinter();
// The printer chosen in the set-up dialog; empty while none was chosen (the
// system's default applies then). Any thread.
std::string chosenPrinterName();
// Keeps the printer the set-up dialog was answered with.
void setChosenPrinterName(std::string name);

// The runtime's printer settings of the calling thread: the printer a
// report goes to, the copies the printer makes and whether it collates them.
struct PrinterSettings {
  std::string printer = {};  // empty: the system's default printer
  int copies = 1;
  bool collate = false;
  std::string outputFile = {};  // print to this PDF file instead
};
PrinterSettings& threadPrinterSettings();

std::vector<std::string> printerNames();
std::string defaultPrinterName();
// The printer a report goes to now: the thread's choice, else the one chosen
// in the frame's printer set-up, else the default.
std::string currentPrinterName();

struct PrintJob {
  std::string printer = {};  // empty: the current printer
  std::string title = {};    // the job's name in the queue
  int copies = 1;
  bool collate = false;
  std::string outputFile = {};  // a PDF file instead of a printer (tests, "print to file")
};

// Prints the pages in order. A printer that makes copies itself is told the
// copies and the collation; for one that cannot, the pages are sent that
// many times (1 2 1 2 collated, 1 1 2 2 not). False with a reason when the
// printer cannot be used.
bool printPages(const PageList& pages, const PrintJob& job, std::string* error = nullptr);

}  // namespace report

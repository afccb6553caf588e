#pragma once
// The report-parameter dialog "Создать отчет ?": every report asks it, on
// its own thread and before it reads anything, for the period, the preview,
// the copies, the report font and colour and the printer.

#include <string>

#include "platform/runtime/date.h"
#include "platform/store/schema.h"

// What a report asks the dialog and what it answers.
struct ReportParameters {
  // Asked with:
  std::string title = {};   // the report's name, shown and copied to `reportName`
  bool askPeriod = false;   // the period group
  bool offerEmail = false;  // the "Создать Email" box
  bool silent = false;      // no dialog: run at once, without the preview
  // Asked with and answered: the period, corrected to its bounds; both
  // blank: the last one used, else the settings' default.
  Date start = {}, end = {};
  // Answered (the font, the period and the report name even when cancelled):
  bool cancelled = true;
  bool noPreview = false;     // print without the preview
  std::string fontName = {};  // the report font: the settings store's until the user picks one
  Long fontColor = 0;
  bool email = false;           // "Создать Email" ticked
  Byte copies = 1;              // the preview's copy count, when the settings make copies by repeating pages
  std::string reportName = {};  // the preview's caption
};

ReportParameters Ask_Report(ReportParameters asked);

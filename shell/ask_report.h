#pragma once
// The report-parameter dialog "Создать отчет ?": every report asks it, on
// its own thread and before it reads anything, for the period, the preview,
// the copies, the report font and colour and the printer.

#include <string>

#include "platform/runtime/date.h"
#include "platform/store/schema.h"

// The twelve parameters in the order the reports pass them. Answers 0 to run
// the report and 1 when the user cancelled; the font, the period (corrected
// to its bounds) and the report name are filled either way.
//
//   title          the report's name, shown and copied to `reportName`
//   mode           1: ask the period; anything else: no period
//   noPrintReport  the preview's flag; neither read nor written
//   noPreview      1 when the report is to print without the preview
//   fontName, fontColor   the report font (the settings store's until the user picks one)
//   email          137 on entry: not offered, left alone; else the "Создать Email" box
//   copies         the preview's copy count, when the settings make copies by repeating pages
//   silent         non-zero: no dialog, run at once without the preview
//   endDate, startDate    the period; both 0: the last one used (or the settings' default)
//   reportName     the preview's caption
Byte Ask_Report(const std::string& title, Byte mode, Byte& noPrintReport, Byte& noPreview,
                std::string& fontName, Long& fontColor, Byte& email, Byte& copies, Byte silent,
                Date& endDate, Date& startDate, std::string& reportName);

// The e-mail byte that keeps the "Создать Email" box hidden.
inline constexpr Byte kNoEmail = 137;

#pragma once
// The font and printer choices of the report-parameter dialog.

#include <cstdint>
#include <string>
#include <string_view>

// The face and the colour (0x00BBGGRR) of the report font, asked under
// `title`; false, and both left alone, when the user cancels. The default
// report font's window asks it for all reports, under a title of its own.
bool ChooseReportFont(std::string& name, uint32_t& color,
                      std::string_view title = "Выберите шрифт и цвет для отчета ...");

// "Выберите принтер ...": one of the installed printers; false when the
// user cancels (or there is no printer to choose).
bool ChoosePrinter(std::string& printer);

#pragma once
// The font and printer choices of the report-parameter dialog.

#include <cstdint>
#include <string>

// "Выберите шрифт и цвет для отчета ...": the face and the colour
// (0x00BBGGRR) of the report font; false, and both left alone, when the user
// cancels.
bool ChooseReportFont(std::string& name, uint32_t& color);

// "Выберите принтер ...": one of the installed printers; false when the
// user cancels (or there is no printer to choose).
bool ChoosePrinter(std::string& printer);

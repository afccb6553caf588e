#pragma once
// Draws laid-out pages with QPainter: one renderer for the screen, the
// printer, PDF and PNG, so every output shows the same page.

#include <string>

#include "platform/report/display_list.h"

class QImage;
class QPainter;
class QPaintDevice;

namespace report {

// Makes one painter unit a thousandth of an inch on the painter's device,
// the origin staying where the device has it (the paper's corner on a full
// page printer or a margin-less PDF page).
void useMils(QPainter& p);

// Draws a page on a painter prepared by useMils (or scaled further).
void drawPage(QPainter& p, const Page& page);

// The page as a picture at `dpi` dots per inch on white paper.
QImage renderPage(const Page& page, double dpi);
// The same written as a PNG file; false with a reason when it cannot be.
bool savePng(const Page& page, const std::string& path, double dpi, std::string* error = nullptr);

}  // namespace report

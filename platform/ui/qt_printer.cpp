#include "platform/ui/qt_printer.h"

#include <QPrinter>

namespace ui {

QPrinter& programPrinter() {
  static QPrinter* printer = new QPrinter(QPrinter::HighResolution);  // lives for the process
  return *printer;
}

}  // namespace ui

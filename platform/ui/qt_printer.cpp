#include "platform/ui/qt_printer.h"

#include <mutex>

#include <QPrinter>

namespace ui {
namespace {

std::mutex chosenMutex;
std::string& chosen() {
  static std::string* name = new std::string;  // read by report threads until the end
  return *name;
}

}  // namespace

QPrinter& programPrinter() {
  static QPrinter* printer = new QPrinter(QPrinter::HighResolution);  // lives for the process
  return *printer;
}

std::string chosenPrinterName() {
  std::lock_guard lock(chosenMutex);
  return chosen();
}

void setChosenPrinterName(std::string name) {
  std::lock_guard lock(chosenMutex);
  chosen() = std::move(name);
}

}  // namespace ui

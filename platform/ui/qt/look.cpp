/*
 * Holds the process's single WindowLook, its hooks empty until setWindowLook replaces it whole.
 */
#include "platform/ui/qt/look.h"

namespace ui {
namespace {

WindowLook& look() {
  static WindowLook l;
  return l;
}

}  // namespace

void setWindowLook(WindowLook l) { look() = std::move(l); }

const WindowLook& windowLook() { return look(); }

}  // namespace ui

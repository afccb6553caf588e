/*
 * Registers small adapters around Calendar and Calculator as the window layer's pickers.
 */
#include "shell/pickers.h"

#include "platform/ui/hooks.h"
#include "shell/calculator.h"
#include "shell/calendar.h"

void InstallPickers() {
  ui::setDatePicker([](Date& d) { return Calendar(d); });
  ui::setNumberPicker([](const Decimal& v) { return Calculator(v); });
}

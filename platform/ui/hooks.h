#pragma once
// What the window layer needs from the program above it, handed down at
// start-up so that the layer depends on nothing above the platform.

#include <functional>
#include <string_view>

#include "platform/runtime/date.h"
#include "platform/runtime/decimal.h"

namespace ui {

// The process-wide closing flag: while it answers true, the close-down
// event closes every window without questions.
void setClosingFlagQuery(std::function<bool()> query);
bool closingFlag();

// The calendar that a date entry opens (right mouse button, keypad plus):
// true when a date was chosen and stored through the reference.
using DatePicker = std::function<bool(Date&)>;
// The calculator that an amount entry opens: the value it hands back.
using NumberPicker = std::function<Decimal(const Decimal&)>;
void setDatePicker(DatePicker picker);
void setNumberPicker(NumberPicker picker);
DatePicker datePicker();
NumberPicker numberPicker();

// Procedure-name tracking of the error reporter: a window pushes its
// procedure's name when it opens and pops it when it closes.
void setProcedureTracker(std::function<void(std::string_view)> push, std::function<void()> pop);
void pushProcedure(std::string_view name);
void popProcedure();

}  // namespace ui

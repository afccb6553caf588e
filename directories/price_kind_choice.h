#pragma once
// The price kind a goods list shows its prices by: "Вид цены:" and a drop
// list of the kinds open for work, in their working order, each standing
// for its priority (the number a formula names it by).

#include "platform/runtime/text.h"
#include "platform/ui/window.h"

ui::DropList& PriceKindChoice(ui::Container& row, Long* kind);

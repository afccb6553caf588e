#pragma once
// "Обороты по дням": the receipts and expenses of every day of a period by
// bank statements, cash orders, stock documents and debts, optionally of one
// activity kind, own enterprise and counterparty; and its register.

#include <string>
#include <string_view>

#include "platform/runtime/thread.h"

// The window, on a thread of its own, without parameters.
void Browse_ODay();

// What the window hands its register besides the period and the rows: the
// filters of the calculation it prints (0 for none), not those chosen
// since, and the list's tab.
struct DayTurnoverRegisterChoice {
  long kind = 0, own = 0, counterparty = 0;
  long tab = 1;  // 1 all days, 2 with receipts, 3 with expenses

  // As the register's third parameter: four fields of 10 in this order.
  std::string packed() const;
  static DayTurnoverRegisterChoice unpacked(std::string_view packed);
};

// The register of the window's list: its period (two fields of 10), its
// work file's name, and the packed DayTurnoverRegisterChoice.
void Report_ODay(const ThreadParams& params);

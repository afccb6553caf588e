#pragma once
// "Обороты по дням": the receipts and expenses of every day of a period by
// bank statements, cash orders, stock documents and debts, optionally of one
// activity kind, own enterprise and counterparty; and its register.

#include "reports/list_snapshot.h"

// The window, on a thread of its own, without parameters.
void Browse_ODay();

// What the window hands its register besides the period and the rows: the
// filters of the calculation it prints (0 for none), not those chosen
// since, and the list's tab.
struct DayTurnoverRegisterChoice {
  long kind = 0, own = 0, counterparty = 0;
  long tab = 1;  // 1 all days, 2 with receipts, 3 with expenses
};

// The register of the window's list.
struct DayTurnoverRegisterRequest {
  ListSnapshot list = {};
  DayTurnoverRegisterChoice choice = {};
};
void Report_ODay(const DayTurnoverRegisterRequest& asked);

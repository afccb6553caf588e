#pragma once
// "Расчеты с контрагентами": for a period, each own enterprise's or
// counterparty's opening debt, its receipts and expenses by bank, cash,
// stock and debt documents, its closing debt and the dates of its
// documents; the party's card and reconciliation act from the list; and the
// register of the list.

#include <string>

#include "reports/list_snapshot.h"

// The window, on a thread of its own, without parameters.
void Browse_Svod();

// What the window hands its register besides the period and the rows: its
// choices when "Реестр расчетов" was pressed.
struct SettlementsRegisterChoice {
  long tab = 1;          // the list's tab, 1 to 4
  long cvid = 0;         // the counterparty kind, while `byCvid`
  long parties = 2;      // 1 own enterprises, 2 counterparties
  std::string kindName;  // of `cvid`, for the title
  bool byCvid = false;
};

// The register of the window's list.
struct SettlementsRegisterRequest {
  ListSnapshot list = {};
  SettlementsRegisterChoice choice = {};
};
void Report_Svod(const SettlementsRegisterRequest& asked);

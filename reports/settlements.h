#pragma once
// "Расчеты с контрагентами": for a period, each own enterprise's or
// counterparty's opening debt, its receipts and expenses by bank, cash,
// stock and debt documents, its closing debt and the dates of its
// documents; the party's card and reconciliation act from the list; and the
// register of the list.

#include "platform/runtime/thread.h"

// The window, on a thread of its own, without parameters.
void Browse_Svod();

// The register of the window's list: its period (two fields of 10), its
// work file's name, and in 80 characters the list's tab, the counterparty
// kind, the party kind (fields of 10), the kind's name (40) and whether the
// kind filters (10).
void Report_Svod(const ThreadParams& params);

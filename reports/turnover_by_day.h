#pragma once
// "Обороты по дням": the receipts and expenses of every day of a period by
// bank statements, cash orders, stock documents and debts, optionally of one
// activity kind, own enterprise and counterparty; and its register.

#include "platform/runtime/thread.h"

// The window, on a thread of its own, without parameters.
void Browse_ODay();

// The register of the window's list: its period (two fields of 10), its
// work file's name, and the kind, enterprise and counterparty filtered on
// (0 for none) with the list's tab, in four fields of 10.
void Report_ODay(const ThreadParams& params);

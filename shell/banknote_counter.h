#pragma once
// The banknote counter "Счетчик банкнот" and its report "Покупюрка".

#include "platform/runtime/thread.h"

// The counting window (File menu, on a thread of its own).
void Calc_Banknot(const ThreadParams& params);

// The report: p1 holds the fourteen counts (BanknoteCount::parameter).
void Report_Banknot(const ThreadParams& params);

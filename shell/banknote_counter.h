#pragma once
// The banknote counter "Счетчик банкнот" and its report "Покупюрка".

#include "shell/banknotes.h"

// The counting window (File menu, on a thread of its own).
void Calc_Banknot();

// The report of the counts, on a thread of its own.
void Report_Banknot(const BanknoteCount& count);

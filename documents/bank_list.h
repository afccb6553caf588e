#pragma once
// "Выписки из банка": the bank statements by period, direction, posting,
// activity kind and amount, with their totals; posting a statement moves
// the paid sum of the stock document it pays.

void Browse_Bank();

#pragma once
// "Кассовые ордера": the cash receipt and expense orders by period,
// direction, person, posting, activity kind and amount, with their totals;
// posting an order moves the paid sum of the stock document it pays.

void Browse_Kass();

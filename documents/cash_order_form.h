#pragma once
// "Кассовый ордер": the form of one cash receipt or expense order with its
// amount and the VAT it contains, its parties and the four persons the
// printed order names.

// Works on the order in the thread's Kass buffer for the request in the
// thread's request code (1 insert, 2 change, 3 delete, 6 view) and leaves 1
// completed or 2 cancelled in its response code. A posted order is only
// shown. For an insert a year of 0 in the buffer asks for the settings'
// defaults; any other year keeps what the caller primed (a copy, or an
// order of a stock document's payments).
void Form_Kass();

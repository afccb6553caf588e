#pragma once
// "Виды цен товары": the price kinds, each a name and a formula that turns
// a goods item's stock price into a selling price (directories/price_calc.h),
// and the card of one kind, where the formula is tried on sample values.

// The list; takes its request from the thread's request code (6 views
// only) and leaves the list's response in the thread's response code.
void Browse_VidPrice();

// The card of the kind in this thread's VidPrice buffer, for the thread's
// request (1 insert, 2 change, 3 delete, 6 view); answers 1 completed or 2
// cancelled. A kind whose formula does not work out on the card's sample
// values is stored closed for work, and the user is told so.
void Form_VidPrice();

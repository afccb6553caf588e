#pragma once
// "Расход склада" and "Приход склада": the stock documents of one
// direction, from which they are added, copied, changed, posted, paid,
// written, loaded and printed.

// The direction: 1 issues, 2 receipts. Request 6 in the thread's request
// code only shows.
void Browse_Sclad(int direction);

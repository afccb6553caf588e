#pragma once
// "Выписать товар (услугу) ?": the quantity and price of one goods item
// picked in the goods picking list, with its free stock and reserve, a
// packaging to multiply the quantity by, and on confirmation the check of
// an issue against the free stock. Writes no table.

#include "platform/runtime/decimal.h"
#include "platform/runtime/text.h"

// Works on the goods item in the thread's Tovar buffer for the document in
// its Shet buffer, for the request in the thread's request code (6 only
// shows). `quantity` and `price` start the fields and receive them, whatever
// the answer; `remember` and `remembered` carry the remembered quantity from
// one pick to the next: an item picked with quantity 0 starts with it while
// `remember` is set, and it takes the quantity of each closing while set.
// Leaves 1 completed or 2 cancelled in the response code.
void Form_SpisokF(Decimal& quantity, Decimal& price, Byte& remember, Decimal& remembered);

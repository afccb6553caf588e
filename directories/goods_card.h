#pragma once
// "Карточка товара": one goods item or service, the Tovar record in this
// thread's buffer, for the thread's request (1 insert of the record the
// calling list primed, a cleared one or a copy; 2 change; 3 delete; 6 view);
// answers 1 completed or 2 cancelled. Besides the item's fields it shows its
// packagings, the goods sets it belongs to, and its price by every working
// price kind; while the user types it keeps the rouble and the
// conventional-unit price in step at the current rate, and each markup and
// discount in step between its percentage and its rouble amount.
#include "platform/runtime/text.h"

void Form_Tovar();

// The picture of a price shown in roubles, by SET:SETPRICE.
const char* PricePicture(Byte setPrice);

#pragma once
// Posting a stock document from its list: the check that it may be posted,
// the window "Проводка по складу" that asks for the options and runs the
// posting, and the list of goods short in stock.

#include "platform/runtime/text.h"

// Whether the document in this thread's Shet buffer may be posted (it has
// its waybill date and both parties, and lines; or is posted already);
// then Ask_Move. `reload` is the list's reload flag.
void CheckMove(Byte& reload);

// "Проводка по складу": posts or undoes the document in the Shet buffer.
// `reload` flips once the user confirmed, whatever came of it; Cancel
// changes nothing. Response 1 confirmed, 2 cancelled.
void Ask_Move(Byte& reload);

// "Перерасход товаров …": the rows of this thread's WorkFile (goods number,
// quantity wanted) with the goods' stock, reserve and shortage.
void Browse_ETovar();

#pragma once
// "Выписка товаров по текущему виду цены": every goods item with its free
// stock and its price by a price kind, from which the user picks many items
// at once, each with its quantity and price, and writes them all into the
// stock document being edited as new lines.

#include "platform/runtime/decimal.h"
#include "platform/runtime/text.h"

// Works for the document in the thread's Shet buffer; the request in the
// thread's request code (6 only shows). Flips `reload` after every attempt
// to write the picks; starts with the price kind `priceKind` (VPR:PRIORITET)
// and gives back the one chosen in the window; `remember` and `remembered`
// pass on to the picked item form (Form_SpisokF).
void Browse_TLoad(Byte& reload, Long& priceKind, Byte& remember, Decimal& remembered);

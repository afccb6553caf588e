#pragma once
// "Выполнить перерасчет документа ?": the prices of every line of the stock
// document in this thread's Shet buffer changed at once, by a price kind, a
// percent or sum, or a new conventional-unit rate, and the document turned
// into one of the other direction if asked (documents/document_recalc.h).

#include "platform/runtime/decimal.h"
#include "platform/runtime/text.h"

// `reload` is the list's reload flag, flipped once the user confirmed;
// `percent` the counterparty's percent the window starts with; `option` the
// tab to open on (1-3), receiving the tab used when the user confirmed. A
// posted document is refused before the window opens.
void AskReCalcShet(Byte& reload, Decimal& percent, Byte& option);

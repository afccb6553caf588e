#pragma once
// The form of one stock document (a Shet record): its header, the two
// parties and its lines.

#include "platform/runtime/date.h"
#include "platform/runtime/text.h"

// Works on the thread's Shet buffer for the request in the thread's request
// code (1 insert of the record the list primed and reserved, 2 change,
// 3 delete, 6 view) and leaves 1 completed or 2 cancelled in its response
// code. A posted document is only shown. `priceKind` is the caller's price
// kind for goods picked into lines; the line form may change it. `copy`
// tells an insert that the list primed a copy, whose header the form keeps
// (only the dates and sums every new document gets are set); otherwise the
// new document takes the settings' defaults.
//
// Line commands write lines at once. A cancelled new document is removed
// with every line written meanwhile; a cancelled change leaves the stored
// document's totals counted from its stored lines.
void Form_Sclad(Long& priceKind, bool copy = false);

// Proposes, when the user agrees, the next waybill (kind 1), VAT-invoice
// (kind 2) or power-of-attorney (any other kind) number of the year of
// `date` and the direction: one above the highest among the posted
// documents (for kind 2 those in the VAT-invoice journal too). Reads through
// Shet2, leaving the Shet buffer alone.
void NextDocumentNumber(Byte kind, Long& number, Date date, Byte direction);

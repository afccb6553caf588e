#pragma once
// The unified goods waybill TORG-12 of a stock document, landscape: the
// parties with their codes, the goods with masses, prices and sums with and
// without VAT, the line count and the total in words, the power of attorney
// and the signatures of release and receipt. Parameters: the document's
// number, the copies.

#include "core/later_procedures.h"
#include "platform/runtime/decimal.h"

struct TovarRecord;

void Report_TNakl(const PrintedFormRequest& request);

// The masses of the load as the waybill's lines print: a line's net and
// gross mass are its goods item's times its quantity, rounded to the gram
// before they are added up; a line without a goods item weighs nothing.
struct WaybillMasses {
  Decimal netto = 0, brutto = 0;  // of the lines so far
  Decimal lineBrutto = 0;         // of the line printing
  // The next line: its goods item, or null for none.
  void addLine(const TovarRecord* goods, const Decimal& quantity);
};

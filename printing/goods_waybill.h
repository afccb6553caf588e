#pragma once
// The unified goods waybill TORG-12 of a stock document, landscape: the
// parties with their codes, the goods with masses, prices and sums with and
// without VAT, the line count and the total in words, the power of attorney
// and the signatures of release and receipt. Parameters: the document's
// number, the copies.

#include "platform/runtime/thread.h"

void Report_TNakl(const ThreadParams& params);

#pragma once
// The VAT invoice ("СЧЕТ - ФАКТУРА") of a stock document, on the statutory
// layout, landscape: the parties with their INN and KPP digit by digit, the
// goods with and without the tax, their origin, the totals and signatures.
// Parameters: the document's number, the copies.

#include "core/later_procedures.h"

void Report_SF(const PrintedFormRequest& request);

#pragma once
// The bill for payment of a stock document ("СЧЕТ №"), with the sample of
// the payment order the payer fills in: with the supplier's legal address
// (Report_Shet) or its actual address and a line of its telephones
// (Report_Shet2). Parameters: the document's number, the copies.

#include "core/later_procedures.h"

void Report_Shet(const PrintedFormRequest& request);
void Report_Shet2(const PrintedFormRequest& request);

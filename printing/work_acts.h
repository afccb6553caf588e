#pragma once
// Two forms of a stock document for work and warranties: the act by which
// the customer accepts work or services (Report_AktWork) and the warranty
// card of the goods that carry a warranty (Report_Garant). Parameters: the
// document's number, the copies.

#include "core/later_procedures.h"

void Report_AktWork(const PrintedFormRequest& request);
void Report_Garant(const PrintedFormRequest& request);

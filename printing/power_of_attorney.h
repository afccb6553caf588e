#pragma once
// The power of attorney M-2 for receiving goods from a supplier: its
// counterfoil, the own enterprise's requisites, the person receiving the
// goods and his identity document, and the goods with each quantity in
// figures and words. One parameter: the stock document's number.

#include "core/later_procedures.h"

void Report_Dover(const PrintedFormRequest& request);

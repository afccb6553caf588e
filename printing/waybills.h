#pragma once
// Three simple portrait forms of a stock document: the goods document
// (Report_Nakl: "НАКЛАДНАЯ", "ТРАНСПОРТНАЯ НАКЛАДНАЯ" or "ТОВАРНЫЙ ЧЕК" by its
// variant, with prices with or without VAT), the release note without prices
// (Report_Nakl2) and the sales check (Report_TCheck). Parameters: the
// document's number, the variant (Report_Nakl only), the copies.

#include "core/later_procedures.h"

void Report_Nakl(const PrintedFormRequest& request);
void Report_Nakl2(const PrintedFormRequest& request);
void Report_TCheck(const PrintedFormRequest& request);

#pragma once
// "Товары и услуги": every goods item and service, on six tabs (all,
// overdraft, one goods set, marked, reserved, services), narrowed by a goods
// kind, attribute and maker, by stock and by a search text, priced by a
// chosen price kind. The card opens for insert, change, view, copy and
// delete; the listed goods are marked, changed all at once, and put into or
// taken out of a goods set.
//
// Takes its request from the thread's request code: 4 offers "Выбрать" and
// answers the chosen item in the Tovar buffer with response 1; 6 only shows.

#include <functional>
#include <map>
#include <string>

#include "directories/goods_filter.h"
#include "platform/runtime/text.h"
#include "platform/ui/spec.h"

void Browse_Tovar();

// The procedures the goods list starts on threads of their own that the
// reports provide: the print menu's reports (Report_Zennik4 …
// Report_BlankZ) and "Оборот" (Browse_TMove). The program registers them at
// start-up; a command whose procedure is missing stays greyed. Named by a
// handle, so that a report nobody declared is a fault the compiler finds.
// A report is handed the goods the list shows; "Оборот" only the item under
// the cursor.
enum class GoodsReport : unsigned char { Zennik4, Zennik8, Price, PriceS, PriceV, TAll, BlankZ, TMove };
using GoodsReportProcedure = std::function<void(const GoodsSelection&)>;
std::map<GoodsReport, GoodsReportProcedure>& GoodsListReports();

// What the goods lists share.

// The icon of a goods window.
extern const char* const kGoodsIcon;

// The goods card for a goods list's request on the item in the Tovar
// buffer (a primed one for an insert). An insert copying item `copyFrom`
// (0: none) first gives the new item that item's set memberships and
// packagings, in one transaction (refused with a notice, the card still
// opening); a new item given up takes with it whatever was added for it.
// The card's response.
int RunGoodsCard(int request, Long copyFrom = 0);
// The set memberships and packagings of item `from` added again for `to`,
// all or none; a notice when that cannot be done.
void CopyGoodsOwned(Long from, Long to);

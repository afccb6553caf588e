#pragma once
// The search of documents of all five kinds (Browse_Request): a period and
// criteria find payment orders, bank statements, cash orders, debts and
// stock documents into this thread's WorkFile, one row each, which the
// window lists by kind and the register of found documents prints.

#include <functional>

#include "platform/runtime/date.h"
#include "platform/runtime/decimal.h"
#include "platform/runtime/text.h"
#include "platform/runtime/thread.h"

// The kinds of document a row stands for (WOR:TYPE).
enum class FoundKind : Byte { PaymentOrder = 1, Statement = 2, CashOrder = 3, Debt = 4, Stock = 5 };

// "Платежка", "Выписка", "Ордер", "Долг"; "Склад" for a stock document and
// any other value.
const char* FoundKindName(Byte type);

// What the user asks for: a criterion counts only while its flag is set.
struct DocumentQuery {
  Date start, end;                  // both inclusive
  Byte useNumber = 0;
  Long numberFrom = 1, numberTo = 99999;
  Byte useEnterprise = 0;
  Long enterprise = 0;              // CL2:NOMER
  Byte useClient = 0;
  Long client = 0;                  // CLI:NOMER
  Byte useKind = 0;
  Long kind = 0;                    // VID:NUMBER
  Byte useAmount = 0;
  Decimal amountFrom = Decimal::fromUnits(1, 2), amountTo = Decimal::fromUnits(999999900, 2);
  Byte posting = 1;                 // 1 all, 2 posted only, 3 not posted only
  Byte useGoods = 0;                // stock documents with a line of this goods item only
  Long goods = 0;                   // TOV:NUMBER
};

// Empties this thread's open WorkFile (Plat, Bank, Kass, Fall, Shet and
// Spisok open too) and writes a row for every document
// the query finds: the four payment tables by date (unless the goods item
// is asked for), then the stock documents by the years of the period.
// `progress` is told the rows written every 100 rows. The rows written;
// -1 when the file could not be emptied or a row not written (the file is
// then left empty: part of what the query found is not what it found).
long SearchDocuments(const DocumentQuery& query, const std::function<void(long rows)>& progress = {});

// The window; its parameter is the storage kind ("1" to "4"), which the
// payment order's form is given.
void Browse_Request(const ThreadParams& params);

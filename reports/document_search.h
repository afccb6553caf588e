#pragma once
// The search of documents of all five kinds (Browse_Request): a period and
// criteria find payment orders, bank statements, cash orders, debts and
// stock documents into this thread's work file, one row each, which the
// window lists by kind and the register of found documents prints.

#include <functional>

#include "platform/runtime/date.h"
#include "platform/runtime/decimal.h"
#include "platform/runtime/text.h"
#include "platform/runtime/thread.h"
#include "platform/store/schema.h"

class TableFile;

// The kinds of document a row stands for (FND:TYPE).
enum class FoundKind : Byte { PaymentOrder = 1, Statement = 2, CashOrder = 3, Debt = 4, Stock = 5 };

// A document found, a row of the work file (WorkFileName): what the list
// shows and what reaches the document again, each value in a field of its
// kind. Nothing else: a row of the shared work table cost binding forty
// columns a document.
struct FoundDocumentRecord {
  Byte TYPE{};         // the document's kind (FoundKind)
  Long NUMBER{};       // its record number, which its kind's unique key finds
  Long NOMER{};        // its own number
  Date DATEX{};        // its date
  Long PAY{};          // own enterprise: CL2:NOMER
  Long POTREB{};       // counterparty: CLI:NOMER
  Long VID{};          // activity kind: VID:NUMBER
  Dec<15, 2> SUMMA{};  // amount
  Byte SPISANO{};      // 1 = posted; a payment order once it passed through the bank
  Byte ACTIONX{};      // 1 expense, 2 receipt; a payment order is an expense
  // the purpose of a payment order, the note of a statement or a debt, the
  // basis of a cash order or a stock document
  Text<120> REMARK{};
};

namespace FND {
enum Field : int { TYPE, NUMBER, NOMER, DATEX, PAY, POTREB, VID, SUMMA, SPISANO, ACTIONX, REMARK };
}  // namespace FND

// Declared without a file: it lives in a work file.
extern const TableDesc FoundDocumentTable;

// "Платежка", "Выписка", "Ордер", "Долг"; "Склад" for a stock document and
// any other value.
const char* FoundKindName(Byte type);

// What the user asks for: a criterion counts only while its flag is set.
struct DocumentQuery {
  Date start, end;  // both inclusive
  Byte useNumber = 0;
  Long numberFrom = 1, numberTo = 99999;
  Byte useEnterprise = 0;
  Long enterprise = 0;  // CL2:NOMER
  Byte useClient = 0;
  Long client = 0;  // CLI:NOMER
  Byte useKind = 0;
  Long kind = 0;  // VID:NUMBER
  Byte useAmount = 0;
  Decimal amountFrom = Decimal::fromUnits(1, 2), amountTo = Decimal::fromUnits(999999900, 2);
  Byte posting = 1;   // 1 all, 2 posted only, 3 not posted only
  Byte useGoods = 0;  // stock documents with a line of this goods item only
  Long goods = 0;     // TOV:NUMBER
};

// Empties `rows`, an open file of FoundDocumentTable, (Plat, Bank, Kass,
// Fall, Shet and Spisok open too) and writes a row for every document
// the query finds: the four payment tables by date (unless the goods item
// is asked for), then the stock documents by the years of the period.
// `progress` is told the rows written, in whole hundreds, as each table is
// done. The rows written;
// -1 when the file could not be emptied or a row not written (the file is
// then left empty: part of what the query found is not what it found).
long SearchDocuments(TableFile& rows, const DocumentQuery& query,
                     const std::function<void(long rows)>& progress = {});

// The window; the storage kind (1 to 4) is what the payment order's form is
// given.
void Browse_Request(int storageKind);

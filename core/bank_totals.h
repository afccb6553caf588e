#pragma once
// Totals of bank statements, debts and cash orders over a period, as their
// lists show them: receipts add, expenses subtract.

#include <cstdint>

#include "core/dict/payments.h"
#include "platform/store/table_file.h"

// How the records are walked.
enum class BankSumMode : Byte {
  ByDate = 1,          // every statement of the period, in date order
  ByActivityKind = 2,  // the statements of one activity kind in the period
};

// How a total is found. The store adds the amounts up in one pass of
// SQLite, split by direction and posting flag, which the total's rules then
// take or pass over; the walk reads every record in the key's order, and
// is what a total falls back on when the store cannot add them up.
enum class SumWay : Byte { Store, Walk };

struct BankSum {
  Decimal total;        // receipts less expenses, to the kopeck
  int32_t counted = 0;  // statements added in
  bool read = true;     // false: a record could not be read (told), the total is of part of them
};

// Adds up BAN:S1 of the statements of `bank` (a file of Bank over its
// record buffer) dated from `from` to `to` inclusive (in mode 2 those of
// one activity kind), negated for an expense (BAN:ACTIONX 1). A statement
// whose direction equals `skipDirection`, or whose posting flag equals
// `skipPosting`, is passed over: 0 as the direction passes over only
// statements without one, and a posting state that no flag holds (137)
// passes over none. The file is left in the key's order without a range;
// the walk leaves the buffer holding the last statement read, the store
// leaves it alone.
BankSum SumBankStatements(TableFile& bank, Date from, Date to, Byte skipDirection, Byte skipPosting,
                          Long activityKind, BankSumMode mode, SumWay way = SumWay::Store);

// The same over `fall` (a file of Fall over its record buffer): FAL:S1 by
// FAL:ACTIONX and FAL:PROVODKA, in FAL:BY_DATE or FAL:BY_VID order.
BankSum SumDebts(TableFile& fall, Date from, Date to, Byte skipDirection, Byte skipPosting, Long activityKind,
                 BankSumMode mode, SumWay way = SumWay::Store);

// How the cash orders are walked.
enum class KassSumMode : Byte {
  ByDate = 1,          // every order of the period, in date order
  ByPerson = 2,        // the orders of one person (KAS:LIZ) in the period
  ByActivityKind = 3,  // the orders of one activity kind in the period
};

// The same over `kass` (a file of Kass over its record buffer): KAS:SUMMA
// by KAS:ACTIONX and KAS:SPISANO, in KAS:BY_DATE order, or within the
// person or activity kind `group` in KAS:BY_LIZA or KAS:BY_VID order.
BankSum SumCashOrders(TableFile& kass, Date from, Date to, Byte skipDirection, Byte skipPosting, Long group,
                      KassSumMode mode, SumWay way = SumWay::Store);

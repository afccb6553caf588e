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

struct BankSum {
  Decimal total;        // receipts less expenses, to the kopeck
  int32_t counted = 0;  // statements added in
};

// Walks `bank` (a file of Bank over its record buffer) from `from` to `to`
// inclusive and adds up BAN:S1, negated for an expense (BAN:ACTIONX 1).
// A statement whose direction equals `skipDirection`, or whose posting flag
// equals `skipPosting`, is passed over: 0 as the direction passes over only
// statements without one, and a posting state that no flag holds (137)
// passes over none. The buffer is left holding the last statement read.
BankSum SumBankStatements(TableFile& bank, Date from, Date to, Byte skipDirection,
                          Byte skipPosting, Long activityKind, BankSumMode mode);

// The same walk over `fall` (a file of Fall over its record buffer): FAL:S1
// by FAL:ACTIONX and FAL:PROVODKA, in FAL:BY_DATE or FAL:BY_VID order.
BankSum SumDebts(TableFile& fall, Date from, Date to, Byte skipDirection, Byte skipPosting,
                 Long activityKind, BankSumMode mode);

// How the cash orders are walked.
enum class KassSumMode : Byte {
  ByDate = 1,          // every order of the period, in date order
  ByPerson = 2,        // the orders of one person (KAS:LIZ) in the period
  ByActivityKind = 3,  // the orders of one activity kind in the period
};

// The same walk over `kass` (a file of Kass over its record buffer):
// KAS:SUMMA by KAS:ACTIONX and KAS:SPISANO, in KAS:BY_DATE order, or within
// the person or activity kind `group` in KAS:BY_LIZA or KAS:BY_VID order.
BankSum SumCashOrders(TableFile& kass, Date from, Date to, Byte skipDirection, Byte skipPosting, Long group,
                      KassSumMode mode);

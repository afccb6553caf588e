#pragma once
// The bank-statement totals that the payment-order and bank-statement lists
// show, the debts' totals of the debt list and the cash orders' of the cash
// order list, with the wait cursor while they are added up.

#include "platform/runtime/date.h"
#include "platform/runtime/decimal.h"
#include "platform/store/schema.h"

// Adds up the statements of this thread's Bank from `from` to `to` into
// `total`: mode 2 those of one activity kind, then a notice of the count and
// the sum ("Итого"); any other mode every kind, in date order, silently.
// A statement whose direction equals `skipDirection` or whose posting flag
// equals `skipPosting` is passed over (see SumBankStatements).
void SumBank(Date from, Date& to, Byte skipDirection, Byte skipPosting, Long activityKind, Byte mode,
             Decimal& total);

// The same over this thread's Fall: the debts' totals of their list.
void SumFall(Date from, Date to, Byte skipDirection, Byte skipPosting, Long activityKind, Byte mode,
             Decimal& total);

// The same over this thread's Kass: mode 2 the orders of the person
// `group`, mode 3 those of the activity kind `group`, each then told in the
// notice; any other mode every order, in date order, silently.
void SumKass(Date from, Date& to, Byte skipDirection, Byte skipPosting, Long group, Byte mode,
             Decimal& total);

#pragma once
// Posting and unposting a payment document (a cash order or a bank
// statement) together with the paid sum of the stock document it pays.
//
// The paid sum of a stock document (SHE:SOPLATA) is the signed sum of its
// posted payment documents: an amount counts positive when the payment's
// direction differs from the document's (money received for an issue, paid
// for a receipt) and negative when it is the same. These two procedures are
// the only writers of that sum, so it never drifts from its payments.
//
// Both run inside a transaction their caller opened over the payment table
// and Shet: the caller clears `error` before the first call, and rolls back
// when any call set it. They never clear it, so several calls in one
// transaction add up. `toggle` is the caller's reload flag, flipped at the
// end of a call that went well.

#include <chrono>

#include "platform/runtime/decimal.h"
#include "platform/runtime/text.h"

// Flips KAS:SPISANO of the cash order in this thread's Kass buffer (as it
// was read or inserted), writes it, and moves the paid sum of the document
// named by KAS:SHET, leaving that document in the Shet buffer (cleared when
// there is none). A failed write, a document that could not be read (told),
// or a paid sum beyond its field, sets `error`; the buffer's flag is then
// put back.
void OplataKass(Byte& toggle, Byte& error);

// The same for the bank statement in this thread's Bank buffer
// (BAN:PROVODKA, BAN:S1, BAN:SHET).
void OplataBank(Byte& toggle, Byte& error);

// What came of posting or unposting a payment in a transaction of its own.
enum class PaymentPosting {
  Done,
  NoAccess,      // the transaction did not begin: nothing was written
  Outgrows,      // see PaidSumOutgrows: nothing was written
  Refused,       // a write was refused: both rolled back
  NotCommitted,  // the commit failed: both rolled back
};

// OplataKass in a transaction of its own over Kass and Shet, begun within
// `wait`, as a list posts its highlighted order; a paid sum that would
// outgrow its field is refused before anything is written, the document
// left in the Shet buffer for the refusal to name. Anything but Done leaves
// the data and the Kass buffer as they were. The transaction is over when it
// returns, so that no other copy of the program waits while the outcome is
// told.
PaymentPosting PostOrUnpostKass(Byte& toggle, std::chrono::milliseconds wait);
// The same for the bank statement in the Bank buffer (OplataBank).
PaymentPosting PostOrUnpostBank(Byte& toggle, std::chrono::milliseconds wait);

// Detaches the cash order in the Kass buffer from its stock document
// (KAS:SHET := 0) and, when the order is posted, takes its effect off the
// document's paid sum. Sets `error` when a write fails.
void DetachKass(Byte& error);
// The same for the bank statement in the Bank buffer.
void DetachBank(Byte& error);

// Whether flipping the posting of a payment of `action` and `amount`
// (posting it when `posted` is 0, unposting it otherwise) would carry the
// paid sum of the stock document `link` beyond its field: OplataKass and
// OplataBank then refuse it, and a window asks first so as to tell the
// user. Leaves the document in the Shet buffer (cleared when there is none).
bool PaidSumOutgrows(Long link, Byte action, Byte posted, const Decimal& amount);

// What a posted payment adds to the paid sum of a document of direction
// `documentAction` (1 issue, 2 receipt).
Decimal PaymentEffect(Byte paymentAction, Byte documentAction, const Decimal& amount);

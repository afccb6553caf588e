#pragma once
// Posting a stock document to stock and undoing it, without windows: the
// document is the one in this thread's Shet buffer, as the list read it.
//
// A run flips the document between posted and not posted. It moves each
// line's goods into or out of stock by its move date (a line with a date is
// reversed, one without is moved, and when undoing, a line without a date
// is left alone), marks the lines and the document, and can make the
// document's payment (a cash order or a bank statement, posted at once) or,
// when undoing, unpost and delete every payment of the document. The whole
// run is one transaction over Shet, Spisok, Tovar, Bank and Kass: other
// threads and copies see all of it or none of it.

#include <functional>
#include <vector>

#include "core/dict/payments.h"
#include "core/dict/stock.h"
#include "documents/rules/payment_vat.h"
#include "platform/runtime/date.h"
#include "platform/runtime/decimal.h"
#include "platform/runtime/text.h"

// The payments linked to the document in the Shet buffer: the posted sums
// by bank and by cash (money out counted negative), and whether any
// payment document, posted or not, names the document; `read` false when
// they could not all be read (told), the sums then being part of them.
struct DocumentPayments {
  Decimal bank = 0;
  Decimal cash = 0;
  bool exist = false;
  bool read = true;
};
DocumentPayments CurrentPayments();

// A goods item the document wants to issue more of than is free in stock.
struct ShortageRow {
  Long goods = 0;
  Decimal wanted = 0;  // the document's lines of the item added up
};

// The goods items whose lines (bound, quantity above 0) add up to more than
// the free stock (TOV:KOLVO - TOV:REZERV), in goods-number order; services
// never, items missing from the directory always.
std::vector<ShortageRow> FindShortage();

struct PostingOptions {
  Byte payment = 1;                 // when posting: 1 none, 2 a cash order, 3 a bank statement
  bool tidy = false;                // posting: delete lines of quantity 0, renumber the rest by name;
                                    // undoing: unpost and delete every payment of the document
  std::function<void()> step = {};  // once per line, for a progress bar
};

enum class PostingOutcome {
  Done,      // committed; the Shet buffer holds the document as stored
  Short,     // the settings demand stock and it does not suffice: nothing changed
  NoAccess,  // the transaction did not begin: nothing changed
  Failed,    // a write failed or a value did not fit: rolled back
};

// Runs the posting of the document in the Shet buffer. With SET:REQOST set,
// an issue being posted is checked for shortage first, inside the
// transaction, so that two copies issuing the same goods cannot both pass;
// `shortage` then receives the rows.
PostingOutcome MoveDocument(const PostingOptions& options, std::vector<ShortageRow>* shortage);

// The basis text of a payment made for the document in the Shet buffer:
// "Документ № 12 от 5.11.2007 г.", the number through `numberPicture`.
std::string PaymentBasis(const char* numberPicture);

// A payment of `amount` made for the stock document `doc` on `day`, primed
// in a cleared buffer of its table and neither stored nor posted here: the
// money goes the other way from the document's goods, between the
// document's parties, under its kind and return flag, on a basis naming
// the document in the Shet buffer (PaymentBasis(numberPicture)).
//
// A cash order also takes the document's signers, the settings' cashier and
// the person whose name is never printed, and the VAT of the part it pays
// out of the lines' `linesVat` (VatOfPayment), worked out so that it
// follows the order's amount when that changes.
void PrimeCashOrderFor(KassRecord& k, const ShetRecord& doc, Date day, const Decimal& amount,
                       const DocumentVat& linesVat, const char* numberPicture);
void PrimeStatementFor(BankRecord& b, const ShetRecord& doc, Date day, const Decimal& amount,
                       const char* numberPicture);

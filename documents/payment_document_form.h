#pragma once
// What the forms of payment documents (bank statements, debts, cash
// orders, payment orders) do alike: a posted document is only shown, and
// the two parties it names are kept as the form shows them. Each form lays
// its fields and the parties' cards out its own way.

#include <functional>
#include <utility>

#include "core/dict/setup.h"
#include "platform/runtime/date.h"
#include "platform/runtime/text.h"
#include "platform/ui/record_form.h"

// A posted document is only ever shown, until its list unposts it; a
// delete of one is refused with `refusal`.
void ShowPostedOnly(ui::RecordForm& form, bool posted,
                    const char* refusal = " Нельзя удалять документ с проводкой !");

// A document being inserted, as its form takes it (a bank statement or a
// debt): one the list left with year 0 is new, so it is a receipt of
// nothing on `workDate` between the settings' enterprise on both sides,
// under the settings' activity kind, paying no stock document; a copy, or
// a statement primed for a stock document's payment, keeps its values.
// Either way it is not posted.
template <class R>
void PrimeInsertedDocument(R& d, const SetUpRecord& set, Date workDate) {
  if (d.YEAR == 0) {
    d.PAY = d.POTREB = set.PAY;
    d.DATEX = workDate;
    d.VID = set.VID;
    d.S1 = Decimal(0);
    d.YEAR = d.DATEX.year();
    d.ACTIONX = 2;
    d.SHET = 0;
  }
  d.PROVODKA = 0;
}

// The two parties a payment document names by number: the own enterprise
// (its card in the Clients2 buffer) and the counterparty (in the Clients
// buffer), each chosen from the counterparty list or typed in. A
// counterparty in the blacklist never stays on the document, however its
// number came there.

class DocumentParties {
 public:
  struct Options {
    const char* blacklisted;  // the notice of a refused counterparty
    // A viewed document opens no counterparty list.
    bool locked = false;
    // Takes another enterprise onto the document; by default its number
    // only.
    std::function<void(Long)> ownChosen = {};
  };
  // `own` and `partner` are the document's fields of the numbers.
  DocumentParties(Long& own, Long& partner, Options o) : own_(own), partner_(partner), o_(std::move(o)) {}

  // Both cards as the numbers name them; a missing one shows blank.
  void fetch() const;
  void refuseBlacklisted();
  // The counterparty list as a picker, at the party named now; true when
  // one was chosen.
  bool choosePartner();
  bool chooseOwn();
  // Another enterprise on the document, its card shown.
  void takeOwn(Long number);
  // The settings' enterprise, once the user agrees; true when it was taken.
  bool takeDefaultOwn(Long number);
  // A number typed in: one that is no counterparty's opens the list, and
  // the entry keeps the focus when nothing was chosen there.
  void typed(bool ownParty, ui::Control& entry);

 private:
  Long& own_;
  Long& partner_;
  Options o_;
};

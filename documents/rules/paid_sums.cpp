#include "documents/rules/paid_sums.h"

#include "core/fetch_by_number.h"
#include "core/tables.h"
#include "core/toggle_flag.h"
#include "documents/rules/exchange_format.h"
#include "platform/store/transaction.h"

namespace {

// Reads document `link` into the Shet buffer: Ok, NotFound (the buffer
// cleared) when there is none, or the failure of the read, told: a payment
// posted past a document taken for none would leave its paid sum behind.
Status readDocument(Long link) {
  auto& shet = Shet();
  const Status s = link != 0 ? LookUpByNumber(shet, link) : Status::NotFound;
  if (s != Status::Ok) shet.clear();
  return s;
}

// The document in the Shet buffer with the effect of a payment of `action`
// and `amount` added to its paid sum; false when the sum does not fit.
bool addPayment(ShetRecord& doc, Byte action, const Decimal& amount) {
  doc.SOPLATA = Decimal(doc.SOPLATA) + PaymentEffect(action, doc.ACTIONX, amount);
  return exchange::DecimalsFit(&doc, ShetTable);
}

// Adds the effect of a payment of `action` and `amount` to the paid sum of
// document `link`; a missing document changes nothing. Leaves the document
// in the Shet buffer (cleared when there is none). False when the sum would
// not fit, the document could not be read or the write failed.
bool movePaidSum(Long link, Byte action, const Decimal& amount) {
  if (const Status s = readDocument(link); s != Status::Ok) return s == Status::NotFound;
  auto& shet = Shet();
  const ShetRecord before = shet.rec;
  if (!addPayment(shet.rec, action, amount) || shet.update() != Status::Ok) {
    shet.rec = before;
    return false;
  }
  return true;
}

template <class R>
void post(Table<R>& payment, Byte& posted, Long link, Byte action, const Decimal& amount, Byte& toggle,
          Byte& error) {
  ToggleFlag(posted);
  if (payment.update() != Status::Ok) {
    ToggleFlag(posted);
    error = 1;
    return;
  }
  if (!movePaidSum(link, action, posted != 0 ? amount : -amount)) {
    error = 1;
    return;
  }
  ToggleFlag(toggle);
}

template <class R>
void detach(Table<R>& payment, Long& link, Byte posted, Byte action, const Decimal& amount, Byte& error) {
  const Long was = link;
  link = 0;
  if (payment.update() != Status::Ok) {
    link = was;
    error = 1;
    return;
  }
  if (posted != 0 && !movePaidSum(was, action, -amount)) error = 1;
}

template <class R, class Outgrows>
PaymentPosting postAlone(Table<R>& payment, Outgrows outgrows, void (*oplata)(Byte&, Byte&), Byte& toggle,
                         std::chrono::milliseconds wait) {
  Transaction tx({&payment.file(), &Shet().file()}, wait);
  if (!tx.started()) return PaymentPosting::NoAccess;
  if (outgrows(payment.rec)) return PaymentPosting::Outgrows;
  const R before = payment.rec;
  Byte error = 0;
  oplata(toggle, error);
  const PaymentPosting outcome = error != 0                  ? PaymentPosting::Refused
                                 : tx.commit() != Status::Ok ? PaymentPosting::NotCommitted
                                                             : PaymentPosting::Done;
  if (outcome != PaymentPosting::Done) payment.rec = before;
  return outcome;
}

}  // namespace

bool PaidSumOutgrows(Long link, Byte action, Byte posted, const Decimal& amount) {
  if (readDocument(link) != Status::Ok) return false;
  ShetRecord after = Shet().rec;
  return !addPayment(after, action, posted == 0 ? amount : -amount);
}

Decimal PaymentEffect(Byte paymentAction, Byte documentAction, const Decimal& amount) {
  return paymentAction == documentAction ? -amount : amount;
}

void OplataKass(Byte& toggle, Byte& error) {
  auto& kass = Kass();
  post(kass, kass.rec.SPISANO, kass.rec.SHET, kass.rec.ACTIONX, kass.rec.SUMMA, toggle, error);
}

void OplataBank(Byte& toggle, Byte& error) {
  auto& bank = Bank();
  post(bank, bank.rec.PROVODKA, bank.rec.SHET, bank.rec.ACTIONX, bank.rec.S1, toggle, error);
}

PaymentPosting PostOrUnpostKass(Byte& toggle, std::chrono::milliseconds wait) {
  auto outgrows = [](const KassRecord& k) { return PaidSumOutgrows(k.SHET, k.ACTIONX, k.SPISANO, k.SUMMA); };
  return postAlone(Kass(), outgrows, OplataKass, toggle, wait);
}

PaymentPosting PostOrUnpostBank(Byte& toggle, std::chrono::milliseconds wait) {
  auto outgrows = [](const BankRecord& b) { return PaidSumOutgrows(b.SHET, b.ACTIONX, b.PROVODKA, b.S1); };
  return postAlone(Bank(), outgrows, OplataBank, toggle, wait);
}

void DetachKass(Byte& error) {
  auto& kass = Kass();
  detach(kass, kass.rec.SHET, kass.rec.SPISANO, kass.rec.ACTIONX, kass.rec.SUMMA, error);
}

void DetachBank(Byte& error) {
  auto& bank = Bank();
  detach(bank, bank.rec.SHET, bank.rec.PROVODKA, bank.rec.ACTIONX, bank.rec.S1, error);
}

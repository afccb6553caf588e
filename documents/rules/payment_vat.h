#pragma once
// The VAT a payment of a stock document carries: the document's VAT in the
// share of the document's total that the payment pays, rate by rate.
//
// A payment of part of a document carries that part of its VAT, not all of
// it, and a document whose lines are at two rates has no one rate that its
// payment's VAT is at: what is printed names a rate only when there is one.

#include <map>
#include <optional>

#include "core/dict/stock.h"
#include "platform/runtime/decimal.h"

// The VAT of a stock document's lines by rate; lines without VAT left out.
class DocumentVat {
 public:
  void add(const Decimal& rate, const Decimal& vat);
  void add(const SpisokRecord& line) { add(line.NDS, line.SUM_NDS); }

  const std::map<Decimal, Decimal>& byRate() const { return byRate_; }
  Decimal whole() const;
  // The rate of all the VAT, when it is at one.
  std::optional<Decimal> soleRate() const;

 private:
  std::map<Decimal, Decimal> byRate_;
};

// The VAT of the lines of the stock document numbered `document`, read
// through this thread's Spisok; nothing when they could not all be read
// (told): the VAT of part of them would pass for the document's.
std::optional<DocumentVat> ReadDocumentVat(Long document);

struct PaymentVat {
  Decimal vat = 0;                    // to the kopeck
  std::map<Decimal, Decimal> byRate;  // its parts, adding up to `vat` exactly
  std::optional<Decimal> rate;        // the one rate, when the document has one
};

// The VAT of a payment of `amount` against a document of `total` whose
// lines hold `document`: all of it for the whole total or more, none for
// nothing, else the whole VAT in the payment's share rounded to the kopeck,
// its kopecks shared out among the rates by their exact shares (the largest
// remainders take the kopecks the truncated shares leave over).
PaymentVat VatOfPayment(const DocumentVat& document, const Decimal& total, const Decimal& amount);

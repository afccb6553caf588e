#include "documents/rules/payment_vat.h"

#include <algorithm>
#include <vector>

#include "core/tables.h"
#include "platform/store/walk_end.h"

namespace {

using Units = Decimal::Units;

Units kopecks(const Decimal& v) { return v.withScale(2).units(); }
Decimal money(Units kopecks) { return Decimal::fromUnits(kopecks, 2); }

// n ÷ d rounded half away from zero; d above 0.
Units roundedQuotient(Units n, Units d) {
  const Units whole = n / d, rest = n % d;
  if (2 * (rest < 0 ? -rest : rest) >= d) return whole + (n < 0 ? -1 : 1);
  return whole;
}

}  // namespace

void DocumentVat::add(const Decimal& rate, const Decimal& vat) {
  if (vat.isZero()) return;
  Decimal& sum = byRate_[rate];
  sum += vat;
  if (sum.isZero()) byRate_.erase(rate);
}

Decimal DocumentVat::whole() const {
  Decimal sum = 0;
  for (const auto& [rate, vat] : byRate_) sum += vat;
  return sum;
}

std::optional<Decimal> DocumentVat::soleRate() const {
  if (byRate_.size() != 1) return std::nullopt;
  return byRate_.begin()->first;
}

std::optional<DocumentVat> ReadDocumentVat(Long document) {
  DocumentVat vat;
  auto& spisok = Spisok();
  spisok.clear();
  spisok.rec.NUMBER = document;
  TableFile& lines = spisok.file();
  if (spisok.useFile() != Status::Ok) return std::nullopt;
  lines.setOrder(SPI::BY_NUMBER);
  lines.setRange(1);
  Status s;
  while ((s = lines.next()) == Status::Ok) vat.add(spisok.rec);
  if (!walkEnded(lines, s)) return std::nullopt;
  return vat;
}

PaymentVat VatOfPayment(const DocumentVat& document, const Decimal& total, const Decimal& amount) {
  PaymentVat p;
  p.rate = document.soleRate();
  if (amount.sign() <= 0 || total.sign() <= 0) return p;
  if (amount >= total) {
    p.vat = document.whole();
    p.byRate = document.byRate();
    return p;
  }
  // In kopecks: each rate's exact share is vat × a / t.
  const Units a = kopecks(amount), t = kopecks(total);
  const Units wanted = roundedQuotient(kopecks(document.whole()) * a, t);
  struct Part {
    Decimal rate;
    Units kopecks, remainder;
  };
  std::vector<Part> parts;
  Units given = 0;
  for (const auto& [rate, vat] : document.byRate()) {
    const Units exact = kopecks(vat) * a;
    parts.push_back({rate, exact / t, exact % t});
    given += exact / t;
  }
  // What the truncated shares leave over (fewer kopecks than there are
  // rates) goes a kopeck each to the largest remainders, or is taken a
  // kopeck each from the smallest.
  Units left = wanted - given;
  std::stable_sort(parts.begin(), parts.end(), [&](const Part& x, const Part& y) {
    return left >= 0 ? x.remainder > y.remainder : x.remainder < y.remainder;
  });
  for (Part& part : parts) {
    if (left == 0) break;
    part.kopecks += left > 0 ? 1 : -1;
    left += left > 0 ? -1 : 1;
  }
  p.vat = money(wanted);
  for (const Part& part : parts)
    if (part.kopecks != 0) p.byRate[part.rate] = money(part.kopecks);
  return p;
}

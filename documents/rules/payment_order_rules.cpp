#include "documents/rules/payment_order_rules.h"

#include <cstdlib>

#include "core/pay_amount.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/picture.h"

namespace {

// Where each indicator stands in CODNU (0-based) and how wide it is.
template <int N>
void unpack(const Text<250>& codnu, size_t at, Text<N>& slot) {
  slot.setBytes(codnu.bytes().substr(at, size_t(N)));
}
template <int N>
void pack(const Text<N>& slot, size_t at, std::string& bytes) {
  bytes.replace(at, size_t(N), slot.bytes());
}

constexpr const char* kCodes[] = {"Д1", "Д2", "Д3", "МС", "КВ", "ПЛ", "ГД"};

bool digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

int number(std::string_view s) { return std::atoi(std::string(s).c_str()); }

std::string clippedLeft(std::string s) {
  size_t first = s.find_first_not_of(' ');
  return std::string(
      clipBlanks(first == std::string::npos ? std::string_view() : std::string_view(s).substr(first)));
}

}  // namespace

TaxIndicators UnpackTaxIndicators(const Text<250>& codnu) {
  TaxIndicators t;
  unpack(codnu, 0, t.budgetCode);
  unpack(codnu, 40, t.okato);
  unpack(codnu, 80, t.basis);
  unpack(codnu, 90, t.period);
  unpack(codnu, 110, t.documentNumber);
  unpack(codnu, 140, t.documentDate);
  unpack(codnu, 160, t.paymentType);
  return t;
}

void PackTaxIndicators(const TaxIndicators& t, Text<250>& codnu) {
  std::string bytes(codnu.bytes());
  pack(t.budgetCode, 0, bytes);
  pack(t.okato, 40, bytes);
  pack(t.basis, 80, bytes);
  pack(t.period, 90, bytes);
  pack(t.documentNumber, 110, bytes);
  pack(t.documentDate, 140, bytes);
  pack(t.paymentType, 160, bytes);
  codnu.setBytes(bytes);
}

std::string TaxPeriodCode(int kind) { return kCodes[kind >= 1 && kind <= 7 ? kind - 1 : 0]; }

TaxPeriod ReadTaxPeriod(std::string_view text, Date orderDate, Date workDate) {
  const Date from = orderDate ? orderDate : workDate;
  TaxPeriod p;
  p.year = from.year();
  p.month = from.month();
  p.quarter = (p.month - 1) / 3 + 1;
  p.half = p.month <= 6 ? 1 : 2;
  // Positions are characters: the indicator is compared in the code page
  // it is stored in, one byte a character.
  const std::string t = toCp1251(clipBlanks(text));
  if (t.size() >= 6 && t[2] == '.' && t[5] == '.') {
    const int n = digits(t.substr(3, 2)) ? number(t.substr(3, 2)) : 1;
    if (t.size() >= 10 && digits(t.substr(6, 4))) p.year = number(t.substr(6, 4));
    const std::string code = t.substr(0, 2);
    int kind = 0;
    for (int k = 1; k <= 7; ++k)
      if (code == toCp1251(kCodes[k - 1])) kind = k;
    p.kind = kind == 0 ? 1 : kind;
    if (kind >= 1 && kind <= 4) p.month = n;
    if (kind == 5) p.quarter = n;
    if (kind == 6) p.half = n;
  }
  if (p.year < 2000 || p.year > 2099) p.year = workDate.year();
  if (p.month < 1 || p.month > 12) p.month = workDate.month();
  if (p.quarter < 1 || p.quarter > 4) p.quarter = 1;
  if (p.half < 1 || p.half > 2) p.half = 1;
  if (p.kind < 1 || p.kind > 7) p.kind = 1;
  return p;
}

std::string TaxPeriodText(const TaxPeriod& p) {
  const int n = p.kind <= 4 ? p.month : p.kind == 5 ? p.quarter : p.kind == 6 ? p.half : 0;
  return TaxPeriodCode(p.kind) + "." + format(Decimal(n), "n02") + "." + format(Decimal(p.year), "n04");
}

std::string VatSentence(const Decimal& amount, const Decimal& rate, int format) {
  if (rate.isZero()) return "Без НДС";
  const Decimal vat = Decimal::divide(amount * rate, Decimal(100) + rate, 2);
  return "В том числе НДС: " + clippedLeft(::format(rate, "n_7~ %~")) + " на сумму " +
         clippedLeft(FormatPayAmount(vat, format)) + " руб.";
}

std::optional<std::string> AppendToPurpose(std::string_view purpose, std::string_view sentence) {
  std::string out(clipBlanks(purpose));
  if (!out.empty() && out.back() != '\n') out += "\r\n";
  out += clipBlanks(sentence);
  if (utf8Length(out) > size_t(Text<250>::kSize)) return std::nullopt;
  return out;
}

bool AmountFitsOrder(const Decimal& amount) {
  return amount.rounded(2).abs() < Decimal::fromUnits(pow10Units(13), 2);
}

void PrimeNewOrder(PlatRecord& o, const SetUpRecord& s, Date workDate) {
  const Date date = workDate + s.INCRIMENT_DATE;
  if (o.YEAR == 0) {
    o.PAY = s.PAY;
    o.QU1 = s.QU;
    o.DATEX = date;
    o.SR1 = s.FLAGSROK != 0 ? date : Date();
    o.POTREB = s.PAY;
    o.CHEM_VID = s.CHEM_VID;
    o.S1 = Decimal(0);
    o.KE = Byte(s.KE & 0xff);
    o.NOCHEM = s.NOPRINTVP;
    o.STATUS = s.STATUS;
    o.VID = s.VID;
  } else {
    const int distance = o.SR1 ? o.SR1 - o.DATEX : 0;
    o.DATEX = date;
    if (o.SR1) o.SR1 = date + distance;
  }
  o.YEAR = o.DATEX.year();
  o.D_BANK = Date();
}

std::string OrderDateText(Date date) { return clippedLeft(format(date, "d6.b")); }

std::string StatementBasis(const PlatRecord& o) {
  return "На основании № " + clippedLeft(format(Decimal(o.NOMER), "n_6b")) + " от " + OrderDateText(o.DATEX) +
         " г.";
}

BankRecord StatementOfOrder(const PlatRecord& o, Date passed) {
  BankRecord b;
  b.DATEX = passed;
  b.YEAR = passed.year();
  b.NOMER = o.NOMER;
  b.PAY = o.PAY;
  b.POTREB = o.POTREB;
  b.VID = o.VID;
  b.ACTIONX = 1;
  b.PROVODKA = 0;
  b.S1 = o.S1.value();
  b.REMARK = std::string(utf8Left(StatementBasis(o), 120));
  return b;
}

std::optional<Decimal> SumOrders(TableFile& plat, Date from, Date to, bool unpassedOnly) {
  auto& o = *static_cast<PlatRecord*>(plat.record());
  plat.clearBuffer();
  o.DATEX = from;
  PlatRecord high = o;
  high.DATEX = to;
  plat.setOrder(unpassedOnly ? PLA::BY_BANK : PLA::BY_DATE);
  plat.setRange(unpassedOnly ? 1 : 0, &o, &high);
  Decimal total;
  const Status s = plat.sumInRange(PLA::S1, total);
  plat.clearRange();
  if (s != Status::Ok) return std::nullopt;
  return total.withScale(2);
}

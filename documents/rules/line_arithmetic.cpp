#include "documents/rules/line_arithmetic.h"

#include "core/tables.h"

namespace {

constexpr int kMoney = 2;
// Intermediate quotients carry more places than any step rounds to.
constexpr int kQuotient = 10;

int pricePlaces(Byte setPrice) {
  switch (setPrice) {
    case 1: return 2;
    case 2: return 3;
    default: return 4;
  }
}

}  // namespace

void CalcSpisok(SpisokRecord& line, const SetUpRecord& settings, Byte kind, const Decimal& factor) {
  CalcSpisokByRatio(line, settings, kind == 0 ? factor : Decimal(1), 1);
}

void CalcSpisokByRatio(SpisokRecord& line, const SetUpRecord& settings, const Decimal& times,
                       const Decimal& per) {
  const bool ratio = !per.isZero();
  const int p = pricePlaces(settings.SETPRICE);
  auto scaled = [&](const Decimal& v, int places) {
    return ratio ? Decimal::divide(v * times, per, places) : v.rounded(places);
  };

  line.PRICE = scaled(line.PRICE, p);
  if (line.CALC == 1) {
    // Every sum was typed by hand: only scaled and re-rounded.
    line.PR_WO = scaled(line.PR_WO, p);
    line.SUMMA = scaled(line.SUMMA, kMoney);
    line.SUMMA_WO = scaled(line.SUMMA_WO, kMoney);
    line.SUM_NDS = scaled(line.SUM_NDS, kMoney);
    line.SUMMASNDS = scaled(line.SUMMASNDS, kMoney);
    line.VSEGONDS = scaled(line.VSEGONDS, kMoney);
    return;
  }

  const Decimal quantity = line.KOLVO;
  const Decimal rate = line.NDS;
  const Decimal price = Decimal(line.PRICE).rounded(p);
  line.PRICE = price;
  const Decimal sum = (quantity * price).rounded(kMoney);
  line.SUMMA = sum;
  // The VAT share of a price or sum that includes it: v × N / (100 + N).
  auto included = [&](const Decimal& v) { return Decimal::divide(v * rate, rate + 100, kQuotient); };

  switch (line.CALC) {
    case 2:
      line.PR_WO = price.rounded(p);
      line.SUMMA_WO = sum;
      break;
    case 3: {
      const Decimal withoutVat = (price - included(price)).rounded(p);
      line.PR_WO = withoutVat;
      line.SUMMA_WO = (quantity * withoutVat).rounded(kMoney);
      break;
    }
    case 4: {
      const Decimal sumWithoutVat = (sum - included(sum)).rounded(kMoney);
      line.SUMMA_WO = sumWithoutVat;
      // A line without a quantity has no price per unit.
      line.PR_WO = quantity.isZero() ? Decimal(0) : Decimal::divide(sumWithoutVat, quantity, p);
      break;
    }
    default: break;  // an unknown method keeps the prices and sums without VAT it has
  }

  const Decimal vat = line.CALC == 2 ? Decimal::divide(sum * rate, 100, kMoney)
                                     : (sum - Decimal(line.SUMMA_WO)).rounded(kMoney);
  line.SUM_NDS = vat;
  const Decimal withVat = (line.CALC == 2 ? sum + vat : sum).rounded(kMoney);
  line.SUMMASNDS = withVat;
  line.VSEGONDS = withVat;
}

void SumNDS(ShetRecord& document, const SpisokRecord& line, Byte mode) {
  if (mode == 1) {
    document.S1 = document.S2 = document.S3 = document.S4 = document.S5 = document.S6 = 0;
    document.CALCREC = 0;
    return;
  }
  if (mode != 2) return;
  const Decimal rate = line.NDS;
  document.S1 = Decimal(document.S1) + Decimal(line.VSEGONDS);
  // The basic rate as it stood in each year (18 % to 2018, 20 % to 2025,
  // 22 % from 2026) lands in one bucket: the books print them as one.
  if (rate == 22 || rate == 20 || rate == 18) {
    document.S2 = Decimal(document.S2) + Decimal(line.SUMMA_WO);
    document.S3 = Decimal(document.S3) + Decimal(line.SUM_NDS);
  } else if (rate == 10) {
    document.S4 = Decimal(document.S4) + Decimal(line.SUMMA_WO);
    document.S5 = Decimal(document.S5) + Decimal(line.SUM_NDS);
  } else if (rate.isZero()) {
    document.S6 = Decimal(document.S6) + Decimal(line.VSEGONDS);
  }
  document.CALCREC += 1;
}

bool VatRateHasBucket(const Decimal& rate) {
  return rate == 22 || rate == 20 || rate == 18 || rate == 10 || rate.isZero();
}

Decimal PriceWithoutAddedVat(const Decimal& price, Byte calc, const Decimal& rate) {
  return calc == 2 ? price - Decimal::divide(price * rate, rate + 100, kQuotient) : price;
}

void CalcSpisok(Byte kind, const Decimal& factor) { CalcSpisok(Spisok().rec, SetUp().rec, kind, factor); }

void SumNDS(Byte mode) { SumNDS(Shet().rec, Spisok().rec, mode); }

namespace {

template <int D, int P>
bool fits(const Dec<D, P>& v) {
  const Decimal::Units limit = pow10Units(D);
  return v.units() < limit && v.units() > -limit;
}

template <int D, int P>
void check(std::optional<FieldOverflow>& out, const char* field, const Dec<D, P>& v) {
  if (!out && !fits(v)) out = FieldOverflow{field, v.value()};
}

}  // namespace

std::optional<FieldOverflow> LineOverflow(const SpisokRecord& l) {
  std::optional<FieldOverflow> out;
  check(out, "Количество", l.KOLVO);
  check(out, "Цена", l.PRICE);
  check(out, "Цена без НДС", l.PR_WO);
  check(out, "Сумма", l.SUMMA);
  check(out, "Сумма без НДС", l.SUMMA_WO);
  check(out, "Ставка НДС", l.NDS);
  check(out, "Сумма НДС", l.SUM_NDS);
  check(out, "Всего", l.SUMMASNDS);
  check(out, "Всего", l.VSEGONDS);
  return out;
}

std::optional<FieldOverflow> TotalsOverflow(const ShetRecord& d) {
  std::optional<FieldOverflow> out;
  check(out, "Сумма документа", d.S1);
  check(out, "Сумма без НДС по ставке 20 %", d.S2);
  check(out, "НДС по ставке 20 %", d.S3);
  check(out, "Сумма без НДС по ставке 10 %", d.S4);
  check(out, "НДС по ставке 10 %", d.S5);
  check(out, "Сумма по ставке 0 %", d.S6);
  return out;
}

std::string OverflowText(const FieldOverflow& o) {
  return " Значение " + o.value.toString() + " не помещается в поле \"" + o.field + "\" !";
}

#include "documents/rules/picked_goods.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "core/fetch_by_number.h"
#include "core/tables.h"
#include "platform/store/transaction.h"
#include "platform/store/view_reader.h"

namespace {

using namespace std::chrono_literals;

constexpr int kQuantityPlaces = 3, kPricePlaces = 4, kMoney = 2;

// Whether `v` fits a field dec(15,2), as the picked sums and total are kept.
bool fitsMoney(const Decimal& v) {
  const Dec<15, kMoney> field = v;
  const Decimal::Units limit = pow10Units(15);
  return field.units() < limit && field.units() > -limit;
}

}  // namespace

const PickedGoods::Entry* PickedGoods::find(Long goods) const {
  auto it = entries_.find(goods);
  return it == entries_.end() ? nullptr : &it->second;
}

void PickedGoods::pick(Long goods, const Decimal& quantity, const Decimal& price) {
  const Decimal q = quantity.withScale(kQuantityPlaces);
  if (q.isZero()) {
    entries_.erase(goods);
    return;
  }
  auto [it, added] = entries_.try_emplace(goods, Entry{.goods = goods});
  if (added) it->second.order = ++counter_;
  it->second.quantity = q;
  it->second.price = price.withScale(kPricePlaces);
}

Decimal PickedSum(const PickedGoods::Entry& e) { return (e.quantity * e.price).rounded(kMoney); }

Decimal PickedGoods::total() const {
  Decimal sum = Decimal::fromUnits(0, kMoney);
  for (const auto& [goods, e] : entries_) sum += PickedSum(e);
  return sum;
}

std::vector<PickedGoods::Entry> PickedGoods::inPickOrder() const {
  std::vector<Entry> out;
  out.reserve(entries_.size());
  for (const auto& [goods, e] : entries_) out.push_back(e);
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
  return out;
}

SpisokRecord PickedLine(const PickedGoods::Entry& e, const TovarRecord& t, std::string_view unit,
                        Long document, const SetUpRecord& settings) {
  SpisokRecord l{};
  l.NUMBER = document;
  l.TOVAR = e.goods;
  l.KOLVO = e.quantity;
  l.NAME = t.NAME.str();
  l.COUNTRY = t.COUNTRY.str();
  l.CALC = t.CALC;
  l.TD = t.TD.str();
  l.NDS = Decimal(t.NDS);
  l.EDINIZA = std::string(unit);
  l.PRICE = PriceWithoutAddedVat(e.price, l.CALC, l.NDS)
                .rounded(settings.SETPRICE == 1   ? 2
                         : settings.SETPRICE == 2 ? 3
                                                  : 4);
  CalcSpisok(l, settings, 1, 1);
  return l;
}

std::optional<FieldOverflow> PickOverflow(const PickedGoods& picks, const ShetRecord& document,
                                          const std::vector<SpisokRecord>& lines) {
  try {
    for (const PickedGoods::Entry& e : picks.inPickOrder())
      if (const Decimal sum = PickedSum(e); !fitsMoney(sum)) return FieldOverflow{"Стоимость", sum};
    if (const Decimal total = picks.total(); !fitsMoney(total)) return FieldOverflow{"Сумма выписки", total};
    ShetRecord totals = document;
    for (const SpisokRecord& l : lines) {
      if (auto o = LineOverflow(l)) return o;
      SumNDS(totals, l, 2);
    }
    return TotalsOverflow(totals);
  } catch (const std::overflow_error&) {
    return FieldOverflow{"Сумма документа", Decimal(0)};
  }
}

PickWriteResult WritePickedLines(const PickedGoods& picks, Long document, const SetUpRecord& settings,
                                 const std::function<void()>& step) {
  auto& spisok = Spisok();
  auto& goods = Tovar();
  auto& units = Ediniza();
  Transaction tx({&spisok.file()}, 5s);
  if (!tx.started()) return {PickWrite::NoAccess};

  // The document's totals as its stored lines make them now.
  ShetRecord totals{};
  SumNDS(totals, {}, 1);
  {
    ViewReader stored(spisok.file());
    spisok.clear();
    spisok.rec.NUMBER = document;
    stored.order(SPI::BY_NUMBER).range(1);
    if (stored.open() != Status::Ok) return {PickWrite::Failed};
    while (stored.next()) SumNDS(totals, spisok.rec, 2);
    if (stored.status() != Status::Ok && stored.status() != Status::EndOfFile) return {PickWrite::Failed};
  }
  spisok.clear();
  spisok.rec.NUMBER = document;
  int64_t last = 0;
  if (spisok.file().highest(SPI::BY_NUMBER, 1, last) != Status::Ok) return {PickWrite::Failed};

  std::vector<SpisokRecord> lines;
  for (const PickedGoods::Entry& e : picks.inPickOrder()) {
    // An item gone since it was picked leaves no line; one that could not
    // be read (told) would leave the document short of it, or its line
    // without its unit.
    const Status item = LookUpByNumber(goods, e.goods);
    if (item == Status::NotFound) continue;
    if (item != Status::Ok) return {PickWrite::Failed};
    units.clear();
    const Status unitRead = goods.rec.ED != 0 ? LookUpByNumber(units, goods.rec.ED) : Status::NotFound;
    if (unitRead != Status::Ok && unitRead != Status::NotFound) return {PickWrite::Failed};
    const bool unit = unitRead == Status::Ok;
    try {
      lines.push_back(
          PickedLine(e, goods.rec, unit ? units.rec.NAME.str() : std::string(), document, settings));
    } catch (const std::overflow_error&) {
      return {PickWrite::TooLarge, FieldOverflow{"Сумма", Decimal(0)}};
    }
  }
  if (auto o = PickOverflow(picks, totals, lines)) return {PickWrite::TooLarge, o};

  for (SpisokRecord& l : lines) {
    l.NPP = Long(++last);
    spisok.rec = l;
    if (spisok.tryInsert() != Status::Ok) return {PickWrite::Failed};
    if (step) step();
  }
  if (tx.commit() != Status::Ok) return {PickWrite::Failed};
  return {};
}

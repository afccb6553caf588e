// The picked goods of a stock document: one entry per item in the order of
// first picking, replaced in place, removed by 0; exact totals; the line a
// pick becomes; and what does not fit.
#include "documents/rules/picked_goods.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/store/read_fault.h"
#include "tests/documents/rules/posting_fixture.h"

namespace {

Decimal d(const char* text) { return *Decimal::parse(text); }

std::vector<Long> order(const PickedGoods& p) {
  std::vector<Long> out;
  for (const auto& e : p.inPickOrder()) out.push_back(e.goods);
  return out;
}

TEST(PickedGoods, KeepsFirstPickOrderThroughReplacingRemovingAndClearing) {
  PickedGoods p;
  p.pick(30, 1, 10);  // C
  p.pick(10, 2, 10);  // A
  p.pick(20, 3, 10);  // B
  EXPECT_EQ(order(p), (std::vector<Long>{30, 10, 20}));
  // Picked again: the new quantity and price in the old place.
  p.pick(30, 5, d("7.5"));
  EXPECT_EQ(order(p), (std::vector<Long>{30, 10, 20}));
  EXPECT_EQ(p.find(30)->quantity, 5);
  EXPECT_EQ(p.find(30)->price, d("7.5"));
  // Picked with 0: gone, and picked again it goes to the end.
  p.pick(30, 0, 10);
  EXPECT_EQ(p.find(30), nullptr);
  EXPECT_EQ(p.positions(), 2);
  p.pick(30, 1, 10);
  EXPECT_EQ(order(p), (std::vector<Long>{10, 20, 30}));
  // Removing what was never picked changes nothing.
  p.pick(99, 0, 10);
  EXPECT_EQ(p.positions(), 3);
  // Cleared, the next pick still comes after every earlier one.
  const Long last = p.find(30)->order;
  p.clear();
  EXPECT_TRUE(p.empty());
  p.pick(10, 1, 1);
  EXPECT_GT(p.find(10)->order, last);
}

TEST(PickedGoods, TotalRoundsEachProductToTheKopeckExactly) {
  PickedGoods p;
  EXPECT_EQ(p.total(), 0);
  p.pick(1, 2, 10);
  p.pick(2, 3, 10);
  EXPECT_EQ(p.total(), 50);
  // 3 × 0.335 = 1.005 → 1.01, twice: 2.02, where rounding the sum once
  // would give 2.01 and binary floating point 1.00 for each.
  PickedGoods halves;
  halves.pick(1, 3, d("0.335"));
  halves.pick(2, 3, d("0.335"));
  EXPECT_EQ(halves.total(), d("2.02"));
  // Many small picks add up exactly.
  PickedGoods many;
  for (Long i = 1; i <= 1000; ++i) many.pick(i, d("0.001"), d("0.1"));
  EXPECT_EQ(many.total(), 0);  // each 0.0001 rounds to 0.00
  for (Long i = 1; i <= 1000; ++i) many.pick(i, 1, d("0.1"));
  EXPECT_EQ(many.total(), 100);
}

TEST(PickedGoods, TheLinesPriceLosesTheVatOnlyWhenVatIsOnTop) {
  struct Case {
    Byte calc;
    const char *rate, *picked;
    Byte setPrice;
    const char *price, *total;
  } cases[] = {
      {2, "18", "118.00", 1, "100.00", "236.00"},  // VAT on top: the picked price included it
      {3, "18", "118.00", 1, "118.00", "236.00"},  // VAT in the price stays in it
      {4, "18", "118.00", 1, "118.00", "236.00"},
      {2, "10", "100.00", 2, "90.909", "200.00"},  // to the settings' price step
      {2, "10", "100.00", 3, "90.9091", "200.00"},
      {2, "0", "118.00", 1, "118.00", "236.00"},
  };
  TovarRecord t{};
  t.NAME = "Гвозди";
  t.COUNTRY = "Китай";
  t.TD = "10130010/1";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.picked) + " method " + std::to_string(c.calc) + " at " + c.rate);
    t.CALC = c.calc;
    t.NDS = d(c.rate);
    SetUpRecord set{};
    set.SETPRICE = c.setPrice;
    const SpisokRecord l = PickedLine({.goods = 7, .quantity = 2, .price = d(c.picked)}, t, "шт", 41, set);
    EXPECT_EQ(Decimal(l.PRICE), d(c.price));
    EXPECT_EQ(Decimal(l.VSEGONDS), d(c.total));
    EXPECT_EQ(l.NUMBER, 41);
    EXPECT_EQ(l.TOVAR, 7);
    EXPECT_EQ(l.NPP, 0) << "numbered when written";
    EXPECT_EQ(l.NAME.str(), "Гвозди");
    EXPECT_EQ(l.EDINIZA.str(), "шт");
    EXPECT_EQ(l.COUNTRY.str(), "Китай");
    EXPECT_EQ(l.TD.str(), "10130010/1");
    EXPECT_TRUE(l.OKDP.isBlank());
    EXPECT_TRUE(l.D_MOVE.isNull());
  }
}

TEST(PickedGoods, AValueThatWouldNotFitIsNamed) {
  TovarRecord t{};
  t.CALC = 3;
  t.NDS = 20;
  SetUpRecord set{};
  set.SETPRICE = 1;
  auto linesOf = [&](const PickedGoods& p) {
    std::vector<SpisokRecord> out;
    for (const auto& e : p.inPickOrder()) out.push_back(PickedLine(e, t, {}, 1, set));
    return out;
  };
  ShetRecord empty{};
  // A document whose lines already total the most its field holds.
  ShetRecord full{};
  full.S1 = d("99999999999.99");
  struct Case {
    const char* name;
    const ShetRecord& document;
    const char *quantity, *price;
    const char* field;  // nullptr: fits
  } cases[] = {
      {"Fits", empty, "1000", "1000.00", nullptr},
      {"LineSum", empty, "99999999", "99999999999.00", "Стоимость"},
      {"DocumentTotal", full, "1", "0.01", "Сумма документа"},
      {"FullButNothingAdded", full, "1", "0", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PickedGoods p;
    p.pick(1, d(c.quantity), d(c.price));
    const auto o = PickOverflow(p, c.document, linesOf(p));
    if (!c.field) {
      EXPECT_FALSE(o) << o->field;
    } else {
      ASSERT_TRUE(o);
      EXPECT_EQ(o->field, c.field);
    }
  }
}

class PickedLinesWritten : public PostingTest {};

// A picked item, or its unit, that cannot be read is not one gone: no line
// is written, where the document was written short of that line or the
// line without its unit; the failed read is told.
TEST_F(PickedLinesWritten, AnItemOrUnitThatCannotBeReadWritesNoLine) {
  struct Case {
    const TableDesc* failing;
    int after;  // look-ups of it that succeed first
  };
  const Case cases[] = {{&TovarTable, 0}, {&TovarTable, 1}, {&EdinizaTable, 0}, {&EdinizaTable, 1}};
  EdinizaRecord piece;
  piece.NAME = "шт";
  piece.FULLNAME = "штука";
  const Long unit = add(Ediniza(), piece);
  PickedGoods picks;
  for (const char* name : {"Гвоздь", "Шуруп"}) {
    TovarRecord t;
    t.NAME = name;
    t.ED = unit;
    picks.pick(add(Tovar(), t), 2, 10);
  }
  const Long doc = addDocument(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.failing->label) + " " + std::to_string(c.after));
    const size_t told = messages().size();
    failLookupForTests(c.failing, c.after, SQLITE_IOERR);
    const PickWriteResult r = WritePickedLines(picks, doc, ::SetUp().rec, {});
    failLookupForTests(nullptr, 0, 0);
    EXPECT_EQ(r.outcome, PickWrite::Failed);
    EXPECT_TRUE(linesOf(doc).empty());
    const std::vector<std::string> titles = messages(), shown = texts();
    ASSERT_EQ(titles.size(), told + 1);
    EXPECT_EQ(titles[told], "Ошибка чтения записи");
    EXPECT_NE(shown[told].find(c.failing->title), std::string::npos) << shown[told];
  }
  // Read whole, both lines are written with their unit.
  ASSERT_EQ(WritePickedLines(picks, doc, ::SetUp().rec, {}).outcome, PickWrite::Written);
  const std::vector<SpisokRecord> lines = linesOf(doc);
  ASSERT_EQ(lines.size(), 2u);
  for (const SpisokRecord& l : lines) EXPECT_EQ(l.EDINIZA.str(), "шт");
}

}  // namespace

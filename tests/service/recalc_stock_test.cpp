// Working the stock, the lines' move dates and the documents' paid sums out
// again from the documents: what comes out, what is left alone, and a run
// that cannot write or cannot begin changing nothing.
#include <sqlite3.h>

#include <string>
#include <vector>

#include "core/tables.h"
#include "platform/store/table_sql.h"
#include "service/recalc_stock.h"
#include "tests/service/service_fixture.h"
#include "tests/support/no_access.h"
#include "tests/support/refusal.h"
#include "tests/support/write_lock_holder.h"

namespace {

constexpr const char* kRecalcQuestion = "Выполнить перерасчет остатков ?";

class RecalcStock : public ServiceTest {
 protected:
  static Date day(int d) { return Date::fromYmd(2024, 3, d); }

  Long addGoods(const char* name, const char* stock) {
    return add<TovarRecord>(Tovar,
                            [&](TovarRecord& t) {
                              t.NAME = name;
                              t.KOLVO = *Decimal::parse(stock);
                            })
        .NUMBER;
  }
  // A stock document: 1 issue, 2 receipt; dated as its waybill.
  Long addDocument(Byte action, bool posted, Date waybill, const char* paid = "0") {
    return add<ShetRecord>(Shet,
                           [&](ShetRecord& s) {
                             s.ACTIONX = action;
                             s.SPISANO = posted ? 1 : 0;
                             s.DATE_N = waybill;
                             s.DATEX = waybill;
                             s.SOPLATA = *Decimal::parse(paid);
                           })
        .NUMBER;
  }
  void addLine(Long doc, Long goods, const char* quantity, Date moved) {
    add<SpisokRecord>(Spisok, [&](SpisokRecord& l) {
      l.NUMBER = doc;
      l.TOVAR = goods;
      l.KOLVO = *Decimal::parse(quantity);
      l.D_MOVE = moved;
    });
  }
  // A cash order (1 expense, 2 receipt) paying `doc`.
  void addCashOrder(Long doc, Byte action, bool posted, const char* amount) {
    add<KassRecord>(Kass, [&](KassRecord& k) {
      k.SHET = doc;
      k.ACTIONX = action;
      k.SPISANO = posted ? 1 : 0;
      k.SUMMA = *Decimal::parse(amount);
    });
  }
  void addStatement(Long doc, Byte action, bool posted, const char* amount) {
    add<BankRecord>(Bank, [&](BankRecord& b) {
      b.SHET = doc;
      b.ACTIONX = action;
      b.PROVODKA = posted ? 1 : 0;
      b.S1 = *Decimal::parse(amount);
    });
  }
  // An update of `table` refused for the record `number` from now on.
  void refuseUpdates(const TableDesc& table, Long number) {
    onThread([&] {
      auto& t = Tovar();
      ASSERT_EQ(t.open(), Status::Ok);
      ASSERT_EQ(refuseWrites(*t.file().database(), "refuse_" + std::string(table.label), "UPDATE",
                             tableSql(table)->table, "NEW", "NUMBER", std::to_string(number)),
                SQLITE_OK);
    });
  }

  std::vector<std::string> run() { return runWindow(ReCalcSclad, kRecalcQuestion); }

  // What the run may change, as stored: each goods item's stock, each
  // line's move date, each document's paid sum.
  std::vector<std::string> state() {
    std::vector<std::string> out;
    for (auto& s : stored<TovarRecord>(Tovar, TOV::BY_NUMBER, [](const TovarRecord& t) {
           return t.NAME.str() + " " + Decimal(t.KOLVO).toString();
         }))
      out.push_back(s);
    for (auto& s : stored<SpisokRecord>(Spisok, SPI::BY_NUMBER, [](const SpisokRecord& l) {
           return "line " + std::to_string(l.NUMBER) + "/" + std::to_string(l.TOVAR) + " " +
                  std::to_string(l.D_MOVE.number());
         }))
      out.push_back(s);
    for (auto& s : stored<ShetRecord>(Shet, SHE::BY_NUMBER, [](const ShetRecord& d) {
           return "paid " + std::to_string(d.NUMBER) + " " + Decimal(d.SOPLATA).toString();
         }))
      out.push_back(s);
    return out;
  }
};

TEST_F(RecalcStock, StockMoveDatesAndPaidSumsFollowTheDocuments) {
  const Long bolt = addGoods("Болт", "99");
  addGoods("Гайка", "7");                  // in no posted document
  const Long saw = addGoods("Пила", "4");  // right already
  // A posted receipt of 5 bolts, a posted issue of 2 without a waybill
  // date, an unposted issue of 100 that moved nothing.
  const Long receipt = addDocument(2, true, day(4));
  addLine(receipt, bolt, "5", {});
  addLine(receipt, 0, "1", day(1));  // no goods item: keeps its date
  const Long issue = addDocument(1, true, {});
  addLine(issue, bolt, "2", day(9));
  const Long unposted = addDocument(1, false, day(5));
  addLine(unposted, bolt, "100", day(5));
  addLine(unposted, 0, "1", day(5));
  // The issue's payments: money received counts, money paid back is taken
  // off; unposted ones do not count.
  addCashOrder(issue, 2, true, "100.00");
  addCashOrder(issue, 1, true, "30.00");
  addCashOrder(issue, 2, false, "50.00");
  addStatement(issue, 2, true, "5.55");
  addStatement(issue, 1, false, "1.00");
  // What is right already is not written again: a write there is refused.
  const Long sawReceipt = addDocument(2, true, day(6), "-12.50");
  addLine(sawReceipt, saw, "4", day(6));
  addCashOrder(sawReceipt, 2, true, "12.50");
  refuseUpdates(TovarTable, saw);
  refuseUpdates(ShetTable, sawReceipt);

  EXPECT_TRUE(run().empty());
  const auto n = [](Long v) { return std::to_string(v); };
  const auto d = [](Date v) { return std::to_string(v.number()); };
  EXPECT_EQ(state(), (std::vector<std::string>{
                         "Болт 3.000", "Гайка 0.000", "Пила 4.000",
                         "line " + n(receipt) + "/" + n(bolt) + " " + d(day(4)),
                         "line " + n(receipt) + "/0 " + d(day(1)), "line " + n(issue) + "/" + n(bolt) + " 0",
                         "line " + n(unposted) + "/" + n(bolt) + " 0", "line " + n(unposted) + "/0 0",
                         "line " + n(sawReceipt) + "/" + n(saw) + " " + d(day(6)),
                         "paid " + n(receipt) + " 0.00", "paid " + n(issue) + " 75.55",
                         "paid " + n(unposted) + " 0.00", "paid " + n(sawReceipt) + " -12.50"}));
}

// A write that fails anywhere, or a stock or paid sum beyond its field,
// rolls the whole run back: the lines and documents written before it as
// well. The notice names the goods item or the document.
TEST_F(RecalcStock, AFailedWriteLeavesEverythingAsItWasAndIsNamed) {
  constexpr const char* kLeft = "\n\n Данные оставлены без изменений !";
  struct Case {
    const char* what;
    bool refuse;           // the last goods item's update refused
    const char* quantity;  // of each of two receipts of it
    const char* paid;      // of each of two receipt orders paying the issue
    std::string said;
  };
  const Case cases[] = {
      {"a refused write", true, "1", "10.00",
       std::string(" Не удалось выполнить операцию:\n не удалось записать товар «Последний»") + kLeft},
      {"a stock beyond its field", false, "999999999999", "10.00",
       std::string(" Не удалось выполнить операцию:\n остаток товара «Последний» не может превышать "
                   "9 999 999 999.999") +
           kLeft},
      {"a paid sum beyond its field", false, "1", "99999999999.99",
       std::string(
           " Не удалось выполнить операцию:\n оплаченная сумма документа № 1 от 2.03.2024 г. не может "
           "превышать 99 999 999 999.99 руб.") +
           kLeft},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Long first = addGoods("Первый", "1");
    const Long last = addGoods("Последний", "0");
    for (int i = 0; i < 2; ++i) addLine(addDocument(2, true, day(3)), last, c.quantity, {});
    const Long doc = addDocument(1, true, day(2));  // the first issue: № 1, its record the third
    addLine(doc, first, "3", {});
    for (int i = 0; i < 2; ++i) addCashOrder(doc, 2, true, c.paid);
    if (c.refuse) refuseUpdates(TovarTable, last);
    const auto before = state();
    EXPECT_EQ(run(), std::vector<std::string>{c.said});
    EXPECT_EQ(state(), before);
    onThread([] {  // the next case begins from empty tables
      for (TableFile* t : {&Tovar().file(), &Spisok().file(), &Shet().file(), &Kass().file()}) {
        ASSERT_EQ(t->open(), Status::Ok);
        const std::string name = tableSql(t->desc())->table;
        ASSERT_EQ(allowWrites(*t->database(), "refuse_" + std::string(t->desc().label), name), SQLITE_OK);
        ASSERT_EQ(t->database()->exec("DELETE FROM " + name, {.verb = SqlVerb::Delete, .table = name}), SQLITE_OK);
      }
    });
  }
}

TEST_F(RecalcStock, ALockHeldElsewhereChangesNothing) {
  addGoods("Болт", "9");
  onThread([] {  // the tables the window opens are there already
    RelationsOpen bank(Bank().relations());
    TableOpen lines(Spisok()), documents(Shet()), settings(::SetUp()), cash(Kass());
  });
  WriteLockHolder other(Tovar);
  ASSERT_TRUE(other.holds(driver));
  EXPECT_EQ(run(), std::vector<std::string>{noAccessTold()});
  ASSERT_TRUE(other.release(driver));
  EXPECT_EQ(state(), std::vector<std::string>{"Болт 9.000"});
}

}  // namespace

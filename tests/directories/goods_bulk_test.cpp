// Changing every listed goods item at once and forming goods sets: the
// edge cases as tables, a write failing midway, a lock held elsewhere.
#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "core/tables.h"
#include "directories/goods_bulk_change.h"
#include "directories/goods_filter.h"
#include "directories/goods_sets.h"
#include "directories/rates.h"
#include "platform/store/read_fault.h"
#include "platform/store/table_sql.h"
#include "platform/store/transaction.h"
#include "tests/directories/goods_fixture.h"
#include "tests/support/no_access.h"
#include "tests/support/write_lock_holder.h"
#include "tests/support/next_start.h"
#include "tests/support/refusal.h"

namespace {

// The test's thread presses the controls of the Ask_Tovar or Ask_PriceList window while the window
// runs on another, then the stored goods or set memberships are compared. GoodsBulk::run carries
// that exchange: it gathers the texts of the notices and keeps the returned refresh byte in
// lastFlipped. The single-item changes come from the table kBulkCases, each on freshly emptied
// tables. The tests after it make a write, a lock or a lookup fail and expect the data as it was.
constexpr const char* kAskTovar = "Изменить параметры всех видимых в списке товаров ?";
constexpr const char* kAskPriceList = "Формирование наборов товаров";

class GoodsBulk : public GoodsTest {
 protected:
  // Runs the window on a thread of its own as the goods list calls it, lets
  // `settle` set its controls, presses "Да" and waits for the end; the
  // texts of the notices it showed.
  std::vector<std::string> run(const std::function<void(Byte&)>& call, const char* title,
                               const std::function<void(int)>& settle) {
    // Written on the window's thread and read on the test's, hence atomic. It starts at -1 so that
    // a call that never returned differs from one that left refresh at 0.
    std::atomic<int> flipped{-1};
    int t = startThread([&] {
      Byte refresh = 0;
      call(refresh);
      flipped = refresh;
    });
    int win = driver.waitWindow(title);
    settle(win);
    driver.press(win, "?OKBUTTON");
    std::vector<std::string> said;
    // Each wait ends when the window's thread is over or a message box is up, and the second
    // threadAlive ends the loop in the first case. Notices are dismissed as they come, because the
    // window's thread cannot finish behind an open one.
    while (driver.waitUntil([&] { return !threadAlive(t) || openMessage() != 0; }) && threadAlive(t)) {
      int box = openMessage();
      // The screen is read again after the wait, so a box seen there may be gone by now; the loop
      // then simply waits anew.
      if (!box) continue;
      said.push_back(driver.messageText(box));
      driver.dismiss(box);
      // This refusal leaves the window open for another try. Without the press on cancel the
      // thread would never end and ended(t) would fail.
      if (driver.isOpen(win) && !said.empty() && said.back() == " Не выбран набор товаров !") {
        driver.press(win, "?CANCELBUTTON");
      }
    }
    EXPECT_TRUE(ended(t));
    lastFlipped = flipped;
    return said;
  }
  // The id of the first message box on the screen whatever its caption, or 0 for none, which run()
  // uses as its test for "nothing to dismiss".
  int openMessage() {
    for (auto& w : backend.screen().windows())
      if (w.kind == ui::WindowKind::Message) return w.id;
    return 0;
  }
  std::vector<std::string> askTovar(const GoodsSelection& sel, const std::function<void(int)>& settle) {
    // The selection is turned into its two strings here, before the thread starts, and the lambda
    // carries its own copies of them.
    const std::string par1 = BuildPar1(sel), par2 = BuildPar2(sel);
    return run([=](Byte& refresh) { Ask_Tovar(refresh, par1, par2); }, kAskTovar, settle);
  }
  std::vector<std::string> askPriceList(const GoodsSelection& sel, const std::string& search,
                                        const std::function<void(int)>& settle) {
    const std::string par1 = BuildPar1(sel), par2 = BuildPar2(sel);
    return run([=](Byte& refresh) { Ask_PriceList(refresh, par1, par2, search); }, kAskPriceList, settle);
  }
  int lastFlipped = -1;
};

// The one warranty of each case's goods: emptying its table does not hand
// out its numbers again.
Long warranty = 0;

// "Цена" ticked for the currency of `radio`, with `price` typed.
std::function<void(ui::Driver&, int)> pricedIn(std::string radio, std::string price) {
  // Captures by value, since the function is kept in kBulkCases long after radio and price are
  // gone. The order matters: the currency makes the "?LOC:FP" box available, and that box makes
  // the price field available, so each step waits for the next control before using it.
  return [=](ui::Driver& d, int w) {
    d.press(w, "?LOC:VALUTA:" + radio);
    d.waitUntil([&] { return !d.control(w, "?LOC:FP").disabled; });
    d.press(w, "?LOC:FP");
    d.waitUntil([&] { return !d.control(w, "?LOC:PP").disabled; });
    d.set(w, "?LOC:PP", price);
  };
}

// One item's change from start to end: item fills the record before it is stored, settle sets the
// window's controls, check looks at the record read back. rate stands last with a default so that
// a case names it only when it needs another.
struct BulkCase {
  const char* what;
  std::function<void(TovarRecord&)> item;
  std::function<void(ui::Driver&, int)> settle;
  std::function<void(const TovarRecord&)> check;
  const char* rate = "30.00";
};

// Here "?LOC:VALUTA:RADIO2" leaves VALUTA at 1 (conventional units) and RADIO3 leaves it at 2
// (roubles), so the radio's number is one more than the value stored. The default rate of 30.00 is
// stored with an addition of 2.00 per cent, and prices are converted at 30.00 * 1.02 = 30.60.
const BulkCase kBulkCases[] = {
    {"roubles without a price keep the value",
     [](TovarRecord& t) {
       t.VALUTA = 1;
       t.PRICE_UE = Decimal(10);
     },
     [](ui::Driver& d, int w) { d.press(w, "?LOC:VALUTA:RADIO3"); },
     [](const TovarRecord& t) {
       // Changing the currency alone converts the price held: 10 * 30.60 = 306.00.
       EXPECT_EQ(t.PRICE.value(), *Decimal::parse("306.00"));
       EXPECT_EQ(t.VALUTA, 2);
     }},
    {"a price in conventional units", [](TovarRecord& t) { t.PRICE = Decimal(7); },
     pricedIn("RADIO2", "2"),
     [](const TovarRecord& t) {
       EXPECT_EQ(t.VALUTA, 1);
       EXPECT_EQ(t.PRICE_UE.value(), Decimal(2));
       // The typed 2 gives 2 * 30.60 = 61.20, and the 7 roubles held before are replaced.
       EXPECT_EQ(t.PRICE.value(), *Decimal::parse("61.20"));
     }},
    {"a rouble price with no rate",
     [](TovarRecord& t) {
       t.VALUTA = 1;
       t.PRICE_UE = Decimal(3);
     },
     pricedIn("RADIO3", "99"),
     [](const TovarRecord& t) {
       EXPECT_EQ(t.PRICE.value(), Decimal(99));
       // With a rate of 0 there is nothing to divide 99 by, so the price in units becomes 0; the 3
       // from before would no longer match the roubles.
       EXPECT_TRUE(t.PRICE_UE.isZero());
     },
     "0"},
    // Held in conventional units to 0.0001 as the card holds them: to the
    // kopeck, 100.00 became 3.27 and so 100.06 in roubles.
    {"conventional units without a price keep the value",
     [](TovarRecord& t) {
       t.VALUTA = 2;
       t.PRICE = Decimal(100);
     },
     [](ui::Driver& d, int w) { d.press(w, "?LOC:VALUTA:RADIO2"); },
     [](const TovarRecord& t) {
       EXPECT_EQ(t.VALUTA, 1);
       // 100 / 30.60 = 3.26797..., held as 3.2680. The way back gives 3.2680 * 30.60 = 100.0008,
       // which is 100.00 again at two places.
       EXPECT_EQ(t.PRICE_UE.value(), *Decimal::parse("3.2680"));
       EXPECT_EQ(PriceInRoubles(t.PRICE_UE.value(), *Decimal::parse("30.60"), 2), Decimal(100));
     }},
    {"a rouble price with a rate",
     [](TovarRecord& t) { t.VALUTA = 1; },
     pricedIn("RADIO3", "99"),
     [](const TovarRecord& t) {
       EXPECT_EQ(t.PRICE.value(), Decimal(99));
       // 99 / 30.60 = 3.23529..., rounded to four places.
       EXPECT_EQ(t.PRICE_UE.value(), *Decimal::parse("3.2353"));
     }},
    {"markup changed by 10 %", [](TovarRecord& t) { t.NAZENKA = Decimal(20); },
     [](ui::Driver& d, int w) {
       // RADIO3 changes the markup by a share of itself, not by points: 20 + 10 % of 20 = 22, not
       // 30.
       d.press(w, "?LOC:FN:RADIO3");
       d.set(w, "?LOC:P1", "10");
     },
     [](const TovarRecord& t) { EXPECT_EQ(t.NAZENKA.value(), Decimal(22)); }},
    {"markup changed by -100 %", [](TovarRecord& t) { t.NAZENKA = Decimal(20); },
     [](ui::Driver& d, int w) {
       d.press(w, "?LOC:FN:RADIO3");
       d.set(w, "?LOC:P1", "-100");
     },
     [](const TovarRecord& t) { EXPECT_TRUE(t.NAZENKA.isZero()); }},
    {"discount changed by -150 %", [](TovarRecord& t) { t.SCIDKA = Decimal(20); },
     [](ui::Driver& d, int w) {
       // 20 less 150 % of 20 would be -10; the result stops at 0.
       d.press(w, "?LOC:FS:RADIO3");
       d.set(w, "?LOC:P2", "-150");
     },
     [](const TovarRecord& t) { EXPECT_TRUE(t.SCIDKA.isZero()); }},
    {"a negative markup left alone becomes 0", [](TovarRecord& t) { t.NAZENKA = Decimal(-5); },
     [](ui::Driver&, int) {}, [](const TovarRecord& t) { EXPECT_TRUE(t.NAZENKA.isZero()); }},
    {"markup set on an item held in roubles",
     [](TovarRecord& t) {
       // With FN at 2 the markup is held as an amount in roubles. The bulk change writes the
       // percentage only: NAZENKA becomes 15, while the amount of 4 and the way of holding it
       // stay.
       t.FN = 2;
       t.SNAZENK = Decimal(4);
     },
     [](ui::Driver& d, int w) {
       d.press(w, "?LOC:FN:RADIO2");
       d.set(w, "?LOC:P1", "15");
     },
     [](const TovarRecord& t) {
       EXPECT_EQ(t.NAZENKA.value(), Decimal(15));
       EXPECT_EQ(t.SNAZENK.value(), Decimal(4));
       EXPECT_EQ(t.FN, 2);
     }},
    {"VAT method, rate, category, warranty and declaration", [](TovarRecord&) {},
     [](ui::Driver& d, int w) {
       d.press(w, "?LOC:CALC:RADIO4");
       for (const char* box : {"?LOC:FNDS", "?LOC:FZK", "?LOC:FG", "?LOC:FT"}) d.press(w, box);
       // The values are entered only after the last of the four boxes has taken effect, since a
       // field stays disabled until its box is ticked.
       d.waitUntil([&] { return !d.control(w, "?LOC:NT").disabled; });
       d.set(w, "?LOC:PNDS", "10");
       d.set(w, "?LOC:NZK", "4");
       // The loop empties Garant and adds one record before each case, so the first item is the
       // one whose number is in warranty.
       d.chooseItem(w, "?LOC:NG", 1);
       d.set(w, "?LOC:NT", "10702020/010108/0000001");
     },
     [](const TovarRecord& t) {
       EXPECT_EQ(t.CALC, 4);
       EXPECT_EQ(t.NDS.value(), Decimal(10));
       EXPECT_EQ(t.NGPRICE, 4);
       EXPECT_EQ(t.GARANT, warranty);
       EXPECT_EQ(t.TD.str(), "10702020/010108/0000001");
     }},
};

TEST_F(GoodsBulk, AskTovarEdgeCases) {
  for (const BulkCase& c : kBulkCases) {
    SCOPED_TRACE(c.what);
    onThread([] {
      // The cases share one database, so goods, rates, settings and warranties of the case before
      // are removed first. SetUp needs the leading colons because inside a test the plain name
      // means the test framework's own method.
      for (TableObject* t : std::initializer_list<TableObject*>{&Tovar(), &Cuue(), &::SetUp(), &Garant()}) {
        ASSERT_EQ(t->open(), Status::Ok);
        ASSERT_EQ(t->file().empty(), Status::Ok);
      }
    });
    addSetUp([](SetUpRecord& s) { s.SETPRICE = 1; });
    warranty = add<GarantRecord>(Garant, [](GarantRecord& g) {
                 g.NAME = "Год";
                 g.DAYS = 365;
               }).NUMBER;
    addCurrentRate(c.rate, "2.00");
    const Long item = addGoods("Товар", c.item);
    // Outside the selection: a marked item on the tab of marked ones.
    const Long other = addGoods("Другой", c.item);
    // The second item gets the same starting values as the first, so it would change too if the
    // selection were ignored. All its fields are kept as text for the comparison after the run.
    const std::string before = fields(goods(other));
    onThread([&] {
      auto& t = Tovar();
      ASSERT_EQ(t.open(), Status::Ok);
      t.rec.NUMBER = item;
      ASSERT_EQ(t.fetch(TOV::BY_NUMBER), Status::Ok);
      // The mark is set after both items are made, as c.item fills them alike. It is what puts
      // this one, and not the other, on tab 4.
      t.rec.MARK = 1;
      ASSERT_EQ(t.update(), Status::Ok);
    });
    EXPECT_TRUE(askTovar({.tab = 4}, [&](int w) { c.settle(driver, w); }).empty());
    // refresh goes in as 0, so 1 here means that the call turned it.
    EXPECT_EQ(lastFlipped, 1);
    c.check(goods(item));
    EXPECT_EQ(fields(goods(other)), before);
  }
  // Everything the path added is still there when the program starts again.
  EXPECT_EQ(LostAtNextStart(folder()), "");
}

TEST_F(GoodsBulk, AFailureMidwayLeavesEveryItemAsItWas) {
  for (int i = 0; i < 4; ++i)
    addGoods(("Товар " + std::to_string(i)).c_str(), [](TovarRecord& t) { t.NAZENKA = Decimal(10); });
  const auto before = allGoods();
  onThread([] {
    auto& t = Tovar();
    ASSERT_EQ(t.open(), Status::Ok);
    // The database refuses the update of the item numbered 3 out of four, so items written before
    // it must be taken back when it fails.
    ASSERT_EQ(refuseWrites(*t.file().database(), "refuse", "UPDATE", tableSql(TovarTable)->table, "NEW",
                           "NUMBER", "3"),
              SQLITE_OK);
  });
  EXPECT_EQ(askTovar({.tab = 1},
                     [&](int w) {
                       driver.press(w, "?LOC:FN:RADIO2");
                       driver.set(w, "?LOC:P1", "50");
                     }),
            std::vector<std::string>{" Не удалось выполнить операцию !"});
  // The refresh byte is turned although the change failed.
  EXPECT_EQ(lastFlipped, 1);
  const auto after = allGoods();
  ASSERT_EQ(after.size(), before.size());
  // Every field of every item is compared, not the markup alone, so one left at 50 or altered in
  // passing would show.
  for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(fields(after[i]), fields(before[i]));
}

TEST_F(GoodsBulk, ALockHeldElsewhereChangesNothing) {
  const Long item = addGoods("Товар", [](TovarRecord& t) { t.NAZENKA = Decimal(10); });
  // The tables the window opens are there already.
  addSetUp([](SetUpRecord&) {});
  addCurrentRate("30.00");
  add<GarantRecord>(Garant, [](GarantRecord& g) { g.NAME = "Год"; });
  WriteLockHolder other(Tovar);
  // The run starts only when the other side really has the lock; otherwise the change could go
  // through and the test would say nothing about locks.
  ASSERT_TRUE(other.holds(driver));
  EXPECT_EQ(askTovar({.tab = 1},
                     [&](int w) {
                       driver.press(w, "?LOC:FN:RADIO2");
                       driver.set(w, "?LOC:P1", "50");
                     }),
            std::vector<std::string>{noAccessTold()});
  // The lock is given back before the item is read, and the markup must still be 10, not the 50
  // asked for.
  ASSERT_TRUE(other.release(driver));
  EXPECT_EQ(goods(item).NAZENKA.value(), Decimal(10));
}

// Prices are converted at the rate read within the change: one that cannot
// be read stops it, where a rate of 0 made every price in roubles 0.
TEST_F(GoodsBulk, ARateThatCannotBeReadChangesNothing) {
  addSetUp([](SetUpRecord& s) { s.SETPRICE = 1; });
  addCurrentRate("30.00");
  add<GarantRecord>(Garant, [](GarantRecord& g) { g.NAME = "Год"; });
  const Long item = addGoods("Товар", [](TovarRecord& t) {
    t.VALUTA = 1;
    t.PRICE_UE = Decimal(10);
    t.PRICE = Decimal(300);
  });
  // From here lookups in the rates table answer with an input/output error. It is set after the
  // records are made, so only the window's run meets it.
  failLookupForTests(&CuueTable, 0, SQLITE_IOERR);
  const std::vector<std::string> said =
      askTovar({.tab = 1}, [&](int w) { driver.press(w, "?LOC:VALUTA:RADIO3"); });
  // Switched off before the first ASSERT, which may leave the test at once, and before goods()
  // reads the tables again.
  failLookupForTests(nullptr, 0, 0);
  ASSERT_EQ(said.size(), 2u);
  // Two notices come in order: the first names the table that could not be read, the second says
  // that the operation as a whole failed.
  EXPECT_NE(said[0].find(CuueTable.title), std::string::npos) << said[0];
  EXPECT_EQ(said[1], " Не удалось выполнить операцию !");
  EXPECT_EQ(goods(item).PRICE.value(), Decimal(300));
  // The currency stays at conventional units along with the price; one changed without the other
  // would leave the item inconsistent.
  EXPECT_EQ(goods(item).VALUTA, 1);
}

// The steps build on each other: each expects the memberships left by the one before, so their
// order cannot be changed freely.
TEST_F(GoodsBulk, FormingSets) {
  const Long set = addSet("Весна");
  const Long nail = addGoods("Гвоздь", [](TovarRecord& t) { t.ARTICUL = "gv-1"; });
  const Long service = addGoods("Доставка гвоздей", [](TovarRecord& t) { t.USLUGA = 1; });
  const Long screw = addGoods("Шуруп");
  // The numbers of the goods in the set. stol reads the digits at the start of each membership's
  // text and ignores what follows.
  auto members = [&] {
    std::vector<Long> out;
    for (const std::string& m : memberships()) out.push_back(std::stol(m));
    return out;
  };
  // For the action RADIO1 adds and RADIO2 removes; for the kind RADIO1 takes everything, RADIO2
  // goods and RADIO3 services. The first item of the list is the only set made.
  auto form = [&](const char* action, const char* which, const std::string& search, bool chooseSet = true) {
    return askPriceList({.tab = 1}, search, [&](int w) {
      driver.press(w, action);
      driver.press(w, which);
      if (chooseSet) driver.chooseItem(w, "?LOC:NPRICE", 1);
    });
  };
  // No set chosen: refused, nothing written.
  EXPECT_EQ(form("?LOC:ACTION:RADIO1", "?LOC:VID:RADIO1", "", false),
            std::vector<std::string>{" Не выбран набор товаров !"});
  EXPECT_TRUE(members().empty());
  // Services only.
  EXPECT_TRUE(form("?LOC:ACTION:RADIO1", "?LOC:VID:RADIO3", "").empty());
  // The search is empty, so the kind alone keeps the nail and the screw out.
  EXPECT_EQ(members(), std::vector<Long>{service});
  EXPECT_EQ(lastFlipped, 1);
  // The search, any case and trailing blanks, in the name or the article.
  EXPECT_TRUE(form("?LOC:ACTION:RADIO1", "?LOC:VID:RADIO2", "GV-1   ").empty());
  // Only the nail's article matches. It joins after the service but is listed first: the expected
  // order is that of the goods' numbers, not of adding.
  EXPECT_EQ(members(), (std::vector<Long>{nail, service}));
  // Adding twice leaves each once; quantities stay.
  EXPECT_TRUE(form("?LOC:ACTION:RADIO1", "?LOC:VID:RADIO1", "").empty());
  EXPECT_TRUE(form("?LOC:ACTION:RADIO1", "?LOC:VID:RADIO1", "").empty());
  EXPECT_EQ(members(), (std::vector<Long>{nail, service, screw}));
  // Removing: goods only; an absent item changes nothing.
  EXPECT_TRUE(form("?LOC:ACTION:RADIO2", "?LOC:VID:RADIO2", "шуруп").empty());
  // The second removal finds the screw already gone and must end without a notice.
  EXPECT_TRUE(form("?LOC:ACTION:RADIO2", "?LOC:VID:RADIO2", "шуруп").empty());
  EXPECT_EQ(members(), (std::vector<Long>{nail, service}));
  // A membership that cannot be read is neither there nor missing: the
  // removal fails whole and says so, where it passed over the item.
  failLookupForTests(&TovarPriceTable, 0, SQLITE_IOERR);
  // The nail is in the set and matches the search, so the removal has to look up its membership,
  // and that lookup fails.
  const std::vector<std::string> said = form("?LOC:ACTION:RADIO2", "?LOC:VID:RADIO2", "гвоздь");
  failLookupForTests(nullptr, 0, 0);
  ASSERT_EQ(said.size(), 2u);
  EXPECT_NE(said[0].find(TovarPriceTable.title), std::string::npos) << said[0];
  EXPECT_EQ(said[1], " Не удалось выполнить операцию !");
  EXPECT_EQ(members(), (std::vector<Long>{nail, service}));
  (void)set;
  // Everything the path added is still there when the program starts again.
  EXPECT_EQ(LostAtNextStart(folder()), "");
}

}  // namespace

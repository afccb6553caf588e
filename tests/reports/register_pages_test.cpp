// Every register, book, price list and analysis print laid out on the
// documents customers make (names of 170 to 240 characters, notes of several
// lines, sums of ten million, goods names of one to five lines) and on a
// period without documents, and put through the page check: nothing cut,
// nothing drawn over anything, every rule clear of the texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/load_setup.h"
#include "core/work_date.h"
#include "platform/store/view_reader.h"
#include "platform/runtime/thread.h"
#include "reports/account_turnover.h"
#include "reports/cash_book.h"
#include "reports/cash_journal.h"
#include "reports/document_search.h"
#include "reports/found_documents_register.h"
#include "reports/goods_turnover.h"
#include "reports/invoice_journal.h"
#include "reports/money_by_day.h"
#include "reports/payment_registers.h"
#include "reports/payment_state.h"
#include "reports/price_list_by_kinds.h"
#include "reports/price_lists.h"
#include "reports/price_tags.h"
#include "reports/report_lines.h"
#include "reports/sales_books.h"
#include "reports/settlements.h"
#include "reports/stock_balance.h"
#include "reports/stock_register.h"
#include "reports/turnover_by_day.h"
#include "tests/directories/report_pages.h"
#include "tests/printing/preview/whole_preview.h"
#include "tests/reports/goods_report_fixture.h"

namespace {

const Date kStart = Date::fromYmd(2024, 12, 1), kEnd = Date::fromYmd(2024, 12, 31);
const Date kEmptyStart = Date::fromYmd(2030, 1, 1), kEmptyEnd = Date::fromYmd(2030, 1, 31);
const char* const kLongestName =
    "Общество с ограниченной ответственностью «Научно-производственное объединение "
    "«Уралтрансмашстройкомплект»» "
    "(филиал в городе Екатеринбурге, структурное подразделение № 3, склад временного хранения на территории "
    "промышленной зоны «Северная», корпус 17)";

class RegisterPages : public GoodsReportTest {
 protected:
  void SetUp() override {
    GoodsReportTest::SetUp();
    setenv("XDG_CACHE_HOME", (folder() / "cache").c_str(), 1);
  }
  void TearDown() override {
    GoodsReportTest::TearDown();
    unsetenv("XDG_CACHE_HOME");
    SetWorkDate(Date{});
  }

  // The stress documents as posting leaves them, each a few times over so
  // that the registers run onto more pages, the last set's counterparty
  // named at the field's whole 250 characters; their lines' goods in the
  // goods list with the prices and stock of the lines, one priced in seven
  // figures of roubles; two price kinds.
  void addStressData() {
    onThread([&] {
      for (int i = 0; i < 3; ++i) docs = AddStressDocuments(true);
      auto& clients = Clients();
      ASSERT_EQ(clients.open(), Status::Ok);
      clients.clear();
      clients.rec.NOMER = docs.counterparty;
      ASSERT_EQ(clients.tryFetch(CLI::BY_NUMBER), Status::Ok);
      clients.rec.PAY = kLongestName;
      ASSERT_EQ(clients.update(), Status::Ok);
    });
    addGoods("Линия розлива автоматическая", [&](TovarRecord& t) {
      t.PRICE = *Decimal::parse("1234567.8900");
      t.KOLVO = Decimal(1);
    });
    for (int i = 0; i < 25; ++i)
      addGoods(stress::kGoods[i], [&](TovarRecord& t) {
        const bool big = i == 5;
        t.PRICE = big ? *Decimal::parse("100000.0000") : *Decimal::parse("1234.5678");
        t.KOLVO = big ? Decimal(100) : *Decimal::parse("12.5");
        t.REZERV = Decimal(2);
        t.ARTICUL = "АРТ-000123-СЗ/2024";
      });
    addPriceKind("Розничная цена для покупателей из других регионов", "P*1.3");
    addPriceKind("Оптовая", "P*1.1");
  }
  // The same with every document eight times over: every register of the
  // menu but money by day runs onto a second page.
  void addStressDataOverPages();

  // Starts `report` as its menu or list does, over `start` … `end` when it
  // asks for a period, presses "Создать" when its progress window waits
  // for it, and closes its preview (once `laidOut` holds, when given); the
  // pages it laid out, none when it printed nothing (its notice answered).
  std::vector<report::Page> print(Procedure report, Date start, Date end,
                                  const std::function<bool()>& laidOut = {}) {
    const size_t before = runs().size();
    const int thread = startThread(std::move(report));
    const int ask = driver.waitWindow("Создать отчет ?");
    if (start) {
      // The start again once the end is set: a start after the end the
      // dialog last had is taken back to it.
      driver.set(ask, "?START", DateText(start));
      driver.set(ask, "?END", DateText(end));
      driver.set(ask, "?START", DateText(start));
    }
    driver.press(ask, "?OK");
    return shownPages(thread, before, laidOut);
  }
  // The same for a report a window has started.
  std::vector<report::Page> shownPages(int thread, size_t before, const std::function<bool()>& laidOut = {}) {
    bool pressed = false;
    for (;;) {
      int preview = 0, waiting = 0, notice = 0;
      const bool seen = driver.waitUntil([&] {
        for (const ui::WindowSpec& w : backend.screen().windows()) {
          if (w.owner != thread) continue;
          if (w.title.rfind("Предварительный просмотр", 0) == 0) preview = w.id;
          if (w.kind == ui::WindowKind::Message) notice = w.id;
          // Read from the window as listed: a run without parameters may
          // be done and closed by now.
          if (!pressed && w.title == "Создание отчета ...")
            for (const ui::ControlSpec& c : w.controls)
              if (c.name == "?PAUSE" && c.text == "Создать" && !c.disabled) waiting = w.id;
        }
        return preview || waiting || notice || !threadAlive(thread);
      });
      if (!seen) {
        ADD_FAILURE() << "the report shows neither its preview nor a notice";
        return {};
      }
      if (waiting) {
        pressed = true;
        driver.press(waiting, "?PAUSE");
        continue;
      }
      if (notice) {
        notices.push_back(driver.messageText(notice));
        driver.dismiss(notice);
        continue;
      }
      if (preview) {
        if (laidOut) {
          EXPECT_TRUE(driver.waitUntil(laidOut)) << "the preview closed before the last page";
        }
        driver.closeBox(preview);
        EXPECT_TRUE(driver.waitUntil([&] { return !threadAlive(thread); })) << "the report outlived its preview";
      }
      if (runs().size() <= before) return {};
      return lastPages();
    }
  }

  StressDocuments docs;
  std::vector<std::string> notices;
};

struct MenuRegister {
  const char* name;
  Procedure report;
  bool period = true;       // asks for one in its parameter dialog
  bool namesOwn = true;     // prints the own enterprise's name
  bool namesParty = false;  // prints the counterparties' names, whole
};

// The texts of a page's items one after another: a wrapped text's lines
// read as one.
std::string pageText(const report::Page& page) {
  std::string out;
  for (const report::Item* it : textsOf(page)) out += it->text + " ";
  return out;
}

std::vector<MenuRegister> menuRegisters() {
  return {
      {"cash-order journal", Report_KJR},
      {"cash book", Report_KBook},
      {"account turnover", Report_BBook},
      {"money by day", Report_ObrDS},
      {"bank statements register", [] { Report_BankAll(); }},
      {"payment orders register", Report_PlatAll, true, false},
      {"sales book", Report_SaleMinus},
      {"purchase book", Report_SalePlus},
      {"invoice journal", Report_SaleSF},
      {"bills register", Report_SaleShet},
      {"stock register", [] { Report_RSclad({.direction = 1}); }},
      {"payment state", Report_SOplat, true, false, true},
  };
}

TEST_F(RegisterPages, EveryRegisterOfTheMenuOnStressDataAndOnAnEmptyPeriod) {
  addStressData();
  for (const MenuRegister& c : menuRegisters()) {
    SCOPED_TRACE(c.name);
    const std::vector<report::Page> full = print(c.report, kStart, kEnd);
    EXPECT_TRUE(PassPageCheck(full));
    // Whole, not cut to a number of characters.
    if (c.namesOwn && !full.empty()) {
      EXPECT_NE(pageText(full[0]).find(stress::kOwnName), std::string::npos) << pageText(full[0]);
    }
    if (c.namesParty) {
      std::string all;
      for (const report::Page& p : full) all += pageText(p);
      EXPECT_NE(all.find(kLongestName), std::string::npos) << all;
    }
    const std::vector<report::Page> empty = print(c.report, kEmptyStart, kEmptyEnd);
    if (!empty.empty()) {
      EXPECT_TRUE(PassPageCheck(empty));
    }
  }
}

// Every record of `table` added again `times` over, numbered anew: more
// rows for the registers (a stock document without its lines).
template <class R>
void copyOver(Table<R>& table, int times) {
  ASSERT_EQ(table.open(), Status::Ok);
  std::vector<R> records;
  {
    ViewReader v(table.file());
    while (v.next()) records.push_back(table.rec);
  }
  for (int i = 0; i < times; ++i)
    for (const R& r : records) {
      table.rec = r;
      if (table.hasAutoInc()) {
        ASSERT_EQ(table.primeRecord(/*keepBuffer=*/true), Status::Ok);
      }
      ASSERT_EQ(table.insert(), Status::Ok);
    }
}

void RegisterPages::addStressDataOverPages() {
  addStressData();
  onThread([&] {
    copyOver(Shet(), 7);
    copyOver(Kass(), 7);
    copyOver(Bank(), 7);
    copyOver(Plat(), 7);
  });
}

// The registers run over pages: every page after the first repeats the
// table's heading (or its column numbers) over the rows that go on there,
// the totals stand under the last rows, and the grid closes under the
// heading; money by day has a row a day and stays on its page.
TEST_F(RegisterPages, EveryRegisterOfTheMenuGoesOnOverPagesUnderItsHeading) {
  addStressDataOverPages();
  for (const MenuRegister& c : menuRegisters()) {
    if (std::string(c.name) == "money by day") continue;
    SCOPED_TRACE(c.name);
    const std::vector<report::Page> pages = print(c.report, kStart, kEnd);
    EXPECT_GE(pages.size(), 2u);
    EXPECT_TRUE(PassPageCheck(pages));
  }
}

// A register laid out behind its preview, which opens on the register's
// first page, has the very pages of the one laid out before its preview
// opens: the same display lists.
TEST_F(RegisterPages, ARegisterLaidOutBehindItsPreviewHasThePagesLaidOutBeforeIt) {
  addStressDataOverPages();
  std::vector<MenuRegister> registers;
  std::vector<std::vector<report::Page>> before;
  for (const MenuRegister& c : menuRegisters()) {
    if (std::string(c.name) == "money by day") continue;  // a page
    registers.push_back(c);
    before.push_back(print(c.report, kStart, kEnd));
  }
  // The pages as each run finished them, and whether its preview was open
  // by then.
  std::mutex lock;
  std::vector<report::Page> behind;
  bool previewOpen = false, finished = false;
  report::WatchFinishedPages([&](const std::string&, const report::PageList& pages) {
    bool open = false;
    for (const ui::WindowSpec& w : backend.screen().windows())
      if (w.title.rfind("Предварительный просмотр", 0) == 0) open = true;
    std::vector<report::Page> laid = LoadPages(pages);
    std::lock_guard hold(lock);
    behind = std::move(laid);
    previewOpen = open;
    finished = true;
  });
  PreviewsAfter atFirstPage(std::chrono::milliseconds(0));
  for (size_t i = 0; i < registers.size(); ++i) {
    const MenuRegister& c = registers[i];
    SCOPED_TRACE(c.name);
    {
      std::lock_guard hold(lock);
      finished = previewOpen = false;
    }
    print(c.report, kStart, kEnd, [&] {
      std::lock_guard hold(lock);
      return finished;
    });
    std::lock_guard hold(lock);
    ASSERT_TRUE(finished);
    EXPECT_TRUE(previewOpen) << "laid out behind the preview";
    ASSERT_GE(before[i].size(), 2u);
    EXPECT_TRUE(behind == before[i]) << behind.size() << " pages against " << before[i].size();
  }
}

TEST_F(RegisterPages, TheGoodsTurnoverRegistersOnStressDataAndOnAnEmptyPeriod) {
  addStressData();
  Long goods = 0;
  onThread([&] {
    auto& t = Tovar();
    ASSERT_EQ(t.open(), Status::Ok);
    ViewReader v(t.file());
    ASSERT_TRUE(v.next());
    goods = t.rec.NUMBER;  // the lines' own goods item
  });
  for (auto [start, end] : {std::pair{kStart, kEnd}, std::pair{kEmptyStart, kEmptyEnd}}) {
    for (const long act : {1, 2, 3}) {
      SCOPED_TRACE("Report_Move " + std::to_string(act) + " " + DateText(start));
      const GoodsTurnoverChoice choice{.act = act, .start = start, .end = end, .returns = 2};
      const std::vector<report::Page> pages = print([choice] { Report_Move(choice); }, start, end);
      if (start == kStart || !pages.empty()) {
        EXPECT_TRUE(PassPageCheck(pages));
      }
    }
    SCOPED_TRACE("Report_TMove " + DateText(start));
    const ItemTurnoverRequest asked{.goods = goods,
                                    .choice = {.act = 1, .start = start, .end = end, .returns = 2}};
    const std::vector<report::Page> pages = print([asked] { Report_TMove(asked); }, start, end);
    if (start == kStart || !pages.empty()) {
      EXPECT_TRUE(PassPageCheck(pages));
    }
  }
}

TEST_F(RegisterPages, EveryPrintOfTheGoodsListOnStressDataAndOnNoGoods) {
  addEnterprise();
  addStressData();
  const struct {
    const char* name;
    GoodsReportProcedure report;
  } prints[] = {
      {"order form", Report_BlankZ},           {"price list", Report_Price},
      {"compact price list", Report_PriceS},   {"price list by kinds", Report_PriceV},
      {"stock balance", Report_TAll},          {"price tags of four", Report_Zennik4},
      {"price tags of eight", Report_Zennik8},
  };
  const GoodsSelection all{.tab = 1, .formula = "P*1.3", .priceKind = 1};
  const GoodsSelection none{.tab = 1, .formula = "P", .byKind = 1, .kind = 999};
  for (const auto& c : prints) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(PassPageCheck(print([report = c.report, all] { report(all); }, {}, {})));
    const std::vector<report::Page> empty = print([report = c.report, none] { report(none); }, {}, {});
    if (!empty.empty()) {
      EXPECT_TRUE(PassPageCheck(empty));
    }
  }
}

// A goods row of the price lists, the order form, the price list by kinds
// and the stock balance is as high as its name's lines with their
// allowance: 10 below one or two lines, 6 a line below more.
TEST_F(RegisterPages, GoodsRowsAreAsHighAsTheirNamesLinesWithTheirAllowance) {
  addEnterprise();
  addStressData();
  struct Row {
    std::string name;
    int lines;
    report::Mil lineHeight, height;
  };
  // Each row's name, line count, line height and height as laid out.
  const auto rowsOf = [](auto& r, std::vector<Row>& out) {
    report::ReportEngine engine(r.layout);
    const int name = r.layout.find("TOV:NAME");
    if (r.source().open())
      while (r.source().next()) {
        r.record(engine);
        out.push_back({std::string(Tovar().rec.NAME.str()), r.layout.lineCount(name),
                       r.layout.lineHeight(name), r.layout.band(r.layout.control(name).band).height()});
      }
    r.source().close();
    engine.finish();
  };
  const std::string par1 = BuildPar1({.tab = 1, .formula = "P"}, kPar1Long), par2 = BuildPar2({.tab = 1});
  struct Case {
    const char* what;
    std::function<void(std::vector<Row>&)> lay;
  };
  const Case cases[] = {
      {"price list",
       [&](std::vector<Row>& out) {
         PriceList r(PriceList::kFull, par1, par2);
         ASSERT_TRUE(r.prepare());
         rowsOf(r, out);
       }},
      {"order form",
       [&](std::vector<Row>& out) {
         PriceList r(PriceList::kOrderForm, par1, par2);
         ASSERT_TRUE(r.prepare());
         rowsOf(r, out);
       }},
      {"price list by kinds",
       [&](std::vector<Row>& out) {
         PriceListByKinds r(par1, par2);
         r.chooseFirst();
         ASSERT_TRUE(r.prepare());
         rowsOf(r, out);
       }},
      {"stock balance",
       [&](std::vector<Row>& out) {
         StockBalance r(par1, par2);
         ASSERT_TRUE(r.prepare());
         rowsOf(r, out);
       }},
  };
  std::set<int> counts;
  for (const Case& c : cases) {
    std::vector<Row> rows;
    onThread([&] {
      GoodsReportTables tables;
      LoadSetUp();
      c.lay(rows);
    });
    EXPECT_GE(rows.size(), 25u) << c.what;
    for (const Row& r : rows) {
      counts.insert(r.lines);
      EXPECT_EQ(r.height, r.lines * r.lineHeight + 6 + (r.lines < 3 ? 10 : 6 * r.lines))
          << c.what << ": " << r.name << " of " << r.lines << " lines";
    }
  }
  EXPECT_TRUE(counts.count(1) && counts.count(2) && *counts.rbegin() >= 3)
      << ::testing::PrintToString(counts);
}

// The registers of the analysis windows, printed from the window after a
// calculation (a search) over the stress documents' month; over an empty
// month the window leaves its register's button off or prints it empty.
TEST_F(RegisterPages, TheAnalysisWindowsRegistersOnStressDataAndOnAnEmptyPeriod) {
  addStressData();
  struct Window {
    const char* name;
    std::function<void()> open;
    const char* title;
    const char *from, *to, *calculate, *print;
  };
  const Window windows[] = {
      {"turnover by day", [] { Browse_ODay(); }, "Обороты по дням", "?LOC:DATE_1", "?LOC:DATE_2", "?CALC",
       "?PRINT1"},
      {"settlements", [] { Browse_Svod(); }, "Расчеты с контрагентами", "?LOC:DATE_1", "?LOC:DATE_2", "?CALC",
       "?PRINT1"},
      {"found documents", [] { Browse_Request(1); }, "Запрос на поиск документов", "?LOC:DATE_S",
       "?LOC:DATE_E", "?SEARCH", "?REGISTER"},
  };
  for (const Window& c : windows) {
    for (auto [start, end] : {std::pair{kStart, kEnd}, std::pair{kEmptyStart, kEmptyEnd}}) {
      SCOPED_TRACE(std::string(c.name) + " " + DateText(start));
      const int list = startThread([open = c.open] { open(); });
      const int w = driver.waitWindow(c.title);
      driver.set(w, c.from, DateText(start));
      driver.set(w, c.to, DateText(end));
      driver.press(w, c.calculate);
      const std::string year = start == kStart ? "2024" : "2030";
      // Done when the window's caption names the period, or the search
      // its count.
      int shown = 0;
      ASSERT_TRUE(driver.waitUntil([&] {
        for (const ui::WindowSpec& s : backend.screen().windows())
          if (s.owner == list && s.kind != ui::WindowKind::Message &&
              (s.title.find(year) != std::string::npos || s.title.find("документ") != std::string::npos) &&
              s.title != c.title)
            shown = s.id;
        return shown != 0;
      }));
      if (!driver.control(shown, c.print).disabled) {
        const size_t before = runs().size();
        driver.press(shown, c.print);
        const int ask = driver.waitWindow("Создать отчет ?");
        const int report = driver.window(ask).owner;
        driver.press(ask, "?OK");
        const std::vector<report::Page> pages = shownPages(report, before);
        if (start == kStart || !pages.empty()) {
          EXPECT_TRUE(PassPageCheck(pages));
        }
      } else {
        EXPECT_EQ(start, kEmptyStart) << "the register's button is off after a calculation with rows";
      }
      driver.closeBox(shown);
      EXPECT_TRUE(driver.waitUntil([&] { return !threadAlive(list); })) << "the window outlived its close box";
    }
  }
}

}  // namespace

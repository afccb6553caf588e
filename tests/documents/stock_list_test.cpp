// "Расход склада" / "Приход склада" as a user works it: tabs and their
// ranges, the period, the total, marks, the keys of an empty list, new
// documents and copies through the document form.
#include <map>

#include "core/work_date.h"
#include "core/later_procedures.h"
#include "documents/rules/print_marks.h"
#include "documents/stock_list.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "tests/documents/windows_fixture.h"
#include "tests/support/fill_table.h"
#include "tests/support/next_start.h"
#include "tests/support/shared_value.h"

namespace {

class StockList : public ExchangeWindows {
 protected:
  void SetUp() override {
    ExchangeWindows::SetUp();
    SetWorkDate(Date::fromYmd(2007, 12, 23));
    auto& set = ::SetUp();
    set.clear();
    set.rec.CURRENTX = 1;
    set.rec.PERIOD = 91;  // from the start of the year
    ASSERT_EQ(set.addNumbered(), Status::Ok);
  }
  void TearDown() override {
    Later() = {};
    ExchangeWindows::TearDown();
  }

  static Long document(Byte action, Long nomer, Date date, Decimal sum,
                       std::function<void(ShetRecord&)> more = {}) {
    auto& shet = Shet();
    shet.clear();
    ShetRecord& d = shet.rec;
    d.ACTIONX = action;
    d.YEAR = date.year();
    d.DATEX = date;
    d.S1 = sum;
    if (more) more(d);
    EXPECT_EQ(shet.addNumbered(), Status::Ok);
    d.NOMER = nomer;
    EXPECT_EQ(shet.tryUpdate(), Status::Ok);
    return d.NUMBER;
  }
  static Date ymd(int y, int m, int d) { return Date::fromYmd(y, m, d); }

  int open(int direction) {
    thread_ = startThread([direction] { Browse_Sclad(direction); });
    return driver.waitWindow(direction == 1 ? "Расход склада" : "Приход склада");
  }
  void close(int w) {
    driver.closeBox(w);
    driver.waitClosed(w);
    ASSERT_TRUE(ended(thread_));
  }
  std::vector<std::string> numbers(int w) {
    std::vector<std::string> out;
    for (const ui::Row& r : driver.control(w, "?BROWSE:1").page.rows) out.push_back(r.cells[0].text);
    return out;
  }
  void waitNumbers(int w, std::vector<std::string> expected) {
    EXPECT_TRUE(driver.waitUntil([&] { return numbers(w) == expected; }))
        << ::testing::PrintToString(numbers(w)) << " instead of " << ::testing::PrintToString(expected);
  }
  void notice(const std::string& text) {
    int m = driver.waitMessage("Сообщение");
    EXPECT_EQ(driver.messageText(m), text);
    driver.answer(m, ui::button::Ok);
  }
  int thread_ = 0;
};

TEST_F(StockList, TabsPeriodAndTotal) {
  document(1, 1, ymd(2007, 11, 5), 100, [](ShetRecord& d) {
    d.DATE_N = d.DATE_F = d.DATEX;
    d.SOPLATA = 100;
    d.SPISANO = 1;
    d.F_SALE = 1;
    d.CALCREC = 1;
  });
  document(1, 2, ymd(2007, 12, 1), 200, [](ShetRecord& d) {
    d.DATE_F = d.DATEX;
    d.FLAGBACK = 1;
    d.F_SF = 1;
  });
  document(1, 3, ymd(2006, 6, 10), 50);
  document(2, 1, ymd(2007, 11, 6), 999);
  int w = open(1);
  waitNumbers(w, {"1", "2"});
  const std::vector<std::vector<std::string>> tabs = {{"1", "2"}, {"1"}, {"1"},      {"2"},
                                                      {"2"},      {"2"}, {"3", "2"}, {"3", "1", "2"}};
  for (int tab = 1; tab <= 8; ++tab) {
    SCOPED_TRACE(tab);
    driver.chooseTab(w, "?CURRENTTAB", tab);
    waitNumbers(w, tabs[size_t(tab - 1)]);
    EXPECT_EQ(driver.control(w, "?LOC:DATE_1").hidden, tab >= 7);
  }
  // The total covers the period of the first tab, whatever tab is shown.
  struct Total {
    const char* item;
    const char* text;
  };
  for (const Total& t : {Total{"Все", "300.00 руб."}, Total{"Проведенные", "100.00 руб."},
                         Total{"Без проводки", "200.00 руб."}, Total{"Отменить", ""}}) {
    driver.press(w, "?LOC:CALCB");
    driver.press(driver.waitMenu(), t.item);
    driver.waitText(w, "?LOC:ISUMMA", t.text);
  }
  // A start after the end is pulled back to the end, and the other way.
  driver.chooseTab(w, "?CURRENTTAB", 1);
  ASSERT_TRUE(driver.waitUntil([&] { return !driver.control(w, "?LOC:DATE_1").hidden; }));
  driver.set(w, "?LOC:DATE_1", "25.12.2007");
  driver.waitText(w, "?LOC:DATE_1", "23.12.2007");
  waitNumbers(w, {});
  driver.set(w, "?LOC:DATE_1", "01.12.2007");
  driver.set(w, "?LOC:DATE_2", "30.11.2007");
  driver.waitText(w, "?LOC:DATE_2", "1.12.2007");
  waitNumbers(w, {"2"});
  close(w);
}

TEST_F(StockList, EmptyListWantsADocument) {
  int w = open(2);
  EXPECT_EQ(driver.control(w, "?CURRENTTAB").text, "");
  for (const char* c :
       {"?VIEW", "?GOSCLAD", "?KASSA", "?COPY", "?CALCPROC", "?VIEWCLIENT", "?PRINTNABOR", "?WRITE"})
    EXPECT_TRUE(driver.control(w, c).disabled) << c;
  for (int code : {key::F11, key::F12, key::Space, key::Alt | 'Z'}) {
    driver.key(w, code, "?BROWSE:1");
    notice(" В текущем списке нет документов !");
  }
  driver.press(w, "?WORK_");
  int menu = driver.waitMenu();
  EXPECT_TRUE(driver.control(menu, "Счет-фактура").disabled);
  EXPECT_TRUE(driver.control(menu, "Набор для печати").disabled);
  EXPECT_FALSE(driver.control(menu, "&Отменить").disabled);
  driver.press(menu, "&Отменить");
  close(w);
}

TEST_F(StockList, MarksAndTheirString) {
  EXPECT_EQ(MarksString({}), "");
  EXPECT_EQ(MarksString({7, 12}), "ZX2       7         12        ");
  std::set<Long> many;
  for (Long i = 1; i <= 120; ++i) many.insert(i);
  const std::string s = MarksString(many);
  EXPECT_EQ(s.size(), 1000u);
  EXPECT_EQ(s.substr(0, 10), "ZX99      ");
  EXPECT_EQ(s.substr(990), "99        ");

  for (int i = 1; i <= 100; ++i) document(1, i, ymd(2007, 12, 1), 10, [](ShetRecord& d) { d.CALCREC = 1; });
  document(1, 101, ymd(2007, 12, 2), 10);  // without lines
  SharedValue<std::string> received;
  Later().Browse_PrintNabor = [&](Long, const std::string& marks, Byte& ran) {
    received = marks;
    ran = 0;
  };
  int w = open(1);
  driver.waitUntil([&] { return !numbers(w).empty(); });
  driver.key(w, key::Space, "?BROWSE:1");
  driver.key(w, key::Space, "?BROWSE:1");
  driver.press(w, "?PRINTNABOR");
  ASSERT_TRUE(driver.waitUntil([&] { return !received.get().empty(); }));
  EXPECT_EQ(received.get(), "ZX2       1         2         ");
  // Up to 99; the hundredth is refused.
  for (int i = 3; i <= 99; ++i) driver.key(w, key::Space, "?BROWSE:1");
  driver.key(w, key::Space, "?BROWSE:1");
  notice(" Для печати можно отметить не более 99 документов !");
  driver.press(w, "?PRINTNABOR");
  ASSERT_TRUE(driver.waitUntil([&] { return received.get().size() == 1000; }));
  // Marked documents show their date in the list's style 2.
  driver.scrollTo(w, "?BROWSE:1", 0);
  EXPECT_TRUE(driver.waitUntil([&] {
    const ui::Cell c = driver.control(w, "?BROWSE:1").page.rows[0].cells[1];
    return c.bold && c.color == 0xff00ffu && c.selectedColor == 0x00ffffu;
  }));
  // "Обновить" drops them.
  driver.press(w, "?REFRESH");
  EXPECT_TRUE(driver.waitUntil([&] { return !driver.control(w, "?BROWSE:1").page.rows[0].cells[1].bold; }));
  received = "?";
  driver.press(w, "?PRINTNABOR");
  ASSERT_TRUE(driver.waitUntil([&] { return received.get().empty(); }));
  close(w);
}

TEST_F(StockList, NewReturnAndCopiesThroughTheForm) {
  const Long source = document(1, 5, ymd(2007, 12, 1), 240, [](ShetRecord& d) {
    d.NOMER_N = 5;
    d.SPISANO = 1;
    d.CALCREC = 2;
  });
  for (int i = 1; i <= 2; ++i) {
    auto& spisok = Spisok();
    spisok.clear();
    spisok.rec.NUMBER = source;
    spisok.rec.NPP = i * 10;
    spisok.rec.NAME = "Строка " + std::to_string(i);
    spisok.rec.D_MOVE = ymd(2007, 12, 1);
    ASSERT_EQ(spisok.file().add(), Status::Ok);
  }
  struct Seen {
    int request = 0;
    bool copy = false;
    ShetRecord d;
  };
  SharedValue<std::vector<Seen>> called;
  SharedValue<int> answer(ui::response::Cancelled);
  // What the next start finds when the program is killed with the form open.
  SharedValue<bool> killWithFormOpen(false);
  SharedValue<std::map<std::string, int64_t>> atNextStart;
  Later().Form_Sclad = [&](Long&, bool copy) {
    Seen s{ui::takeRequest(), copy, Shet().rec};
    if (killWithFormOpen.get()) atNextStart = RecordsAtNextStart(folder, {"Shet", "Spisok"});
    called.with([&](std::vector<Seen>& v) { v.push_back(s); });
    if (answer.get() == ui::response::Completed) {
      EXPECT_EQ(Shet().tryInsert(), Status::Ok);
    }
    LastResponse = Byte(answer.get());
  };
  // The calls so far, once there are `n`.
  auto seenOnce = [&](size_t n) {
    EXPECT_TRUE(driver.waitUntil([&] { return called.get().size() == n; }));
    return called.get();
  };
  auto linesOf = [](Long doc) {
    std::vector<SpisokRecord> out;
    auto& spisok = Spisok();
    spisok.clear();
    spisok.rec.NUMBER = doc;
    spisok.file().setOrder(SPI::BY_NUMBER);
    spisok.file().setRange(1);
    while (spisok.file().next() == Status::Ok) out.push_back(spisok.rec);
    return out;
  };
  int w = open(1);
  waitNumbers(w, {"5"});
  // A new document on the returns tab is a return.
  driver.chooseTab(w, "?CURRENTTAB", 5);
  waitNumbers(w, {});
  driver.press(w, "?INSERT");
  auto seen = seenOnce(1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].request, ui::request::Insert);
  EXPECT_FALSE(seen[0].copy);
  EXPECT_EQ(seen[0].d.FLAGBACK, 1);
  EXPECT_EQ(seen[0].d.ACTIONX, 1);
  EXPECT_EQ(seen[0].d.YEAR, 2007);
  EXPECT_EQ(seen[0].d.NOMER, 6);  // after the highest of the year and direction

  // A copy cancelled leaves no line behind.
  driver.chooseTab(w, "?CURRENTTAB", 1);
  waitNumbers(w, {"5"});
  driver.press(w, "?COPY");
  seen = seenOnce(2);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[1].copy);
  EXPECT_EQ(seen[1].d.NOMER_N, 5);  // the header kept
  EXPECT_EQ(seen[1].d.SPISANO, 0);
  const Long cancelled = seen[1].d.NUMBER;
  ASSERT_TRUE(driver.waitUntil([&] { return linesOf(cancelled).empty() && Shet().file().records() == 1; }));

  // A copy whose program is killed with its form open: the next start finds
  // neither the document nor the lines copied for it.
  killWithFormOpen = true;
  driver.press(w, "?COPY");
  seen = seenOnce(3);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_TRUE(seen[2].copy);
  EXPECT_EQ(atNextStart.get(), (std::map<std::string, int64_t>{{"Shet", 1}, {"Spisok", 2}}));
  killWithFormOpen = false;
  const Long killed = seen[2].d.NUMBER;
  ASSERT_TRUE(driver.waitUntil([&] { return linesOf(killed).empty() && Shet().file().records() == 1; }));

  // A copy kept has the source's lines, unposted, with their numbers, and
  // none of another copy's.
  answer = ui::response::Completed;
  driver.press(w, "?COPY");
  seen = seenOnce(4);
  ASSERT_EQ(seen.size(), 4u);
  waitNumbers(w, {"5", "6"});
  const auto lines = linesOf(seen[3].d.NUMBER);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].NPP, 10);
  EXPECT_EQ(lines[1].NAME.str(), "Строка 2");
  EXPECT_EQ(lines[1].D_MOVE, Date());
  EXPECT_EQ(linesOf(source).size(), 2u);
  close(w);
  // Everything the path added is still there when the program starts again.
  EXPECT_EQ(LostAtNextStart(folder), "");
}

}  // namespace

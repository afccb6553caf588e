// The scroll bar of a paged list over a large view: where the page stands
// and how much of the whole it shows, read off the order's values at the
// view's ends, and the thumb dragged to a place of the whole.
#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/events.h"
#include "tests/platform/ui/list_fixture.h"

using namespace ui;

namespace {

constexpr int kItems = 100'000;

class ListScroll : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    addManyItems(kItems);  // "Item 0000000" … with sums 0, 1.00, 2.00 …
  }
  // The list on a tab: 1 by name, 2 by sum (the last item first).
  int open(int tab) {
    thread_ = startList();
    int win = waitList();
    if (tab != 1) driver.chooseTab(win, "?CURRENTTAB", tab);
    std::string first = tab == 1 ? "Item 0000000" : "Item 0099999";
    EXPECT_TRUE(driver.waitUntil([&] { return names(win).size() == 16 && names(win)[0] == first; }));
    return win;
  }
  void close(int win) {
    driver.closeBox(win);
    EXPECT_TRUE(ended(thread_));
  }
  // The number in the first row's name.
  int firstItem(int win) { return std::stoi(names(win).front().substr(5)); }
  bool waitFirst(int win, std::string name) {
    return driver.waitUntil([&] { return names(win).front() == name; });
  }
  int thread_ = 0;
};

// The sums descend from the last item's to 0 on the second tab: a place
// of the whole is the sum that far between the ends.
TEST_F(ListScroll, TheThumbGoesWhereTheValuesStand) {
  int win = open(2);
  EXPECT_EQ(page(win).position, 0);
  EXPECT_EQ(page(win).thumb, 20);  // the least a thumb is

  struct Jump {
    int place;
    int item;  // the first row's
  };
  for (Jump j : {Jump{250, 75'000}, Jump{500, 50'000}, Jump{900, 10'000}, Jump{100, 90'000}}) {
    driver.scrollTo(win, kList, j.place);
    ASSERT_TRUE(driver.waitUntil([&] { return std::abs(firstItem(win) - j.item) <= 1; }))
        << j.place << " gave " << names(win).front();
    EXPECT_NEAR(page(win).position, j.place, 1);
    EXPECT_EQ(page(win).selected, 1);
  }
  close(win);
}

TEST_F(ListScroll, TheEndsAreTheFirstAndTheLastPage) {
  int win = open(1);
  driver.scrollTo(win, kList, 1000);
  ASSERT_TRUE(waitFirst(win, "Item 0099984"));
  EXPECT_EQ(names(win).back(), "Item 0099999");
  EXPECT_EQ(page(win).position, 1000);
  driver.scrollTo(win, kList, 0);
  ASSERT_TRUE(waitFirst(win, "Item 0000000"));
  EXPECT_EQ(page(win).position, 0);
  close(win);
}

// Names are placed by their leading characters: farther places land
// farther in the order, never past the ends.
TEST_F(ListScroll, PlacesInATextOrderLandInOrder) {
  int win = open(1);
  int before = 0;
  for (int place : {150, 300, 450, 600, 750, 900}) {
    std::string shown = names(win).front();
    driver.scrollTo(win, kList, place);
    ASSERT_TRUE(driver.waitUntil([&] { return names(win).front() != shown; })) << place;
    EXPECT_GT(firstItem(win), before) << place;
    EXPECT_GT(page(win).position, 0);
    EXPECT_LT(page(win).position, 1000);
    before = firstItem(win);
  }
  close(win);
}

TEST_F(ListScroll, PagingMovesTheThumbOn) {
  int win = open(2);
  driver.scrollTo(win, kList, 500);
  ASSERT_TRUE(driver.waitUntil([&] { return page(win).position == 500; }));
  std::string shown = names(win).front();
  driver.scroll(win, kList, scroll::PageDown);
  ASSERT_TRUE(driver.waitUntil([&] { return names(win).front() != shown; }));
  EXPECT_EQ(firstItem(win), std::stoi(shown.substr(5)) - 16);
  EXPECT_GE(page(win).position, 500);
  close(win);
}

// The statements a list's thread runs on the items, from SQLite's trace.
std::atomic<int> itemStatements{0};
int countItemStatements(unsigned, void*, void*, void* sql) {
  if (std::strstr(static_cast<const char*>(sql), "FROM \"Item\"")) ++itemStatements;
  return 0;
}

// A move to another page of the name's order (a key with duplicates) reads
// that page by one statement, from the row it moves on from or from an end,
// and nothing else: the rows it read are the selected record's and the
// scroll bar's ends are known.
TEST_F(ListScroll, AMoveToAnotherPageIsOneStatement) {
  thread_ = startList([](ItemList& l) {
    sqlite3_trace_v2(l.items.access.file().database()->handle(), SQLITE_TRACE_STMT, countItemStatements,
                     nullptr);
  });
  const int win = waitList();
  ASSERT_TRUE(driver.waitUntil([&] { return names(win).size() == 16 && names(win)[0] == "Item 0000000"; }));
  struct Move {
    int request;
    const char* first;  // the first row's name after it
  };
  for (Move m : {Move{scroll::PageDown, "Item 0000016"}, Move{scroll::PageDown, "Item 0000032"},
                 Move{scroll::PageUp, "Item 0000016"}, Move{scroll::Bottom, "Item 0099984"},
                 Move{scroll::PageUp, "Item 0099968"}, Move{scroll::Top, "Item 0000000"}}) {
    itemStatements = 0;
    driver.scroll(win, kList, m.request);
    ASSERT_TRUE(waitFirst(win, m.first)) << m.first;
    EXPECT_EQ(itemStatements, 1) << m.first;
  }
  close(win);
}

using SmallListScroll = ListTest;

// "Item 01" … with sums 10, 20 … and each item's date (none: Date()); on a
// runtime thread.
void addDatedItems(int count, const std::function<Date(int item)>& dateOf) {
  Items items;
  for (int i = 1; i <= count; ++i) {
    items.access.clear();
    items.rec.NAME = "Item " + std::string(i < 10 ? "0" : "") + std::to_string(i);
    items.rec.SUM = Dec<13, 2>(Decimal(10 * i));
    items.rec.DATEX = dateOf(i);
    ASSERT_EQ(items.access.primeRecord(/*keepBuffer=*/true), Status::Ok);
    ASSERT_EQ(items.access.insert(), Status::Ok);
  }
}

// A list whose rows all fit on its page has no scroll bar.
TEST_F(SmallListScroll, AListOnOnePageHasNoScrollBar) {
  addItems({"Альфа", "Бета", "Гамма"});
  int thread = startList();
  int win = waitList();
  ASSERT_TRUE(driver.waitUntil([&] { return names(win).size() == 3; }));
  EXPECT_EQ(page(win).thumb, 0);
  EXPECT_EQ(page(win).position, 0);
  driver.closeBox(win);
  EXPECT_TRUE(ended(thread));
}

// A list that names what its rows read besides its columns reads those
// fields alone while its filter has nothing to do; what acts on the selected
// row finds its record whole all the same, and a filter at work sees every
// field of the rows it tests.
TEST_F(SmallListScroll, RowsNamedWithTheirFieldsAreReadForThoseAloneAndTheSelectedWhole) {
  // "Item 01" … "Item 20", sums 10 … 200, the odd ones dated.
  onThread([] { addDatedItems(20, [](int i) { return i % 2 ? Date::fromYmd(2024, 1, i) : Date(); }); });
  struct Case {
    const char* name;
    bool filtering;     // the filter (dated items alone) at work
    size_t rows;        // on the first page
    size_t row;         // whose texts
    std::string shown;  // that row's name, sum and date
  };
  const Case cases[] = {
      {"no filter at work", false, 16, 2, "Item 03|30|0"},
      {"a filter at work", true, 10, 1, "Item 03|30|" + std::to_string(Date::fromYmd(2024, 1, 3).number())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<int> selectedDate{-1};
    const int thread = startThread([&, filtering = c.filtering] {
      Items items;
      ASSERT_EQ(items.access.open(), Status::Ok);
      ui::WindowController w("Даты");
      ui::BrowseListManager list(w, items.access, nullptr,
                                 {{.title = "Наименование", .field = ITM::NAME, .picture = "s30"},
                                  {.title = "Сумма",
                                   .picture = "s20",
                                   .text = [&] { return Decimal(items.rec.SUM).rounded(0).toString(); }},
                                  {.title = "Дата",
                                   .picture = "s20",
                                   .text = [&] { return std::to_string(items.rec.DATEX.number()); }}},
                                 {{.key = ITM::BY_NAME,
                                   .filter = [&] { return items.rec.DATEX.number() != 0; },
                                   .filtering = [filtering] { return filtering; }}});
      list.reads({ITM::SUM});
      auto& look = w.button("Дата", {.name = "?LOOK"});
      w.onAccepted(look, [&] { selectedDate = items.rec.DATEX.number(); });
      w.run();
    });
    const int win = driver.waitWindow("Даты");
    ASSERT_TRUE(driver.waitUntil([&] { return page(win).rows.size() == c.rows; }));
    const ui::ListPage shown = page(win);
    const auto& cells = shown.rows[c.row].cells;
    EXPECT_EQ(cells[0].text + "|" + cells[1].text + "|" + cells[2].text, c.shown);
    driver.press(win, "?LOOK");
    ASSERT_TRUE(driver.waitUntil([&] { return selectedDate != -1; }));
    EXPECT_EQ(selectedDate, Date::fromYmd(2024, 1, 1).number());  // "Item 01", selected
    driver.closeBox(win);
    EXPECT_TRUE(ended(thread));
  }
}

// A page scrolled to in a list read in part shows before its selected
// record is read whole; whatever looks at the buffer afterwards finds that
// record all the same: an entry of one of its fields, the procedure's idle
// work, a button of its own, and the procedure once the window has closed.
TEST_F(SmallListScroll, TheSelectedRecordOfAPageScrolledToIsWholeForWhatLooksAtIt) {
  // "Item 01" … "Item 40", sums 10 … 400, each dated the day of its number.
  onThread([] { addDatedItems(40, [](int i) { return Date::fromYmd(2024, 1, 1) + i; }); });
  const auto dateOf = [](int item) { return (Date::fromYmd(2024, 1, 1) + item).number(); };
  enum class Look { Entry, Idle, Button, AfterTheWindow };
  struct Case {
    const char* name;
    Look look;
  };
  for (const Case c : {Case{"an entry of the record's field", Look::Entry}, Case{"the idle work", Look::Idle},
                       Case{"a button", Look::Button}, Case{"after the window", Look::AfterTheWindow}}) {
    SCOPED_TRACE(c.name);
    std::atomic<int> seen{-1};
    const int thread = startThread([&, look = c.look] {
      Items items;
      ASSERT_EQ(items.access.open(), Status::Ok);
      ui::WindowController w("Даты");
      ui::BrowseListManager list(w, items.access, nullptr,
                                 {{.title = "Наименование", .field = ITM::NAME, .picture = "s30"}},
                                 {{.key = ITM::BY_NAME}});
      list.reads({ITM::SUM});
      if (look == Look::Entry) w.entry(&items.rec.DATEX, {}, {.name = "?DATE"});
      if (look == Look::Idle) w.onIdle([&] { seen = items.rec.DATEX.number(); });
      auto& button = w.button("Дата", {.name = "?LOOK"});
      w.onAccepted(button, [&] { seen = items.rec.DATEX.number(); });
      w.run();
      if (look == Look::AfterTheWindow) seen = items.rec.DATEX.number();
    });
    const int win = driver.waitWindow("Даты");
    ASSERT_TRUE(driver.waitUntil([&] { return names(win).size() == 16; }));
    driver.scroll(win, kList, scroll::PageDown);
    ASSERT_TRUE(driver.waitUntil([&] { return names(win).front() == "Item 17"; }));
    ASSERT_EQ(selectedName(win), "Item 17");
    switch (c.look) {
      case Look::Entry:
        EXPECT_TRUE(driver.waitUntil([&] {
          return driver.control(win, "?DATE").value == std::to_string(dateOf(17));
        })) << driver.control(win, "?DATE").value;
        break;
      case Look::Idle: EXPECT_TRUE(driver.waitUntil([&] { return seen == dateOf(17); })) << seen; break;
      case Look::Button:
        driver.press(win, "?LOOK");
        EXPECT_TRUE(driver.waitUntil([&] { return seen == dateOf(17); })) << seen;
        break;
      case Look::AfterTheWindow: break;
    }
    driver.closeBox(win);
    EXPECT_TRUE(ended(thread));
    if (c.look == Look::AfterTheWindow) {
      EXPECT_EQ(seen, dateOf(17));
    }
  }
}

// A place too near the end for a full page shows the last page whole: the
// rows before the place fill it up, in order, none twice.
TEST_F(SmallListScroll, APlaceNearTheEndShowsTheLastFullPage) {
  addManyItems(40);  // sums 0, 1.00 … 39.00: the second tab lists 39.00 down to 1.00
  int thread = startList();
  int win = waitList();
  driver.chooseTab(win, "?CURRENTTAB", 2);
  ASSERT_TRUE(driver.waitUntil([&] { return !names(win).empty() && names(win)[0] == "Item 0000039"; }));
  driver.scrollTo(win, kList, 872);  // the sum 5.00: five rows from it on
  ASSERT_TRUE(driver.waitUntil([&] { return names(win)[0] == "Item 0000016"; }))
      << ::testing::PrintToString(names(win));
  std::vector<std::string> expected;
  for (int i = 16; i >= 1; --i)
    expected.push_back("Item 00000" + std::string(i < 10 ? "0" : "") + std::to_string(i));
  EXPECT_EQ(names(win), expected);
  EXPECT_EQ(page(win).position, 1000);
  driver.closeBox(win);
  EXPECT_TRUE(ended(thread));
}

// A list asked for a choice opens at the caller's value, or at the first
// row after it, with the page backed up to the last one when the value
// stands near the end.
TEST_F(SmallListScroll, AChoiceOpensAtTheCallersValueNearTheEnd) {
  addManyItems(40);
  struct Case {
    const char* value;
    const char* selected;
  };
  for (Case c : {Case{"Item 0000035", "Item 0000035"}, Case{"Item 00000355", "Item 0000036"}}) {
    SCOPED_TRACE(c.value);
    int thread = startList([&c](ItemList& l) {
      l.list.selectButton(l.w.button("Выбрать", {.name = "?SELECT"}), request::Select);
      l.items.rec.NAME = c.value;
    });
    int win = waitList();
    ASSERT_TRUE(driver.waitUntil([&] { return names(win).size() == 16; }));
    EXPECT_EQ(names(win).front(), "Item 0000024");
    EXPECT_EQ(names(win).back(), "Item 0000039");
    EXPECT_EQ(selectedName(win), c.selected);
    driver.closeBox(win);
    EXPECT_TRUE(ended(thread));
  }
}

}  // namespace

// A partner named with the fields its rows need is read for those and its
// columns' alone; without, it is read whole. Here each item is its own
// partner: its name in the partner's column, the partner's sum in a column
// worked out of the partner's buffer.
TEST_F(SmallListScroll, APartnerNamedWithItsFieldsIsReadForThoseAlone) {
  addItems({"Альфа", "Бета", "Гамма"});  // sums 10, 20, 30
  struct Case {
    const char* name;
    std::optional<std::vector<int>> reads;
    std::vector<std::string> sums;  // of the partner, as the rows see it
  };
  const Case cases[] = {
      {"read whole", std::nullopt, {"10", "20", "30"}},
      {"its column alone", std::vector<int>{}, {"0", "0", "0"}},
      {"its column and the sum", std::vector<int>{ITM::SUM}, {"10", "20", "30"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int thread = startThread([reads = c.reads] {
      Items items, partners;
      ASSERT_EQ(items.access.open(), Status::Ok);
      ASSERT_EQ(partners.access.open(), Status::Ok);
      ui::WindowController w("Пары");
      const ui::Join self{
          .table = &partners.access, .key = ITM::BY_NUMBER, .links = {ITM::NUMBER}, .reads = reads};
      ui::BrowseListManager list(w, items.access, nullptr,
                                 {{.title = "Наименование", .field = ITM::NAME, .picture = "s30"},
                                  {.title = "Пара", .field = ITM::NAME, .picture = "s30", .join = self},
                                  {.title = "Сумма пары",
                                   .picture = "s20",
                                   .text = [&] { return Decimal(partners.rec.SUM).rounded(0).toString(); }}},
                                 {{.key = ITM::BY_NAME}});
      w.run();
    });
    const int win = driver.waitWindow("Пары");
    ASSERT_TRUE(driver.waitUntil([&] { return page(win).rows.size() == 3; }));
    std::vector<std::string> sums;
    for (const auto& r : page(win).rows) {
      EXPECT_EQ(r.cells[1].text, r.cells[0].text);
      sums.push_back(r.cells[2].text);
    }
    EXPECT_EQ(sums, c.sums);
    driver.closeBox(win);
    EXPECT_TRUE(ended(thread));
  }
}

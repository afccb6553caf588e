// The small goods directories as their users work them: the in-place
// pattern as one table over every list that follows it, and what each list
// has of its own (the warranty's end date, a choice for a caller, a unit
// taking its packagings with it).
#include <atomic>
#include <ostream>
#include <string>
#include <vector>

#include "core/tables.h"
#include "core/work_date.h"
#include "directories/goods_directories.h"
#include "directories/goods_sets.h"
#include "directories/packaging_form.h"
#include "platform/store/view_reader.h"
#include "platform/ui/keys.h"
#include "tests/support/procedure_fixture.h"

namespace {

// Drives the goods directories' windows through the test driver and checks both what the windows
// show and what is left in the tables. Rows of Directory feed the parameterized tests, so one
// scenario of adding, copying and giving up rows runs over several lists, while the fixed tests
// cover what a single list or card does differently. Records are prepared and read back through
// the access objects inside onThread, while the windows run on threads of their own. The test
// therefore waits for a window state or a thread's end before it looks at a result.
struct Directory {
  const char* what;
  void (*procedure)();
  const char* title;
  int tab;              // of the window's sheet; 0 for none
  const char* list;     // the list control
  const char* buttons;  // the suffix of its buttons' names
  const TableDesc* table;
  // Indexes into table->fields, used to read and fill records generically. They are not column
  // numbers of the list on screen.
  int name, priority;
  bool nameRequired;
  // The value -1 marks a list without such a field. A row holding it must stay out of
  // LinkedDirectories, which uses the number as an index into TovarTable.fields.
  int linkField;       // the goods item's field naming a row (countries: none)
  bool copyNeedsRows;  // "Копия" disabled on an empty list
  friend std::ostream& operator<<(std::ostream& os, const Directory& d) { return os << d.what; }
};

// The countries must stay first, because LinkedDirectories is instantiated from the second element
// on. Three entries share Browse_TClass and differ by sheet tab, list control and button suffix.
const Directory kDirectories[] = {
    {"countries", Browse_Country, "Страны происхождения", 0, "?BROWSE:1", "", &CountryTable, COU::NAME,
     COU::PRIORITET, true, -1, true},
    {"units", Browse_Ed, "Единицы измерения", 0, "?BROWSE:1", "", &EdinizaTable, EDI::FULLNAME,
     EDI::PRIORITET, false, TOV::ED, false},
    {"warranties", Browse_Garant, "Гарантийные сроки", 0, "?BROWSE:1", "", &GarantTable, GAR::NAME,
     GAR::PRIORITET, true, TOV::GARANT, false},
    {"goods_kinds", Browse_TClass, "Классификация товаров и услуг", 1, "?BROWSE:1", "", &TVidTable, TVI::NAME,
     TVI::PRIORITET, true, TOV::TVID, true},
    {"attributes", Browse_TClass, "Классификация товаров и услуг", 2, "?LIST", "2", &ScladTable, SCL::NAME,
     SCL::PRIORITET, true, TOV::SCLAD, true},
    {"makers", Browse_TClass, "Классификация товаров и услуг", 3, "?LIST:2", "3", &MadeTable, MAD::NAME,
     MAD::PRIORITET, true, TOV::MADE, true},
};

class SmallDirectories : public ProcedureTest, public ::testing::WithParamInterface<Directory> {
 protected:
  const Directory& d() const { return GetParam(); }
  // Opens the window first and switches the sheet afterwards, since the tab can only be chosen in
  // a window that exists. Lists with tab 0 have no sheet and skip that step.
  int openList(int request = 0) {
    int win = open(d().procedure, request, d().title);
    if (d().tab) driver.chooseTab(win, "?SHEET", d().tab);
    return win;
  }
  // Takes a new snapshot on every call, which is what lets the waitUntil conditions see the list
  // change between polls.
  ui::ListPage page(int win) { return driver.control(win, d().list).page; }
  // Joins the base name and the entry's suffix: "?COPY" stays as it is for the units and becomes
  // "?COPY3" for the makers.
  std::string button(const char* name) const { return std::string(name) + d().buttons; }
  // "name priority" of every row, by number.
  std::vector<std::string> stored() {
    std::vector<std::string> out;
    // An ASSERT inside the lambda leaves only the lambda, so after a failed open the caller still
    // gets a vector, an empty one.
    onThread([&] {
      TableObject& t = TableOf(*d().table);
      ASSERT_EQ(t.open(), Status::Ok);
      TableFile& f = t.file();
      f.setOrder(0);
      while (f.next() == Status::Ok)
        out.push_back(fieldText(t.record(), d().table->fields[size_t(d().name)]) + " " +
                      fieldText(t.record(), d().table->fields[size_t(d().priority)]));
    });
    return out;
  }
  // Stores a row without the window. The name goes into the buffer before priming, so keepBuffer
  // must be true or the name would be at risk. The priority is not set here, yet a first row is
  // expected to read back with priority 1.
  void add(const char* name) {
    onThread([&] {
      TableObject& t = TableOf(*d().table);
      ASSERT_EQ(t.open(), Status::Ok);
      t.clear();
      setFieldText(t.record(), d().table->fields[size_t(d().name)], name);
      ASSERT_EQ(t.primeRecord(/*keepBuffer=*/true), Status::Ok);
      ASSERT_EQ(t.insert(), Status::Ok);
    });
  }
};

// The steps build on one another: the row added first is the one copied, and the final comparison
// counts on all the given-up edits between them leaving no trace.
TEST_P(SmallDirectories, InsertCopyEscAndTheRequiredName) {
  int win = openList();
  ASSERT_TRUE(
      driver.waitUntil([&] { return driver.control(win, button("?COPY")).disabled == d().copyNeedsRows; }));
  // A new row given up leaves nothing.
  driver.press(win, button("?INSERT"));
  // Editor rows and columns count from 1, and row 0 means that no cell is being edited. Waiting
  // for the editor matters because the press returns no sign that it has opened.
  ASSERT_TRUE(driver.waitUntil([&] { return page(win).editor.row == 1; }));
  driver.editCell(win, d().list, "Проба", key::Esc);
  ASSERT_TRUE(driver.waitUntil([&] { return page(win).editor.row == 0; }));
  // A new row: name, Tab, Enter on the priority given to it.
  driver.press(win, button("?INSERT"));
  ASSERT_TRUE(driver.waitUntil([&] { return page(win).editor.row == 1; }));
  driver.editCell(win, d().list, "Первая", key::Tab);
  // Column 2 is the priority. Its proposed value is typed back unchanged, so the number comes from
  // the list and is pinned only by the comparison with stored() at the end.
  ASSERT_TRUE(driver.waitUntil([&] { return page(win).editor.column == 2; }));
  driver.editCell(win, d().list, page(win).editor.value, key::Enter);
  ASSERT_TRUE(driver.waitUntil([&] { return page(win).editor.row == 0 && page(win).rows.size() == 1; }));
  // A copy: the same name, the next number and priority.
  driver.waitUntil([&] { return driver.control(win, button("?COPY")).disabled == false; });
  // Where copyNeedsRows is set the button began disabled, so the wait above has to see it enabled
  // before it is pressed.
  driver.press(win, button("?COPY"));
  ASSERT_TRUE(driver.waitUntil([&] { return page(win).editor.row != 0; }));
  // Enter on the name ends the edit without a visit to the priority column, so the copy keeps the
  // priority proposed for it.
  driver.editCell(win, d().list, "Первая", key::Enter);
  ASSERT_TRUE(driver.waitUntil([&] { return page(win).rows.size() == 2 && page(win).editor.row == 0; }));
  // A new row over rows that all fit on the page: still no scroll bar.
  driver.press(win, button("?INSERT"));
  ASSERT_TRUE(driver.waitUntil([&] { return page(win).editor.row == 1 && page(win).rows.size() == 3; }));
  // The new blank row counts as a third row on the page, so this also covers the moment when the
  // list is longer than what is stored.
  EXPECT_EQ(page(win).thumb, 0);
  driver.editCell(win, d().list, "", key::Esc);
  ASSERT_TRUE(driver.waitUntil([&] { return page(win).editor.row == 0 && page(win).rows.size() == 2; }));
  // A blank name: the editor goes back to it and nothing is written.
  if (d().nameRequired) {
    driver.press(win, button("?CHANGE"));
    ASSERT_TRUE(driver.waitUntil([&] { return page(win).editor.row != 0; }));
    driver.editCell(win, d().list, "", key::Enter);
    int row = page(win).editor.row;
    // Requiring the same row and column 1 shows that Enter neither closed the editor nor moved it
    // on. The Esc that follows gives up the change, so the old name must survive in the final
    // comparison.
    ASSERT_TRUE(
        driver.waitUntil([&] { return page(win).editor.row == row && page(win).editor.column == 1; }));
    driver.editCell(win, d().list, "", key::Esc);
  }
  close(win);
  // The exact vector rules out "Проба" and blank rows. It also shows that abandoned inserts use up
  // no priority: after one given-up row the first stored one still gets 1.
  EXPECT_EQ(stored(), (std::vector<std::string>{"Первая 1", "Первая 2"}));
}

// The directories a goods item names (every one but the countries, which
// items keep as text).
class LinkedDirectories : public SmallDirectories {};

// Relies on the directory table starting empty, so that the added row gets number 1, the value the
// goods item then refers to.
TEST_P(LinkedDirectories, ARowAGoodsItemNamesIsNotDeleted) {
  add("Нужная");
  onThread([&] {
    auto& tovar = Tovar();
    ASSERT_EQ(tovar.open(), Status::Ok);
    tovar.clear();
    tovar.rec.NAME = "Болт";
    // The field differs by parameter, for example TOV::ED for the units and TOV::MADE for the
    // makers, so it is set through its descriptor and not as a member.
    setFieldDecimal(&tovar.rec, TovarTable.fields[size_t(d().linkField)], Decimal(1));
    ASSERT_EQ(tovar.primeRecord(/*keepBuffer=*/true), Status::Ok);
    ASSERT_EQ(tovar.insert(), Status::Ok);
  });
  int win = openList();
  ASSERT_TRUE(driver.waitUntil([&] { return page(win).rows.size() == 1; }));
  driver.key(win, key::Delete, d().list);
  // The confirmation comes before the check for linked goods, so even a Yes must end in the
  // refusal. That message has to be dismissed before the window is closed.
  driver.answer(driver.waitMessage("Подтвердите Удаление"), ui::button::Yes);
  int refusal = driver.waitMessage("Ошибка удаления связанной записи");
  driver.dismiss(refusal);
  close(win);
  EXPECT_EQ(stored(), std::vector<std::string>{"Нужная 1"});
}

INSTANTIATE_TEST_SUITE_P(InPlace, SmallDirectories, ::testing::ValuesIn(kDirectories),
                         [](const auto& info) { return std::string(info.param.what); });
// The goods sets follow the pattern too; their members are not goods fields.
const Directory kSets[] = {
    {"goods_sets", Browse_NamePrice, "Наборы товаров", 0, "?BROWSE:1", "", &NamePriceTable, NPR::NAME,
     NPR::PRIORITET, true, -1, true},
};
// The same scenario under a second prefix, since two instantiations of one suite may not share a
// name.
INSTANTIATE_TEST_SUITE_P(Sets, SmallDirectories, ::testing::ValuesIn(kSets),
                         [](const auto& info) { return std::string(info.param.what); });
// Starting at kDirectories + 1 leaves out the countries, whose linkField of -1 is no valid index.
INSTANTIATE_TEST_SUITE_P(InPlace, LinkedDirectories,
                         ::testing::ValuesIn(kDirectories + 1, std::end(kDirectories)),
                         [](const auto& info) { return std::string(info.param.what); });

using GoodsDirectories = ProcedureTest;

// The year 2008 has 366 days, so 365 days counted from 1 January end on 31 December of the same
// year. A warranty of 0 days shows an empty date.
TEST_F(GoodsDirectories, AWarrantyShowsUntilWhenItWouldLastFromTheWorkingDate) {
  onThread([] {
    auto& g = Garant();
    ASSERT_EQ(g.open(), Status::Ok);
    for (auto [name, days] : {std::pair{"Год", 365}, {"Без срока", 0}}) {
      g.clear();
      g.rec.NAME = name;
      g.rec.DAYS = days;
      ASSERT_EQ(g.primeRecord(true), Status::Ok);
      ASSERT_EQ(g.insert(), Status::Ok);
    }
  });
  // The date is set before the window opens, because the end dates are worked out from it.
  SetWorkDate(Date::fromYmd(2008, 1, 1));
  int win = open(Browse_Garant, 0, "Гарантийные сроки");
  ASSERT_TRUE(driver.waitUntil([&] { return rows(win).size() == 2; }));
  // "Без срока" was added second but is listed first, so the rows come in name order and not in
  // order of entry.
  EXPECT_EQ(rows(win)[0][0], "Без срока");
  EXPECT_EQ(rows(win)[0][3], "");
  EXPECT_EQ(rows(win)[1][3], "31.12.2008 г.");
  close(win);
  // Puts a default Date back so that the fixed day does not carry over into later tests.
  SetWorkDate(Date());
}

TEST_F(GoodsDirectories, ACallerAsksTheUnitListForAChoice) {
  onThread([] {
    auto& ed = Ediniza();
    ASSERT_EQ(ed.open(), Status::Ok);
    for (auto [full, brief] : {std::pair{"Килограмм", "кг"}, {"Штука", "шт"}, {"Метр", "м"}}) {
      ed.clear();
      ed.rec.FULLNAME = full;
      ed.rec.NAME = brief;
      ASSERT_EQ(ed.primeRecord(true), Status::Ok);
      ASSERT_EQ(ed.insert(), Status::Ok);
    }
  });
  // Opened from the menu: no choice offered.
  int win = open(Browse_Ed, 0, "Единицы измерения");
  EXPECT_TRUE(driver.control(win, "?SELECT").hidden);
  close(win);
  // A form asks: the list opens at the caller's unit and answers the row chosen.
  std::string chosen;
  int response = 0;
  // The lambda writes to the test's locals by reference, so they may be read only after ended(t)
  // has confirmed that the thread is done.
  int t = startThread([&] {
    auto& ed = Ediniza();
    ed.clear();
    // The caller passes its current unit in the record buffer, and the same buffer carries the
    // chosen row back once the call returns.
    ed.rec.FULLNAME = "Метр";
    response = ui::callProcedure(Browse_Ed, ui::request::Select);
    chosen = ed.rec.NAME.str();
  });
  win = driver.waitWindow("Единицы измерения");
  EXPECT_FALSE(driver.control(win, "?SELECT").hidden);
  ASSERT_TRUE(driver.waitUntil([&] { return rows(win).size() == 3; }));
  auto page = driver.control(win, "?BROWSE:1").page;
  // The selected row is counted from 1 and the vector from 0, hence the subtraction.
  EXPECT_EQ(page.rows[size_t(page.selected - 1)].cells[0].text, "Метр");
  // By name the rows are "Килограмм", "Метр", "Штука", so the third is the unit that was added
  // second.
  driver.chooseRow(win, "?BROWSE:1", 3);  // "Штука"
  driver.press(win, "?SELECT");
  ASSERT_TRUE(ended(t));
  EXPECT_EQ(response, ui::response::Completed);
  EXPECT_EQ(chosen, "шт");
}

// No goods row is stored, so nothing holds the unit back. The two packagings that point to it do
// not prevent the delete but must disappear with it.
TEST_F(GoodsDirectories, AUnitNoGoodsItemUsesTakesItsPackagingsWithIt) {
  onThread([] {
    auto& ed = Ediniza();
    ASSERT_EQ(ed.open(), Status::Ok);
    ed.clear();
    ed.rec.FULLNAME = "Ящик";
    ASSERT_EQ(ed.primeRecord(true), Status::Ok);
    ASSERT_EQ(ed.insert(), Status::Ok);
    auto& pac = Packaging();
    ASSERT_EQ(pac.open(), Status::Ok);
    for (int tovar : {1, 2}) {
      pac.clear();
      pac.rec.TOVAR = tovar;
      pac.rec.EDINIZA = ed.rec.NUMBER;
      pac.rec.COEFF = Decimal(12);
      ASSERT_EQ(pac.insert(), Status::Ok);
    }
  });
  int win = open(Browse_Ed, 0, "Единицы измерения");
  ASSERT_TRUE(driver.waitUntil([&] { return rows(win).size() == 1; }));
  driver.press(win, "?DELETE");
  driver.answer(driver.waitMessage("Подтвердите Удаление"), ui::button::Yes);
  ASSERT_TRUE(driver.waitUntil([&] { return rows(win).empty(); }));
  close(win);
  // Starts at -1 so that a failed open inside the lambda cannot pass for an empty table.
  int left = -1;
  onThread([&] {
    auto& pac = Packaging();
    ASSERT_EQ(pac.open(), Status::Ok);
    left = 0;
    pac.file().setOrder(0);
    while (pac.file().next() == Status::Ok) ++left;
  });
  EXPECT_EQ(left, 0);
}

// ---- the packaging card ----------------------------------------------------------

class PackagingCard : public ProcedureTest {
 protected:
  void SetUp() override {
    ProcedureTest::SetUp();
    onThread([] {
      auto& ed = Ediniza();
      ASSERT_EQ(ed.open(), Status::Ok);
      // By name "Коробка" comes first, by priority "Штука".
      for (auto [full, priority] : {std::pair{"Штука", 1}, {"Коробка", 2}}) {
        ed.clear();
        ed.rec.FULLNAME = full;
        ASSERT_EQ(ed.primeRecord(true), Status::Ok);
        // Set after priming so that the value given here is the one stored. The units get numbers
        // 1 and 2 in this order, which the stored() comparisons rely on.
        ed.rec.PRIORITET = priority;
        ASSERT_EQ(ed.insert(), Status::Ok);
      }
    });
  }
  // Calls the card as the goods card's list does, on a thread of its own;
  // its window, or 0 for a delete.
  int call(int request, Long coeff = 0) {
    // The request and coefficient are captured by value, because call returns while the thread is
    // still using them.
    thread_ = startThread([this, request, coeff] {
      auto& pac = Packaging();
      ASSERT_EQ(pac.open(), Status::Ok);
      pac.clear();
      pac.rec.TOVAR = 7;
      // For a request other than Insert the packaging must already exist: it is fetched by item 7
      // and the coefficient, which together identify it.
      if (request != ui::request::Insert) {
        pac.rec.COEFF = Decimal(coeff);
        ASSERT_EQ(pac.fetch(PAC::BY_TOVAR), Status::Ok);
      }
      response_ = ui::callProcedure(Form_Packaging, request);
    });
    // A delete shows only a question and no card, so waiting for a window title here would never
    // be met. The caller answers the question itself.
    if (request == ui::request::Delete) return 0;
    return driver.waitWindow(request == ui::request::Insert ? "Добавить новую фасовку ?"
                             : request == ui::request::View ? "Просмотр фасовки"
                                                            : "Изменить фасовку ?");
  }
  // "unit coefficient" of item 7's packagings.
  std::vector<std::string> stored() {
    std::vector<std::string> out;
    onThread([&] {
      auto& pac = Packaging();
      ASSERT_EQ(pac.open(), Status::Ok);
      // Reads the whole file without filtering by item, which is enough because call writes item 7
      // alone. The key order puts coefficient 1 before 12.
      pac.file().setOrder(PAC::BY_TOVAR);
      while (pac.file().next() == Status::Ok)
        out.push_back(std::to_string(pac.rec.EDINIZA) + " " + pac.rec.COEFF.value().toString());
    });
    return out;
  }
  int thread_ = 0;
  // Atomic because it is written on the card's thread and read on the test's.
  std::atomic<int> response_{0};
};

TEST_F(PackagingCard, ANewOneTakesCoefficientOneTheFirstUnitByPriorityAndNoSecondOfOneCoefficient) {
  int win = call(ui::request::Insert);
  auto units = driver.control(win, "?LOC:NAME_ED").items;
  ASSERT_EQ(units.size(), 2u);
  EXPECT_EQ(units[0].text, "Штука");
  EXPECT_EQ(driver.value(win, "?LOC:NAME_ED"), "1");
  EXPECT_EQ(driver.text(win, "?PAC:COEFF"), "1.000");
  driver.press(win, "?OK");
  ASSERT_TRUE(ended(thread_));
  EXPECT_EQ(response_, ui::response::Completed);

  win = call(ui::request::Insert);
  // Choosing the other unit shows that the key looks at the item and coefficient only: unit 2 with
  // coefficient 1 still clashes with unit 1.
  driver.chooseItem(win, "?LOC:NAME_ED", 2);
  driver.press(win, "?OK");  // coefficient 1 again
  int box = driver.waitMessage("Ошибка дублирования в ключе");
  driver.dismiss(box);
  // The message box blocks the card, so the new coefficient may be typed only after the card takes
  // input again.
  driver.waitUntil([&] { return !driver.isBlocked(win); });
  driver.set(win, "?PAC:COEFF", "12");
  driver.press(win, "?OK");
  ASSERT_TRUE(ended(thread_));
  EXPECT_EQ(stored(), (std::vector<std::string>{"1 1.000", "2 12.000"}));
}

TEST_F(PackagingCard, ADeleteAsksWithoutTheCardAndViewingChangesNothing) {
  call(ui::request::Insert);
  int win = driver.waitWindow("Добавить новую фасовку ?");
  driver.press(win, "?OK");
  ASSERT_TRUE(ended(thread_));

  win = call(ui::request::View, 1);
  EXPECT_TRUE(driver.control(win, "?LOC:NAME_ED").disabled);
  driver.press(win, "?OK");
  ASSERT_TRUE(ended(thread_));
  // OK on a viewed card reports Cancelled, which tells the caller that nothing was changed.
  EXPECT_EQ(response_, ui::response::Cancelled);

  call(ui::request::Delete, 1);
  driver.answer(driver.waitMessage("Подтвердите Удаление"), ui::button::No);
  ASSERT_TRUE(ended(thread_));
  EXPECT_EQ(response_, ui::response::Cancelled);
  // This call fetches the same packaging again and asserts success, so it also proves that the No
  // before it deleted nothing.
  call(ui::request::Delete, 1);
  driver.answer(driver.waitMessage("Подтвердите Удаление"), ui::button::Yes);
  ASSERT_TRUE(ended(thread_));
  EXPECT_EQ(response_, ui::response::Completed);
  EXPECT_TRUE(stored().empty());
}

}  // namespace

// A set with members is not deleted; a second membership of one item in one
// set is refused with the key's message and the card stays open.
TEST_F(GoodsDirectories, ASetWithMembersStaysAndAMembershipIsOnePerSet) {
  onThread([] {
    auto& sets = NamePrice();
    ASSERT_EQ(sets.open(), Status::Ok);
    sets.clear();
    sets.rec.NAME = "Весна";
    ASSERT_EQ(sets.primeRecord(true), Status::Ok);
    ASSERT_EQ(sets.insert(), Status::Ok);
    auto& m = TovarPrice();
    ASSERT_EQ(m.open(), Status::Ok);
    m.clear();
    m.rec.TOVAR = 1;
    // The set's number is read from its buffer after priming and insertion, so the set has to be
    // stored before its member.
    m.rec.PRICE = sets.rec.NUMBER;
    ASSERT_EQ(m.insert(), Status::Ok);
  });
  int win = open(Browse_NamePrice, 0, "Наборы товаров");
  ASSERT_TRUE(driver.waitUntil([&] { return rows(win).size() == 1; }));
  driver.key(win, key::Delete, "?BROWSE:1");
  driver.answer(driver.waitMessage("Подтвердите Удаление"), ui::button::Yes);
  int refusal = driver.waitMessage("Ошибка удаления связанной записи");
  driver.dismiss(refusal);
  close(win);

  std::atomic<int> response{0};
  int t = startThread([&] {
    auto& m = TovarPrice();
    ASSERT_EQ(m.open(), Status::Ok);
    m.clear();
    m.rec.TOVAR = 1;
    response = ui::callProcedure(Form_TovarPrice, ui::request::Insert);
  });
  int card = driver.waitWindow("Добавить вхождение в набор ?");
  driver.chooseItem(card, "?LOC:PRNAME", 1);
  // The quantity differs from that of the stored membership, which shows that item and set alone
  // make the duplicate.
  driver.set(card, "?TPR:KOLVO", "3");
  driver.press(card, "?OK");
  int duplicate = driver.waitMessage("Ошибка дублирования в ключе");
  driver.dismiss(duplicate);
  EXPECT_TRUE(driver.isOpen(card));
  driver.press(card, "?CANCEL");
  // Leaving the filled card by Cancel raises a question first. Without the Yes the card would stay
  // open and the thread would not end.
  driver.answer(driver.waitMessage(), ui::button::Yes);
  driver.waitClosed(card);
  ASSERT_TRUE(ended(t));
  EXPECT_EQ(response, ui::response::Cancelled);
}

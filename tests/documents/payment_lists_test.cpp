// What the lists of payment documents (bank statements, debts, cash
// orders, payment orders) do alike, run over a table of the lists: an empty
// list offers nothing to work on, the period, weekends and marks, and the
// counterparty's card tells its absence and leaves the list as the store
// has it, changed or not. The lists whose documents go in or out, posted or
// not (bank statements, debts, cash orders) show both on the amount; those
// with a tab of each half and of an activity kind (bank statements, debts)
// keep the tabs' ranges and totals alike; those that pay a stock document
// (bank statements, cash orders) move its paid sum alike when posted.
#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/fetch_by_number.h"
#include "core/later_procedures.h"
#include "core/tables.h"
#include "documents/bank_list.h"
#include "documents/cash_order_list.h"
#include "documents/debt_list.h"
#include "documents/payment_order_list.h"
#include "documents/rules/paid_sums.h"
#include "platform/store/database.h"
#include "platform/store/table_sql.h"
#include "platform/store/transaction.h"
#include "platform/ui/keys.h"
#include "tests/documents/payment_documents_fixture.h"
#include "tests/support/no_access.h"
#include "tests/support/raw_store.h"
#include "tests/support/refusal.h"

namespace {

class PaymentLists;

// A document of a list as a test writes it and reads it back: what the
// lists' records share. A payment order has no direction, posting, return
// or stock document: it leaves them out, and reads them back as 0.
struct Doc {
  Long nomer = 0;
  Date day;
  Byte action = 2;  // 1 expense, 2 receipt
  Byte posted = 0;
  const char* amount = "10.00";
  Long kind = 0;
  Long counterparty = 0;
  Byte back = 0;  // a return
  Long link = 0;  // the stock document paid
  Byte mark = 0;
};
struct Stored {
  Long nomer = 0;
  Byte posted = 0;
  Decimal amount;
  Long link = 0;
  Byte mark = 0;
};

struct ListCase {
  const char* name;
  Procedure list;
  const char* title;
  const char* start;    // the period's first date
  const char* end;      // and its last
  const char* lastDay;  // the last date the list opens with
  // Stores a document of the list; its record number.
  Long (*add)(PaymentLists& t, const Doc& d);
  // The document of record number `number` as stored.
  Stored (*stored)(PaymentLists& t, Long number);
  size_t counterpartyColumn;
  size_t amountColumn;  // where the posting and the direction show
  std::vector<const char*> greyWhenEmpty;
  // Where the list has a tab of an activity kind: the kind's column, the
  // amount tab's locator, whether tab 1 offers the balance.
  size_t kindColumn = 0;
  const char* amountLocator = nullptr;
  bool balance = false;
  // Posts document `number` as another copy of the program would, on the
  // calling thread.
  void (*postElsewhere)(Long number) = nullptr;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class PaymentLists : public PaymentDocumentsTest, public ::testing::WithParamInterface<ListCase> {
 public:
  PaymentLists() : PaymentDocumentsTest(Date::fromYmd(2024, 3, 16)) {}

  template <class R>
  Long addRecord(Table<R>& (*table)(), const std::function<void(R&)>& fill) {
    return add<R>(table, fill).NUMBER;
  }
  template <class R>
  R read(Table<R>& (*table)(), Long number) {
    R out{};
    onThread([&] {
      ASSERT_EQ(table().open(), Status::Ok);
      if (FetchByNumber(table(), number) == Status::Ok) out = table().rec;
    });
    return out;
  }

 protected:
  void SetUp() override {
    PaymentDocumentsTest::SetUp();
    Later() = {};
    addParties("7701000001", "7702000002", /*servicesClosed=*/Date::fromYmd(2024, 1, 1));
  }
  void TearDown() override {
    Later() = {};
    PaymentDocumentsTest::TearDown();
  }

  int openList() { return openListOf(GetParam().list, GetParam().title); }
  Long addDoc(const Doc& d) { return GetParam().add(*this, d); }
  Stored stored(Long number) { return GetParam().stored(*this, number); }
  // A counterparty renamed by another user.
  void rename(Long number, const char* name) {
    onThread([&] {
      auto& c = Clients();
      ASSERT_EQ(FetchByNumber(c, number), Status::Ok);
      c.rec.PAY = name;
      ASSERT_EQ(c.update(), Status::Ok);
    });
  }
  // A stock document of `action` (1 issue, 2 receipt) of 1 March with its
  // total and paid sum.
  Long addDocument(Byte action, const char* total, const char* paidSum) {
    return add<ShetRecord>(Shet,
                           [&](ShetRecord& s) {
                             s.ACTIONX = action;
                             s.DATEX = s.DATE_N = Date::fromYmd(2024, 3, 1);
                             s.YEAR = 2024;
                             s.NOMER = s.NOMER_N = 17;
                             s.POTREB = buyer;
                             s.PAY = own;
                             s.S1 = dec(total);
                             s.SOPLATA = dec(paidSum);
                           })
        .NUMBER;
  }
};

// A document of the lists that go in or out, in their record `R`, whose
// posting and amount are the fields `posted` and `amount`.
template <class R, class A>
Long addDirected(PaymentLists& t, Table<R>& (*table)(), Byte R::*posted, A R::*amount, const Doc& d) {
  return t.addRecord<R>(table, [&](R& r) {
    r.DATEX = d.day;
    r.YEAR = d.day.year();
    r.NOMER = d.nomer;
    r.ACTIONX = d.action;
    r.*posted = d.posted;
    r.*amount = *Decimal::parse(d.amount);
    r.VID = d.kind;
    r.POTREB = d.counterparty;
    r.FLAGBACK = d.back;
    r.SHET = d.link;
    r.MARK = d.mark;
  });
}
template <class R, class A>
Stored storedDirected(PaymentLists& t, Table<R>& (*table)(), Byte R::*posted, A R::*amount, Long number) {
  const R r = t.read(table, number);
  return {r.NOMER, r.*posted, r.*amount, r.SHET, r.MARK};
}

// Posts document `number` of `table` in a transaction of its own, as
// another copy of the program would: `post` posts the record in the buffer.
template <class R>
void postOnItsOwn(Table<R>& (*table)(), Long number, void (*post)(Byte& toggle, Byte& error)) {
  auto& t = table();
  ASSERT_EQ(t.open(), Status::Ok);
  ASSERT_EQ(FetchByNumber(t, number), Status::Ok);
  Transaction tx({&t.file(), &Shet().file()}, std::chrono::seconds(1));
  ASSERT_TRUE(tx.started());
  Byte toggle = 0, error = 0;
  post(toggle, error);
  ASSERT_EQ(error, 0);
  ASSERT_EQ(tx.commit(), Status::Ok);
}

const Date kFeb28 = Date::fromYmd(2024, 2, 28), kMar1 = Date::fromYmd(2024, 3, 1),
           kMar2 = Date::fromYmd(2024, 3, 2), kMar4 = Date::fromYmd(2024, 3, 4),
           kMar5 = Date::fromYmd(2024, 3, 5), kMar6 = Date::fromYmd(2024, 3, 6);

const ListCase kLists[] = {
    {.name = "BankStatements",
     .list = [] { Browse_Bank(); },
     .title = "Выписки из банка",
     .start = "?LOC:DATE_1",
     .end = "?LOC:DATE_2",
     .lastDay = "16.03.2024",
     .add = [](PaymentLists& t,
               const Doc& d) { return addDirected(t, Bank, &BankRecord::PROVODKA, &BankRecord::S1, d); },
     .stored =
         [](PaymentLists& t, Long number) {
           return storedDirected(t, Bank, &BankRecord::PROVODKA, &BankRecord::S1, number);
         },
     .counterpartyColumn = 5,
     .amountColumn = 6,
     .greyWhenEmpty = {"?VIEW", "?MARK", "?COPY", "?PRINT", "?VIEWSHET", "?PRINTNABOR", "?VIEWCLIENT",
                       "?LABEL", "?CHANGE", "?DELETE"},
     .kindColumn = 9,
     .amountLocator = "?BAN:S1",
     .balance = true,
     .postElsewhere = [](Long number) { postOnItsOwn(Bank, number, OplataBank); }},
    {.name = "Debts",
     .list = [] { Browse_Fall(); },
     .title = "Долги",
     .start = "?LOC:DATE_1",
     .end = "?LOC:DATE_2",
     .lastDay = "16.03.2024",
     .add = [](PaymentLists& t,
               const Doc& d) { return addDirected(t, Fall, &FallRecord::PROVODKA, &FallRecord::S1, d); },
     .stored =
         [](PaymentLists& t, Long number) {
           return storedDirected(t, Fall, &FallRecord::PROVODKA, &FallRecord::S1, number);
         },
     .counterpartyColumn = 3,
     .amountColumn = 4,
     .greyWhenEmpty = {"?VIEW", "?VIEWCLIENT", "?MARK", "?COPY", "?LABEL", "?CHANGE", "?DELETE"},
     .kindColumn = 5,
     .amountLocator = "?FAL:S1"},
    {.name = "CashOrders",
     .list = [] { Browse_Kass(); },
     .title = "Кассовые ордера",
     .start = "?LOC:DATE_S",
     .end = "?LOC:DATE_E",
     .lastDay = "16.03.2024",
     .add = [](PaymentLists& t,
               const Doc& d) { return addDirected(t, Kass, &KassRecord::SPISANO, &KassRecord::SUMMA, d); },
     .stored =
         [](PaymentLists& t, Long number) {
           return storedDirected(t, Kass, &KassRecord::SPISANO, &KassRecord::SUMMA, number);
         },
     .counterpartyColumn = 5,
     .amountColumn = 7,
     .greyWhenEmpty = {"?VIEW", "?VIEWSHET", "?VIEWCLIENT", "?VIEWLIZO", "?MARK", "?DPRINT", "?COPY",
                       "?LABEL", "?CHANGE", "?DELETE"},
     .postElsewhere = [](Long number) { postOnItsOwn(Kass, number, OplataKass); }},
    {.name = "PaymentOrders",
     .list = [] { Browse_Plat(1); },
     .title = "Платежные документы в банк",
     .start = "?LOC:DATE_1",
     .end = "?LOC:DATE_2",
     .lastDay = "17.03.2024",
     .add =
         [](PaymentLists& t, const Doc& d) {
           return t.addRecord<PlatRecord>(Plat, [&](PlatRecord& p) {
             p.DATEX = d.day;
             p.YEAR = d.day.year();
             p.NOMER = d.nomer;
             p.S1 = *Decimal::parse(d.amount);
             p.KE = 2;
             p.VID = d.kind;
             p.POTREB = d.counterparty;
             p.MARK = d.mark;
           });
         },
     .stored =
         [](PaymentLists& t, Long number) {
           const PlatRecord p = t.read(Plat, number);
           return Stored{.nomer = p.NOMER, .amount = p.S1, .mark = p.MARK};
         },
     .counterpartyColumn = 4,
     .amountColumn = 5,
     .greyWhenEmpty = {"?VIEW", "?VIEWCLIENT", "?MARK", "?LABEL", "?COPY", "?DPRINT", "?CHANGE", "?DELETE"}},
};
// The lists whose documents go in or out, posted or not.
const std::vector<ListCase> kDirectedLists = {kLists[0], kLists[1], kLists[2]};
// Those with a tab of each half and of an activity kind.
const std::vector<ListCase> kPostedKindLists = {kLists[0], kLists[1]};
// Those whose posting moves the paid sum of the stock document paid.
const std::vector<ListCase> kPayingLists = {kLists[0], kLists[2]};

TEST_P(PaymentLists, AnEmptyListOffersNothingToWorkOn) {
  const ListCase& c = GetParam();
  addDoc({.nomer = 1, .day = kMar1, .counterparty = buyer});
  int w = openList();
  ASSERT_TRUE(driver.waitUntil([&] { return column(w, 0).size() == 1; }));
  EXPECT_TRUE(driver.waitUntil([&] { return !driver.control(w, "?VIEW").disabled; }));
  driver.set(w, c.start, "16.03.2024");
  EXPECT_TRUE(driver.waitUntil([&] { return column(w, 0).empty(); }));
  for (const char* b : c.greyWhenEmpty)
    EXPECT_TRUE(driver.waitUntil([&] { return driver.control(w, b).disabled; })) << b;
  EXPECT_FALSE(driver.control(w, "?INSERT").disabled);
  driver.key(w, key::F12, "?BROWSE:1");
  EXPECT_EQ(answer(), " В текущем списке нет документов !");
  closeList(w);
}

// A start after the end is pulled back to it, an end before the start
// pushed up to it, and the list follows.
TEST_P(PaymentLists, ThePeriodKeepsItsStartBeforeItsEnd) {
  const ListCase& c = GetParam();
  addDoc({.nomer = 1, .day = kMar1, .counterparty = buyer});
  addDoc({.nomer = 2, .day = kMar2, .counterparty = buyer});
  addDoc({.nomer = 3, .day = kMar4, .counterparty = buyer});
  int w = openList();
  EXPECT_TRUE(driver.waitUntil([&] { return column(w, 1).size() == 3; })) << column(w, 1).size();
  EXPECT_EQ(driver.text(w, c.start), "1.03.2024");
  EXPECT_EQ(driver.text(w, c.end), c.lastDay);
  driver.set(w, c.start, "20.03.2024");
  driver.waitText(w, c.start, c.lastDay);
  EXPECT_TRUE(driver.waitUntil([&] { return column(w, 1).empty(); })) << column(w, 1).size();
  driver.set(w, c.start, "02.03.2024");
  EXPECT_TRUE(driver.waitUntil([&] {
    return column(w, 1) == std::vector<std::string>{"2.03.2024", "4.03.2024"};
  }));
  driver.set(w, c.end, "1.03.2024");
  driver.waitText(w, c.end, "2.03.2024");
  EXPECT_TRUE(driver.waitUntil([&] { return column(w, 1) == std::vector<std::string>{"2.03.2024"}; }))
      << ::testing::PrintToString(column(w, 1));
  closeList(w);
}

// Saturday and Sunday stand out in the day column, red, and yellow on the
// selection; the other days and the other columns keep the list's colours.
TEST_P(PaymentLists, WeekendsAreRedYellowWhenSelected) {
  for (int day = 1; day <= 4; ++day)
    addDoc({.nomer = day, .day = Date::fromYmd(2024, 3, day), .counterparty = buyer});
  int w = openList();
  ASSERT_TRUE(driver.waitUntil([&] { return column(w, 2).size() == 4; })) << column(w, 2).size();
  EXPECT_EQ(column(w, 2), (std::vector<std::string>{"Пт", "Сб", "Вс", "Пн"}));
  for (int row = 1; row <= 4; ++row) {
    const ui::Cell day = cell(w, row, 2);
    const bool weekend = row == 2 || row == 3;
    EXPECT_EQ(day.color, weekend ? 0x0000ffu : ui::kNoColor) << day.text;
    EXPECT_EQ(day.selectedColor, weekend ? 0x00ffffu : ui::kNoColor) << day.text;
    EXPECT_EQ(cell(w, row, 1).color, ui::kNoColor) << row;
  }
  closeList(w);
}

// A document without a counterparty tells so. A card left unchanged still
// shows the list again, so that a name another user changed meanwhile is
// the one shown; a card changed shows its own.
TEST_P(PaymentLists, TheCounterpartysCardTellsItsAbsenceAndLeavesTheListAsStored) {
  const ListCase& c = GetParam();
  addDoc({.nomer = 1, .day = kMar1});
  addDoc({.nomer = 2, .day = kMar2, .counterparty = buyer});
  int w = openList();
  ASSERT_TRUE(driver.waitUntil([&] { return column(w, c.counterpartyColumn).size() == 2; }));
  EXPECT_EQ(column(w, c.counterpartyColumn)[1], "ЗАО Лютик");
  driver.chooseRow(w, "?BROWSE:1", 1);
  driver.press(w, "?VIEWCLIENT");
  EXPECT_EQ(answer(), " Для документа не указан контрагент !");

  driver.chooseRow(w, "?BROWSE:1", 2);
  driver.press(w, "?VIEWCLIENT");
  int card = driver.waitWindow("Изменить данные о контрагенте ?  (ЗАО Лютик)");
  rename(buyer, "ЗАО Лютик и К");
  driver.press(card, "?CANCEL");
  driver.waitClosed(card);
  EXPECT_TRUE(driver.waitUntil([&] { return column(w, c.counterpartyColumn)[1] == "ЗАО Лютик и К"; }))
      << column(w, c.counterpartyColumn)[1];

  driver.chooseRow(w, "?BROWSE:1", 2);
  driver.press(w, "?VIEWCLIENT");
  card = driver.waitWindow("Изменить данные о контрагенте ?  (ЗАО Лютик и К)");
  driver.set(card, "?CLI:PAY", "ЗАО Ромашка");
  driver.press(card, "?OK");
  driver.waitClosed(card);
  EXPECT_TRUE(driver.waitUntil([&] { return column(w, c.counterpartyColumn)[1] == "ЗАО Ромашка"; }))
      << column(w, c.counterpartyColumn)[1];
  closeList(w);
}

// "Отметить" flips the stored mark of the highlighted document alone, and
// its icon on the number with it.
TEST_P(PaymentLists, TheLabelFlipsTheMarkOfTheHighlightedDocument) {
  const Long first = addDoc({.nomer = 1, .day = kMar1, .counterparty = buyer});
  const Long second = addDoc({.nomer = 2, .day = kMar2, .counterparty = buyer});
  int w = openList();
  ASSERT_TRUE(driver.waitUntil([&] { return column(w, 0).size() == 2; }));
  driver.chooseRow(w, "?BROWSE:1", 2);
  for (Byte expected : {1, 0, 1}) {
    SCOPED_TRACE(int(expected));
    driver.press(w, "?LABEL");
    EXPECT_TRUE(driver.waitUntil([&] { return cell(w, 2, 0).icon == (expected ? "mark" : ""); }));
    EXPECT_EQ(stored(second).mark, expected);
    EXPECT_EQ(stored(first).mark, 0);
    EXPECT_EQ(cell(w, 1, 0).icon, "");
  }
  closeList(w);
}

INSTANTIATE_TEST_SUITE_P(Lists, PaymentLists, ::testing::ValuesIn(kLists),
                         [](const ::testing::TestParamInfo<ListCase>& i) {
                           return std::string(i.param.name);
                         });

// ---- the lists of documents that go in or out ------------------------------

class DirectedLists : public PaymentLists {};

// The amount shows the direction and the posting; a posted return shows
// as a return of its direction, an unposted one as any unposted document.
TEST_P(DirectedLists, TheAmountShowsDirectionPostingAndReturn) {
  const ListCase& c = GetParam();
  struct Case {
    Byte action, posted, back;
    const char* icon;
  };
  const Case cases[] = {{2, 1, 0, "go-down"},     {1, 1, 0, "go-up"},      {2, 0, 0, "list-add"},
                        {1, 0, 0, "list-remove"}, {2, 1, 1, "edit-redo"},  {1, 1, 1, "edit-undo"},
                        {2, 0, 1, "list-add"},    {1, 0, 1, "list-remove"}};
  for (const Case& k : cases) {
    const int n = int(&k - cases) + 1;
    addDoc({.nomer = n,
            .day = Date::fromYmd(2024, 3, n),
            .action = k.action,
            .posted = k.posted,
            .back = k.back});
  }
  int w = openList();
  ASSERT_TRUE(driver.waitUntil([&] { return column(w, 0).size() == std::size(cases); }));
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(cell(w, int(i) + 1, c.amountColumn).icon, cases[i].icon) << i;
  closeList(w);
}

INSTANTIATE_TEST_SUITE_P(Lists, DirectedLists, ::testing::ValuesIn(kDirectedLists),
                         [](const ::testing::TestParamInfo<ListCase>& i) {
                           return std::string(i.param.name);
                         });

// ---- the lists with a tab of each half and of an activity kind --------------

class PostedKindLists : public PaymentLists {
 protected:
  // Posted and unposted receipts and expenses, a posted return, and a
  // receipt before the period: "№" 1 to 6 in this order.
  void addSix() {
    // nomer, day, direction, posted, amount, kind, counterparty, return
    const Doc all[] = {
        {1, kMar1, 2, 1, "100.00", goods, buyer},
        {2, kMar2, 1, 1, "40.00", goods, buyer},
        {3, kMar4, 2, 0, "7.50", goods},
        {4, kMar5, 1, 0, "2.25", services, buyer},
        {5, kMar6, 2, 1, "10.00", services, buyer, 1},
        {6, kFeb28, 2, 1, "1000.00", goods, buyer},
    };
    for (const Doc& d : all) numbers.push_back(addDoc(d));
  }
  std::vector<Long> numbers;
};

TEST_P(PostedKindLists, TabsKeepTheirRangesAndTheAmountTabIgnoresThePeriod) {
  const ListCase& c = GetParam();
  addSix();
  int w = openList();
  waitNumbers(w, {"1", "2", "3", "4", "5"});
  EXPECT_EQ(driver.text(w, c.start), "1.03.2024");
  EXPECT_EQ(driver.text(w, c.end), "16.03.2024");
  const std::vector<std::vector<std::string>> tabs = {
      {"1", "2", "3", "4", "5"},     {"1", "3", "5"}, {"2", "4"}, {"3", "4"}, {"1", "2", "3"},
      {"4", "3", "5", "2", "1", "6"}};
  for (int tab = 1; tab <= 6; ++tab) {
    SCOPED_TRACE(tab);
    driver.chooseTab(w, "?CURRENTTAB", tab);
    waitNumbers(w, tabs[size_t(tab - 1)]);
    for (const char* p : {c.start, c.end, "?BCALEND1", "?BCALEND2", "?PROMPT5", "?STRING5"})
      EXPECT_EQ(driver.control(w, p).hidden, tab == 6) << p;
  }
  // The amount locator finds the first document of at least that amount;
  // F12 flips the posting of the one found, and what was typed is never
  // written.
  struct Sought {
    const char* typed;
    int row;
    size_t index;  // of the document found
    const char* amount;
  };
  for (const Sought& f : {Sought{"9", 3, 4, "10.00"}, Sought{"35", 4, 1, "40.00"}}) {
    SCOPED_TRACE(f.typed);
    driver.set(w, c.amountLocator, f.typed);
    EXPECT_TRUE(driver.waitUntil([&] { return driver.control(w, "?BROWSE:1").page.selected == f.row; }));
    driver.key(w, key::F12);
    EXPECT_TRUE(driver.waitUntil([&] { return stored(numbers[f.index]).posted == 0; }));
    EXPECT_EQ(stored(numbers[f.index]).amount, dec(f.amount));
  }
  // The kind chosen on tab 5; a closed kind greys its name.
  driver.chooseTab(w, "?CURRENTTAB", 5);
  driver.chooseItem(w, "?LOC:NVID", 2);
  waitNumbers(w, {"4", "5"});
  EXPECT_EQ(cell(w, 1, c.kindColumn).text, "Услуги");
  EXPECT_EQ(cell(w, 1, c.kindColumn).color, 8421504u);
  closeList(w);
}

// Every item of every tab's totals over the period 1–16 March: the tab's
// total field, or for tab 5 the notice, which leaves the others' totals;
// "Остаток", where tab 1 offers it, everything posted up to the end of the
// period, the start whatever.
TEST_P(PostedKindLists, TotalsOfEveryTabAndItem) {
  const ListCase& c = GetParam();
  addSix();
  std::vector<TotalCase> cases = {
      {1, "?LOC:CALCB", "Все", "?LOC:ISUMMA", "70.00 руб."},
      {1, "?LOC:CALCB", "Приход", "?LOC:ISUMMA", "110.00 руб."},
      {1, "?LOC:CALCB", "Расход", "?LOC:ISUMMA", "-40.00 руб."},
      {1, "?LOC:CALCB", "Отменить", "?LOC:ISUMMA", ""},
  };
  if (c.balance) cases.push_back({1, "?LOC:CALCB", "Остаток", "?LOC:ISUMMA", "1 070.00 руб."});
  cases.insert(cases.end(), {
                                {2, "?LOC:CALCB2", "Все", "?LOC:ISUMMA2", "117.50 руб."},
                                {2, "?LOC:CALCB2", "Проведенные", "?LOC:ISUMMA2", "110.00 руб."},
                                {2, "?LOC:CALCB2", "Без проводки", "?LOC:ISUMMA2", "7.50 руб."},
                                {2, "?LOC:CALCB2", "Отменить", "?LOC:ISUMMA2", ""},
                                {3, "?LOC:CALCB1", "Все", "?LOC:ISUMMA1", "-42.25 руб."},
                                {3, "?LOC:CALCB1", "Проведенные", "?LOC:ISUMMA1", "-40.00 руб."},
                                {3, "?LOC:CALCB1", "Без проводки", "?LOC:ISUMMA1", "-2.25 руб."},
                                {4, "?LOC:CALCB3", "Все", "?LOC:ISUMMA3", "5.25 руб."},
                                {4, "?LOC:CALCB3", "Приход", "?LOC:ISUMMA3", "7.50 руб."},
                                {4, "?LOC:CALCB3", "Расход", "?LOC:ISUMMA3", "-2.25 руб."},
                                {4, "?LOC:CALCB3", "Отменить", "?LOC:ISUMMA3", ""},
                                // Tab 5: the posted documents of the chosen kind, told.
                                {5, "?LOC:CALCB5", "Все", nullptr,
                                 " Обработано документов: 2\n\n Сумма документов: 60.00 руб."},
                                {5, "?LOC:CALCB5", "Приход", nullptr,
                                 " Обработано документов: 1\n\n Сумма документов: 100.00 руб."},
                                {5, "?LOC:CALCB5", "Расход", nullptr,
                                 " Обработано документов: 1\n\n Сумма документов: -40.00 руб."},
                                {5, "?LOC:CALCB5", "Отменить", nullptr, nullptr},
                            });
  int w = openList();
  waitNumbers(w, {"1", "2", "3", "4", "5"});
  checkTotals(w, cases);
  EXPECT_EQ(driver.text(w, "?LOC:ISUMMA"), c.balance ? "1 070.00 руб." : "");
  EXPECT_EQ(driver.text(w, "?LOC:ISUMMA3"), "");
  EXPECT_EQ(driver.text(w, "?LOC:ISUMMA1"), "-2.25 руб.");
  closeList(w);
}

INSTANTIATE_TEST_SUITE_P(Lists, PostedKindLists, ::testing::ValuesIn(kPostedKindLists),
                         [](const ::testing::TestParamInfo<ListCase>& i) {
                           return std::string(i.param.name);
                         });

// ---- posting against the stock document paid ---------------------------------

class PayingLists : public PaymentLists {
 protected:
  // The list with `count` rows shown.
  int openWith(size_t count) {
    int w = openList();
    EXPECT_TRUE(driver.waitUntil([&] { return column(w, 0).size() == count; }));
    return w;
  }
};

// Each direction of a payment against each direction of the document it
// pays: posting moves the paid sum by the rule, posting again returns it to
// the kopeck.
TEST_P(PayingLists, PostingMovesThePaidSumAndUnpostingReturnsItExactly) {
  struct Case {
    Byte payment, document;
    const char* paid;    // before
    const char* amount;  // the payment's
    const char* after;   // the paid sum after posting
  };
  const Case cases[] = {
      {2, 1, "0.10", "33.33", "33.43"},    // money in for an issue
      {1, 2, "0.10", "33.33", "33.43"},    // money out for a receipt
      {1, 1, "0.10", "33.33", "-33.23"},   // a refund of an issue
      {2, 2, "0.10", "33.33", "-33.23"},   // money back for a receipt
      {2, 1, "50.00", "50.01", "100.01"},  //
      {1, 2, "50.00", "50.01", "100.01"},  //
      {1, 1, "50.00", "50.01", "-0.01"},   //
      {2, 2, "50.00", "50.01", "-0.01"},   //
  };
  std::vector<Long> docs, payments;
  for (const Case& k : cases) {
    docs.push_back(addDocument(k.document, "100.00", k.paid));
    payments.push_back(addDoc({.nomer = Long(docs.size()),
                               .day = Date::fromYmd(2024, 3, 1 + int(docs.size())),
                               .action = k.payment,
                               .amount = k.amount,
                               .counterparty = buyer,
                               .link = docs.back()}));
  }
  int w = openWith(std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    driver.chooseRow(w, "?BROWSE:1", int(i) + 1);
    // A total walks the documents; the highlighted one is still the one
    // posted.
    driver.press(w, "?LOC:CALCB");
    driver.press(driver.waitMenu(), "Остаток");
    driver.waitValue(w, "?LOC:CALCB", "0");
    driver.key(w, key::F12);
    EXPECT_TRUE(driver.waitUntil([&] { return stored(payments[i]).posted == 1; }));
    EXPECT_EQ(paid(docs[i]), dec(cases[i].after));
    driver.press(w, "?MARK");
    EXPECT_TRUE(driver.waitUntil([&] { return stored(payments[i]).posted == 0; }));
    EXPECT_EQ(paid(docs[i]), dec(cases[i].paid));
    EXPECT_EQ(paid(docs[i]).toString(), cases[i].paid);
  }
  closeList(w);
}

// A payment whose stock document is gone is posted alone.
TEST_P(PayingLists, APaymentWhoseDocumentIsGoneIsPostedAlone) {
  const ListCase& c = GetParam();
  const Long doc = addDocument(1, "100.00", "0.00");
  const Long payment = addDoc({.nomer = 1, .day = kMar4, .amount = "25.00", .link = doc + 7});
  int w = openWith(1);
  driver.key(w, key::F12);
  EXPECT_TRUE(driver.waitUntil([&] { return stored(payment).posted == 1; }));
  EXPECT_TRUE(driver.waitUntil([&] { return cell(w, 1, c.amountColumn).icon == "go-down"; }));
  EXPECT_EQ(paid(doc), Decimal(0));
  closeList(w);
}

// The store refuses the stock document's write: neither record changes;
// once it takes writes again, the same payment posts once.
TEST_P(PayingLists, AFailedWriteOfTheDocumentRollsBothBack) {
  const ListCase& c = GetParam();
  const Long doc = addDocument(1, "100.00", "10.00");
  const Long payment =
      addDoc({.nomer = 1, .day = kMar4, .amount = "25.00", .counterparty = buyer, .link = doc});
  onThread([] {
    ASSERT_EQ(Shet().open(), Status::Ok);
    ASSERT_EQ(refuseWrites(*Shet().file().database(), "refuse", "UPDATE", tableSql(ShetTable)->table),
              SQLITE_OK);
  });
  int w = openWith(1);
  driver.key(w, key::F12);
  const std::string said = answer("Ошибка записи");
  EXPECT_FALSE(said.empty());
  EXPECT_TRUE(driver.waitUntil([&] { return cell(w, 1, c.amountColumn).icon == "list-add"; }));
  EXPECT_EQ(stored(payment).posted, 0);
  EXPECT_EQ(paid(doc), dec("10.00"));
  onThread([] {
    ASSERT_EQ(allowWrites(*Shet().file().database(), "refuse", tableSql(ShetTable)->table), SQLITE_OK);
  });
  driver.key(w, key::F12);
  EXPECT_TRUE(driver.waitUntil([&] { return stored(payment).posted == 1; }));
  EXPECT_EQ(paid(doc), dec("35.00"));
  closeList(w);
}

TEST_P(PayingLists, AnotherProgramHoldingTheFileChangesNothing) {
  const Long doc = addDocument(1, "100.00", "10.00");
  const Long payment =
      addDoc({.nomer = 1, .day = kMar4, .amount = "25.00", .counterparty = buyer, .link = doc});
  int w = openWith(1);
  RawStore other(kDatabaseFileName);
  ASSERT_TRUE(other.holdWriteLock());
  driver.key(w, key::F12);
  EXPECT_EQ(answer("Сообщение"), noAccessTold());
  other.release();
  EXPECT_EQ(stored(payment).posted, 0);
  EXPECT_EQ(paid(doc), dec("10.00"));
  closeList(w);
}

// Another copy of the program posted the payment after this list showed it
// unposted, whether the user had chosen its row by then or chooses it
// after: the list's posting is refused, never turned into an unposting of
// what the user has not seen, and the sum moved once.
TEST_P(PayingLists, APaymentPostedElsewhereMeanwhileIsNotPostedTwice) {
  const ListCase& c = GetParam();
  for (const bool chosenFirst : {true, false}) {
    SCOPED_TRACE(chosenFirst ? "chosen, then posted elsewhere" : "posted elsewhere, then chosen");
    // Each case its own payment, in the row of its number.
    const int row = chosenFirst ? 1 : 2;
    const Long doc = addDocument(1, "100.00", "0.00");
    const Long payment = addDoc(
        {.nomer = row, .day = chosenFirst ? kMar4 : kMar5, .amount = "25.00", .counterparty = buyer, .link = doc});
    int w = openWith(size_t(row));
    if (chosenFirst) driver.chooseRow(w, "?BROWSE:1", row);
    onThread([&] { c.postElsewhere(payment); });
    ASSERT_EQ(paid(doc), dec("25.00"));
    if (!chosenFirst) driver.chooseRow(w, "?BROWSE:1", row);
    driver.key(w, key::F12);
    EXPECT_EQ(answer("Запись изменена"), "Запись была изменена другим пользователем. Изменения не сохранены.");
    EXPECT_TRUE(driver.waitUntil([&] { return cell(w, row, c.amountColumn).icon == "go-down"; }));
    EXPECT_EQ(stored(payment).posted, 1);
    EXPECT_EQ(paid(doc), dec("25.00"));
    closeList(w);
  }
}

// A posting refused for a paid sum beyond its field is told once its
// transaction is over: another copy of the program may write while the
// user reads why.
TEST_P(PayingLists, ARefusalIsToldWithTheDataFreeForOtherCopies) {
  const Long doc = addDocument(1, "99999999999.99", "99999999990.00");
  const Long payment =
      addDoc({.nomer = 1, .day = kMar4, .amount = "25.00", .counterparty = buyer, .link = doc});
  int w = openWith(1);
  driver.key(w, key::F12);
  const int box = driver.waitMessage("Сообщение");
  RawStore other(kDatabaseFileName);
  EXPECT_TRUE(other.holdWriteLock());
  other.release();
  driver.dismiss(box);
  EXPECT_EQ(stored(payment).posted, 0);
  EXPECT_EQ(paid(doc), dec("99999999990.00"));
  closeList(w);
}

INSTANTIATE_TEST_SUITE_P(Lists, PayingLists, ::testing::ValuesIn(kPayingLists),
                         [](const ::testing::TestParamInfo<ListCase>& i) {
                           return std::string(i.param.name);
                         });

}  // namespace

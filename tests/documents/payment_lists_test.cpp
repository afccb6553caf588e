// What the four lists of payment documents (bank statements, debts, cash
// orders, payment orders) do alike, run over a table of the four: an empty
// list offers nothing to work on, and the counterparty's card tells its
// absence and leaves the list as the store has it, changed or not.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/later_procedures.h"
#include "core/tables.h"
#include "documents/bank_list.h"
#include "documents/cash_order_list.h"
#include "documents/debt_list.h"
#include "documents/payment_order_list.h"
#include "platform/ui/keys.h"
#include "tests/documents/payment_documents_fixture.h"

namespace {

class PaymentLists;

struct ListCase {
  const char* name;
  Procedure list;
  const char* title;
  const char* param;
  const char* start;    // the period's first date
  const char* end;      // and its last
  const char* lastDay;  // the last date the list opens with
  // Stores a document of the list on `day`, naming `counterparty` (0 none).
  void (*add)(PaymentLists& t, Long nomer, Date day, Long counterparty);
  size_t counterpartyColumn;
  std::vector<const char*> greyWhenEmpty;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class PaymentLists : public PaymentDocumentsTest, public ::testing::WithParamInterface<ListCase> {
 public:
  PaymentLists() : PaymentDocumentsTest(Date::fromYmd(2024, 3, 16)) {}

  template <class R>
  void addRecord(Table<R>& (*table)(), const std::function<void(R&)>& fill) {
    add<R>(table, fill);
  }

 protected:
  void SetUp() override {
    PaymentDocumentsTest::SetUp();
    Later() = {};
    addParties("7701000001", "7702000002");
  }
  void TearDown() override {
    Later() = {};
    PaymentDocumentsTest::TearDown();
  }

  int openList() { return openListOf(GetParam().list, GetParam().title, GetParam().param); }
  // A counterparty renamed by another user.
  void rename(Long number, const char* name) {
    onThread([&] {
      auto& c = Clients();
      c.clear();
      c.rec.NOMER = number;
      ASSERT_EQ(c.tryFetch(CLI::BY_NUMBER), Status::Ok);
      c.rec.PAY = name;
      ASSERT_EQ(c.update(), Status::Ok);
    });
  }
};

const Date kMar1 = Date::fromYmd(2024, 3, 1), kMar2 = Date::fromYmd(2024, 3, 2),
           kMar4 = Date::fromYmd(2024, 3, 4);

const ListCase kLists[] = {
    {"BankStatements",
     [](const ThreadParams&) { Browse_Bank(); },
     "Выписки из банка",
     "",
     "?LOC:DATE_1",
     "?LOC:DATE_2",
     "16.03.2024",
     [](PaymentLists& t, Long nomer, Date day, Long counterparty) {
       t.addRecord<BankRecord>(Bank, [&](BankRecord& b) {
         b.DATEX = day;
         b.YEAR = day.year();
         b.NOMER = nomer;
         b.ACTIONX = 2;
         b.S1 = *Decimal::parse("10.00");
         b.POTREB = counterparty;
       });
     },
     5,
     {"?VIEW", "?MARK", "?COPY", "?PRINT", "?VIEWSHET", "?PRINTNABOR", "?VIEWCLIENT", "?LABEL", "?CHANGE",
      "?DELETE"}},
    {"Debts",
     [](const ThreadParams&) { Browse_Fall(); },
     "Долги",
     "",
     "?LOC:DATE_1",
     "?LOC:DATE_2",
     "16.03.2024",
     [](PaymentLists& t, Long nomer, Date day, Long counterparty) {
       t.addRecord<FallRecord>(Fall, [&](FallRecord& f) {
         f.DATEX = day;
         f.YEAR = day.year();
         f.NOMER = nomer;
         f.ACTIONX = 2;
         f.S1 = *Decimal::parse("10.00");
         f.POTREB = counterparty;
       });
     },
     3,
     {"?VIEW", "?VIEWCLIENT", "?MARK", "?COPY", "?LABEL", "?CHANGE", "?DELETE"}},
    {"CashOrders",
     [](const ThreadParams&) { Browse_Kass(); },
     "Кассовые ордера",
     "",
     "?LOC:DATE_S",
     "?LOC:DATE_E",
     "16.03.2024",
     [](PaymentLists& t, Long nomer, Date day, Long counterparty) {
       t.addRecord<KassRecord>(Kass, [&](KassRecord& k) {
         k.DATEX = day;
         k.YEAR = day.year();
         k.NOMER = nomer;
         k.ACTIONX = 2;
         k.SUMMA = *Decimal::parse("10.00");
         k.POTREB = counterparty;
       });
     },
     5,
     {"?VIEW", "?VIEWSHET", "?VIEWCLIENT", "?VIEWLIZO", "?MARK", "?DPRINT", "?COPY", "?LABEL", "?CHANGE",
      "?DELETE"}},
    {"PaymentOrders",
     [](const ThreadParams& p) { Browse_Plat(p); },
     "Платежные документы в банк",
     "1",
     "?LOC:DATE_1",
     "?LOC:DATE_2",
     "17.03.2024",
     [](PaymentLists& t, Long nomer, Date day, Long counterparty) {
       t.addRecord<PlatRecord>(Plat, [&](PlatRecord& p) {
         p.DATEX = day;
         p.YEAR = day.year();
         p.NOMER = nomer;
         p.S1 = *Decimal::parse("10.00");
         p.KE = 2;
         p.POTREB = counterparty;
       });
     },
     4,
     {"?VIEW", "?VIEWCLIENT", "?MARK", "?LABEL", "?COPY", "?DPRINT", "?CHANGE", "?DELETE"}},
};

TEST_P(PaymentLists, AnEmptyListOffersNothingToWorkOn) {
  const ListCase& c = GetParam();
  c.add(*this, 1, kMar1, buyer);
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
  c.add(*this, 1, kMar1, buyer);
  c.add(*this, 2, kMar2, buyer);
  c.add(*this, 3, kMar4, buyer);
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
  const ListCase& c = GetParam();
  for (int day = 1; day <= 4; ++day) c.add(*this, day, Date::fromYmd(2024, 3, day), buyer);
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
  c.add(*this, 1, kMar1, 0);
  c.add(*this, 2, kMar2, buyer);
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

INSTANTIATE_TEST_SUITE_P(Lists, PaymentLists, ::testing::ValuesIn(kLists),
                         [](const ::testing::TestParamInfo<ListCase>& i) {
                           return std::string(i.param.name);
                         });

}  // namespace

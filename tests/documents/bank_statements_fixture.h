#pragma once
// Bank statements in a test: a fresh database with the settings, parties,
// activity kinds and stock documents a statement names, statements made
// through the program's own access objects, a fixed working date, and the
// list run on a thread of its own as the frame runs it.

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/work_date.h"
#include "documents/bank_list.h"
#include "documents/later_procedures.h"
#include "documents/rules/paid_sums.h"
#include "platform/runtime/settings_store.h"
#include "tests/directories/directory_fixture.h"
#include "tests/documents/paid_by_payments.h"

class BankStatementsTest : public DirectoryTest {
 protected:
  // Saturday 16 March 2024; the settings' period begins on the first of the
  // month.
  const Date kWorkDate = Date::fromYmd(2024, 3, 16);

  void SetUp() override {
    DirectoryTest::SetUp();
    // The list keeps its sort and columns in the settings store: a store
    // of each test's own.
    setenv("XDG_CONFIG_HOME", (folder() / "config").c_str(), 1);
    AppSettingsStore().deleteKey("");
    SetWorkDate(kWorkDate);
    Later() = {};
    own = addClient("ООО Своя фирма", [](ClientsRecord& c) {
      c.HOME = 1;
      c.INN = "7701";
    });
    buyer = addClient("ЗАО Лютик", [](ClientsRecord& c) { c.INN = "7702"; });
    goods = addActivity("Торговля", Date::fromYmd(2023, 1, 9));
    services = addActivity("Услуги", Date::fromYmd(2023, 1, 9), Date::fromYmd(2024, 1, 1));
    addSetUp([&](SetUpRecord& s) {
      s.PAY = own;
      s.VID = goods;
      s.PERIOD = 93;
    });
  }
  void TearDown() override {
    Later() = {};
    DirectoryTest::TearDown();
    AppSettingsStore().deleteKey("");
    SetWorkDate(Date());
  }

  static Decimal dec(const char* s) { return *Decimal::parse(s); }

  struct Statement {
    Date date;
    Byte action;  // 1 expense, 2 receipt
    Byte posted;
    const char* amount;
    Long kind = 0;
    Long client = 0;
    Byte isReturn = 0;
    Long shet = 0;
  };
  // Numbered as the list numbers a new statement; its "№" is its number.
  BankRecord addStatement(const Statement& s) {
    return add<BankRecord>(Bank, [&](BankRecord& b) {
      b.DATEX = s.date;
      b.YEAR = s.date.year();
      b.NOMER = Long(Bank().file().records() + 1);
      b.ACTIONX = s.action;
      b.PROVODKA = s.posted;
      b.S1 = dec(s.amount);
      b.VID = s.kind;
      b.POTREB = s.client;
      b.PAY = own;
      b.FLAGBACK = s.isReturn;
      b.SHET = s.shet;
    });
  }
  // A stock document of `action` (1 issue, 2 receipt) with its total and
  // paid sum.
  Long addDocument(Byte action, Long nomer, const char* total, const char* paid, Date date = {}) {
    Long number = 0;
    onThread([&] {
      auto& s = Shet();
      s.clear();
      s.rec.ACTIONX = action;
      s.rec.DATEX = s.rec.DATE_N = date ? date : Date::fromYmd(2024, 3, 1);
      s.rec.YEAR = 2024;
      s.rec.POTREB = buyer;
      s.rec.PAY = own;
      s.rec.S1 = dec(total);
      s.rec.SOPLATA = dec(paid);
      ASSERT_EQ(s.primeAutoInc(), Status::Ok);
      s.rec.NOMER = s.rec.NOMER_N = nomer;  // the number the user gave it
      ASSERT_EQ(s.insert(), Status::Ok);
      number = s.rec.NUMBER;
    });
    return number;
  }

  BankRecord statement(Long number) {
    BankRecord out{};
    onThread([&] {
      auto& b = Bank();
      b.clear();
      b.rec.NUMBER = number;
      if (b.tryFetch(BAN::BY_NUMBER) == Status::Ok) out = b.rec;
    });
    return out;
  }
  // The paid sum of a stock document as stored.
  Decimal paid(Long document) {
    Decimal out = -1;
    onThread([&] {
      auto& s = Shet();
      s.clear();
      s.rec.NUMBER = document;
      if (s.tryFetch(SHE::BY_NUMBER) == Status::Ok) out = s.rec.SOPLATA;
    });
    return out;
  }
  // What the posted statements and cash orders linked to a document add up
  // to, by the rule the paid sum keeps.
  Decimal paidByPayments(Long document) {
    Decimal out = -1;
    onThread([&] { out = PaidByPayments(document); });
    return out;
  }

  int openList() {
    listThread = startThread([](const ThreadParams&) { Browse_Bank(); });
    return driver.waitWindow("Выписки из банка");
  }
  void closeList(int win) {
    driver.closeBox(win);
    driver.waitClosed(win);
    ASSERT_TRUE(ended(listThread));
  }
  std::vector<std::string> column(int win, size_t c) {
    std::vector<std::string> out;
    for (auto& r : rows(win)) out.push_back(r.at(c));
    return out;
  }
  void waitNumbers(int win, const std::vector<std::string>& expected) {
    EXPECT_TRUE(driver.waitUntil([&] { return column(win, 0) == expected; }))
        << ::testing::PrintToString(column(win, 0)) << " instead of " << ::testing::PrintToString(expected);
  }
  ui::Cell cell(int win, int row, size_t c) {
    return driver.control(win, "?BROWSE:1").page.rows.at(size_t(row - 1)).cells.at(c);
  }
  // Chooses the row whose "№" is `nomer`.
  void chooseStatement(int win, Long nomer) {
    const auto n = column(win, 0);
    for (size_t i = 0; i < n.size(); ++i)
      if (n[i] == std::to_string(nomer)) {
        driver.chooseRow(win, "?BROWSE:1", int(i) + 1);
        return;
      }
    ADD_FAILURE() << "no statement " << nomer;
  }
  // A message box's text once it shows, answered with its only (or last)
  // button.
  std::string answer(std::string_view caption) {
    int m = driver.waitMessage(caption);
    std::string text = driver.messageText(m);
    driver.answer(m, driver.window(m).controls.back().id);
    driver.waitClosed(m);
    return text;
  }

  Long own = 0, buyer = 0, goods = 0, services = 0;
  int listThread = 0;
};

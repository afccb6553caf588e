#pragma once
// What the tests of the payment document lists (bank statements, debts,
// cash orders, payment orders) share: the list run on a thread of its own
// as the frame runs it, its columns read as shown, its rows chosen, its
// notices answered; and for the lists over a fresh directory database the
// settings store emptied for each test, a fixed working date, the parties
// and settings a payment names, and what a stock document was paid.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/work_date.h"
#include "platform/runtime/settings_store.h"
#include "platform/runtime/thread.h"
#include "tests/directories/directory_fixture.h"
#include "tests/documents/paid_by_payments.h"
#include "tests/support/settings_folder.h"

// `Base` gives the driver on a back end of its own.
template <class Base>
class DocumentListDriving : public Base {
 protected:
  int openListOf(Procedure procedure, const char* title) {
    listThread = startThread(std::move(procedure));
    return this->driver.waitWindow(title);
  }
  void closeList(int win) {
    this->driver.closeBox(win);
    this->driver.waitClosed(win);
    ASSERT_TRUE(this->ended(listThread));
  }
  // A column of the list as shown.
  std::vector<std::string> column(int win, size_t c) {
    std::vector<std::string> out;
    for (const ui::Row& r : this->driver.control(win, "?BROWSE:1").page.rows)
      out.push_back(r.cells.at(c).text);
    return out;
  }
  // Waits for the "№" column to show `expected`.
  void waitNumbers(int win, const std::vector<std::string>& expected) {
    EXPECT_TRUE(this->driver.waitUntil([&] { return column(win, 0) == expected; }))
        << ::testing::PrintToString(column(win, 0)) << " instead of " << ::testing::PrintToString(expected);
  }
  ui::Cell cell(int win, int row, size_t c) {
    return this->driver.control(win, "?BROWSE:1").page.rows.at(size_t(row - 1)).cells.at(c);
  }
  // Chooses the first row showing `text` in column `c`; false when none does.
  bool chooseRowShowing(int win, size_t c, const std::string& text) {
    const auto shown = column(win, c);
    for (size_t i = 0; i < shown.size(); ++i)
      if (shown[i] == text) {
        this->driver.chooseRow(win, "?BROWSE:1", int(i) + 1);
        return true;
      }
    return false;
  }
  // A message box's text once it shows, answered with its only (or last)
  // button.
  std::string answer(std::string_view caption = "Сообщение") {
    int box = this->driver.waitMessage(caption);
    std::string text = this->driver.messageText(box);
    this->driver.dismiss(box);
    return text;
  }

  // An item of a tab's totals popup and what it shows: the total beside the
  // box, or (no total) the notice it tells; the box cleared after.
  struct TotalCase {
    int tab;
    const char* box;
    const char* item;
    const char* total;  // the field, or nothing for a notice
    const char* shown;  // the field's text or the notice's; nothing for none
  };
  void checkTotals(int win, const std::vector<TotalCase>& cases) {
    for (const TotalCase& c : cases) {
      SCOPED_TRACE(std::to_string(c.tab) + " " + c.item);
      this->driver.chooseTab(win, "?CURRENTTAB", c.tab);
      this->driver.press(win, c.box);
      this->driver.press(this->driver.waitMenu(), c.item);
      if (c.total) {
        this->driver.waitText(win, c.total, c.shown);
      } else if (c.shown) {
        EXPECT_EQ(answer("Итого"), c.shown);
      }
      this->driver.waitValue(win, c.box, "0");
    }
  }

  int listThread = 0;
};

class PaymentDocumentsTest : public DocumentListDriving<DirectoryTest> {
 protected:
  explicit PaymentDocumentsTest(Date workDate) : kWorkDate(workDate) {}

  // The list keeps its sort and columns in the settings store: each test
  // begins and ends with it empty.
  void SetUp() override {
    DirectoryTest::SetUp();
    UseTestProgramSettings();
    AppSettingsStore().deleteKey("");
    SetWorkDate(kWorkDate);
  }
  void TearDown() override {
    DirectoryTest::TearDown();
    AppSettingsStore().deleteKey("");
    SetWorkDate(Date());
  }

  static Decimal dec(const char* s) { return *Decimal::parse(s); }

  // The own enterprise and a buyer with their INNs, the activity kinds
  // "Торговля" and "Услуги" opened on 9 January 2023 (the latter closed on
  // `servicesClosed`, if given), and the current settings naming the
  // enterprise and the first kind with a period of 93 days; `ownMore` and
  // `setUpMore` fill the enterprise and the settings further.
  void addParties(const char* ownInn, const char* buyerInn, Date servicesClosed = {},
                  const std::function<void(ClientsRecord&)>& ownMore = {},
                  const std::function<void(SetUpRecord&)>& setUpMore = {}) {
    own = addClient("ООО Своя фирма", [&](ClientsRecord& c) {
      c.HOME = 1;
      c.INN = ownInn;
      if (ownMore) ownMore(c);
    });
    buyer = addClient("ЗАО Лютик", [&](ClientsRecord& c) { c.INN = buyerInn; });
    goods = addActivity("Торговля", Date::fromYmd(2023, 1, 9));
    services = addActivity("Услуги", Date::fromYmd(2023, 1, 9), servicesClosed);
    addSetUp([&](SetUpRecord& s) {
      s.PERIOD = 93;
      s.PAY = own;
      s.VID = goods;
      if (setUpMore) setUpMore(s);
    });
  }

  // The paid sum of a stock document as stored; -1 when there is none.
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

  const Date kWorkDate;
  Long own = 0, buyer = 0, goods = 0, services = 0;
};

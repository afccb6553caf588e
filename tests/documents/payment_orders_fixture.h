#pragma once
// Payment orders in a test: a fresh database with the settings, parties and
// activity kinds an order names, orders and bank statements made through
// the program's own access objects, a fixed working date, and the windows
// run on threads of their own as the frame and the list run them.

#include <functional>
#include <string>
#include <vector>

#include "documents/payment_order_list.h"
#include "platform/runtime/picture.h"
#include "platform/ui/hooks.h"
#include "tests/documents/payment_documents_fixture.h"

class PaymentOrdersTest : public PaymentDocumentsTest {
 protected:
  // Thursday 15 March 2007.
  PaymentOrdersTest() : PaymentDocumentsTest(Date::fromYmd(2007, 3, 15)) {}

  // An order of `day` in March 2007 (other fields as `more` makes them),
  // numbered as the list numbers it: 1, 2 … within its year.
  PlatRecord addOrder(int day, const char* sum, const std::function<void(PlatRecord&)>& more = {}) {
    return add<PlatRecord>(Plat, [&](PlatRecord& p) {
      p.YEAR = 2007;
      p.DATEX = Date::fromYmd(2007, 3, day);
      p.S1 = dec(sum);
      p.KE = 2;
      if (more) more(p);
    });
  }
  // A statement: `expense` money out, else in; posted or not.
  void addStatement(Date date, const char* sum, bool expense, bool posted) {
    add<BankRecord>(Bank, [&](BankRecord& b) {
      b.DATEX = date;
      b.YEAR = date.year();
      b.S1 = dec(sum);
      b.ACTIONX = expense ? 1 : 2;
      b.PROVODKA = posted ? 1 : 0;
    });
  }

  // Every order as "nomer date passed sum mark" ("-" not passed), by number.
  std::vector<std::string> orders() {
    return stored<PlatRecord>(Plat, PLA::KEY_1, [](const PlatRecord& p) {
      return std::to_string(p.NOMER) + " " + format(p.DATEX, "d06.b") + " " +
             (p.D_BANK ? format(p.D_BANK, "d06.b") : std::string("-")) + " " + p.S1.value().toString() + " " +
             std::to_string(p.MARK);
    });
  }
  PlatRecord order(Long number) {
    PlatRecord out{};
    onThread([&] {
      auto& p = Plat();
      p.clear();
      p.rec.NUMBER = number;
      if (p.tryFetch(PLA::KEY_1) == Status::Ok) out = p.rec;
    });
    return out;
  }
  // Every statement as "date nomer expense posted sum potreb|remark", by number.
  std::vector<std::string> statements() {
    return stored<BankRecord>(Bank, BAN::BY_NUMBER, [](const BankRecord& b) {
      return format(b.DATEX, "d06.b") + " " + std::to_string(b.NOMER) + " " + std::to_string(b.ACTIONX) +
             " " + std::to_string(b.PROVODKA) + " " + b.S1.value().toString() + " " +
             std::to_string(b.POTREB) + "|" + b.REMARK.str();
    });
  }

  // The list as the frame starts it.
  int openList() {
    return openListOf([] { Browse_Plat(1); }, "Платежные документы в банк");
  }
  // The "№" column of the list once it shows `expected`.
  std::vector<std::string> numbers(int win) { return column(win, 0); }
  bool numbersAre(int win, const std::vector<std::string>& expected) {
    return driver.waitUntil([&] { return numbers(win) == expected; });
  }
  // Chooses the row whose "№" is `nomer`.
  void chooseOrder(int win, const std::string& nomer) {
    if (!chooseRowShowing(win, 0, nomer)) ADD_FAILURE() << "no order " << nomer;
  }
  // Answers the only button of a notice and gives its text.
  std::string notice() { return answer(); }
};

#pragma once
// Bank statements in a test: a fresh database with the settings, parties,
// activity kinds and stock documents a statement names, statements made
// through the program's own access objects, a fixed working date, and the
// list run on a thread of its own as the frame runs it.

#include <functional>
#include <string>
#include <vector>

#include "documents/bank_list.h"
#include "core/later_procedures.h"
#include "documents/rules/paid_sums.h"
#include "tests/documents/payment_documents_fixture.h"

class BankStatementsTest : public PaymentDocumentsTest {
 protected:
  // Saturday 16 March 2024; the settings' period begins on the first of the
  // month.
  BankStatementsTest() : PaymentDocumentsTest(Date::fromYmd(2024, 3, 16)) {}

  void SetUp() override {
    PaymentDocumentsTest::SetUp();
    Later() = {};
    addParties("7701", "7702", /*servicesClosed=*/Date::fromYmd(2024, 1, 1));
  }
  void TearDown() override {
    Later() = {};
    PaymentDocumentsTest::TearDown();
  }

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
      ASSERT_EQ(s.primeRecord(/*keepBuffer=*/true), Status::Ok);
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
  int openList() {
    return openListOf([] { Browse_Bank(); }, "Выписки из банка");
  }
  // Chooses the row whose "№" is `nomer`.
  void chooseStatement(int win, Long nomer) {
    if (!chooseRowShowing(win, 0, std::to_string(nomer))) ADD_FAILURE() << "no statement " << nomer;
  }
};

#pragma once
// Cash orders in a test: a fresh database with the settings, parties,
// persons, activity kinds and stock documents an order names, orders made
// through the program's own access objects (numbered within their year and
// direction), a fixed working date, and the list run as the frame runs it.

#include <functional>
#include <string>
#include <vector>

#include "documents/cash_order_list.h"
#include "tests/documents/payment_documents_fixture.h"

class CashOrdersTest : public PaymentDocumentsTest {
 protected:
  // Saturday 16 March 2024; the period opens on the first of the month.
  CashOrdersTest() : PaymentDocumentsTest(Date::fromYmd(2024, 3, 16)) {}

  static Date march(int day) { return Date::fromYmd(2024, 3, day); }

  // The parties, persons and kinds of the settings: the own enterprise
  // with its head and chief accountant, a buyer, three persons (the last
  // one the person whose name is never printed), two activity kinds.
  void addSettings(const char* vat = "18") {
    ivanov = addPerson("Иванов И.И.");
    petrov = addPerson("Петров П.П.");
    nobody = addPerson("Без имени");
    cashier = addPerson("Кассирова К.К.");
    addParties(
        "7701000001", "7702000002", /*servicesClosed=*/{},
        [&](ClientsRecord& c) {
          c.L0 = ivanov;
          c.L1 = petrov;
        },
        [&](SetUpRecord& s) {
          s.L0 = petrov;
          s.L1 = ivanov;
          s.L_KA = cashier;
          s.LNOPRINT = nobody;
          s.NDS = dec(vat);
        });
  }

  struct Order {
    Date date;
    Byte action;  // 1 expense, 2 receipt
    Byte posted;
    const char* amount;
    Long person = 0;
    Long kind = 0;
    Long client = 0;
    Long shet = 0;
    Byte isReturn = 0;
  };
  // Numbered as the list numbers a new order: within its year and
  // direction. The record as stored.
  KassRecord addOrder(const Order& o, const std::function<void(KassRecord&)>& more = {}) {
    return add<KassRecord>(Kass, [&](KassRecord& k) {
      k.DATEX = o.date;
      k.YEAR = o.date.year();
      k.ACTIONX = o.action;
      k.SPISANO = o.posted;
      k.SUMMA = dec(o.amount);
      k.LIZ = o.person;
      k.VID = o.kind;
      k.POTREB = o.client;
      k.SHET = o.shet;
      k.FLAGBACK = o.isReturn;
      k.PAY = own;
      if (more) more(k);
    });
  }
  // A stock document: `action` 1 issue, 2 receipt; its waybill number 12
  // of 5 March.
  Long addDocument(Byte action, const char* total, const char* paid = "0") {
    return add<ShetRecord>(Shet,
                           [&](ShetRecord& s) {
                             s.ACTIONX = action;
                             s.DATEX = s.DATE_N = march(5);
                             s.YEAR = 2024;
                             s.NOMER_N = 12;
                             s.S1 = dec(total);
                             s.SOPLATA = dec(paid);
                           })
        .NUMBER;
  }

  KassRecord order(Long number) {
    KassRecord out{};
    onThread([&] {
      auto& k = Kass();
      k.clear();
      k.rec.NUMBER = number;
      if (k.tryFetch(KAS::BY_NUMBER) == Status::Ok) out = k.rec;
    });
    return out;
  }
  // Every order as "year/direction/number amount posted", by record number.
  std::vector<std::string> orders() {
    return stored<KassRecord>(Kass, KAS::BY_NUMBER, [](const KassRecord& k) {
      return std::to_string(k.YEAR) + "/" + std::to_string(k.ACTIONX) + "/" + std::to_string(k.NOMER) + " " +
             Decimal(k.SUMMA).toString() + " " + std::to_string(k.SPISANO);
    });
  }

  int openList() {
    return openListOf([] { Browse_Kass(); }, "Кассовые ордера");
  }
  static constexpr size_t kSum = 7;
  bool sumsAre(int win, const std::vector<std::string>& expected) {
    const bool same = driver.waitUntil([&] { return column(win, kSum) == expected; });
    if (!same) ADD_FAILURE() << ::testing::PrintToString(column(win, kSum));
    return same;
  }
  // Chooses the row whose amount is `sum`.
  void chooseSum(int win, const std::string& sum) {
    if (!chooseRowShowing(win, kSum, sum)) ADD_FAILURE() << "no order of " << sum;
  }

  Long ivanov = 0, petrov = 0, nobody = 0, cashier = 0;
};

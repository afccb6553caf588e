#pragma once
// The stock document form and its line form on the headless back end, as
// the document list calls them: a settings variant, two enterprises, a
// counterparty in the blacklist, persons, a current rate, and documents
// with lines written straight into the tables.

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/tables.h"
#include "core/work_date.h"
#include "documents/rules/line_arithmetic.h"
#include "documents/stock_form.h"
#include "platform/runtime/settings_store.h"
#include "platform/ui/procedure.h"
#include "tests/support/procedure_fixture.h"
#include "tests/support/settings_folder.h"

class StockForm : public ProcedureTest {
 protected:
  void SetUp() override {
    ProcedureTest::SetUp();
    // The lists' sorts and layouts are kept per test.
    UseTestProgramSettings();
    AppSettingsStore().deleteKey("");
    onThread([this] {
      ours = addClient("ООО Ромашка", 0, 7);
      second = addClient("ООО Василек", 0, 8);
      partner = addClient("ЗАО Лютик", 0, 0);
      blacklisted = addClient("ИП Сорняк", 1, 0);
      head = addPerson("Иванов И.И.");
      accountant = addPerson("Петрова П.П.");
      storekeeper = addPerson("Сидоров С.С.");
      auto& set = ::SetUp();
      set.clear();
      set.rec.CURRENTX = 1;
      set.rec.PAY = ours;
      set.rec.L0 = head;
      set.rec.L1 = accountant;
      set.rec.L3 = storekeeper;
      set.rec.DOPOLN = "Без НДС";
      set.rec.F_SALE = 1;
      set.rec.CASSATION = 1;
      set.rec.CALC = 3;
      set.rec.NDS = 18;
      set.rec.SETPRICE = 1;
      set.rec.SETKOLVO = 0;
      ASSERT_EQ(set.tryInsert(), Status::Ok);
      auto& rate = Cuue();
      rate.clear();
      rate.rec.DATEX = Date::fromYmd(2007, 1, 10);
      rate.rec.KURS_UE = *Decimal::parse("30.00");
      rate.rec.PROC_UE = *Decimal::parse("2.00");
      rate.rec.CURRENTX = 1;
      ASSERT_EQ(rate.tryInsert(), Status::Ok);
    });
  }

  void TearDown() override {
    ProcedureTest::TearDown();
    AppSettingsStore().deleteKey("");
  }

  static Long addClient(const std::string& name, Byte blacklist, Long l0) {
    auto& c = Clients();
    c.clear();
    c.rec.PAY = name;
    c.rec.NAME = name;
    c.rec.INN = "7702000000";
    c.rec.BLACKLIS = blacklist;
    c.rec.L0 = l0;
    c.rec.HOME = l0 != 0;  // the own enterprises have a head
    c.rec.L2 = "Кузнецов К.К.";
    EXPECT_EQ(c.addNumbered(), Status::Ok);
    return c.rec.NOMER;
  }
  static Long addPerson(const std::string& name) {
    auto& p = Liza();
    p.clear();
    p.rec.NAME = name;
    EXPECT_EQ(p.addNumbered(), Status::Ok);
    return p.rec.NUMBER;
  }

  // A stored document of year and direction with the given lines (name,
  // quantity, price, rate; method 2), its totals counted.
  struct Line {
    std::string name;
    const char *quantity, *price, *rate;
    Long goods = 0;
    Long npp = -1;  // -1: numbered in turn
  };
  static Long addDocument(Byte direction, const std::vector<Line>& lines,
                          std::function<void(ShetRecord&)> more = {}) {
    auto& shet = Shet();
    shet.clear();
    shet.rec.ACTIONX = direction;
    shet.rec.YEAR = 2007;
    shet.rec.DATEX = Date::fromYmd(2007, 3, 5);
    if (more) more(shet.rec);
    EXPECT_EQ(shet.addNumbered(), Status::Ok);
    SumNDS(shet.rec, {}, 1);
    Long npp = 0;
    for (const Line& l : lines) {
      auto& spisok = Spisok();
      spisok.clear();
      spisok.rec.NUMBER = shet.rec.NUMBER;
      spisok.rec.NPP = l.npp >= 0 ? l.npp : ++npp;
      spisok.rec.NAME = l.name;
      spisok.rec.TOVAR = l.goods;
      spisok.rec.CALC = 2;
      spisok.rec.KOLVO = *Decimal::parse(l.quantity);
      spisok.rec.PRICE = *Decimal::parse(l.price);
      spisok.rec.NDS = *Decimal::parse(l.rate);
      CalcSpisok(spisok.rec, SetUpRecord{}, 1, 1);
      EXPECT_EQ(spisok.tryInsert(), Status::Ok);
      SumNDS(shet.rec, spisok.rec, 2);
    }
    EXPECT_EQ(shet.tryUpdate(), Status::Ok);
    return shet.rec.NUMBER;
  }

  // Form_Sclad as the list calls it: the stored document fetched, or for an
  // insert a record primed the list's way (`prime` fills a copy's header).
  int openForm(Long number, int request, std::string_view title, bool copy = false,
               std::function<void(ShetRecord&)> prime = {}) {
    return open(
        [this, number, request, copy, prime] {
          auto& shet = Shet();
          shet.clear();
          if (request == ui::request::Insert) {
            shet.rec.ACTIONX = 2;
            shet.rec.YEAR = GetWorkDate().year();
            if (prime) prime(shet.rec);
            ASSERT_EQ(shet.primeRecord(/*keepBuffer=*/true), Status::Ok);
            insertedNumber = shet.rec.NUMBER;
          } else {
            shet.rec.NUMBER = number;
            ASSERT_EQ(shet.tryFetch(SHE::BY_NUMBER), Status::Ok);
          }
          PendingRequest = Byte(request);
          Form_Sclad(priceKind, copy);
        },
        request, title);
  }

  ShetRecord stored(Long number) {
    ShetRecord r;
    onThread([&] {
      auto& shet = Shet();
      shet.clear();
      shet.rec.NUMBER = number;
      EXPECT_EQ(shet.tryFetch(SHE::BY_NUMBER), Status::Ok);
      r = shet.rec;
    });
    return r;
  }
  bool exists(Long number) {
    bool found = false;
    onThread([&] {
      Shet().clear();
      Shet().rec.NUMBER = number;
      found = Shet().tryFetch(SHE::BY_NUMBER) == Status::Ok;
    });
    return found;
  }
  std::vector<SpisokRecord> linesOf(Long number) {
    std::vector<SpisokRecord> out;
    onThread([&] {
      auto& spisok = Spisok();
      spisok.clear();
      spisok.rec.NUMBER = number;
      spisok.file().setOrder(SPI::BY_NUMBER);
      spisok.file().setRange(1);
      while (spisok.file().next() == Status::Ok) out.push_back(spisok.rec);
    });
    return out;
  }
  // The names of the lines in number order, with their numbers.
  std::vector<std::string> numbered(Long number) {
    std::vector<std::string> out;
    for (const SpisokRecord& l : linesOf(number)) out.push_back(std::to_string(l.NPP) + " " + l.NAME.str());
    return out;
  }

  std::string changeTitle(Long number, const std::string& direction) {
    return "Изменить " + direction + " документ  (№ " + std::to_string(stored(number).NOMER) +
           " от 5.03.2007 г.)";
  }
  // Waits for the window to close and its procedure to end.
  void finish(int w) {
    driver.waitClosed(w);
    ASSERT_TRUE(driver.waitUntil([] { return liveThreadCount() == 0; }));
  }

  void answer(std::string_view caption, int button) { driver.answer(driver.waitMessage(caption), button); }

  Long ours = 0, second = 0, partner = 0, blacklisted = 0;
  Long head = 0, accountant = 0, storekeeper = 0;
  inline static Long priceKind = 0;
  inline static std::atomic<Long> insertedNumber{0};

 private:
};

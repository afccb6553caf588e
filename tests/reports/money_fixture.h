#pragma once
// Money documents in a test: bank statements, debts, cash orders and stock
// documents stored as the program stores them, each naming its own
// enterprise and counterparty, and the rows a calculation left in the work
// file read back as text.

#include <functional>
#include <string>
#include <vector>

#include "core/tables.h"
#include "platform/runtime/decimal.h"
#include "platform/store/view_reader.h"
#include "tests/printing/printed_form_fixture.h"

// One document: its table ('B' bank, 'F' debt, 'K' cash, 'S' stock), date
// (the waybill date of a stock document), direction, amount and parties.
struct MoneyDoc {
  char table;
  Date date;
  Byte direction;
  const char* amount;
  bool posted = true;
  Long vid = 0;
  Long pay = -1, potreb = -1;  // -1: the fixture's own enterprise and counterparty
};

class MoneyTest : public PrintedFormTest {
 protected:
  void SetUp() override {
    PrintedFormTest::SetUp();
    setenv("XDG_CACHE_HOME", (folder() / "cache").c_str(), 1);
    own = addClient("ООО Свое", [](ClientsRecord& c) { c.HOME = 1; });
    counterparty = addClient("ООО Ромашка");
  }
  void TearDown() override {
    PrintedFormTest::TearDown();
    unsetenv("XDG_CACHE_HOME");
  }

  static Decimal money(const char* text) { return *Decimal::parse(text); }

  void addDocs(const std::vector<MoneyDoc>& docs) {
    onThread([&] {
      for (const MoneyDoc& d : docs) {
        const Long pay = d.pay < 0 ? own : d.pay, potreb = d.potreb < 0 ? counterparty : d.potreb;
        ++numbers_;
        const auto fill = [&](auto& t, auto&& more) {
          ASSERT_EQ(t.open(), Status::Ok);
          t.clear();
          t.rec.NUMBER = numbers_;
          t.rec.ACTIONX = d.direction;
          t.rec.VID = d.vid;
          t.rec.PAY = pay;
          t.rec.POTREB = potreb;
          more(t.rec);
          ASSERT_EQ(t.file().add(), Status::Ok);
        };
        switch (d.table) {
          case 'B':
            fill(Bank(), [&](BankRecord& b) {
              b.DATEX = d.date;
              b.S1 = money(d.amount);
              b.PROVODKA = d.posted;
            });
            break;
          case 'F':
            fill(Fall(), [&](FallRecord& f) {
              f.DATEX = d.date;
              f.S1 = money(d.amount);
              f.PROVODKA = d.posted;
            });
            break;
          case 'K':
            fill(Kass(), [&](KassRecord& k) {
              k.DATEX = d.date;
              k.SUMMA = money(d.amount);
              k.SPISANO = d.posted;
            });
            break;
          default:
            fill(Shet(), [&](ShetRecord& s) {
              s.DATEX = d.date ? d.date - 3 : d.date;  // the document's own date never counts
              s.DATE_N = d.date;
              s.S1 = money(d.amount);
              s.SPISANO = d.posted;
            });
        }
      }
    });
  }

  // Every row of this thread's work file in file order, as `describe` tells it.
  static std::vector<std::string> workRows(
      const std::function<std::string(const WorkFileRecord&)>& describe) {
    std::vector<std::string> out;
    auto& work = WorkFile();
    ViewReader v(work.file());
    while (v.next()) out.push_back(describe(work.rec));
    return out;
  }
  static std::string sum(const Decimal& d) { return d.toString(); }

  Long own = 0, counterparty = 0;

 private:
  Long numbers_ = 0;
};

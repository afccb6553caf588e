#pragma once
// Stock documents, goods and payments made through the access objects, for
// the tests of posting and of paid sums: a settings variant, a working
// date, and reading back what the runs left.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/tables.h"
#include "core/work_date.h"
#include "documents/rules/line_arithmetic.h"
#include "documents/rules/stock_posting.h"
#include "platform/store/table_sql.h"
#include "tests/core/tables_fixture.h"
#include "tests/support/refusal.h"

class PostingTest : public TablesTest {
 protected:
  void SetUp() override {
    TablesTest::SetUp();
    SetWorkDate(kToday);
    settings([](SetUpRecord&) {});
  }

  static constexpr Date kToday = Date(75600);  // 23.12.2007

  // Changes the current settings variant.
  template <class F>
  void settings(F change) {
    auto& set = ::SetUp();
    set.clear();
    set.rec.CURRENTX = 1;
    const bool existing = set.tryFetch(SET::BY_CURRENT) == Status::Ok;
    if (!existing) {
      set.clear();
      set.rec.CURRENTX = 1;
      set.rec.NAME = "Основной";
      set.rec.SETPRICE = 1;
      ASSERT_EQ(set.addNumbered(), Status::Ok);
    }
    change(set.rec);
    ASSERT_EQ(set.tryUpdate(), Status::Ok);
  }

  template <class R>
  static Long add(Table<R>& table, const R& rec) {
    table.rec = rec;
    EXPECT_EQ(table.primeRecord(/*keepBuffer=*/true), Status::Ok) << table.desc().label;
    if (table.primed()) {
      EXPECT_EQ(table.tryInsert(), Status::Ok);
    }
    return Long(fieldDecimal(&table.rec, table.desc().fields[0]).toInt());
  }

  static Long addGoods(const std::string& name, Decimal stock, Decimal reserve = 0, bool service = false) {
    TovarRecord t;
    t.NAME = name;
    t.KOLVO = stock;
    t.REZERV = reserve;
    t.USLUGA = service ? 1 : 0;
    return add(Tovar(), t);
  }

  // A document of direction `action` with waybill 12 of 05.11.2007.
  static Long addDocument(Byte action, ShetRecord d = {}) {
    d.ACTIONX = action;
    d.DATEX = d.DATE_N = Date::fromYmd(2007, 11, 5);
    d.YEAR = 2007;
    d.NOMER_N = 12;
    d.PAY = 1;
    d.POTREB = 2;
    return add(Shet(), d);
  }

  static void addLine(Long document, Long goods, Decimal quantity, const std::string& name,
                      Decimal price = 100) {
    SpisokRecord l;
    l.NUMBER = document;
    l.TOVAR = goods;
    l.NAME = name;
    l.KOLVO = quantity;
    l.PRICE = price;
    l.NDS = 20;
    l.CALC = 2;
    CalcSpisok(l, ::SetUp().rec, 1, 1);
    add(Spisok(), l);
  }

  // Counts the stored totals from the lines and leaves the document in the
  // Shet buffer, as the list leaves it for posting.
  static void load(Long document) {
    auto& shet = Shet();
    shet.clear();
    shet.rec.NUMBER = document;
    ASSERT_EQ(shet.tryFetch(SHE::BY_NUMBER), Status::Ok);
    SumNDS(shet.rec, {}, 1);
    for (const SpisokRecord& l : linesOf(document)) SumNDS(shet.rec, l, 2);
    ASSERT_EQ(shet.tryUpdate(), Status::Ok);
  }

  static ShetRecord document(Long number) {
    auto& shet = Shet();
    shet.clear();
    shet.rec.NUMBER = number;
    EXPECT_EQ(shet.tryFetch(SHE::BY_NUMBER), Status::Ok);
    return shet.rec;
  }

  static TovarRecord goods(Long number) {
    auto& tovar = Tovar();
    tovar.clear();
    tovar.rec.NUMBER = number;
    EXPECT_EQ(tovar.tryFetch(TOV::BY_NUMBER), Status::Ok);
    return tovar.rec;
  }

  static std::vector<SpisokRecord> linesOf(Long document) {
    std::vector<SpisokRecord> lines;
    auto& spisok = Spisok();
    TableFile& f = spisok.file();
    f.setOrder(SPI::BY_NUMBER);
    spisok.clear();
    spisok.rec.NUMBER = document;
    f.setRange(1);
    while (f.next() == Status::Ok) lines.push_back(spisok.rec);
    return lines;
  }

  template <class R>
  static std::vector<R> all(Table<R>& table) {
    std::vector<R> records;
    if (table.useFile() != Status::Ok) return records;
    TableFile& f = table.file();
    f.setOrder(-1);
    while (f.next() == Status::Ok) records.push_back(table.rec);
    return records;
  }

  // Refuses every update of `table`, or those whose new `column` holds
  // `value` (as stored): a write failure where the test wants it.
  static void refuseUpdates(TableAccessBase& table, const std::string& column = {},
                            const std::string& value = {}) {
    ASSERT_EQ(table.useFile(), Status::Ok);
    ASSERT_EQ(refuseWrites(*table.file().database(), "refuse_" + std::string(table.desc().label), "UPDATE",
                           tableSql(table.desc())->table, "NEW", column, value),
              0);
  }
  // Takes the updates of `table` refuseUpdates refused again.
  static void allowUpdates(TableAccessBase& table) {
    ASSERT_EQ(allowWrites(*table.file().database(), "refuse_" + std::string(table.desc().label),
                          tableSql(table.desc())->table),
              0);
  }
};

// A copy of the program killed midway through a posting: posts the document
// numbered `document` and, at its line `stopAt`, makes `marker` and waits to
// be killed.
inline void postUntilKilled(Long document, int stopAt, const std::filesystem::path& marker) {
  Shet().clear();
  Shet().rec.NUMBER = document;
  ASSERT_EQ(Shet().tryFetch(SHE::BY_NUMBER), Status::Ok);
  int lines = 0;
  MoveDocument({.step =
                    [&] {
                      if (++lines == stopAt) {
                        std::ofstream(marker) << "posting";
                        std::this_thread::sleep_for(std::chrono::minutes(1));
                      }
                    }},
               nullptr);
}

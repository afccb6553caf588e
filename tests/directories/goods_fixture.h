#pragma once
// Goods, their sets, packagings, price kinds and a current rate made through
// the program's own access objects, and read back, for the tests of the
// goods card, list, filter and bulk windows.

#include <functional>
#include <string>
#include <vector>

#include "core/tables.h"
#include "platform/runtime/settings_store.h"
#include "platform/store/view_reader.h"
#include "tests/directories/directory_fixture.h"

class GoodsTest : public DirectoryTest {
 protected:
  // The goods list keeps its chosen kind, attribute, maker and price kind
  // in the settings store: each test starts with none.
  void SetUp() override {
    DirectoryTest::SetUp();
    for (const char* name : {"TVidBrowse", "ScladBrowse", "MadeBrowse", "VidPrice"})
      AppSettingsStore().setNumber("", name, 0);
  }
  Long addGoods(const char* name, const std::function<void(TovarRecord&)>& more = {}) {
    return add<TovarRecord>(Tovar,
                            [&](TovarRecord& t) {
                              t.NAME = name;
                              t.VALUTA = 2;
                              t.FN = 1;
                              t.FS = 1;
                              t.CALC = 3;
                              if (more) more(t);
                            })
        .NUMBER;
  }
  Long addSet(const char* name) {
    return add<NamePriceRecord>(NamePrice, [&](NamePriceRecord& n) { n.NAME = name; }).NUMBER;
  }
  void addMember(Long item, Long set, const char* quantity = "0") {
    add<TovarPriceRecord>(TovarPrice, [&](TovarPriceRecord& m) {
      m.TOVAR = item;
      m.PRICE = set;
      m.KOLVO = *Decimal::parse(quantity);
    });
  }
  Long addUnit(const char* full, const char* brief) {
    return add<EdinizaRecord>(Ediniza,
                              [&](EdinizaRecord& e) {
                                e.FULLNAME = full;
                                e.NAME = brief;
                              })
        .NUMBER;
  }
  void addPackaging(Long item, Long unit, const char* coeff) {
    add<PackagingRecord>(Packaging, [&](PackagingRecord& p) {
      p.TOVAR = item;
      p.EDINIZA = unit;
      p.COEFF = *Decimal::parse(coeff);
    });
  }
  Long addPriceKind(const char* name, const char* formula, Byte closed = 0) {
    return add<VidPriceRecord>(VidPrice,
                               [&](VidPriceRecord& v) {
                                 v.NAME = name;
                                 v.FORMULA = formula;
                                 v.CLOSE = closed;
                               })
        .PRIORITET;
  }
  void addCurrentRate(const char* rate, const char* percent = "0") {
    add<CuueRecord>(Cuue, [&](CuueRecord& c) {
      c.DATEX = Date::fromYmd(2008, 1, 1);
      c.KURS_UE = *Decimal::parse(rate);
      c.PROC_UE = *Decimal::parse(percent);
      c.CURRENTX = 1;
    });
  }
  TovarRecord goods(Long number) {
    TovarRecord out{};
    onThread([&] {
      auto& t = Tovar();
      ASSERT_EQ(t.open(), Status::Ok);
      t.clear();
      t.rec.NUMBER = number;
      if (t.tryFetch(TOV::BY_NUMBER) == Status::Ok) out = t.rec;
    });
    return out;
  }
  // Every field of an item, as text: records compared field by field.
  static std::string fields(const TovarRecord& t) {
    std::string out;
    for (const FieldDesc& f : TovarTable.fields) out += fieldText(&t, f) + "|";
    return out;
  }
  // Every goods item in number order.
  std::vector<TovarRecord> allGoods() {
    std::vector<TovarRecord> out;
    onThread([&] {
      auto& t = Tovar();
      ASSERT_EQ(t.open(), Status::Ok);
      ViewReader v(t.file());
      v.order(TOV::BY_NUMBER);
      ASSERT_EQ(v.open(), Status::Ok);
      while (v.next()) out.push_back(t.rec);
    });
    return out;
  }
  // "item set quantity" of every membership, and "item unit coefficient" of
  // every packaging.
  std::vector<std::string> memberships() {
    return stored<TovarPriceRecord>(TovarPrice, TPR::BY_TPRICE, [](const TovarPriceRecord& m) {
      return std::to_string(m.TOVAR) + " " + std::to_string(m.PRICE) + " " + m.KOLVO.value().toString();
    });
  }
  std::vector<std::string> packagings() {
    return stored<PackagingRecord>(Packaging, PAC::BY_TOVAR, [](const PackagingRecord& p) {
      return std::to_string(p.TOVAR) + " " + std::to_string(p.EDINIZA) + " " + p.COEFF.value().toString();
    });
  }
};

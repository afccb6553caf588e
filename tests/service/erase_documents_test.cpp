// Erasing the documents of a period: which go (the bounds belong to the
// period, a stock document takes its lines, a line without its document goes
// whatever its date) and which stay; a wrong password or a "Нет" to the
// warning erasing nothing.
#include <sqlite3.h>

#include <string>
#include <vector>

#include "core/tables.h"
#include "core/work_date.h"
#include "platform/store/table_sql.h"
#include "service/erase_documents.h"
#include "tests/service/service_fixture.h"
#include "tests/support/refusal.h"

namespace {

constexpr const char* kTitle = "Выполнить удаление документов ?";
constexpr const char* kWrongPassword = " Неправильный пароль - операция отменена !";

class EraseDocuments : public ServiceTest {
 protected:
  // The working year 2024: the period offered is 2000 to 2023.
  void SetUp() override {
    ServiceTest::SetUp();
    SetWorkDate(Date::fromYmd(2024, 3, 16));
  }
  void TearDown() override {
    SetWorkDate(Date());
    ServiceTest::TearDown();
  }

  // The four dates around the offered period's bounds.
  static std::vector<Date> aroundTheBounds() {
    return {Date::fromYmd(1999, 12, 31), Date::fromYmd(2000, 1, 1), Date::fromYmd(2023, 12, 31),
            Date::fromYmd(2024, 1, 1)};
  }
  static std::string ymd(Date d) {
    return std::to_string(d.year()) + "-" + std::to_string(d.month()) + "-" + std::to_string(d.day());
  }

  std::vector<std::string> run(const std::function<void(int)>& settle, int answer = ui::button::Yes) {
    return runWindow(Erase_Document, kTitle, settle, answer);
  }

  // What is stored, table by table: each record's date (a line: its
  // document's number and its own).
  std::vector<std::string> state() {
    std::vector<std::string> out;
    auto dates = [&](const char* name, auto table, int key) {
      using R = std::remove_reference_t<decltype(table().rec)>;
      for (auto& s : stored<R>(table, key, [](const R& r) { return ymd(r.DATEX); }))
        out.push_back(std::string(name) + " " + s);
    };
    dates("plat", Plat, PLA::BY_DATE);
    dates("kass", Kass, KAS::BY_DATE);
    dates("bank", Bank, BAN::BY_DATE);
    dates("fall", Fall, FAL::BY_DATE);
    dates("shet", Shet, SHE::BY_DATE);
    for (auto& s : stored<SpisokRecord>(Spisok, SPI::BY_NUMBER, [](const SpisokRecord& l) {
           return "line of " + std::to_string(l.NUMBER) + " " + l.NAME.str();
         }))
      out.push_back(s);
    return out;
  }

  // Documents of every kind on each date around the bounds, each stock
  // document with a line; a line whose document is gone; the cash order of
  // 1999 paying the stock document of the period's first day.
  void fill() {
    std::vector<Long> docs;
    for (Date d : aroundTheBounds()) {
      add<PlatRecord>(Plat, [&](PlatRecord& r) { r.DATEX = d; });
      add<BankRecord>(Bank, [&](BankRecord& r) { r.DATEX = d; });
      add<FallRecord>(Fall, [&](FallRecord& r) { r.DATEX = d; });
      docs.push_back(add<ShetRecord>(Shet, [&](ShetRecord& r) { r.DATEX = d; }).NUMBER);
      add<SpisokRecord>(Spisok, [&](SpisokRecord& l) {
        l.NUMBER = docs.back();
        l.NAME = ymd(d);
      });
    }
    for (Date d : aroundTheBounds())
      add<KassRecord>(Kass, [&](KassRecord& r) {
        r.DATEX = d;
        if (d.year() == 1999) r.SHET = docs[1];
      });
    add<SpisokRecord>(Spisok, [&](SpisokRecord& l) {
      l.NUMBER = 999;
      l.NAME = "без документа";
    });
  }
};

TEST_F(EraseDocuments, TheChosenKindsOfThePeriodGoWithTheirLines) {
  fill();
  EXPECT_EQ(run([&](int win) {
              for (const char* kind : {"?LOC:PLAT", "?LOC:KASS", "?LOC:SHET"}) driver.press(win, kind);
              driver.set(win, "?LOC:PASSWORD", "Rk4H9WQ6Xn");
            }),
            std::vector<std::string>{"warning"});
  // The stock documents of 1999 and 2024 were made first and fourth.
  EXPECT_EQ(state(), (std::vector<std::string>{
                         "plat 1999-12-31", "plat 2024-1-1", "kass 1999-12-31", "kass 2024-1-1",
                         "bank 1999-12-31", "bank 2000-1-1", "bank 2023-12-31", "bank 2024-1-1",
                         "fall 1999-12-31", "fall 2000-1-1", "fall 2023-12-31", "fall 2024-1-1",
                         "shet 1999-12-31", "shet 2024-1-1", "line of 1 1999-12-31", "line of 4 2024-1-1"}));
  // The order paying an erased document keeps its link: nothing cascades.
  EXPECT_EQ(
      stored<KassRecord>(Kass, KAS::BY_DATE, [](const KassRecord& k) { return std::to_string(k.SHET); }),
      (std::vector<std::string>{"2", "0"}));
}

TEST_F(EraseDocuments, AWrongPasswordOrANoErasesNothing) {
  fill();
  const auto before = state();
  struct Case {
    const char* typed;
    int answer;
    std::vector<std::string> said;
  };
  const Case cases[] = {
      {"rk4h9wq6xn", ui::button::Yes, {kWrongPassword}},  // another case
      {"Rk4H9WQ6X", ui::button::Yes, {kWrongPassword}},   // one character short
      {"", ui::button::Yes, {kWrongPassword}},
      {"Rk4H9WQ6Xn", ui::button::No, {"warning"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(run(
                  [&](int win) {
                    for (const char* kind : {"?LOC:PLAT", "?LOC:KASS", "?LOC:SHET", "?LOC:BANK", "?LOC:FALL"})
                      driver.press(win, kind);
                    driver.set(win, "?LOC:PASSWORD", c.typed);
                  },
                  c.answer),
              c.said);
    EXPECT_EQ(state(), before);
  }
}

// A kind whose documents could not all be erased is told, beside the kinds
// that were; a stock document that stays keeps its lines.
TEST_F(EraseDocuments, KindsNotErasedAreToldAndAStockDocumentKeepsItsLines) {
  fill();
  // Every stock document and the cash order of the period's last day refuse
  // to go.
  onThread([] {
    auto& shet = Shet();
    ASSERT_EQ(shet.open(), Status::Ok);
    Database& db = *shet.file().database();
    ASSERT_EQ(refuseWrites(db, "keep_shet", "DELETE", tableSql(ShetTable)->table), SQLITE_OK)
        << db.sqliteMessage();
    ASSERT_EQ(refuseWrites(db, "keep_kass", "DELETE", tableSql(KassTable)->table, "OLD", "DATEX",
                           std::to_string(Date::fromYmd(2023, 12, 31).number())),
              SQLITE_OK)
        << db.sqliteMessage();
  });
  EXPECT_EQ(run([&](int win) {
              for (const char* kind : {"?LOC:PLAT", "?LOC:KASS", "?LOC:SHET", "?LOC:FALL"})
                driver.press(win, kind);
              driver.set(win, "?LOC:PASSWORD", "Rk4H9WQ6Xn");
            }),
            (std::vector<std::string>{"warning",
                                      " Удалены: платежные документы в банк, долги.\n"
                                      " Удалены не все: кассовые ордера.\n"
                                      " Не удалены: документы склада (счета, накладные).\n\n"
                                      " Не удалось выполнить операцию !"}));
  EXPECT_EQ(state(),
            (std::vector<std::string>{
                "plat 1999-12-31", "plat 2024-1-1", "kass 1999-12-31", "kass 2023-12-31", "kass 2024-1-1",
                "bank 1999-12-31", "bank 2000-1-1", "bank 2023-12-31", "bank 2024-1-1", "fall 1999-12-31",
                "fall 2024-1-1", "shet 1999-12-31", "shet 2000-1-1", "shet 2023-12-31", "shet 2024-1-1",
                "line of 1 1999-12-31", "line of 2 2000-1-1", "line of 3 2023-12-31", "line of 4 2024-1-1"}));
}

}  // namespace

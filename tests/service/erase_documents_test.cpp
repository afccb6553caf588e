// Erasing the documents of a period: which go (the bounds belong to the
// period, a stock document takes its lines, a line without its document goes
// whatever its date) and which stay; a wrong password or a "Нет" to the
// warning erasing nothing.
#include <signal.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/tables.h"
#include "core/work_date.h"
#include "platform/store/table_sql.h"
#include "service/erase_documents.h"
#include "tests/platform/store/helper_process.h"
#include "tests/service/service_fixture.h"
#include "tests/support/fill_table.h"
#include "tests/support/refusal.h"

namespace {

constexpr const char* kEraseQuestion = "Выполнить удаление документов ?";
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
    return runWindow(Erase_Document, kEraseQuestion, settle, answer);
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

// An erase is whole: a deletion refused in any kind, the first's already
// made, leaves every chosen kind as it was, and the notice names the kind.
TEST_F(EraseDocuments, AFailureAnywhereLeavesEveryKindAsItWas) {
  struct Case {
    const char* what;
    const TableDesc& table;
    const char* column;  // where the refused record has `value`; none: every record
    std::string value;
    const char* kind;
  };
  const Case cases[] = {
      {"the period's last cash order, after the payment orders went", KassTable, "DATEX",
       std::to_string(Date::fromYmd(2023, 12, 31).number()), "кассовые ордера"},
      {"the stock documents, the last kind", ShetTable, nullptr, "", "документы склада (счета, накладные)"},
      {"the line without a document, after its documents went", SpisokTable, "NUMBER", "999",
       "документы склада (счета, накладные)"},
  };
  fill();
  const auto before = state();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string table = tableSql(c.table)->table;
    onThread([&] {
      auto& shet = Shet();
      ASSERT_EQ(shet.open(), Status::Ok);
      Database& db = *shet.file().database();
      ASSERT_EQ(c.column ? refuseWrites(db, "keep", "DELETE", table, "OLD", c.column, c.value)
                         : refuseWrites(db, "keep", "DELETE", table),
                SQLITE_OK)
          << db.sqliteMessage();
    });
    EXPECT_EQ(run([&](int win) {
                for (const char* kind : {"?LOC:PLAT", "?LOC:KASS", "?LOC:SHET", "?LOC:FALL"})
                  driver.press(win, kind);
                driver.set(win, "?LOC:PASSWORD", "Rk4H9WQ6Xn");
              }),
              (std::vector<std::string>{
                  "warning", std::string(" Не удалось выполнить операцию:\n не удалось удалить ") + c.kind +
                                 "\n\n Данные оставлены без изменений !"}));
    EXPECT_EQ(state(), before);
    onThread([&] {
      auto& shet = Shet();
      ASSERT_EQ(shet.open(), Status::Ok);
      ASSERT_EQ(allowWrites(*shet.file().database(), "keep", table), SQLITE_OK);
    });
  }
}

// A copy of the program killed in the middle of an erase, the cash orders
// gone and the stock documents going, leaves every chosen kind as it was.
TEST_F(EraseDocuments, ACopyKilledMidWayLeavesEveryKindAsItWas) {
  constexpr int kEach = 4000;  // enough that the kill falls well before the end
  const Date day = Date::fromYmd(2010, 5, 5);
  onThread([&] {
    ASSERT_EQ(fillTable(Kass().file(), kEach,
                        [&](int i) {
                          Kass().rec.NUMBER = i + 1;
                          Kass().rec.DATEX = day;
                        }),
              Status::Ok);
    ASSERT_EQ(fillTable(Shet().file(), kEach,
                        [&](int i) {
                          Shet().rec.NUMBER = i + 1;
                          Shet().rec.DATEX = day;
                        }),
              Status::Ok);
    ASSERT_EQ(fillTable(Spisok().file(), kEach, [&](int i) { Spisok().rec.NUMBER = i + 1; }), Status::Ok);
  });
  auto counts = [&] {
    std::vector<int64_t> n;
    onThread([&] {
      for (TableAccessBase* t : std::initializer_list<TableAccessBase*>{&Kass(), &Shet(), &Spisok()}) {
        TableOpen open(*t);
        n.push_back(t->file().records());
      }
    });
    return n;
  };
  const std::vector<int64_t> before = counts();
  closeThreadDatabases();
  Helper copy = Helper::start("EraseDocuments.DISABLED_KilledMidWay", "erase", folder());
  ASSERT_GT(copy.pid, 0);
  EXPECT_EQ(copy.wait(), -1) << "the copy was to be killed mid-way";
  EXPECT_EQ(counts(), before);
}

// The copy the test above kills: it erases the cash orders and the stock
// documents and kills itself once its progress has passed the cash orders.
TEST_F(EraseDocuments, DISABLED_KilledMidWay) {
  if (Helper::mode() != "erase") GTEST_SKIP() << "a helper of another test";
  std::filesystem::current_path(Helper::folder());
  const int t = startThread([] { Erase_Document(); });
  const int win = driver.waitWindow(kEraseQuestion);
  for (const char* kind : {"?LOC:KASS", "?LOC:SHET"}) driver.press(win, kind);
  driver.set(win, "?LOC:PASSWORD", "Rk4H9WQ6Xn");
  driver.press(win, "?OKBUTTON");
  driver.answer(driver.waitMessage("Предупреждение"), ui::button::Yes);
  // The cash orders are a third of what is read.
  ASSERT_TRUE(driver.waitUntil([&] { return std::stoi(driver.control(win, "?THERMOMETER").value) >= 50; }));
  ASSERT_TRUE(threadAlive(t)) << "the erase ended before the kill";
  raise(SIGKILL);
}

}  // namespace

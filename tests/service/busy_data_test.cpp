// A service procedure holding the data on a server is named to another
// window that finds the data taken meanwhile and waits for it in vain: the
// procedure's transaction tells the server what it does.
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "core/tables.h"
#include "platform/store/table_sql.h"
#include "platform/store/transaction.h"
#include "service/dbase_exchange.h"
#include "service/dbase_file.h"
#include "service/erase_documents.h"
#include "service/load_base.h"
#include "service/recalc_stock.h"
#include "service/save_base.h"
#include "tests/service/service_fixture.h"
#include "tests/support/raw_store.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The gate's advisory lock, held by the test's own connection.
constexpr const char* kGate = "4242";

class BusyData : public ServiceTest {
 protected:
  // Every `event` on `table` waits for the gate, inside the writer's
  // transaction: the writer holds the data meanwhile.
  void gate(const TableDesc& table, const std::string& event) {
    onThread([&] {
      auto& shet = Shet();
      ASSERT_EQ(shet.open(), Status::Ok);
      Database& db = *shet.file().database();
      ASSERT_EQ(
          db.exec(std::string("CREATE OR REPLACE FUNCTION work_gate() RETURNS trigger LANGUAGE plpgsql AS "
                              "'BEGIN PERFORM pg_advisory_lock(") +
                  kGate + "); PERFORM pg_advisory_unlock(" + kGate + "); RETURN COALESCE(NEW, OLD); END'",
                  {SqlVerb::Schema}),
          SQLITE_OK)
          << db.sqliteMessage();
      ASSERT_EQ(db.exec("CREATE TRIGGER gate BEFORE " + event + " ON " + tableSql(table)->table +
                        " FOR EACH ROW EXECUTE FUNCTION work_gate()",
                        {SqlVerb::Schema}),
                SQLITE_OK)
          << db.sqliteMessage();
    });
  }
  void ungate(const TableDesc& table) {
    onThread([&] {
      auto& shet = Shet();
      ASSERT_EQ(shet.open(), Status::Ok);
      ASSERT_EQ(shet.file().database()->exec("DROP TRIGGER gate ON " + tableSql(table)->table, {SqlVerb::Schema}), SQLITE_OK);
    });
  }

  // What another window is told when it would write the goods now.
  std::string anotherWindowTold() {
    std::string told;
    onThread([&] {
      auto& tovar = Tovar();
      TableOpen open(tovar);
      Transaction tx({&tovar.file()}, 200ms);
      told = tx.started() ? "it began" : tx.errorText();
    });
    return told;
  }

  // Waits until `procedure` (started, its window answered by `settle`) is
  // held at the gate, asks another window, lets it go and waits for its end,
  // answering what it says at the end.
  std::string toldWhileHeld(const std::function<int()>& start, RawStore& gateHolder) {
    const int t = start();
    EXPECT_TRUE(driver.waitUntil([&] {
      return gateHolder.value(
                 std::string("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND objid = ") +
                 kGate + " AND NOT granted") == 1;
    })) << "the procedure never reached the gate";
    const std::string told = anotherWindowTold();
    EXPECT_EQ(gateHolder.exec(std::string("SELECT pg_advisory_unlock(") + kGate + ")"), SQLITE_OK);
    while (driver.waitUntil([&] { return !threadAlive(t) || box() != 0; }) && threadAlive(t))
      if (const int b = box()) driver.answer(b, driver.window(b).controls.back().id);
    EXPECT_TRUE(ended(t));
    return told;
  }

  int box() {
    for (auto& w : backend.screen().windows())
      if (w.kind == ui::WindowKind::Message) return w.id;
    return 0;
  }

  // A window procedure started and its "Да" pressed, `settle` filling it
  // first and answering its warning after.
  int startWindow(void (*procedure)(), const char* title, const std::function<void(int)>& settle = {}) {
    const int t = startThread([procedure] { procedure(); });
    const int win = driver.waitWindow(title);
    if (settle) settle(win);
    driver.press(win, "?OKBUTTON");
    return t;
  }
};

TEST_F(BusyData, AServiceProcedureHoldingTheDataIsNamedToAnotherWindow) {
  if (!serverEngine()) GTEST_SKIP() << "a server's own: the file cannot tell who holds it";
  const fs::path backup = folder() / "backup.tlv", goods = folder() / "goods.dbf";
  add<TovarRecord>(Tovar, [](TovarRecord& t) {
    t.NAME = "Гвозди";
    t.KOLVO = Decimal(5);  // in no document: the recalculation makes it 0
  });
  add<KassRecord>(Kass, [](KassRecord& k) { k.DATEX = Date::fromYmd(2010, 5, 5); });
  DbfWriter out(goods.string(), DbfLayout(ExchangeKind::Goods));
  ASSERT_TRUE(out.create());
  std::vector<DbfValue> row(DbfLayout(ExchangeKind::Goods).size());
  row[0].text = "Шурупы";
  ASSERT_TRUE(out.append(row));
  ASSERT_TRUE(out.finish());
  const SaveBaseRequest save{.fileName = backup.string(), .built = Date(Long(45678)), .storageKind = 1};
  ASSERT_TRUE(ended(startThread([save] { SaveBase(save); }, kProcedureStack)));

  struct Case {
    const char* activity;
    const TableDesc& table;
    const char* event;
    std::function<int()> start;
  };
  const Case cases[] = {
      {"пересчет остатков", TovarTable, "UPDATE",
       [&] { return startWindow(ReCalcSclad, "Выполнить перерасчет остатков ?"); }},
      {"удаление документов", KassTable, "DELETE",
       [&] {
         const int t = startWindow(Erase_Document, "Выполнить удаление документов ?", [&](int win) {
           driver.press(win, "?LOC:KASS");
           driver.set(win, "?LOC:PASSWORD", "Rk4H9WQ6Xn");
         });
         driver.answer(driver.waitMessage("Предупреждение"), ui::button::Yes);
         return t;
       }},
      {"загрузка справочника", TovarTable, "INSERT",
       [&] {
         return startThread([&] {
           ExchangeTablesOpen tables;
           ImportDbf(ExchangeKind::Goods, goods.string(), true, {});
         });
       }},
      {"восстановление данных", TovarTable, "INSERT",
       [&] {
         const LoadBaseRequest load{.fileName = backup.string()};
         return startThread([load] { LoadBase(load); }, kProcedureStack);
       }},
  };
  RawStore gateHolder(kDatabaseFileName);
  ASSERT_TRUE(gateHolder.open());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.activity);
    gate(c.table, c.event);
    ASSERT_EQ(gateHolder.exec(std::string("SELECT pg_advisory_lock(") + kGate + ")"), SQLITE_OK);
    EXPECT_EQ(toldWhileHeld(c.start, gateHolder), errorCodeText(error_code::BusyHereDoing) + c.activity);
    ungate(c.table);
  }
}

}  // namespace

#include "service/repack_key.h"

#include <array>
#include <memory>
#include <vector>

#include "core/load_setup.h"
#include "core/tables.h"
#include "directories/bulk_run.h"
#include "platform/store/database.h"
#include "platform/store/sql_result.h"
#include "platform/store/table_sql.h"
#include "platform/store/transaction.h"
#include "platform/ui/messages.h"
#include "platform/ui/procedure.h"

namespace {

// Every data table once: second views share their first view's records, and
// the work files, the backup record and the constant tables are left alone.
std::array<TableAccessBase*, kRePackTables> tables() {
  return {&Plat(),       &Kass(),      &Fall(),       &Shet(),   &Bank(),      &Spisok(),  &Clients(),
          &CVid(),       &Vid(),       &TVid(),       &Chem(),   &Liza(),      &Made(),    &Tovar(),
          &Sclad(),      &Cuue(),      &::SetUp(),    &Garant(), &Packaging(), &Ediniza(), &Country(),
          &TovarPrice(), &NamePrice(), &PrintNabor(), &Nabor(),  &VidPrice(),  &BIKCode(), &BIKTown()};
}

// The table's keys rebuilt from its records under the write lock, taken
// without waiting; false when another writer holds it. Other threads and
// copies of the program read on meanwhile; the file is not vacuumed, as
// that rewrites all of it under their reads.
bool reindex(TableAccessBase& table) {
  Transaction tx({&table.file()}, std::chrono::milliseconds(0));
  if (!tx.started()) return false;
  Database& db = *table.file().database();
  return db.exec(db.dialect().reindex(tableSql(table.desc())->table)) == kSqlOk && tx.commit() == Status::Ok;
}

}  // namespace

void RePackTables(const std::function<void(const TableDesc& table, bool packed)>& done) {
  for (TableAccessBase* t : tables()) {
    TableOpen open(*t);
    const bool packed = reindex(*t);
    if (done) done(t->desc(), packed);
  }
}

void RePackKey() {
  ui::takeRequest();
  TablesOpen open(tables());
  LoadSetUp();

  ui::WindowController w("Выполнить индексацию БД ?", {.procedure = "RePackKey",
                                                       .icon = "view-sort-ascending",
                                                       .help = "work.chm",
                                                       .dialog = true,
                                                       .resizable = false});
  BulkRun run(w, {.yes = "Изменить отметку", .no = "Отказаться от изменений", .help = "Справка"});
  w.onAccepted(run.yes(), [&] {
    ui::WaitCursor busy;
    run.start(kRePackTables);
    RePackTables([&](const TableDesc&, bool packed) {
      if (packed) run.step();
    });
    w.close();
  });
  w.run();
}

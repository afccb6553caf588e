#include "platform/store/table_statistics.h"

#include <string>

#include "platform/store/database.h"
#include "platform/store/sql_result.h"
#include "platform/store/table_sql.h"

Status RefreshStatistics(TableFile& table) {
  Database* db = table.database();
  if (!db) return Status::Failed;
  if (!db->onServer() || db->readOnly()) return Status::Ok;
  db->endSnapshot();
  const int rc = db->exec("ANALYZE " + tableSql(table.desc())->table);
  if (rc == kSqlOk) return Status::Ok;
  table.setError(db->failureCode(rc, "ANALYZE " + std::string(table.desc().label)));
  return Status::Failed;
}

#pragma once
// A write the database refuses, as a full disk or another program's trigger
// would make it fail, for tests of what a failed write leaves: a trigger on
// the file or on the server, written in each engine's own words.
//
//   refuseWrites(db, "refuse", "UPDATE", tableSql(ShetTable)->table, "NEW", "NUMBER", "5");
//   …
//   allowWrites(db, "refuse", tableSql(ShetTable)->table);

#include <string>

#include "platform/store/database.h"

// Every `event` ("INSERT", "UPDATE", "DELETE") on `table` (its quoted name)
// fails from now on; only where `row`'s ("NEW" or "OLD") `column` (a field's
// name) holds `value`, when a column is given. The engine's result code.
inline int refuseWrites(Database& db, const std::string& name, const std::string& event,
                        const std::string& table, const std::string& row = {}, const std::string& column = {},
                        const std::string& value = {}) {
  const std::string when = column.empty() ? "" : " WHEN (" + row + ".\"" + column + "\" = " + value + ")";
  if (!db.onServer())
    return db.exec("CREATE TRIGGER " + name + " BEFORE " + event + " ON " + table + when +
                   " BEGIN SELECT RAISE(ABORT, 'refused'); END",
                   {SqlVerb::Schema});
  if (int rc = db.exec("CREATE OR REPLACE FUNCTION work_refuse() RETURNS trigger LANGUAGE plpgsql AS "
                       "'BEGIN RAISE EXCEPTION ''refused''; END'",
                       {SqlVerb::Schema}))
    return rc;
  return db.exec("CREATE TRIGGER " + name + " BEFORE " + event + " ON " + table + " FOR EACH ROW" + when +
                 " EXECUTE FUNCTION work_refuse()",
                 {SqlVerb::Schema});
}

// Takes the refusal `name` on `table` away, if it is there.
inline int allowWrites(Database& db, const std::string& name, const std::string& table) {
  return db.exec("DROP TRIGGER IF EXISTS " + name + (db.onServer() ? " ON " + table : std::string()),
                 {SqlVerb::Schema});
}

#include "platform/store/row_copy.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/store/sql_result.h"
#include "platform/store/table_sql.h"

namespace {

using Column = RowCopy::Column;
using Test = RowCopy::Test;

bool isNumber(const FieldDesc& f) { return f.type != FieldType::Text && f.type != FieldType::Real; }
bool isNarrow(const FieldDesc& f) { return f.type != FieldType::Decimal || f.digits <= 18; }

// The same kind of value in the same units on both sides: the statement
// copies it as it stands.
bool sameKind(const FieldDesc& from, const FieldDesc& into) {
  if (from.type != into.type) return false;
  if (from.type == FieldType::Decimal) return from.places == into.places && isNarrow(from) && isNarrow(into);
  return from.type != FieldType::Real;
}

int placesOf(const FieldDesc& f) { return f.type == FieldType::Decimal ? f.places : 0; }

// A bound in the field's units: the lowest such value at or above `v`
// (`above`), or the highest at or below it, so that comparing units
// compares the values exactly.
int64_t boundUnits(const Decimal& v, const FieldDesc& f, bool above) {
  const int places = placesOf(f);
  Decimal u = v.withScale(places);
  if (above && u < v) u += Decimal::fromUnits(1, places);
  if (!above && u > v) u -= Decimal::fromUnits(1, places);
  const Decimal::Units units = u.withScale(places).units();
  constexpr int64_t lowest = std::numeric_limits<int64_t>::min(),
                    highest = std::numeric_limits<int64_t>::max();
  return units < lowest ? lowest : units > highest ? highest : int64_t(units);
}

// A column's value where a record read has 0 or a blank text for none.
std::string valueOf(const std::string& column, const FieldDesc& f) {
  return "ifnull(" + column + (f.type == FieldType::Text ? ",'')" : ",0)");
}

// Whether one statement on the embedded file makes the rows: both files
// SQLite's and apart, no transaction open on either (the work file is
// written through the data's connection), every value of a kind the
// statement copies as it stands.
bool byStatement(TableFile& into, TableFile& from, const RowCopy& copy) {
  Database* work = into.database();
  Database* data = from.database();
  if (!work->handle() || !data->handle() || work == data) return false;
  if (!work->connection().autocommit() || !data->connection().autocommit()) return false;
  const auto& source = from.desc().fields;
  const auto& target = into.desc().fields;
  if (!isNumber(source[size_t(from.desc().keys[size_t(copy.key)].parts[0].field)])) return false;
  for (const Column& c : copy.columns) {
    const FieldDesc& to = target[size_t(c.into)];
    switch (c.source) {
      case Column::Source::Constant:
        if (!isNumber(to) || !isNarrow(to)) return false;
        break;
      case Column::Source::IsSet:  // a 1 or a 0, whole
        if (!isNumber(source[size_t(c.field)]) || !isNarrow(source[size_t(c.field)]) || !isNumber(to) ||
            to.type == FieldType::Decimal)
          return false;
        break;
      case Column::Source::Field:
        if (!sameKind(source[size_t(c.field)], to) &&
            !(source[size_t(c.field)].type == FieldType::Text && to.type == FieldType::Text))
          return false;
        break;
    }
  }
  for (const Test& t : copy.tests) {
    if (!isNumber(source[size_t(t.field)]) || !isNarrow(source[size_t(t.field)])) return false;
    if (t.kind == Test::Kind::HasPartner) {
      const FieldDesc& linked = t.partner->fields[size_t(t.partner->keys[size_t(t.key)].parts[0].field)];
      const FieldDesc& wanted = t.partner->fields[size_t(t.partnerField)];
      if (!isNumber(linked) || !isNumber(wanted) || !isNarrow(wanted)) return false;
    }
  }
  return true;
}

// INSERT INTO work.rows(…) SELECT … FROM main.table AS t WHERE range AND
// tests ORDER BY the key, and the values it binds.
struct CopyStatement {
  std::string sql;
  std::vector<std::function<void(SqlStatement*, int)>> binds;
  std::vector<uint64_t> cleared;  // the fields no column names, bound from here
};

constexpr const char* kAttached = "_copy_into";

CopyStatement copyStatement(TableFile& into, TableFile& from, const RowCopy& copy) {
  CopyStatement out;
  const TableSql& target = *tableSql(into.desc());
  const TableSql& source = *tableSql(from.desc());
  const auto& fields = from.desc().fields;
  const auto& intoFields = into.desc().fields;

  auto& binds = out.binds;
  // The rows a statement adds share one version: each is new at its place,
  // and whatever is added there later takes another (SQLite's random()
  // takes a lock and a round of its cipher for every row).
  std::string columns = "_v", values = "?";
  binds.push_back([version = newRowVersion()](SqlStatement* st, int i) { st->bindInt64(i, version); });
  std::vector<bool> named(intoFields.size());
  for (const Column& c : copy.columns) {
    named[size_t(c.into)] = true;
    columns += "," + target.columnNames[size_t(c.into)];
    if (c.source == Column::Source::Constant) {
      values += "," + std::to_string(boundUnits(Decimal(static_cast<long long>(c.constant)),
                                                intoFields[size_t(c.into)], true));
      continue;
    }
    const FieldDesc& f = fields[size_t(c.field)];
    const std::string value = valueOf("t." + source.columnNames[size_t(c.field)], f);
    if (c.source == Column::Source::IsSet) {
      values += ",(" + value + "<>0)";
    } else if (f.type == FieldType::Text && intoFields[size_t(c.into)].digits < f.digits) {
      // The text's first bytes (code page 1251, never counted as UTF-8) and
      // no blanks after them; SQLite makes nothing (NULL) of no bytes.
      values += ",ifnull(rtrim(substr(CAST(" + value + " AS BLOB),1," +
                std::to_string(intoFields[size_t(c.into)].digits) + "),' '),'')";
    } else {
      values += "," + value;
    }
  }
  // The fields no column names, as a cleared record holds them (the
  // buffer's heap block stays where it is when the statement is moved).
  out.cleared.assign(into.desc().structSize / sizeof(uint64_t) + 1, 0);
  clearFields(out.cleared.data(), into.desc());
  const uint64_t* cleared = out.cleared.data();
  for (size_t f = 0; f < named.size(); ++f) {
    if (named[f]) continue;
    columns += "," + target.columnNames[f];
    values += ",?";
    binds.push_back(
        [&target, cleared, f](SqlStatement* st, int i) { bindField(st, i, cleared, target.columns[f]); });
  }

  const KeyDesc& key = from.desc().keys[size_t(copy.key)];
  const FieldDesc& first = fields[size_t(key.parts[0].field)];
  std::vector<std::string> terms;
  if (!source.keyCondition[size_t(copy.key)].empty()) terms.push_back(source.keyCondition[size_t(copy.key)]);
  terms.push_back(source.columnNames[size_t(key.parts[0].field)] + ">=?");
  terms.push_back(source.columnNames[size_t(key.parts[0].field)] + "<=?");
  const int64_t low = boundUnits(copy.low, first, true), high = boundUnits(copy.high, first, false);
  binds.push_back([low](SqlStatement* st, int i) { st->bindInt64(i, low); });
  binds.push_back([high](SqlStatement* st, int i) { st->bindInt64(i, high); });
  for (const Test& t : copy.tests) {
    const FieldDesc& f = fields[size_t(t.field)];
    const std::string value = valueOf("t." + source.columnNames[size_t(t.field)], f);
    switch (t.kind) {
      case Test::Kind::Equals: {
        terms.push_back(value + "=?");
        const int64_t units = boundUnits(Decimal(static_cast<long long>(t.value)), f, true);
        binds.push_back([units](SqlStatement* st, int i) { st->bindInt64(i, units); });
        break;
      }
      case Test::Kind::Between: {
        terms.push_back(value + " BETWEEN ? AND ?");
        const int64_t from = boundUnits(t.low, f, true), to = boundUnits(t.high, f, false);
        binds.push_back([from](SqlStatement* st, int i) { st->bindInt64(i, from); });
        binds.push_back([to](SqlStatement* st, int i) { st->bindInt64(i, to); });
        break;
      }
      case Test::Kind::IsSet: terms.push_back(value + "<>0"); break;
      case Test::Kind::IsNotSet: terms.push_back(value + "=0"); break;
      case Test::Kind::HasPartner: {
        const TableSql& partner = *tableSql(*t.partner);
        const std::string& condition = partner.keyCondition[size_t(t.key)];
        const FieldDesc& wanted = t.partner->fields[size_t(t.partnerField)];
        // Unqualified names inside are the partner's (its key's condition
        // is written so): the innermost table's.
        terms.push_back("EXISTS(SELECT 1 FROM main." + partner.table + " WHERE " +
                        (condition.empty() ? "" : condition + " AND ") +
                        partner.columnNames[size_t(t.partner->keys[size_t(t.key)].parts[0].field)] + "=" +
                        value + " AND " + valueOf(partner.columnNames[size_t(t.partnerField)], wanted) +
                        "=?)");
        const int64_t units = boundUnits(Decimal(static_cast<long long>(t.value)), wanted, true);
        binds.push_back([units](SqlStatement* st, int i) { st->bindInt64(i, units); });
        break;
      }
    }
  }
  out.sql = "INSERT INTO " + std::string(kAttached) + "." + target.table + "(" + columns + ") SELECT " +
            values + " FROM main." + source.table + " AS t";
  for (size_t i = 0; i < terms.size(); ++i) out.sql += (i ? " AND " : " WHERE ") + terms[i];
  out.sql += " ORDER BY ";
  for (const KeyPart& p : key.parts)
    out.sql += source.columnNames[size_t(p.field)] + (p.descending ? " DESC," : ",");
  out.sql += "_id";
  return out;
}

// Every copy's statement in turn, the work file attached once to the
// connection that reads the data (its pages are warm there), in one
// transaction: all the rows or none, and every table read as it stood at
// one moment. `done` is told each copy's rows as its statement ends.
Status copyByStatements(TableFile& into, const std::vector<RowCopyFrom>& copies,
                        const std::function<void(int64_t)>& done, int64_t& added) {
  Database& data = *copies.front().from->database();
  SqlConnection& conn = data.connection();
  const TableSql& target = *tableSql(into.desc());
  std::vector<CopyStatement> statements;
  statements.reserve(copies.size());
  for (const RowCopyFrom& c : copies) statements.push_back(copyStatement(into, *c.from, c.copy));

  // A failure as the data's connection tells it.
  const auto failed = [&](int rc) {
    into.setError(data.failureCode(rc, target.label));
    const Status s = statusOfSqlite(rc);
    return s == Status::Ok ? Status::Failed : s;
  };
  const int64_t before = conn.totalChanges();
  int rc = kSqlOk;
  {
    std::unique_ptr<SqlStatement> attach = conn.prepare("ATTACH DATABASE ? AS " + std::string(kAttached), rc);
    if (attach) {
      attach->bindText(1, into.database()->path());
      rc = attach->step();
    }
  }
  if (rc != kSqlDone) return failed(rc == kSqlOk || rc == kSqlRow ? conn.errorCode() : rc);
  // A throwaway file's journal in memory, as its own connection keeps it.
  const bool throwaway = into.database()->kind() == DatabaseKind::Throwaway;
  rc = conn.exec("PRAGMA " + std::string(kAttached) + ".synchronous=OFF;PRAGMA " + kAttached +
                 ".cache_size=-" + std::to_string(kWorkFileCacheBytes / 1024) + ";" +
                 (throwaway ? "PRAGMA " + std::string(kAttached) + ".journal_mode=MEMORY;" : "") + "BEGIN");
  for (size_t c = 0; c < statements.size() && rc == kSqlOk; ++c) {
    const CopyStatement& statement = statements[c];
    std::unique_ptr<SqlStatement> insert = conn.prepare(statement.sql, rc);
    if (!insert) break;
    for (size_t i = 0; i < statement.binds.size(); ++i) statement.binds[i](insert.get(), int(i) + 1);
    rc = insert->step();
    if (rc != kSqlDone) break;
    rc = kSqlOk;
    added += conn.changes();
    if (done) done(conn.changes());
  }
  if (rc == kSqlOk) rc = conn.exec("COMMIT");
  if (rc != kSqlOk) {
    if (conn.errorCode() != kSqlOk) rc = conn.errorCode();
    added = 0;
    if (!conn.autocommit()) conn.exec("ROLLBACK");
  }
  conn.exec("DETACH DATABASE " + std::string(kAttached));
  // Written through the file layer: the work table's readers read again,
  // and the data's connection knows these changes for its own.
  data.wrote(*into.database()->tableWrites(target.table), conn.totalChanges() - before);
  return rc == kSqlOk ? Status::Ok : failed(rc);
}

// The same rows by reading the records ahead, several written to a
// statement, in a transaction of the work file's own (or the caller's).
Status copyByReading(TableFile& into, TableFile& from, const RowCopy& copy, int64_t& added) {
  const TableDesc& source = from.desc();
  const TableDesc& target = into.desc();
  std::vector<int> read;
  for (const Column& c : copy.columns)
    if (c.source != Column::Source::Constant) read.push_back(c.field);
  for (const Test& t : copy.tests) read.push_back(t.field);
  from.readFields(read);
  from.setOrder(copy.key);
  {
    std::vector<uint64_t> low(source.structSize / sizeof(uint64_t) + 1), high(low.size());
    clearFields(low.data(), source);
    clearFields(high.data(), source);
    const FieldDesc& first = source.fields[size_t(source.keys[size_t(copy.key)].parts[0].field)];
    setFieldDecimal(low.data(), first,
                    Decimal::fromUnits(boundUnits(copy.low, first, true), placesOf(first)));
    setFieldDecimal(high.data(), first,
                    Decimal::fromUnits(boundUnits(copy.high, first, false), placesOf(first)));
    from.setRange(0, low.data(), high.data());
  }

  // A partner's records, read by its key from the record's value.
  struct Partner {
    std::vector<uint64_t> record;
    std::unique_ptr<TableFile> file;
  };
  std::vector<Partner> partners(copy.tests.size());
  Status s = Status::Ok;
  for (size_t i = 0; i < copy.tests.size() && s == Status::Ok; ++i) {
    const Test& t = copy.tests[i];
    if (t.kind != Test::Kind::HasPartner) continue;
    Partner& p = partners[i];
    p.record.assign(t.partner->structSize / sizeof(uint64_t) + 1, 0);
    p.file = std::make_unique<TableFile>(*t.partner, p.record.data());
    if ((s = p.file->open()) != Status::Ok) into.setError(p.file->errorCode());
    p.file->setOrder(t.key);
    p.file->readFields({t.partnerField});
  }
  const void* record = from.record();
  // A partner that could not be read stops the copy: the row left out for
  // it would be missing from a copy reported whole.
  Status partnerRead = Status::Ok;
  const auto hasPartner = [&](const Test& t, Partner& p) {
    const FieldDesc& linked = t.partner->fields[size_t(t.partner->keys[size_t(t.key)].parts[0].field)];
    const FieldDesc& wanted = t.partner->fields[size_t(t.partnerField)];
    clearFields(p.record.data(), *t.partner);
    setFieldDecimal(p.record.data(), linked, fieldDecimal(record, source.fields[size_t(t.field)]));
    p.file->setRange(1);
    Status r;
    while ((r = p.file->next()) == Status::Ok)
      if (fieldDecimal(p.record.data(), wanted) == Decimal(static_cast<long long>(t.value))) return true;
    if (r != Status::EndOfFile && partnerRead == Status::Ok) {
      partnerRead = r;
      into.setError(p.file->errorCode());
    }
    return false;
  };
  const auto passes = [&] {
    for (size_t i = 0; i < copy.tests.size(); ++i) {
      const Test& t = copy.tests[i];
      if (t.kind == Test::Kind::HasPartner) {
        if (!hasPartner(t, partners[i])) return false;
        continue;
      }
      const Decimal v = fieldDecimal(record, source.fields[size_t(t.field)]);
      switch (t.kind) {
        case Test::Kind::Equals:
          if (v != Decimal(static_cast<long long>(t.value))) return false;
          break;
        case Test::Kind::Between:
          if (v < t.low || v > t.high) return false;
          break;
        case Test::Kind::IsSet:
          if (v.isZero()) return false;
          break;
        case Test::Kind::IsNotSet:
          if (!v.isZero()) return false;
          break;
        case Test::Kind::HasPartner: break;
      }
    }
    return true;
  };
  std::vector<char> cleared(target.structSize);
  clearFields(cleared.data(), target);
  void* row = into.record();
  const auto fill = [&] {
    std::memcpy(row, cleared.data(), target.structSize);
    for (const Column& c : copy.columns) {
      const FieldDesc& to = target.fields[size_t(c.into)];
      if (c.source == Column::Source::Constant) {
        setFieldDecimal(row, to, Decimal(static_cast<long long>(c.constant)));
        continue;
      }
      const FieldDesc& f = source.fields[size_t(c.field)];
      if (c.source == Column::Source::IsSet) {
        setFieldDecimal(row, to, Decimal(fieldDecimal(record, f).isZero() ? 0 : 1));
      } else if (f.type == FieldType::Text && to.type == FieldType::Text) {
        // The bytes as they stand: a text never goes through UTF-8 here.
        const size_t n = size_t(std::min(f.digits, to.digits));
        char* bytes = static_cast<char*>(row) + to.offset;
        std::memcpy(bytes, static_cast<const char*>(record) + f.offset, n);
        std::memset(bytes + n, ' ', size_t(to.digits) - n);
      } else {
        copyFieldValue(record, f, row, to);
      }
    }
  };

  if (s == Status::Ok) s = into.stream();
  if (s == Status::Ok) {
    for (;;) {
      const Status r = from.next();
      if (r == Status::EndOfFile) {
        s = into.flushAdds();
        break;
      }
      if (r != Status::Ok) {
        s = r;
        into.setError(from.errorCode());
        break;
      }
      if (!passes()) {
        if ((s = partnerRead) != Status::Ok) break;
        continue;
      }
      fill();
      if ((s = into.queueAdd()) != Status::Ok) break;
      ++added;
    }
    if (s != Status::Ok) {
      // The failure told is the one that stopped the copy.
      const int code = into.errorCode();
      into.dropAdds();
      (void)into.flush();
      into.setError(code);
    } else {
      s = into.flush();
    }
  }
  from.readFields({});
  return s;
}

}  // namespace

Status AddCopies(TableFile& into, const std::vector<RowCopyFrom>& copies,
                 const std::function<void(int64_t)>& done, int64_t& added) {
  added = 0;
  bool open = into.isOpen();
  for (const RowCopyFrom& c : copies) open = open && c.from->isOpen();
  if (!open) {
    into.setError(statusCode(Status::NotOpen));
    return Status::NotOpen;
  }
  if (into.readOnly()) {
    into.setError(statusCode(Status::ReadOnly));
    return Status::ReadOnly;
  }
  if (copies.empty()) return Status::Ok;
  if (Status s = into.flushAdds(); s != Status::Ok) return s;
  // One statement a copy where every one can be, all on one connection.
  bool together = true;
  for (const RowCopyFrom& c : copies)
    together = together && c.from->database() == copies.front().from->database() &&
               byStatement(into, *c.from, c.copy);
  Status s = Status::Ok;
  if (together) {
    s = copyByStatements(into, copies, done, added);
  } else {
    for (const RowCopyFrom& c : copies) {
      int64_t rows = 0;
      s = byStatement(into, *c.from, c.copy) ? copyByStatements(into, {c}, nullptr, rows)
                                             : copyByReading(into, *c.from, c.copy, rows);
      added += rows;
      if (s != Status::Ok) break;
      if (done) done(rows);
    }
  }
  for (const RowCopyFrom& c : copies) c.from->setOrder(c.copy.key);
  into.resetPosition();
  return s;
}

Status AddCopies(TableFile& into, TableFile& from, const RowCopy& copy, int64_t& added) {
  return AddCopies(into, {{&from, copy}}, nullptr, added);
}

#include "platform/store/table_sql.h"

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/runtime/codepage.h"

namespace {

std::string quote(std::string_view name) {
  std::string q = "\"";
  for (char c : name) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

size_t memberSize(const FieldDesc& f) {
  switch (f.type) {
    case FieldType::Byte:
      return sizeof(Byte);
    case FieldType::Short:
      return sizeof(Short);
    case FieldType::Long:
      return sizeof(Long);
    case FieldType::Real:
      return sizeof(Real);
    case FieldType::Date:
      return sizeof(Date);
    case FieldType::Time:
      return sizeof(Time);
    case FieldType::Decimal:
      return sizeof(Decimal::Units);
    case FieldType::Text:
      return size_t(f.width);
    default:
      return 0;
  }
}

const char* columnType(const ColumnPlan& c) {
  switch (c.type) {
    case FieldType::Real:
      return "REAL NOT NULL DEFAULT 0";
    case FieldType::Text:
      return "TEXT COLLATE RU NOT NULL DEFAULT ''";
    case FieldType::Decimal:
      return c.wide ? "BLOB NOT NULL DEFAULT x'80000000000000000000000000000000'"
                    : "INTEGER NOT NULL DEFAULT 0";
    default:
      return "INTEGER NOT NULL DEFAULT 0";
  }
}

// The value a column holds for a zero or blank field.
const char* zeroLiteral(const ColumnPlan& c) {
  if (c.type == FieldType::Text) return "''";
  if (c.type == FieldType::Decimal && c.wide) return "x'80000000000000000000000000000000'";
  return "0";
}

void wideToBytes(Decimal::Units v, unsigned char out[16]) {
  unsigned __int128 u =
      static_cast<unsigned __int128>(v) ^ (static_cast<unsigned __int128>(1) << 127);
  for (int i = 15; i >= 0; --i) {
    out[i] = static_cast<unsigned char>(u & 0xff);
    u >>= 8;
  }
}

Decimal::Units wideFromBytes(const unsigned char* in) {
  unsigned __int128 u = 0;
  for (int i = 0; i < 16; ++i) u = (u << 8) | in[i];
  return static_cast<Decimal::Units>(u ^ (static_cast<unsigned __int128>(1) << 127));
}

}  // namespace

const TableDesc& baseTable(const TableDesc& desc) {
  const TableDesc* d = &desc;
  while (d->aliasOf) d = d->aliasOf;
  return *d;
}

TableSql::TableSql(const TableDesc& desc, std::string tableName)
    : table(quote(tableName)), label(std::move(tableName)) {
  for (const FieldDesc& f : desc.fields) {
    columns.push_back(ColumnPlan{f.type, f.offset, memberSize(f), f.width,
                                 f.type == FieldType::Decimal && f.digits > 18});
    columnNames.push_back(quote(f.name));
  }

  selectList = "_id,_v";
  // A record's id is never given again, even once it is removed: a copy of
  // the program that still holds it (a form's primed record, a list's row)
  // must never reach another record by it.
  createTable = "CREATE TABLE " + table + "(" + std::string(kIdColumn) + ",_v INTEGER NOT NULL";
  insert = "INSERT INTO " + table + "(_v";
  std::string values = "?";
  update = "UPDATE " + table + " SET _v=_v+1";
  for (size_t i = 0; i < columns.size(); ++i) {
    selectList += "," + columnNames[i];
    createTable += "," + columnNames[i] + " " + columnType(columns[i]);
    insert += "," + columnNames[i];
    values += ",?";
    update += "," + columnNames[i] + "=?";
  }
  createTable += ")";
  selectById = "SELECT " + selectList + " FROM " + table + " WHERE _id=?";
  insert += ") VALUES(" + values + ")";
  update += " WHERE _id=? AND _v=?";

  for (const KeyDesc& k : desc.keys) {
    std::string name = label + "." + std::string(k.name);
    std::string sql =
        std::string(k.kind == KeyKind::Duplicates ? "CREATE INDEX " : "CREATE UNIQUE INDEX ") +
        quote(name) + " ON " + table + "(";
    std::string cond;
    for (size_t i = 0; i < k.parts.size(); ++i) {
      const KeyPart& p = k.parts[i];
      if (i) sql += ",";
      sql += columnNames[p.field];
      if (k.parts[i].descending) sql += " DESC";
      if (k.optional) {
        if (i) cond += " OR ";
        cond += columnNames[p.field] + "<>" + zeroLiteral(columns[p.field]);
      }
    }
    sql += ")";
    if (k.optional) {
      cond = "(" + cond + ")";
      sql += " WHERE " + cond;
    }
    indexNames.push_back(std::move(name));
    createIndex.push_back(std::move(sql));
    keyCondition.push_back(std::move(cond));
  }
}

std::shared_ptr<const TableSql> tableSql(const TableDesc& desc) {
  static std::mutex mutex;
  static std::map<const TableDesc*, std::shared_ptr<const TableSql>> plans;
  std::lock_guard lock(mutex);
  auto& plan = plans[&desc];
  if (!plan) plan = std::make_shared<TableSql>(desc, std::string(baseTable(desc).label));
  return plan;
}

void bindField(sqlite3_stmt* st, int index, const void* record, const ColumnPlan& c) {
  const char* p = static_cast<const char*>(record) + c.offset;
  switch (c.type) {
    case FieldType::Byte:
      sqlite3_bind_int(st, index, *reinterpret_cast<const Byte*>(p));
      break;
    case FieldType::Short:
      sqlite3_bind_int(st, index, *reinterpret_cast<const Short*>(p));
      break;
    case FieldType::Long:
      sqlite3_bind_int(st, index, *reinterpret_cast<const Long*>(p));
      break;
    case FieldType::Date:
      sqlite3_bind_int(st, index, reinterpret_cast<const Date*>(p)->number());
      break;
    case FieldType::Time:
      sqlite3_bind_int(st, index, reinterpret_cast<const Time*>(p)->value());
      break;
    case FieldType::Real:
      sqlite3_bind_double(st, index, *reinterpret_cast<const Real*>(p));
      break;
    case FieldType::Decimal: {
      Decimal::Units v;
      std::memcpy(&v, p, sizeof v);
      if (c.wide) {
        unsigned char bytes[16];
        wideToBytes(v, bytes);
        sqlite3_bind_blob(st, index, bytes, 16, SQLITE_TRANSIENT);
      } else {
        sqlite3_bind_int64(st, index, static_cast<sqlite3_int64>(v));
      }
      break;
    }
    case FieldType::Text: {
      const std::string_view text = clipBlanks({p, size_t(c.width)});
      sqlite3_bind_text(st, index, text.data(), int(text.size()), SQLITE_STATIC);
      break;
    }
    default:
      sqlite3_bind_null(st, index);
      break;
  }
}

void readField(sqlite3_stmt* st, int column, void* record, const ColumnPlan& c) {
  char* p = static_cast<char*>(record) + c.offset;
  switch (c.type) {
    case FieldType::Byte:
      *reinterpret_cast<Byte*>(p) = static_cast<Byte>(sqlite3_column_int(st, column));
      break;
    case FieldType::Short:
      *reinterpret_cast<Short*>(p) = static_cast<Short>(sqlite3_column_int(st, column));
      break;
    case FieldType::Long:
      *reinterpret_cast<Long*>(p) = static_cast<Long>(sqlite3_column_int(st, column));
      break;
    case FieldType::Date:
      *reinterpret_cast<Date*>(p) = Date(static_cast<int32_t>(sqlite3_column_int(st, column)));
      break;
    case FieldType::Time:
      *reinterpret_cast<Time*>(p) = Time(static_cast<int32_t>(sqlite3_column_int(st, column)));
      break;
    case FieldType::Real:
      *reinterpret_cast<Real*>(p) = sqlite3_column_double(st, column);
      break;
    case FieldType::Decimal: {
      Decimal::Units v = 0;
      if (c.wide) {
        if (sqlite3_column_bytes(st, column) == 16)
          v = wideFromBytes(static_cast<const unsigned char*>(sqlite3_column_blob(st, column)));
      } else {
        v = sqlite3_column_int64(st, column);
      }
      std::memcpy(p, &v, sizeof v);
      break;
    }
    case FieldType::Text: {
      const unsigned char* text = sqlite3_column_text(st, column);
      size_t n = static_cast<size_t>(sqlite3_column_bytes(st, column));
      if (n > size_t(c.width)) n = size_t(c.width);
      if (n) std::memcpy(p, text, n);
      std::memset(p + n, ' ', size_t(c.width) - n);
      break;
    }
    default:
      break;
  }
}

void bindRecord(sqlite3_stmt* st, int first, const void* record, const TableSql& t) {
  for (size_t i = 0; i < t.columns.size(); ++i) bindField(st, first + int(i), record, t.columns[i]);
}

void readRecord(sqlite3_stmt* st, int first, void* record, const TableSql& t) {
  for (size_t i = 0; i < t.columns.size(); ++i) readField(st, first + int(i), record, t.columns[i]);
}

void copyField(void* to, const void* from, const ColumnPlan& c) {
  std::memcpy(static_cast<char*>(to) + c.offset, static_cast<const char*>(from) + c.offset, c.size);
}

namespace {

template <class T>
int threeWay(T x, T y) {
  return x < y ? -1 : y < x ? 1 : 0;
}

// A member of type T at `a` and at `b`.
template <class T>
int threeWay(const char* a, const char* b) {
  T x, y;
  std::memcpy(&x, a, sizeof x);
  std::memcpy(&y, b, sizeof y);
  return threeWay(x, y);
}

}  // namespace

std::optional<int> compareField(const void* a, const void* b, const ColumnPlan& c) {
  const char* x = static_cast<const char*>(a) + c.offset;
  const char* y = static_cast<const char*>(b) + c.offset;
  switch (c.type) {
    case FieldType::Byte:
      return threeWay<Byte>(x, y);
    case FieldType::Short:
      return threeWay<Short>(x, y);
    case FieldType::Long:
      return threeWay<Long>(x, y);
    case FieldType::Date:
      return threeWay(reinterpret_cast<const Date*>(x)->number(), reinterpret_cast<const Date*>(y)->number());
    case FieldType::Time:
      return threeWay(reinterpret_cast<const Time*>(x)->value(), reinterpret_cast<const Time*>(y)->value());
    case FieldType::Real: {
      Real u, v;
      std::memcpy(&u, x, sizeof u);
      std::memcpy(&v, y, sizeof v);
      if (std::isnan(u) || std::isnan(v)) return std::nullopt;
      return threeWay(u, v);
    }
    case FieldType::Decimal:
      return threeWay<Decimal::Units>(x, y);
    case FieldType::Text:
      return threeWay(collateRu1251(clipBlanks({x, size_t(c.width)}), clipBlanks({y, size_t(c.width)})), 0);
    default:
      return std::nullopt;
  }
}

#include "platform/store/table_sql.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <random>

#include "platform/runtime/codepage.h"
#include "platform/store/order_key.h"
#include "platform/store/record_columns.h"
#include "platform/store/sql_connection.h"

namespace {

size_t memberSize(const FieldDesc& f) {
  switch (f.type) {
    case FieldType::Byte: return sizeof(Byte);
    case FieldType::Short: return sizeof(Short);
    case FieldType::Long: return sizeof(Long);
    case FieldType::Real: return sizeof(Real);
    case FieldType::Date: return sizeof(Date);
    case FieldType::Time: return sizeof(Time);
    case FieldType::Decimal: return sizeof(Decimal::Units);
    case FieldType::Text: return size_t(f.width);
    default: return 0;
  }
}

std::string columnType(const SqlDialect& d, const ColumnPlan& c) {
  switch (c.type) {
    case FieldType::Real: return d.type(SqlType::Real) + " NOT NULL DEFAULT 0";
    case FieldType::Text: return d.type(SqlType::OrderedText) + " NOT NULL DEFAULT ''";
    case FieldType::Decimal:
      return c.wide
                 ? d.type(SqlType::Blob) + " NOT NULL DEFAULT " + d.blob("80000000000000000000000000000000")
                 : d.type(SqlType::Integer) + " NOT NULL DEFAULT 0";
    default: return d.type(SqlType::Integer) + " NOT NULL DEFAULT 0";
  }
}

// The value a column holds for a zero or blank field.
const char* zeroLiteral(const ColumnPlan& c) {
  if (c.type == FieldType::Text) return "''";
  if (c.type == FieldType::Decimal && c.wide) return "x'80000000000000000000000000000000'";
  return "0";
}

// A text as a JSON string, its bytes as they are (json_each gives them
// back so); a text ends at its first zero byte, as C's do.
void appendJsonText(std::string& out, std::string_view text) {
  out += '"';
  for (char ch : text) {
    const auto u = static_cast<unsigned char>(ch);
    if (u == 0) break;
    if (u == '"' || u == '\\') {
      out += '\\';
      out += ch;
    } else if (u < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
      out += escaped;
    } else {
      out += ch;
    }
  }
  out += '"';
}

// One value of a result column as JSON, as json_each gives it back; the
// column's field says how it is held.
void appendJson(std::string& out, SqlStatement* st, int column, const ColumnPlan& c) {
  if (st->columnNull(column)) {
    out += "null";
    return;
  }
  if (c.type == FieldType::Real) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", st->columnDouble(column));
    out += text;
    return;
  }
  if (c.type != FieldType::Text && !c.wide) {
    out += std::to_string(st->columnInt64(column));
    return;
  }
  appendJsonText(out, c.wide ? st->columnBlob(column) : st->columnText(column));
}

void appendBigEndian(std::string& out, uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out += char(v >> (8 * i) & 0xff);
}

// The server's types of the elements (catalog/pg_type_d.h, the server's).
constexpr uint32_t kInt8 = 20, kBytea = 17, kFloat8 = 701;

}  // namespace

ValueList::ValueList(SqlEngine engine, const ColumnPlan& compared) : engine_(engine) {
  element_ = compared.type == FieldType::Text || compared.wide ? kBytea
             : compared.type == FieldType::Real                ? kFloat8
                                                               : kInt8;
}

void ValueList::add(SqlStatement* st, int column, const ColumnPlan& c) {
  ++count_;
  if (engine_ == SqlEngine::File) {
    if (count_ > 1) body_ += ',';
    appendJson(body_, st, column, c);
    return;
  }
  if (st->columnNull(column)) {
    appendBigEndian(body_, uint32_t(-1), 4);
    nulls_ = true;
    return;
  }
  if (element_ == kBytea) {
    // A text column's value as the server holds it: its order key.
    const std::string_view bytes = st->columnBlob(column);
    appendBigEndian(body_, bytes.size(), 4);
    body_ += bytes;
  } else if (element_ == kFloat8) {
    const double d = st->columnDouble(column);
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    appendBigEndian(body_, 8, 4);
    appendBigEndian(body_, bits, 8);
  } else {
    appendBigEndian(body_, 8, 4);
    appendBigEndian(body_, uint64_t(st->columnInt64(column)), 8);
  }
}

void ValueList::add(int64_t value) {
  ++count_;
  if (engine_ == SqlEngine::File) {
    if (count_ > 1) body_ += ',';
    body_ += std::to_string(value);
    return;
  }
  appendBigEndian(body_, 8, 4);
  appendBigEndian(body_, uint64_t(value), 8);
}

void ValueList::add(std::string_view text) {
  ++count_;
  if (engine_ == SqlEngine::File) {
    if (count_ > 1) body_ += ',';
    appendJsonText(body_, text);
    return;
  }
  std::string key;
  appendOrderKey(text, key);
  appendBigEndian(body_, key.size(), 4);
  body_ += key;
}

std::string ValueList::finish() {
  std::string list;
  if (engine_ == SqlEngine::File) {
    list = "[" + body_ + "]";
  } else {
    // Dimensions, whether any element is null, the elements' type; then
    // the one dimension's length and lower bound, then the elements.
    appendBigEndian(list, count_ > 0 ? 1 : 0, 4);
    appendBigEndian(list, nulls_ ? 1 : 0, 4);
    appendBigEndian(list, element_, 4);
    if (count_ > 0) {
      appendBigEndian(list, uint32_t(count_), 4);
      appendBigEndian(list, 1, 4);
      list += body_;
    }
  }
  body_.clear();
  count_ = 0;
  nulls_ = false;
  return list;
}

void ValueList::bind(SqlEngine engine, SqlStatement* st, int index, const std::string& list) {
  if (engine == SqlEngine::File) st->bindText(index, list);
  else st->bindBlob(index, list);
}

namespace {
size_t paddedCount(size_t count) {
  size_t padded = 1;
  while (padded < count) padded *= 2;
  return padded;
}
}  // namespace

std::string ValueList::fewParameters(size_t count) {
  std::string marks;
  for (size_t i = 0; i < paddedCount(count); ++i) marks += i ? ",?" : "?";
  return marks;
}

void ValueList::bindFew(SqlStatement* st, int index, const std::vector<int64_t>& values) {
  for (size_t i = 0; i < paddedCount(values.size()); ++i)
    st->bindInt64(index + int(i), values[std::min(i, values.size() - 1)]);
}

std::string quoteName(std::string_view name) {
  std::string q = "\"";
  for (char c : name) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

const TableDesc& baseTable(const TableDesc& desc) {
  const TableDesc* d = &desc;
  while (d->aliasOf) d = d->aliasOf;
  return *d;
}

// A record's id is never given again, even once it is removed: a copy of
// the program that still holds it (a form's primed record, a list's row)
// must never reach another record by it.
std::string TableSql::createTable(const SqlDialect& dialect) const {
  std::string sql = "CREATE TABLE " + table + "(" + dialect.idColumn() + ",_v " +
                    dialect.type(SqlType::Integer) + " NOT NULL";
  for (size_t i = 0; i < columns.size(); ++i) sql += "," + columnDefinition(dialect, i);
  return sql + ")";
}

std::string TableSql::columnDefinition(const SqlDialect& dialect, size_t field) const {
  return columnNames[field] + " " + columnType(dialect, columns[field]);
}

SqlShape TableSql::updateShape(std::string_view changed) const {
  bool unique = false;
  for (size_t i = 0; i < inUniqueKey.size(); ++i)
    unique = unique || (inUniqueKey[i] && (changed.empty() || (i < changed.size() && changed[i] == '1')));
  return {SqlVerb::Update, table, unique};
}

TableSql::TableSql(const TableDesc& desc, std::string tableName)
    : table(quoteName(tableName)), label(std::move(tableName)) {
  for (const FieldDesc& f : desc.fields) {
    columns.push_back(
        ColumnPlan{f.type, f.offset, memberSize(f), f.width, f.type == FieldType::Decimal && f.digits > 18});
    columnNames.push_back(quoteName(f.name));
  }

  selectList = "_id,_v";
  insert = "INSERT INTO " + table + "(_v";
  std::string values = "?";
  update = "UPDATE " + table + " SET _v=_v+1";
  for (size_t i = 0; i < columns.size(); ++i) {
    selectList += "," + columnNames[i];
    insert += "," + columnNames[i];
    values += ",?";
    update += "," + columnNames[i] + "=?";
  }
  selectById = "SELECT " + selectList + " FROM " + table + " WHERE _id=?";
  insert += ") VALUES(" + values + ")";
  update += " WHERE _id=? AND _v=?";
  insertShape = {SqlVerb::Insert, table};
  insertShape.rowsGiven = 1;
  insertShape.failing = insert;
  inUniqueKey.assign(columns.size(), false);
  for (const KeyDesc& k : desc.keys)
    if (k.kind != KeyKind::Duplicates)
      for (const KeyPart& p : k.parts) inUniqueKey[size_t(p.field)] = true;

  for (const KeyDesc& k : desc.keys) {
    std::string name = label + "." + std::string(k.name);
    std::string sql = std::string(k.kind == KeyKind::Duplicates ? "CREATE INDEX " : "CREATE UNIQUE INDEX ") +
                      quoteName(name) + " ON " + table + "(";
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

int64_t newRowVersion() {
  thread_local std::mt19937_64 random{std::random_device{}()};
  return int64_t(random() >> 2) | 1;
}

std::shared_ptr<const TableSql> tableSql(const TableDesc& desc) {
  static std::mutex mutex;
  static std::map<const TableDesc*, std::shared_ptr<const TableSql>> plans;
  std::lock_guard lock(mutex);
  auto& plan = plans[&desc];
  if (!plan) plan = std::make_shared<TableSql>(desc, std::string(baseTable(desc).label));
  return plan;
}

// A wide decimal's bytes, kept for the thread under the parameter's number:
// a statement is stepped right after its parameters are bound, before
// another binds one under the same number.
static void bindWide(SqlStatement& st, int index, Decimal::Units v) {
  thread_local std::deque<std::array<unsigned char, 16>> kept;
  while (kept.size() <= size_t(index)) kept.emplace_back();
  unsigned char* bytes = kept[size_t(index)].data();
  wideToBytes(v, bytes);
  st.bindBlob(index, {reinterpret_cast<const char*>(bytes), 16});
}

void bindField(SqlStatement* st, int index, const void* record, const ColumnPlan& c) {
  bindColumnField(*st, index, record, c);
}

void readField(SqlStatement* st, int column, void* record, const ColumnPlan& c) {
  readColumnField(*st, column, record, c);
}

void bindRecord(SqlStatement* st, int first, const void* record, const TableSql& t) {
  for (size_t i = 0; i < t.columns.size(); ++i) bindColumnField(*st, first + int(i), record, t.columns[i]);
}

void readRecord(SqlStatement* st, int first, void* record, const TableSql& t) {
  for (size_t i = 0; i < t.columns.size(); ++i) readColumnField(*st, first + int(i), record, t.columns[i]);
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
    case FieldType::Byte: return threeWay<Byte>(x, y);
    case FieldType::Short: return threeWay<Short>(x, y);
    case FieldType::Long: return threeWay<Long>(x, y);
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
    case FieldType::Decimal: return threeWay<Decimal::Units>(x, y);
    case FieldType::Text:
      return threeWay(collateRu1251(clipBlanks({x, size_t(c.width)}), clipBlanks({y, size_t(c.width)})), 0);
    default: return std::nullopt;
  }
}

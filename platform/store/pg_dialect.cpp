#include "platform/store/pg_dialect.h"

#include "platform/store/table_sql.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

namespace {

enum class Kind { Space, Word, Number, String, Quoted, Blob, Param, Punct };

struct Token {
  Kind kind;
  std::string_view text;
};

std::vector<Token> tokenize(std::string_view s) {
  std::vector<Token> out;
  size_t i = 0;
  auto isWord = [](char c) { return std::isalnum(uint8_t(c)) || c == '_' || uint8_t(c) >= 0x80; };
  while (i < s.size()) {
    const size_t start = i;
    const char c = s[i];
    Kind kind;
    if (std::isspace(uint8_t(c))) {
      while (i < s.size() && std::isspace(uint8_t(s[i]))) ++i;
      kind = Kind::Space;
    } else if ((c == 'x' || c == 'X') && i + 1 < s.size() && s[i + 1] == '\'') {
      i += 2;
      while (i < s.size() && s[i] != '\'') ++i;
      i = std::min(i + 1, s.size());
      kind = Kind::Blob;
    } else if (c == '\'' || c == '"') {
      // A quote doubled stays inside.
      ++i;
      for (; i < s.size(); ++i) {
        if (s[i] != c) continue;
        if (i + 1 < s.size() && s[i + 1] == c) {
          ++i;
          continue;
        }
        break;
      }
      i = std::min(i + 1, s.size());
      kind = c == '\'' ? Kind::String : Kind::Quoted;
    } else if (c == '?') {
      ++i;
      while (i < s.size() && std::isdigit(uint8_t(s[i]))) ++i;
      kind = Kind::Param;
    } else if (std::isdigit(uint8_t(c))) {
      while (i < s.size() && (std::isalnum(uint8_t(s[i])) || s[i] == '.')) ++i;
      kind = Kind::Number;
    } else if (isWord(c)) {
      while (i < s.size() && isWord(s[i])) ++i;
      kind = Kind::Word;
    } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
      while (i < s.size() && s[i] != '\n') ++i;
      kind = Kind::Space;
    } else {
      ++i;
      static constexpr std::string_view kPairs[] = {"<=", ">=", "<>", "!=", "==", "||"};
      for (std::string_view p : kPairs)
        if (s.substr(start, 2) == p) i = start + 2;
      kind = Kind::Punct;
    }
    out.push_back({kind, s.substr(start, i - start)});
  }
  return out;
}

bool is(const Token& t, std::string_view word) {
  if (t.kind != Kind::Word || t.text.size() != word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (std::toupper(uint8_t(t.text[i])) != word[i]) return false;
  return true;
}

}  // namespace

std::string unquotedName(std::string_view name) {
  if (name.size() < 2 || name.front() != '"') return std::string(name);
  std::string out;
  for (size_t i = 1; i + 1 < name.size(); ++i) {
    out += name[i];
    if (name[i] == '"') ++i;
  }
  return out;
}

namespace {

class Translation {
 public:
  explicit Translation(std::string_view sqlite) : t_(tokenize(sqlite)) {}

  ServerSql run() {
    for (i_ = 0; i_ < t_.size(); ++i_) {
      const Token& t = t_[i_];
      switch (t.kind) {
        case Kind::Param: param(t.text); break;
        case Kind::Blob:
          out_.sql += "'\\x" + std::string(t.text.substr(2, t.text.size() - 3)) + "'::bytea";
          break;
        case Kind::Word: word(); break;
        case Kind::Punct:
          out_.sql += t.text;
          if (t.text == "(") {
            const size_t inside = next(i_);
            open_.push_back((is(previous(), "FROM") || is(previous(), "JOIN")) &&
                            (wordAt(inside, "SELECT") || wordAt(inside, "WITH")));
          } else if (t.text == ")" && !open_.empty()) {
            // The server wants a name for a query in FROM; SQLite does not.
            if (open_.back() && unnamed(next(i_))) out_.sql += " AS _q" + std::to_string(++derivedNamed_);
            open_.pop_back();
          }
          break;
        default: out_.sql += t.text; break;
      }
      if (t.kind != Kind::Space) last_ = i_;
    }
    return std::move(out_);
  }

 private:
  // The next token that is no blank after `from`, or t_.size().
  size_t next(size_t from) const {
    size_t j = from + 1;
    while (j < t_.size() && t_[j].kind == Kind::Space) ++j;
    return j;
  }
  const Token& previous() const {
    static const Token none{Kind::Space, {}};
    return last_ == kNone ? none : t_[last_];
  }
  bool wordAt(size_t j, std::string_view word) const { return j < t_.size() && is(t_[j], word); }

  bool unnamed(size_t j) const {
    if (j >= t_.size() || t_[j].kind == Kind::Punct) return true;
    if (t_[j].kind != Kind::Word) return false;
    for (std::string_view w : {"WHERE", "ORDER", "LIMIT", "OFFSET", "GROUP", "HAVING", "JOIN", "LEFT",
                               "INNER", "CROSS", "ON", "UNION", "EXCEPT", "INTERSECT", "WINDOW"})
      if (is(t_[j], w)) return true;
    return false;
  }

  void param(std::string_view text) {
    const int n = text.size() > 1 ? std::stoi(std::string(text.substr(1))) : out_.parameters + 1;
    out_.parameters = std::max(out_.parameters, n);
    out_.sql += "$" + std::to_string(n);
  }

  void skipTo(size_t j) { i_ = j; }

  // The file's column types, as a test's own table is made with them.
  void word() {
    const Token& t = t_[i_];
    if (is(t, "INTEGER")) {
      const size_t a = next(i_), b = next(a);
      if (wordAt(a, "PRIMARY") && wordAt(b, "KEY")) {
        out_.sql += "bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY";
        const size_t c = next(b);
        skipTo(wordAt(c, "AUTOINCREMENT") ? c : b);
        return;
      }
      out_.sql += "bigint";
    } else if (is(t, "REAL")) {
      out_.sql += "double precision";
    } else if (is(t, "BLOB") || is(t, "TEXT")) {
      out_.sql += "bytea";
      if (const size_t a = next(i_); wordAt(a, "COLLATE")) skipTo(next(a));
    } else if (is(t, "COLLATE")) {
      skipTo(next(i_));
      trimSpace();
    } else {
      out_.sql += t.text;
    }
  }

  void trimSpace() {
    while (!out_.sql.empty() && std::isspace(uint8_t(out_.sql.back()))) out_.sql.pop_back();
  }

  static constexpr size_t kNone = size_t(-1);
  std::vector<Token> t_;
  size_t i_ = 0, last_ = kNone;
  std::vector<bool> open_;  // per open parenthesis: a query in FROM
  int derivedNamed_ = 0;
  ServerSql out_;
};

}  // namespace

ServerSql toServerSql(std::string_view sqlite) { return Translation(sqlite).run(); }

std::string nullWhenAnyIsNull(std::string_view function, const std::vector<std::string>& arguments,
                              std::string_view written) {
  std::string anyNull;
  for (const std::string& a : arguments) anyNull += (anyNull.empty() ? "(" : " OR (") + a + ") IS NULL";
  return "CASE WHEN " + anyNull + " THEN NULL ELSE " + std::string(function) + "(" + std::string(written) +
         ") END";
}

std::string replacingRows(const std::string& table, const std::vector<std::string>& given,
                          const std::string& rows, const std::vector<UniqueKey>& keys) {
  std::string columns;
  for (const std::string& c : given) columns += (columns.empty() ? "" : ", ") + c;
  // The new rows take the columns' types from the table's own empty rows; a
  // key's terms inside (SELECT … FROM _new) are the new row's, outside it
  // the row deleted.
  std::string conflicts;
  for (const UniqueKey& k : keys) {
    const bool named = std::all_of(k.columns.begin(), k.columns.end(), [&](const std::string& c) {
      return std::any_of(given.begin(), given.end(),
                         [&](const std::string& g) { return unquotedName(g) == c; });
    });
    // A key on a column the INSERT leaves to its default is not looked
    // for: a conflict on it fails the statement, as a key broken does.
    if (!named) continue;
    const std::string where = k.predicate.empty() ? "" : " WHERE " + k.predicate;
    conflicts += (conflicts.empty() ? "" : " OR ") + std::string("((") + k.keys + ") IN (SELECT " + k.keys +
                 " FROM _new" + where + ")" + (k.predicate.empty() ? "" : " AND " + k.predicate) + ")";
  }
  if (conflicts.empty()) conflicts = "false";
  return "WITH _new AS (SELECT " + columns + " FROM " + table + " WHERE false UNION ALL " + rows +
         "), _gone AS (DELETE FROM " + table + " WHERE " + conflicts + " RETURNING 1) INSERT INTO " + table +
         "(" + columns + ") SELECT " + columns + " FROM _new WHERE (SELECT count(*) FROM _gone) >= 0";
}

std::string withReturnedId(const std::string& insert) {
  std::string sql = insert;
  while (!sql.empty() && (std::isspace(uint8_t(sql.back())) || sql.back() == ';')) sql.pop_back();
  return sql + " RETURNING _id";
}

int sqliteCodeOfSqlState(std::string_view state, bool connectionLost) {
  if (connectionLost) return SQLITE_IOERR;
  if (state.size() != 5) return SQLITE_ERROR;
  const std::string_view cls = state.substr(0, 2);
  struct Exact {
    std::string_view state;
    int code;
  };
  static constexpr Exact kExact[] = {
      {"23505", SQLITE_CONSTRAINT_UNIQUE},  // unique_violation
      {"23503", SQLITE_CONSTRAINT_FOREIGNKEY},
      {"55P03", SQLITE_BUSY},            // lock_not_available: lock_timeout ran out
      {"57014", SQLITE_BUSY},            // query_canceled: statement_timeout ran out
      {"40P01", SQLITE_BUSY},            // deadlock_detected: this one gave way
      {"40001", SQLITE_BUSY_SNAPSHOT},   // serialization_failure: the snapshot is stale
      {"25P02", SQLITE_ABORT_ROLLBACK},  // in_failed_sql_transaction
      {"25006", SQLITE_READONLY},        // read_only_sql_transaction
      {"53100", SQLITE_FULL},            // disk_full
      {"53200", SQLITE_NOMEM},           // out_of_memory
      {"3D000", SQLITE_CANTOPEN},        // invalid_catalog_name: no such database
      {"42501", SQLITE_PERM},            // insufficient_privilege
      {"XX001", SQLITE_CORRUPT},         // data_corrupted
      {"XX002", SQLITE_CORRUPT},         // index_corrupted
  };
  for (const Exact& e : kExact)
    if (e.state == state) return e.code;
  if (cls == "23") return SQLITE_CONSTRAINT;  // not null, check, exclusion
  if (cls == "08" || cls == "57" || cls == "58" || cls == "53") return SQLITE_IOERR;
  if (cls == "28") return SQLITE_AUTH;
  if (cls == "22") return SQLITE_MISMATCH;  // a value the column cannot hold
  if (cls == "40") return SQLITE_BUSY;
  return SQLITE_ERROR;  // syntax, undefined table or column, …
}

const char* const kServerDatabaseSetup = R"sql(
CREATE OR REPLACE FUNCTION work_bytea_smaller(a bytea, b bytea) RETURNS bytea
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS 'SELECT CASE WHEN a <= b THEN a ELSE b END';
CREATE OR REPLACE FUNCTION work_bytea_larger(a bytea, b bytea) RETURNS bytea
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS 'SELECT CASE WHEN a >= b THEN a ELSE b END';
CREATE OR REPLACE AGGREGATE min(bytea) (SFUNC = work_bytea_smaller, STYPE = bytea,
  COMBINEFUNC = work_bytea_smaller, SORTOP = <, PARALLEL = SAFE);
CREATE OR REPLACE AGGREGATE max(bytea) (SFUNC = work_bytea_larger, STYPE = bytea,
  COMBINEFUNC = work_bytea_larger, SORTOP = >, PARALLEL = SAFE);
CREATE TABLE IF NOT EXISTS _schema(version bigint NOT NULL);
INSERT INTO _schema SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM _schema);
)sql";

const char* const kServerDatabaseLook = R"sql(
SELECT (to_regclass('_schema') IS NOT NULL)::int,
  (EXISTS (SELECT 1 FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
           WHERE n.nspname !~ '^pg_' AND n.nspname <> 'information_schema'
             AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.classid = 'pg_class'::regclass
                               AND d.objid = c.oid AND d.deptype = 'e'))
   OR EXISTS (SELECT 1 FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace
              WHERE n.nspname !~ '^pg_' AND n.nspname <> 'information_schema'
                AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.classid = 'pg_proc'::regclass
                                  AND d.objid = p.oid AND d.deptype = 'e')))::int,
  coalesce(has_schema_privilege(current_schema(), 'CREATE'), false)::int
)sql";

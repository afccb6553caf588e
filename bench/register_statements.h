#pragma once
// The statements a good SQL programmer would write for the registers'
// rows over a busy shop's year (bench/busy_shop.h), and the reading of
// them on a kept connection (RawConnection, bench/bench_world.h): the
// references of bench_registers and bench_register_pages.

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bench/bench_world.h"
#include "bench/busy_shop.h"
#include "core/tables.h"
#include "platform/runtime/codepage.h"
#include "platform/store/order_key.h"
#include "platform/store/table_sql.h"

struct Period {
  Date start = BusyShop::firstDay(), end = BusyShop::lastDay();
};

// A statement's rows, the period bound to ?1 and ?2.
struct Query {
  sqlite3_stmt* st;
  explicit Query(RawConnection& db, const std::string& sql, const Period& p) : st(db.prepare(sql)) {
    const int n = sqlite3_bind_parameter_count(st);
    if (n >= 1) sqlite3_bind_int64(st, 1, p.start.number());
    if (n >= 2) sqlite3_bind_int64(st, 2, p.end.number());
  }
  ~Query() { sqlite3_finalize(st); }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;
  bool next() {
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
      std::fprintf(stderr, "reference: %s\n", sqlite3_errmsg(sqlite3_db_handle(st)));
      std::abort();
    }
    return rc == SQLITE_ROW;
  }
  int64_t i(int c) const { return sqlite3_column_int64(st, c); }
  std::string_view text(int c) const {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
    return t ? std::string_view(t, size_t(sqlite3_column_bytes(st, c))) : std::string_view();
  }
  // A text as it is shown: the file holds code page 1251.
  std::string shown(int c) const { return fromCp1251(text(c)); }
};

// A key's condition (the keys are partial indexes, which a query names to
// use them).
// "(A<>0 OR B<>'')": each column named through `alias` where the query
// joins other tables.
inline std::string keyed(const TableDesc& t, int key, const std::string& alias = "") {
  std::string c = tableSql(t)->keyCondition[size_t(key)];
  if (c.empty()) return "";
  if (!alias.empty()) {
    std::string named = "(" + alias + ".";
    for (size_t i = 1; i < c.size(); ++i) {
      named += c[i];
      if (c.compare(i + 1, 4, " OR ") == 0) {
        named += " OR " + alias + ".";
        i += 4;
      }
    }
    c = named;
  }
  return " AND " + c;
}

// A partner joined by its number: the key is a partial index, which the
// join names the condition of to use it.
inline std::string join(const TableDesc& t, const char* alias, const char* column, const char* value) {
  return " LEFT JOIN " + std::string(t.label) + " " + alias + " ON " + alias + "." + column + "=" + value +
         keyed(t, 0, alias) + " ";
}

// The cash book: the balance before the period, one total.
inline constexpr const char* kCashBookOpening =
    "SELECT total(CASE ACTIONX WHEN 2 THEN SUMMA WHEN 1 THEN -SUMMA ELSE 0 END) FROM Kass "
    "WHERE SPISANO<>0 AND DATEX<?1";

// The period's posted orders in the book's order (date, receipts first,
// number): DATEX, NOMER, ACTIONX, SUMMA, the counterparty's name, the
// person's name and the account.
inline std::string CashBookRows() {
  return "SELECT k.DATEX,k.NOMER,k.ACTIONX,k.SUMMA,c.PAY,l.NAME,k.KS FROM Kass k" +
         join(ClientsTable, "c", "NOMER", "k.POTREB") + join(LizaTable, "l", "NUMBER", "k.LIZ") +
         "WHERE k.DATEX>=?1 AND k.DATEX<=?2 AND k.SPISANO<>0" + keyed(KassTable, KAS::BY_DATE, "k") +
         " ORDER BY k.DATEX,k.ACTIONX DESC,k.NOMER,k._id";
}

// The payment state of the period's posted issues, in the order of the
// counterparty's name: NUMBER, the counterparty's name, S1, the activity
// kind's name, the posted cash orders' and statements' sums (each payment
// of the document's own direction taken from it), then the columns
// `more` names.
inline std::string PaymentStateRows(const std::string& more = {}) {
  return "SELECT s.NUMBER,c.PAY,s.S1,v.NAME,"
         " (SELECT coalesce(sum(CASE WHEN k.ACTIONX=s.ACTIONX THEN -k.SUMMA ELSE k.SUMMA END),0) FROM Kass k"
         "  WHERE k.SHET=s.NUMBER AND k.SPISANO<>0" +
         keyed(KassTable, KAS::BY_SHET, "k") +
         "),"
         " (SELECT coalesce(sum(CASE WHEN b.ACTIONX=s.ACTIONX THEN -b.S1 ELSE b.S1 END),0) FROM Bank b"
         "  WHERE b.SHET=s.NUMBER AND b.PROVODKA<>0" +
         keyed(BankTable, BAN::BY_SHET, "b") + ")" + more + " FROM Shet s" +
         join(ClientsTable, "c", "NOMER", "s.POTREB") + join(VidTable, "v", "NUMBER", "s.VID") +
         "WHERE s.ACTIONX=1 AND s.DATEX>=?1 AND s.DATEX<=?2 AND s.SPISANO<>0" +
         keyed(ShetTable, SHE::BY_DATE, "s") + " ORDER BY coalesce(c.PAY,'') COLLATE " + kRussianCollation +
         ",s.POTREB,s.DATEX,s.NOMER,s._id";
}

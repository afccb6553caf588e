// The registers' computations (everything before the layout: the walk, its
// work file, the rows read back with their partners and what each row works
// out) over a busy shop's year (bench/busy_shop.h) of 10,000, 100,000 and
// 300,000 stock documents, the period the whole year, against what a good
// SQL programmer would write for the same rows: one statement a register
// (the document search one a table it searches, into a work file of its
// own), on a connection kept open across runs with the program's page
// cache and settings.
//
// How it is measured, steady on a machine shared with other work: each side
// runs in processes of its own on the file a third process made, so that
// its peak memory (peak) is its own and no side reads the other's cache;
// the sides take turns, a process each a round (--rounds, 3), the side that
// goes first moving on each round, so that a spell of load falls on both
// alike. A process makes one warm-up run, untimed, then --runs (3) timed
// runs. A side's figure is the least processor time (user and system, every
// thread's) of its runs: load only ever adds to it. Its ratio (cpu_r) is
// the goal's measure, the ratio of the medians (med_r) shows how steady it
// was, and the growth from one size to the next is taken from it. With
// --count, callgrind counts the instructions of a timed run of each side
// (valgrind must be installed; it takes a minute a register at 100,000).
// Both sides give the register's rows, counted, summed and hashed in their
// order, and a run whose two sides differ stops the benchmark.
//
//   bench_registers [--sizes=10000,100000] [--runs=3] [--rounds=3] [--count]
//                   [--worlds=DIR] [--here] [--server] [filter]
//
// --worlds=DIR keeps each size's world in DIR/<size> and copies it for
// every run instead of writing it anew (the 300,000 documents take a minute
// to write); remove DIR when the busy shop changes. --here runs every side
// in the one process, for a debugger.
//
// --server: the same registers with the program's tables on a PostgreSQL
// server of the bench's own (tests/support/pg_server.h), the world written
// there by the program's own libraries, against the same statements sent to
// that server by libpq on a kept connection, and the program on the file in
// the same run beside them; with the round trips a run of the program made
// to the server. Only the registers a server reference is written for run.
//
// Goal: the program within twice the reference, and growing from 100,000 to
// 300,000 documents by at most 3.3 times.
#include <libpq-fe.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_world.h"
#include "bench/busy_shop.h"
#include "bench/elapsed.h"
#include "bench/process_memory.h"
#include "bench/register_statements.h"
#include "bench/side_processes.h"
#include "core/load_setup.h"
#include "core/person_name.h"
#include "core/program_state.h"
#include "core/requisites_line.h"
#include "core/tables.h"
#include "core/work_files.h"
#include "platform/runtime/codepage.h"
#include "directories/goods_filter.h"
#include "platform/store/order_key.h"
#include "platform/store/pg_connection.h"
#include "platform/store/table_sql.h"
#include "printing/stock_form.h"
#include "reports/cash_book.h"
#include "reports/cash_journal.h"
#include "reports/document_search.h"
#include "reports/goods_list_reports.h"
#include "reports/invoice_journal.h"
#include "reports/payment_state.h"
#include "reports/sales_books.h"
#include "reports/stock_balance.h"
#include "reports/stock_register.h"
#include "tests/support/pg_server.h"

namespace fs = std::filesystem;

namespace {

using namespace sides;

// What a side gives: its rows counted, two sums of kopecks and a hash of
// what each row shows, in the order it shows them.
struct Digest {
  long rows = 0;
  int64_t a = 0, b = 0;
  uint64_t hash = 1469598103934665603ull;

  void add(uint64_t v) {
    for (int i = 0; i < 8; ++i) hash = (hash ^ ((v >> (8 * i)) & 0xff)) * 1099511628211ull;
  }
  void add(std::string_view text) {
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    add(uint64_t(text.size()));
  }
  bool operator==(const Digest&) const = default;
};

int64_t kopecks(const Decimal& d) { return d.withScale(2).units(); }

// ---- the registers ------------------------------------------------------------

// The cash book: the posted orders up to the period's end into the balances,
// the period's into the book in the order of date, receipts first, number;
// each row with its counterparty and its person.
Digest CashBookProgram(const Period& p) {
  CashBook book(p.start, p.end);
  const report::Computation c = book.computation();
  report::Computed step;
  while ((step = c.step()) == report::Computed::More) {
  }
  if (step != report::Computed::Done || !book.prepare() || !book.source().open()) std::abort();
  Digest d;
  while (book.source().next()) {
    book.row();
    d.a += kopecks(book.receipt());
    d.b += kopecks(book.expense());
    ++d.rows;
    d.add(uint64_t(book.date().number()));
    d.add(book.number());
    d.add(book.party());
    d.add(book.account());
  }
  book.source().close();
  return d;
}

// A row of the cash book as a reference reads it: its date, number,
// direction (2 a receipt, 1 an expense), sum in kopecks, counterparty's
// and person's names and account, as they are shown.
void AddCashBookRow(Digest& d, int64_t date, int64_t number, int64_t action, int64_t sum,
                    const std::string& party, const std::string& person, const std::string& account) {
  (action == 2 ? d.a : d.b) += sum;
  ++d.rows;
  d.add(uint64_t(date));
  d.add(std::string(action == 2   ? "Прих.орд. "
                    : action == 1 ? "Расх.орд. "
                                  : "") +
        (action == 1 || action == 2 ? std::to_string(number) : ""));
  d.add(person.empty() ? party : person + (party.empty() ? "" : "\r\n" + party));
  d.add(account);
}

Digest CashBookReference(RawConnection& db, const Period& p) {
  Digest d;
  // The balances: what came before the period, and the period's own sums
  // with its rows.
  Query opening(db, kCashBookOpening, p);
  opening.next();
  Query q(db, CashBookRows(), p);
  while (q.next()) AddCashBookRow(d, q.i(0), q.i(1), q.i(2), q.i(3), q.shown(4), q.shown(5), q.shown(6));
  return d;
}

// The cash-order journal of receipts: each with its counterparty's line.
Digest CashJournalProgram(const Period& p) {
  CashJournal journal(p.start, p.end);
  journal.prepare();
  if (!journal.source().open()) std::abort();
  Digest d;
  const KassRecord& k = Kass().rec;
  while (journal.source().next()) {
    journal.row();
    ++d.rows;
    d.a += kopecks(k.SUMMA);
    d.add(uint64_t(k.DATEX.number()));
    d.add(uint64_t(k.NOMER));
    d.add(journal.note());
  }
  journal.source().close();
  return d;
}

Digest CashJournalReference(RawConnection& db, const Period& p) {
  Digest d;
  // The journal's note takes the counterparty's INN, name and address.
  const auto clients = tableSql(ClientsTable);
  const CLI::Field partner[] = {CLI::INN, CLI::PAY, CLI::ADRESS};
  Query q(db,
          "SELECT k.DATEX,k.NOMER,k.SUMMA,c._id,c.INN,c.PAY,c.ADRESS FROM Kass k" +
              join(ClientsTable, "c", "NOMER", "k.POTREB") +
              "WHERE k.DATEX>=?1 AND k.DATEX<=?2 AND k.ACTIONX=2 AND k.SPISANO<>0" +
              keyed(KassTable, KAS::BY_DATE, "k") + " ORDER BY k.DATEX,k.NOMER,k._id",
          p);
  ClientsRecord c;
  while (q.next()) {
    c = ClientsRecord{};
    if (sqlite3_column_type(q.st, 3) != SQLITE_NULL)
      for (int i = 0; i < 3; ++i) readField(q.st, 4 + i, &c, clients->columns[size_t(partner[i])]);
    std::string line = ClientRequisitesLine(c, 2);
    if (!c.ADRESS.isBlank()) line += ", " + c.ADRESS.str();
    ++d.rows;
    d.a += q.i(2);
    d.add(uint64_t(q.i(0)));
    d.add(uint64_t(q.i(1)));
    d.add(line);
  }
  return d;
}

// The payment state of the period's posted issues: each document's posted
// cash orders and statements summed, a row each in the order of the
// counterparty's name, with its counterparty, document and activity kind.
Digest PaymentStateProgram(const Period& p) {
  PaymentState state(p.start, p.end);
  if (!state.prepare() || !state.source().open()) std::abort();
  Digest d;
  const PaymentStateLineRecord& w = state.line();
  while (state.source().next()) {
    state.row();
    ++d.rows;
    d.a += kopecks(w.MINUS);
    d.b += kopecks(w.PLUS);
    d.add(uint64_t(w.NUMBER));
    d.add(Clients().rec.PAY.str());
    d.add(uint64_t(kopecks(Shet().rec.S1)));
    d.add(Vid().rec.NAME.str());
  }
  state.source().close();
  return d;
}

Digest PaymentStateReference(RawConnection& db, const Period& p) {
  Digest d;
  Query q(db, PaymentStateRows(), p);
  while (q.next()) {
    ++d.rows;
    d.a += q.i(4);
    d.b += q.i(5);
    d.add(uint64_t(q.i(0)));
    d.add(q.shown(1));
    d.add(uint64_t(q.i(2)));
    d.add(q.shown(3));
  }
  return d;
}

// The sales or purchase book: the posted documents marked for it, by
// invoice date and number, each with its counterparty's name and address.
template <Byte direction>
Digest BookProgram(const Period& p) {
  SalesBook book(direction, p.start, p.end);
  book.prepare();
  if (!book.source().open()) std::abort();
  Digest d;
  const ShetRecord& s = Shet().rec;
  while (book.source().next()) {
    const ClientsRecord& c = Clients().rec;
    std::string line = c.PAY.str();
    if (!c.ADRESS.isBlank()) line += ", " + c.ADRESS.str();
    ++d.rows;
    d.a += kopecks(s.S1);
    d.b += kopecks(s.S3) + kopecks(s.S5);
    d.add(uint64_t(s.NOMER_F));
    d.add(line);
  }
  book.source().close();
  return d;
}

// A row of the sales or purchase book as a reference reads it: the invoice
// number, the sums in kopecks (total, VAT at 20 or 18 %, VAT at 10 %), the
// counterparty's name and address as shown.
void AddBookRow(Digest& d, int64_t invoice, int64_t total, int64_t vat, int64_t vat10,
                const std::string& name, const std::string& address) {
  ++d.rows;
  d.a += total;
  d.b += vat + vat10;
  d.add(uint64_t(invoice));
  d.add(address.empty() ? name : name + ", " + address);
}

template <Byte direction>
Digest BookReference(RawConnection& db, const Period& p) {
  Digest d;
  Query q(db,
          "SELECT s.NOMER_F,s.S1,s.S3,s.S5,c.PAY,c.ADRESS,s.DATE_F,s.SFOPLATA,s.S2,s.S4,s.S6,c.INN,c.KPP "
          "FROM Shet s" +
              join(ClientsTable, "c", "NOMER", "s.POTREB") + "WHERE s.F_SALE=1 AND s.ACTIONX=" +
              std::to_string(direction) + " AND s.DATE_F>=?1 AND s.DATE_F<=?2 AND s.SPISANO<>0" +
              keyed(ShetTable, SHE::BY_SALE, "s") + " ORDER BY s.DATE_F,s.NOMER_F,s._id",
          p);
  while (q.next()) AddBookRow(d, q.i(0), q.i(1), q.i(2), q.i(3), q.shown(4), q.shown(5));
  return d;
}

// ---- the references on a server ----------------------------------------------
//
// The same statements on the server the program's tables lie on, through
// libpq on a connection kept open across runs: the period bound, every value
// read in binary as the server sends it, a text from the key the server holds
// it as (order_key.h). The names are quoted as the program made them.

struct ServerQuery {
  PGresult* r = nullptr;
  int row = -1;
  ServerQuery(PGconn* conn, const std::string& sql, const Period& p) {
    const std::string start = std::to_string(p.start.number()), end = std::to_string(p.end.number());
    const char* values[] = {start.c_str(), end.c_str()};
    const int parameters = sql.find("$2") != std::string::npos ? 2 : sql.find("$1") != std::string::npos;
    r = PQexecParams(conn, sql.c_str(), parameters, nullptr, values, nullptr, nullptr, 1);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
      std::fprintf(stderr, "reference: %s\n%s\n", PQresultErrorMessage(r), sql.c_str());
      std::abort();
    }
  }
  ~ServerQuery() { PQclear(r); }
  bool next() { return ++row < PQntuples(r); }
  int64_t i(int c) const {
    if (PQgetisnull(r, row, c)) return 0;
    int64_t v = 0;
    const char* p = PQgetvalue(r, row, c);
    for (int k = 0; k < PQgetlength(r, row, c); ++k) v = v << 8 | uint8_t(p[k]);
    return PQgetlength(r, row, c) == 4 ? int64_t(int32_t(v)) : v;
  }
  std::string shown(int c) const {
    std::string text;
    if (!PQgetisnull(r, row, c))
      textOfOrderKey({PQgetvalue(r, row, c), size_t(PQgetlength(r, row, c))}, text);
    return fromCp1251(text);
  }
};

std::string serverJoin(const TableDesc& t, const char* alias, const char* column, const char* value) {
  return " LEFT JOIN \"" + std::string(t.label) + "\" " + alias + " ON " + alias + ".\"" + column +
         "\"=" + value + keyed(t, 0, alias) + " ";
}

Digest CashBookServer(PGconn* conn, const Period& p) {
  Digest d;
  ServerQuery opening(conn,
                      "SELECT coalesce(sum(CASE \"ACTIONX\" WHEN 2 THEN \"SUMMA\" WHEN 1 THEN -\"SUMMA\" "
                      "ELSE 0 END),0)::bigint FROM \"Kass\" WHERE \"SPISANO\"<>0 AND \"DATEX\"<$1",
                      p);
  ServerQuery q(conn,
                "SELECT k.\"DATEX\",k.\"NOMER\",k.\"ACTIONX\",k.\"SUMMA\",c.\"PAY\",l.\"NAME\",k.\"KS\" "
                "FROM \"Kass\" k" +
                    serverJoin(ClientsTable, "c", "NOMER", "k.\"POTREB\"") +
                    serverJoin(LizaTable, "l", "NUMBER", "k.\"LIZ\"") +
                    "WHERE k.\"DATEX\">=$1 AND k.\"DATEX\"<=$2 AND k.\"SPISANO\"<>0" +
                    keyed(KassTable, KAS::BY_DATE, "k") +
                    " ORDER BY k.\"DATEX\",k.\"ACTIONX\" DESC,k.\"NOMER\",k._id",
                p);
  while (q.next()) AddCashBookRow(d, q.i(0), q.i(1), q.i(2), q.i(3), q.shown(4), q.shown(5), q.shown(6));
  return d;
}

template <Byte direction>
Digest BookServer(PGconn* conn, const Period& p) {
  Digest d;
  ServerQuery q(conn,
                "SELECT s.\"NOMER_F\",s.\"S1\",s.\"S3\",s.\"S5\",c.\"PAY\",c.\"ADRESS\" FROM \"Shet\" s" +
                    serverJoin(ClientsTable, "c", "NOMER", "s.\"POTREB\"") +
                    "WHERE s.\"F_SALE\"=1 AND s.\"ACTIONX\"=" + std::to_string(direction) +
                    " AND s.\"DATE_F\">=$1 AND s.\"DATE_F\"<=$2 AND s.\"SPISANO\"<>0" +
                    keyed(ShetTable, SHE::BY_SALE, "s") + " ORDER BY s.\"DATE_F\",s.\"NOMER_F\",s._id",
                p);
  while (q.next()) AddBookRow(d, q.i(0), q.i(1), q.i(2), q.i(3), q.shown(4), q.shown(5));
  return d;
}

// The invoice journal: the posted documents marked for it, by invoice date,
// each with its counterparty's requisites.
Digest InvoiceJournalProgram(const Period& p) {
  InvoiceJournal journal(InvoiceJournal::Invoices, p.start, p.end);
  journal.prepare();
  if (!journal.source().open()) std::abort();
  Digest d;
  const ShetRecord& s = Shet().rec;
  while (journal.source().next()) {
    ++d.rows;
    d.a += kopecks(s.S1);
    d.add(uint64_t(s.NOMER_F));
    d.add(ClientRequisitesLine(6));
  }
  journal.source().close();
  return d;
}

Digest InvoiceJournalReference(RawConnection& db, const Period& p) {
  Digest d;
  // The counterparty's requisites line takes its INN, KPP and name.
  const auto clients = tableSql(ClientsTable);
  const CLI::Field partner[] = {CLI::INN, CLI::KPP, CLI::PAY};
  Query q(db,
          "SELECT s.NOMER_F,s.S1,s.DATE_F,s.S3,s.S5,c._id,c.INN,c.KPP,c.PAY"
          " FROM Shet s" +
              join(ClientsTable, "c", "NOMER", "s.POTREB") +
              "WHERE s.F_SF=1 AND s.ACTIONX=1"
              " AND s.DATE_F>=?1 AND s.DATE_F<=?2 AND s.SPISANO<>0" +
              keyed(ShetTable, SHE::BY_SF, "s") + " ORDER BY s.DATE_F,s.NOMER_F,s._id",
          p);
  ClientsRecord c;
  while (q.next()) {
    c = ClientsRecord{};
    if (sqlite3_column_type(q.st, 5) != SQLITE_NULL)
      for (int i = 0; i < 3; ++i) readField(q.st, 6 + i, &c, clients->columns[size_t(partner[i])]);
    ++d.rows;
    d.a += q.i(1);
    d.add(uint64_t(q.i(0)));
    d.add(ClientRequisitesLine(c, 6));
  }
  return d;
}

// The register of the period's posted issues by date, each with its
// activity kind, own enterprise and counterparty.
Digest StockRegisterProgram(const Period& p) {
  StockRegister r(p.start, p.end);
  r.prepare();
  if (!r.source().open()) std::abort();
  Digest d;
  const ShetRecord& s = Shet().rec;
  while (r.source().next()) {
    ++d.rows;
    d.a += kopecks(s.S1);
    d.add(uint64_t(s.NOMER));
    d.add(Vid().rec.NAME.str());
    d.add(Clients2().rec.PAY.str());
    d.add(Clients().rec.PAY.str());
  }
  r.source().close();
  return d;
}

Digest StockRegisterReference(RawConnection& db, const Period& p) {
  Digest d;
  Query q(db,
          "SELECT s.NOMER,s.S1,v.NAME,o.PAY,c.PAY,s.DATEX,s.FLAGBACK,s.SOPLATA,c.INN FROM Shet s" +
              join(VidTable, "v", "NUMBER", "s.VID") + join(ClientsTable, "o", "NOMER", "s.PAY") +
              join(ClientsTable, "c", "NOMER", "s.POTREB") +
              "WHERE s.ACTIONX=1 AND s.DATEX>=?1 AND s.DATEX<=?2 AND s.SPISANO<>0" +
              keyed(ShetTable, SHE::BY_DATE, "s") + " ORDER BY s.DATEX,s.NOMER,s._id",
          p);
  while (q.next()) {
    ++d.rows;
    d.a += q.i(1);
    d.add(uint64_t(q.i(0)));
    d.add(q.shown(2));
    d.add(q.shown(3));
    d.add(q.shown(4));
  }
  return d;
}

// The document search over every table for the period, a row each into a
// fresh work file; the digest read back from it, untimed.
template <class Read>
Digest foundRows(Read&& read) {
  Digest d;
  read([&](Byte type, Long number, int64_t kopecks) {
    ++d.rows;
    d.a += kopecks;
    d.b += type;
    d.add(uint64_t(type));
    d.add(uint64_t(number));
  });
  return d;
}

FoundDocumentRecord gFound;

// The search's rows in this thread's work file.
TableFile& foundFile() {
  static thread_local TableFile file(FoundDocumentTable, &gFound);
  file.setNameHook([] { return WorkFileName; });
  return file;
}

// The work file's table is opened with the search's window, before any
// search.
void DocumentSearchProgramFile() { must(foundFile().open()); }

Digest DocumentSearchProgram(const Period& p) {
  DocumentQuery q;
  q.start = p.start;
  q.end = p.end;
  if (SearchDocuments(foundFile(), q) < 0) std::abort();
  return {};
}

Digest DocumentSearchProgramRows() {
  Digest d = foundRows([](auto&& row) {
    TableFile& f = foundFile();
    f.setOrder(-1);
    f.positionAtBuffer();
    while (f.next() == Status::Ok) row(gFound.TYPE, gFound.NUMBER, kopecks(gFound.SUMMA));
  });
  foundFile().close();
  return d;
}

const char* const kRawWork = "raw-work.tmp";

// A fresh work file beside the data, as the program's: not synced.
void DocumentSearchReferenceFile(RawConnection& db) {
  const auto work = tableSql(FoundDocumentTable);
  std::filesystem::remove(kRawWork);
  std::ofstream{kRawWork};  // an empty file is an empty database; the connection makes none
  db.exec(("ATTACH '" + std::string(kRawWork) + "' AS w").c_str());
  db.exec(("PRAGMA w.synchronous=OFF;PRAGMA w.cache_size=-" + std::to_string(kWorkFileCacheBytes / 1024))
              .c_str());
  std::string create = work->createTable(sqlDialect(SqlEngine::File));
  create.replace(create.find("CREATE TABLE ") + 13, 0, "w.");
  db.exec(create.c_str());
}

Digest DocumentSearchReference(RawConnection& db, const Period& p) {
  const auto work = tableSql(FoundDocumentTable);
  const std::string into = "INSERT INTO w." + work->table +
                           "(_v,TYPE,NUMBER,NOMER,DATEX,PAY,POTREB,VID,SUMMA,SPISANO,ACTIONX,REMARK) ";
  struct Part {
    const char *type, *table, *amount, *posted, *action, *note;
    const TableDesc& desc;
    int key;
  };
  const Part parts[] = {
      {"1", "Plat", "S1", "D_BANK<>0", "1", "NP", PlatTable, PLA::BY_DATE},
      {"2", "Bank", "S1", "PROVODKA<>0", "ACTIONX", "REMARK", BankTable, BAN::BY_DATE},
      {"3", "Kass", "SUMMA", "SPISANO<>0", "ACTIONX", "OSNOVA_1", KassTable, KAS::BY_DATE},
      {"4", "Fall", "S1", "PROVODKA<>0", "ACTIONX", "REMARK", FallTable, FAL::BY_DATE},
  };
  for (const Part& t : parts) {
    Query q(db,
            into + "SELECT 1," + t.type + ",NUMBER,NOMER,DATEX,PAY,POTREB,VID," + t.amount + "," + t.posted +
                "," + t.action + "," + t.note + " FROM " + t.table + " WHERE DATEX>=?1 AND DATEX<=?2" +
                keyed(t.desc, t.key) + " ORDER BY DATEX,NOMER,_id",
            p);
    q.next();
  }
  Query stock(db,
              into +
                  "SELECT 1,5,NUMBER,NOMER,DATEX,PAY,POTREB,VID,S1,SPISANO<>0,ACTIONX,OSNOVA FROM Shet "
                  "WHERE YEAR>=" +
                  std::to_string(p.start.year()) + " AND YEAR<=" + std::to_string(p.end.year()) +
                  " AND DATEX>=?1 AND DATEX<=?2" + keyed(ShetTable, SHE::BY_YEAR) +
                  " ORDER BY YEAR,ACTIONX,NOMER,_id",
              p);
  stock.next();
  return {};
}

Digest DocumentSearchReferenceRows(RawConnection& db) {
  const auto work = tableSql(FoundDocumentTable);
  Digest d = foundRows([&](auto&& row) {
    Query q(db, "SELECT TYPE,NUMBER,SUMMA FROM w." + work->table + " ORDER BY _id", Period{});
    while (q.next()) row(Byte(q.i(0)), Long(q.i(1)), q.i(2));
  });
  db.exec("DETACH w");
  std::filesystem::remove(kRawWork);
  return d;
}

// The stock balance of every goods item in name order, each row's stock and
// reserve as shown, its unit, its prices and values in roubles and in
// conventional units: at the goods card's stock prices (valuation 1) or at
// the price kind's sale price by its formula (valuation 2).
const char* const kFormula = "Choose(Int(P) = 0 , P * 1.1 , Round( P * 1.07 , 0.1))";
const GoodsSelection kEveryItem{.tab = 1, .formula = kFormula};

// A row of the stock balance as a reference gives it: both values summed in
// kopecks, the rest of what the row shows hashed.
void AddBalanceRow(Digest& d, const std::string& name, const std::string& stock, const std::string& reserve,
                   const std::string& unit, const Decimal& price, const Decimal& priceUe, const Decimal& sum,
                   const Decimal& sumUe) {
  ++d.rows;
  d.a += kopecks(sum);
  d.b += kopecks(sumUe);
  d.add(name);
  d.add(stock);
  d.add(reserve);
  d.add(unit);
  d.add(uint64_t(price.withScale(4).units()));
  d.add(uint64_t(priceUe.withScale(4).units()));
}

template <Byte valuation>
Digest StockBalanceProgram(const Period&) {
  GoodsReportTables tables;
  LoadSetUp();
  StockBalance balance(BuildPar1(kEveryItem, kPar1Long), BuildPar2(kEveryItem));
  balance.valuation = valuation;
  if (!balance.prepare() || !balance.source().open()) std::abort();
  Digest d;
  while (balance.source().next()) {
    balance.compute();
    AddBalanceRow(d, Tovar().rec.NAME.str(), balance.stock(), balance.reserve(), Ediniza().rec.NAME.str(),
                  balance.price(), balance.priceUe(), balance.value(), balance.valueUe());
  }
  balance.source().close();
  return d;
}

// A quantity of `places` decimals as the register shows it: "Нет" for 0,
// else its figures grouped by threes with a blank, a point before the
// decimals.
std::string QuantityShown(int64_t units, int places) {
  if (units == 0) return "Нет";
  const uint64_t magnitude = units < 0 ? uint64_t(-units) : uint64_t(units);
  uint64_t scale = 1;
  for (int i = 0; i < places; ++i) scale *= 10;
  std::string whole = std::to_string(magnitude / scale), grouped;
  for (size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ' ';
    grouped += whole[i];
  }
  if (places > 0) {
    std::string fraction = std::to_string(magnitude % scale);
    grouped += "." + std::string(size_t(places) - fraction.size(), '0') + fraction;
  }
  return (units < 0 ? "-" : "") + grouped;
}

// The same register written by hand: the nine columns it needs in one
// statement, the prices, the formula and the values worked out inline.
template <Byte valuation>
Digest StockBalanceReference(RawConnection& db, const Period& p) {
  // The settings' precisions and the current rate, corrected by its percent.
  Query settings(db, "SELECT SETPRICE,SETKOLVO FROM SetUp WHERE CURRENTX=1 ORDER BY _id LIMIT 1", p);
  const bool haveSettings = settings.next();
  const int64_t setPrice = haveSettings ? settings.i(0) : 0, setKolvo = haveSettings ? settings.i(1) : 0;
  const int places = setPrice == 1 ? 2 : setPrice == 2 ? 3 : 4;
  const int quantityPlaces = setKolvo == 1 ? 0 : setKolvo == 2 ? 1 : setKolvo == 3 ? 2 : 3;
  Query current(db, "SELECT KURS_UE,PROC_UE FROM Cuue WHERE CURRENTX=1", p);
  Decimal rate(0);
  if (current.next()) {
    const Decimal kurs = Decimal::fromUnits(current.i(0), 2), percent = Decimal::fromUnits(current.i(1), 2);
    rate = kurs + Decimal::divide(kurs * percent, 100, 6);
  }
  const auto inUnits = [&](const Decimal& roubles) {
    return rate.isZero() ? Decimal::fromUnits(0, 4) : Decimal::divide(roubles, rate, 4);
  };
  Query q(db,
          "SELECT t.NAME,t.KOLVO,t.REZERV,t.PRICE,t.PRICE_UE,t.VALUTA,t.CALC,t.NDS,e.NAME FROM Tovar t" +
              join(EdinizaTable, "e", "NUMBER", "t.ED") + "WHERE 1" + keyed(TovarTable, TOV::BY_NAME, "t") +
              " ORDER BY t.NAME,t._id",
          p);
  Digest d;
  while (q.next()) {
    const int64_t stockUnits = q.i(1);
    const Decimal stock = Decimal::fromUnits(stockUnits, 3), priceUe4 = Decimal::fromUnits(q.i(4), 4);
    const int64_t currency = q.i(5);
    const Decimal base = currency == 1 ? priceUe4 * rate : Decimal::fromUnits(q.i(3), 4);
    const Decimal vat =
        q.i(6) == 2 ? Decimal::divide(Decimal::fromUnits(q.i(7), 2) + 100, 100, 4) : Decimal(1);
    Decimal price = (base * vat).withScale(places), priceUe = Decimal::fromUnits(0, 4);
    if (currency == 1) priceUe = (priceUe4 * vat).withScale(4);
    else if (currency == 2) priceUe = inUnits(base * vat);
    if (valuation == 2) {
      // Choose(Int(P) = 0, P * 1.1, Round(P * 1.07, 0.1))
      const Decimal kind = price.truncated(0).isZero() ? price * Decimal::fromUnits(11, 1)
                                                       : (price * Decimal::fromUnits(107, 2)).rounded(1);
      price = kind.withScale(places);
      priceUe = inUnits(kind);
    }
    const bool inStock = stockUnits > 0;
    AddBalanceRow(d, q.shown(0), QuantityShown(stockUnits, quantityPlaces),
                  QuantityShown(q.i(2), quantityPlaces), q.shown(8), price, priceUe,
                  inStock ? (price * stock).rounded(2) : Decimal::fromUnits(0, 2),
                  inStock ? (priceUe * stock).rounded(2) : Decimal::fromUnits(0, 2));
  }
  return d;
}

struct Register {
  const char* name;
  Digest (*program)(const Period&);
  Digest (*reference)(RawConnection&, const Period&);
  bool workFile;  // the program's result is in a work file of the run
  Digest (*programRows)() = nullptr;
  Digest (*referenceRows)(RawConnection&) = nullptr;
  void (*referenceFile)(RawConnection&) = nullptr;     // made before the run, as the program's work file
  Digest (*server)(PGconn*, const Period&) = nullptr;  // the reference on a server, where written
  void (*programFile)() = nullptr;                     // opened before the run, as the program's window does
};

const Register kRegisters[] = {
    {"CashBook", CashBookProgram, CashBookReference, true, nullptr, nullptr, nullptr, CashBookServer},
    {"CashJournal", CashJournalProgram, CashJournalReference, false},
    {"PaymentState", PaymentStateProgram, PaymentStateReference, true},
    {"SalesBook", BookProgram<1>, BookReference<1>, false, nullptr, nullptr, nullptr, BookServer<1>},
    {"PurchaseBook", BookProgram<2>, BookReference<2>, false},
    {"InvoiceJournal", InvoiceJournalProgram, InvoiceJournalReference, false},
    {"StockRegister", StockRegisterProgram, StockRegisterReference, false},
    {"StockBalance", StockBalanceProgram<1>, StockBalanceReference<1>, false},
    {"StockBalanceByKind", StockBalanceProgram<2>, StockBalanceReference<2>, false},
    {"DocumentSearch", DocumentSearchProgram, DocumentSearchReference, true, DocumentSearchProgramRows,
     DocumentSearchReferenceRows, DocumentSearchReferenceFile, nullptr, DocumentSearchProgramFile},
};

// ---- the processes ------------------------------------------------------------

// What one process of a side gives back besides its times: the rows of its
// last run, and a run's round trips on a server.
struct Rows {
  Digest digest;
  double roundTrips = 0;
};
using RunFigures = sides::Figures<Rows>;

// The round trips this thread's connection to the program's tables has
// made, on a server (0 on the file).
uint64_t serverRoundTrips() {
  OpenResult opened;
  const auto db = Database::forThread(mainDatabasePath(), DatabaseKind::Main, opened);
  const auto* server = db ? dynamic_cast<const PgConnection*>(&db->connection()) : nullptr;
  return server ? server->roundTrips() : 0;
}

// `server`: the program's tables on that server, else in the folder's file.
RunFigures runProgram(const fs::path& folder, const Register& r, const ServerAddress* server = nullptr) {
  return inChild<RunFigures>([&] {
    if (server) useServerStore(*server);
    enterAsProgram(folder);
    const uint64_t tripsBefore = serverRoundTrips();
    RunFigures f;
    std::optional<TableOpen> work;
    runsOf(
        f,
        [&] {
          NewWorkFileName();
          work.emplace(WorkFile());
          if (r.programFile) r.programFile();
        },
        [&] { f.digest = r.program(Period{}); },
        [&] {
          if (r.programRows) f.digest = r.programRows();
          work.reset();
          if (r.workFile) std::filesystem::remove(WorkFileName);
        });
    f.roundTrips = double(serverRoundTrips() - tripsBefore) / (gRuns + 1);
    return f;
  });
}

// The reference on the server at `address`, a connection of its own kept
// across runs, each run one read-only transaction.
RunFigures runServerReference(const fs::path& folder, const ServerAddress& address, const Register& r) {
  return inChild<RunFigures>([&] {
    fs::current_path(folder);
    InstallThreadDictionary();
    int rc;
    std::string message;
    auto connection = PgConnection::open(address, rc, message);
    if (!connection) {
      std::fprintf(stderr, "reference: %s\n", message.c_str());
      std::abort();
    }
    PGconn* conn = connection->handle();
    RunFigures f;
    runsOf(
        f, [] {},
        [&] {
          PQclear(PQexec(conn, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
          f.digest = r.server(conn, Period{});
          PQclear(PQexec(conn, "COMMIT"));
        },
        [] {});
    return f;
  });
}

RunFigures runReference(const fs::path& folder, const Register& r) {
  return inChild<RunFigures>([&] {
    // The program's tables for what a reference reckons in their buffers
    // (a price formula reads the goods buffer), none of them opened here.
    enterWorld(folder);
    RawConnection db;
    db.open();
    RunFigures f;
    runsOf(
        f,
        [&] {
          if (r.referenceFile) r.referenceFile(db);
        },
        [&] {
          db.exec("BEGIN");
          f.digest = r.reference(db, Period{});
          db.exec("COMMIT");
        },
        [&] {
          if (r.referenceRows) f.digest = r.referenceRows(db);
        });
    db.close();
    return f;
  });
}

// A side's runs over every round.
struct Side {
  std::vector<double> seconds, cpu;
  double peakMb = 0, roundTrips = 0;
  Digest digest;
  bool steady = true;  // every round gave the same rows

  void add(const RunFigures& f) {
    if (!seconds.empty() && !(f.digest == digest)) steady = false;
    digest = f.digest;
    seconds.insert(seconds.end(), f.seconds, f.seconds + f.runs);
    cpu.insert(cpu.end(), f.cpu, f.cpu + f.runs);
    peakMb = std::max(peakMb, f.peakMb);
    roundTrips = f.roundTrips;
  }
  // Load on the machine only ever adds to a run's processor time: the
  // least of the runs is the side's own cost.
  double leastCpu() const { return cpu.empty() ? 0 : *std::min_element(cpu.begin(), cpu.end()); }
};

// How the figures were taken, above the table.
void sayHowMeasured(bool count) {
  std::printf(
      "Each side: %d rounds in turns, a process a round, each process a warm-up run and %d timed runs.\n"
      "wall: the median run's wall clock; cpu: the least processor time (user and system) of the side's\n"
      "%d runs; cpu_ratio their ratio, med_ratio that of the medians; grow: cpu from the size before;\n"
      "peak: the greatest resident memory of its processes.%s\n\n",
      gRounds, gRuns, gRounds * gRuns,
      count ? "\nMinstr: millions of instructions of a timed run after the warm-up, counted by callgrind."
            : "");
}

// --server: each register that has a server reference, the program on the
// server against that reference, and the program on the file beside them.
int runOnServer(const std::vector<int>& sizes, const std::string& filter) {
  sayHowMeasured(false);
  std::printf("%-12s %8s %11s %11s %7s %11s %9s %11s %9s %9s\n", "register", "size", "server", "reference",
              "ratio", "file", "srv/file", "trips/run", "peak_MB", "peak_ref");
  for (int size : sizes) {
    const fs::path folder = gBase / std::to_string(size);
    const ServerAddress address = testServer().freshDatabase();
    auto made = std::chrono::steady_clock::now();
    prepareWorld(folder, size);
    made = std::chrono::steady_clock::now();
    makeWorld(folder / "server", size, &address);
    std::fprintf(stderr, "%d documents made on the server in %.1f s\n", size, secondsSince(made));
    for (const Register& r : kRegisters) {
      if (!r.server || (!filter.empty() && std::string(r.name).find(filter) == std::string::npos)) continue;
      Side server, reference, file;
      inTurns<RunFigures, Side>(
          {[&] { return runProgram(folder / "server", r, &address); },
           [&] { return runServerReference(folder, address, r); }, [&] { return runProgram(folder, r); }},
          {&server, &reference, &file});
      if (!server.steady || !reference.steady || !file.steady || !(server.digest == reference.digest) ||
          !(file.digest == reference.digest)) {
        std::fprintf(stderr, "%s/%d: the sides differ: server %ld rows, file %ld rows, reference %ld rows\n",
                     r.name, size, server.digest.rows, file.digest.rows, reference.digest.rows);
        return 1;
      }
      const double s = median(server.seconds), ref = median(reference.seconds), f = median(file.seconds);
      std::printf("%-12s %8d %11s %11s %7.2f %11s %9.2f %11.0f %9.0f %9.0f   (%ld rows)\n", r.name, size,
                  time(s).c_str(), time(ref).c_str(), s / ref, time(f).c_str(), s / f, server.roundTrips,
                  server.peakMb, reference.peakMb, server.digest.rows);
      std::fflush(stdout);
    }
    fs::remove_all(folder);
  }
  return 0;
}

// --side with --world: one side of one register alone in this process, on
// a world made already, for callgrind to count (--count).
int runSide(const fs::path& world, const std::string& side, const std::string& name) {
  for (const Register& r : kRegisters)
    if (name == r.name) {
      if (side == "program") runProgram(world, r);
      else runReference(world, r);
      return 0;
    }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = readOptions(argc, argv, {10'000, 100'000, 300'000});
  const bool server = std::find(o.rest.begin(), o.rest.end(), "--server") != o.rest.end();
  const bool count = o.count;
  const std::vector<int>& sizes = o.sizes;
  const std::string& filter = o.filter;
  if (!o.side.empty()) return runSide(o.world, o.side, o.only);
  const fs::path base = gBase = fs::temp_directory_path() / ("bench-registers-" + std::to_string(getpid()));
  if (server) {
    const int rc = runOnServer(sizes, filter);
    fs::remove_all(base);
    stopTestServer();
    return rc;
  }
  struct Row {
    std::string name;
    int size;
    Side program, reference;
    double instructions = 0, instructionsRef = 0;
  };
  std::vector<Row> rows;
  sayHowMeasured(count);
  std::printf("%-14s %7s %10s %10s %6s %10s %10s %6s %6s %6s %6s %5s %5s", "register", "size", "wall",
              "wall_ref", "ratio", "cpu", "cpu_ref", "cpu_r", "med_r", "grow", "g_ref", "peak", "p_ref");
  if (count) std::printf(" %8s %8s %6s %6s", "Minstr", "Mi_ref", "ins_r", "grow");
  std::printf("\n");
  for (int size : sizes) {
    const fs::path folder = base / std::to_string(size);
    prepareWorld(folder, size);
    for (const Register& r : kRegisters) {
      if (!filter.empty() && std::string(r.name).find(filter) == std::string::npos) continue;
      Row row{r.name, size, {}, {}};
      inTurns<RunFigures, Side>(
          {[&] { return runProgram(folder, r); }, [&] { return runReference(folder, r); }},
          {&row.program, &row.reference});
      if (!row.program.steady || !row.reference.steady || !(row.program.digest == row.reference.digest)) {
        const Digest &a = row.program.digest, &b = row.reference.digest;
        std::fprintf(
            stderr,
            "%s/%d: the sides differ: program %ld rows, %lld, %lld, hash %llx; reference %ld rows, %lld, "
            "%lld, hash %llx\n",
            r.name, size, a.rows, (long long)a.a, (long long)a.b, (unsigned long long)a.hash, b.rows,
            (long long)b.a, (long long)b.b, (unsigned long long)b.hash);
        fs::remove_all(base);
        return 1;
      }
      if (count) {
        row.instructions = instructions(folder, r.name, "program");
        row.instructionsRef = instructions(folder, r.name, "reference");
      }
      const Row* before = nullptr;
      for (const Row& o : rows)
        if (o.name == row.name) before = &o;
      auto growth = [&](double now, double then) {
        char b[16] = "";
        if (before && then > 0) std::snprintf(b, sizeof b, "%.1fx", now / then);
        return std::string(b);
      };
      const Side &p = row.program, &q = row.reference;
      std::printf(
          "%-14s %7d %10s %10s %6.2f %10s %10s %6.2f %6.2f %6s %6s %5.0f %5.0f", r.name, size,
          time(median(p.seconds)).c_str(), time(median(q.seconds)).c_str(),
          median(p.seconds) / median(q.seconds), time(p.leastCpu()).c_str(), time(q.leastCpu()).c_str(),
          p.leastCpu() / std::max(q.leastCpu(), 1e-6), median(p.cpu) / std::max(median(q.cpu), 1e-6),
          growth(p.leastCpu(), before ? before->program.leastCpu() : 0).c_str(),
          growth(q.leastCpu(), before ? before->reference.leastCpu() : 0).c_str(), p.peakMb, q.peakMb);
      if (count)
        std::printf(" %8.1f %8.1f %6.2f %6s", row.instructions / 1e6, row.instructionsRef / 1e6,
                    row.instructionsRef > 0 ? row.instructions / row.instructionsRef : 0.0,
                    growth(row.instructions, before ? before->instructions : 0).c_str());
      std::printf("   (%ld rows)\n", p.digest.rows);
      std::fflush(stdout);
      rows.push_back(row);
    }
    fs::remove_all(folder);
  }
  fs::remove_all(base);
  return 0;
}

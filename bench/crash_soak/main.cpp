// The crash soak: a writer process killed (SIGKILL) at random moments, again
// and again, and after every kill a fresh process (the program's next start)
// checks what the writer left:
//   - the file passes SQLite's integrity check;
//   - every commit the writer reported is there, whole (all or nothing of
//     each transaction, over every table it wrote);
//   - no half-made record is left (records primed for a form and never
//     saved), and no temporary file of a writer or of a new file.
//
// The writers, in turns:
//   transaction  documents with their lines and a goods counter, one
//                transaction each over three tables, numbered as the program
//                numbers them; now and then a payment kind primed and held
//                open as a form holds it;
//   stream       batches of lines added in stream mode;
//   first-start  the first start in an empty folder: the data file made and
//                filled with a new database;
//   save         a backup-sized Save file, in the backups' compact format,
//                written over the last one;
//   posting      goods issues made and posted with their cash orders, one
//                transaction over the document, its lines, the goods' stock
//                and the cash orders each.
//
//   work_crash_soak [--kills N] [--seed S] [--folder DIR]
//
// Prints each kill's outcome and the totals; the exit code is 0 only when no
// check failed. Not a test: a long run takes minutes; the tests run a few
// kills.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sqlite3.h>

#include "core/data_file.h"
#include "core/new_base.h"
#include "core/tables.h"
#include "documents/rules/line_arithmetic.h"
#include "documents/rules/stock_posting.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/error_reporter.h"
#include "platform/runtime/thread.h"
#include "platform/store/database.h"
#include "platform/store/save_file.h"
#include "platform/store/table_sql.h"
#include "platform/store/transaction.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kLinesPerDocument = 3;
constexpr int kLinesPerBatch = 500;
constexpr int kSaveRecords = 3000;
constexpr const char* kPassword = "Kelvorun73";
constexpr int kPostingGoods = 20;
constexpr int kPostingLines = 6;
constexpr int64_t kInitialStock = 1'000'000'000;  // in the stock's thousandths
constexpr const char* kScenarios[] = {"transaction", "stream", "first-start", "save", "posting"};

// Runs `work` on a runtime thread of its own (with its table objects) and
// waits for it.
template <class F>
void onThread(F work) {
  int t = startThread([&] { work(); });
  while (threadAlive(t)) std::this_thread::sleep_for(1ms);
}

void report(const std::string& line) {
  // One write per line, so that a kill never leaves half a line.
  std::string l = line + "\n";
  [[maybe_unused]] ssize_t n = ::write(1, l.data(), l.size());
}

// ---- the writers ------------------------------------------------------------------

void writeTransactions() {
  onThread([] {
    auto& goods = Tovar();
    goods.clear();
    goods.rec.NUMBER = 1;
    if (goods.tryFetch(TOV::BY_NUMBER) != Status::Ok) {
      goods.clear();
      goods.rec.NUMBER = 1;
      goods.rec.NAME = "Счетчик";
      if (goods.insert() != Status::Ok) std::exit(10);
    }
    report("ready");
    std::mt19937 random{unsigned(getpid())};
    for (int i = 0;; ++i) {
      // A form holding a primed record for a while: a kill then leaves it.
      if (random() % 4 == 0) {
        auto& kinds = Chem();
        if (kinds.primeRecord() != Status::Ok) std::exit(11);
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 15));
        kinds.rec.NAME = "Вид " + std::to_string(kinds.rec.NUMBER);
        if (kinds.insert() != Status::Ok) std::exit(12);
      }
      auto& docs = Shet();
      auto& lines = Spisok();
      Transaction tx({&docs.file(), &lines.file(), &goods.file()}, 5s);
      if (!tx.started()) std::exit(13);
      docs.clear();
      docs.rec.YEAR = 2026;
      docs.rec.ACTIONX = 1;
      if (docs.primeRecord(/*keepBuffer=*/true) != Status::Ok) std::exit(14);
      docs.rec.PAY = 1;
      if (docs.insert() != Status::Ok) std::exit(15);
      for (int l = 0; l < kLinesPerDocument; ++l) {
        lines.clear();
        lines.rec.NUMBER = docs.rec.NUMBER;
        if (lines.primeRecord(/*keepBuffer=*/true) != Status::Ok) std::exit(16);
        lines.rec.NAME = "Позиция";
        if (lines.insert() != Status::Ok) std::exit(17);
      }
      goods.clear();
      goods.rec.NUMBER = 1;
      if (goods.fetch(TOV::BY_NUMBER) != Status::Ok) std::exit(18);
      ++goods.rec.ZL1;
      if (goods.update() != Status::Ok) std::exit(19);
      if (tx.commit() != Status::Ok) std::exit(20);
      report("commit " + std::to_string(docs.rec.NUMBER));
    }
  });
}

void writeStreams() {
  onThread([] {
    auto& lines = Spisok();
    if (lines.useFile() != Status::Ok) std::exit(10);
    int64_t high = 0;
    lines.clear();
    if (lines.file().highest(SPI::BY_NUMBER, 0, high) != Status::Ok) std::exit(14);
    report("ready");
    for (Long batch = Long(high) + 1;; ++batch) {
      if (lines.file().stream() != Status::Ok) std::exit(11);
      for (int n = 1; n <= kLinesPerBatch; ++n) {
        lines.clear();
        lines.rec.NUMBER = batch;
        lines.rec.NPP = n;
        lines.rec.NAME = "Поток";
        if (lines.file().add() != Status::Ok) std::exit(12);
      }
      if (lines.file().flush() != Status::Ok) std::exit(13);
      report("commit " + std::to_string(batch));
    }
  });
}

void writeFirstStart() {
  onThread([] {
    report("ready");
    if (OpenDataFile() != DataFileState::Ready) std::exit(10);
    if (NewBaseNeeded() && FillNewBase() != NewBaseOutcome::Filled) std::exit(11);
    report("commit 1");
  });
}

// Like a backup's record: its figures, then mostly blanks and zeros.
SaveRecordData saveRecord(int generation, int n) {
  SaveRecordData r;
  r.fixed = std::to_string(generation) + ":" + std::to_string(n) + std::string(400, 'x') +
            std::string(200, '\0') + std::string(4200, ' ');
  if (n % 7 == 0) r.parts[n % kSaveParts] = std::string(size_t(n % 3000), char('a' + n % 26));
  return r;
}

void writeSaves() {
  // Generations go on from the file an earlier writer left, so that the
  // check can tell a file older than the last reported commit.
  int first = 1;
  {
    SaveFileReader r = SaveFileReader::open("backup.tlv", kPassword);
    SaveRecordData rec;
    if (r.next(rec)) first = std::atoi(rec.fixed.c_str()) + 1;
  }
  report("ready");
  for (int generation = first;; ++generation) {
    SaveFileWriter w = SaveFileWriter::create("backup.tlv", kPassword, SaveFormat::Compact);
    if (!w.ok()) std::exit(10);
    for (int n = 0; n < kSaveRecords; ++n)
      if (!w.write(saveRecord(generation, n))) std::exit(11);
    if (!w.commit()) std::exit(12);
    report("commit " + std::to_string(generation));
  }
}

// Each round makes an issue of a few lines (not reported: it moves nothing)
// and posts it with a cash order; the posting is the commit reported.
void writePostings() {
  onThread([] {
    auto& goods = Tovar();
    goods.clear();
    goods.rec.NUMBER = 1;
    if (goods.tryFetch(TOV::BY_NUMBER) != Status::Ok) {
      Transaction tx({&goods.file()}, 5s);
      if (!tx.started()) std::exit(10);
      for (Long n = 1; n <= kPostingGoods; ++n) {
        goods.clear();
        goods.rec.NUMBER = n;
        goods.rec.NAME = "Товар " + std::to_string(n);
        goods.rec.KOLVO = Decimal::fromUnits(kInitialStock, 3);
        if (goods.insert() != Status::Ok) std::exit(11);
      }
      if (tx.commit() != Status::Ok) std::exit(12);
    }
    report("ready");
    std::mt19937 random{unsigned(getpid())};
    for (;;) {
      auto& docs = Shet();
      auto& lines = Spisok();
      Long number = 0;
      {
        Transaction tx({&docs.file(), &lines.file()}, 5s);
        if (!tx.started()) std::exit(13);
        docs.clear();
        docs.rec.ACTIONX = 1;
        docs.rec.YEAR = 2026;
        docs.rec.DATEX = docs.rec.DATE_N = Date::fromYmd(2026, 12, 1);
        docs.rec.PAY = 1;
        if (docs.primeRecord(/*keepBuffer=*/true) != Status::Ok) std::exit(14);
        number = docs.rec.NUMBER;
        ShetRecord totals;
        for (int l = 1; l <= kPostingLines; ++l) {
          lines.clear();
          SpisokRecord& line = lines.rec;
          line.NUMBER = number;
          line.NPP = l;
          line.TOVAR = Long(1 + random() % kPostingGoods);
          line.NAME = "Позиция";
          line.KOLVO = Decimal::fromUnits(1 + int64_t(random() % 5000), 3);
          line.PRICE = Decimal::fromUnits(100 + int64_t(random() % 10000), 2);
          line.CALC = 2;
          CalcSpisok(line, SetUp().rec, 1, 1);
          if (lines.file().add() != Status::Ok) std::exit(15);
          SumNDS(totals, line, 2);
        }
        docs.rec.S1 = totals.S1;
        docs.rec.CALCREC = totals.CALCREC;
        if (docs.insert() != Status::Ok || tx.commit() != Status::Ok) std::exit(16);
      }
      docs.clear();
      docs.rec.NUMBER = number;
      if (docs.fetch(SHE::BY_NUMBER) != Status::Ok) std::exit(17);
      if (MoveDocument({.payment = 2}, nullptr) != PostingOutcome::Done) std::exit(18);
      report("commit " + std::to_string(number));
    }
  });
}

int writer(const std::string& scenario) {
  if (scenario == "transaction") writeTransactions();
  else if (scenario == "stream") writeStreams();
  else if (scenario == "first-start") writeFirstStart();
  else if (scenario == "save") writeSaves();
  else if (scenario == "posting") writePostings();
  return 0;
}

// ---- the checks: the next start ---------------------------------------------------

struct Findings {
  bool integrity = true;
  int lost = 0;
  int leftovers = 0;
  int halfMade = 0;
  std::string note;
};

int collate(void*, int na, const void* a, int nb, const void* b) {
  return collateRu1251({static_cast<const char*>(a), size_t(na)}, {static_cast<const char*>(b), size_t(nb)});
}

// A connection of the checker's own, beside the program's, for what the
// program has no words for (the integrity check, counts by group).
struct Look {
  sqlite3* db = nullptr;
  Look() {
    sqlite3_open_v2(kDatabaseFileName, &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_create_collation(db, kRussianCollation, SQLITE_UTF8, nullptr, collate);
  }
  ~Look() { sqlite3_close_v2(db); }
  std::vector<std::vector<int64_t>> rows(const std::string& sql) {
    std::vector<std::vector<int64_t>> out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return out;
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::vector<int64_t> row;
      for (int c = 0; c < sqlite3_column_count(st); ++c) row.push_back(sqlite3_column_int64(st, c));
      out.push_back(row);
    }
    sqlite3_finalize(st);
    return out;
  }
  int64_t value(const std::string& sql) {
    auto r = rows(sql);
    return r.empty() || r[0].empty() ? -1 : r[0][0];
  }
  // Records of a table that may not be made yet (a writer killed before its
  // first write to it): none then.
  int64_t count(const std::string& table, const std::string& where = "") {
    if (!hasTable(table)) return 0;
    return value("SELECT count(*) FROM \"" + table + "\"" + (where.empty() ? "" : " WHERE " + where));
  }
  bool hasTable(const std::string& name) {
    return value("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='" + name + "'") == 1;
  }
  bool intact() {
    sqlite3_stmt* st = nullptr;
    std::string result;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    return result == "ok";
  }
};

std::vector<int64_t> reported(const fs::path& file) {
  std::vector<int64_t> ids;
  std::ifstream in(file);
  std::string word;
  int64_t id;
  while (in >> word) {
    if (word == "commit" && in >> id) ids.push_back(id);
  }
  return ids;
}

// Temporary and lock files of writers, new files never put in place, the
// journal of a file switched in place: none may stay after the next start.
int strayFiles(const fs::path& folder, const std::set<std::string>& expected) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(folder)) {
    std::string name = e.path().filename().string();
    if (expected.count(name) || name == "commits" || name.rfind("work.db", 0) == 0) {
      if (name == "work.db-journal") ++n;
      continue;
    }
    ++n;
  }
  return n;
}

Findings check(const std::string& scenario, const fs::path& folder) {
  Findings f;
  std::vector<int64_t> ids = reported(folder / "commits");
  if (scenario == "save") {
    // The next writer of the name starts (and is given up): it clears what a
    // killed one left.
    { SaveFileWriter next = SaveFileWriter::create("backup.tlv", kPassword); }
    if (fs::exists("backup.tlv")) {
      SaveFileReader r = SaveFileReader::open("backup.tlv", kPassword);
      SaveRecordData rec;
      int count = 0, generation = -1;
      while (r.next(rec)) {
        int g = std::atoi(rec.fixed.c_str());
        if (generation < 0) generation = g;
        if (g != generation || rec != saveRecord(g, count)) f.integrity = false;
        ++count;
      }
      if (!r.ok() || count != kSaveRecords) f.integrity = false;
      if (!ids.empty() && generation < ids.back()) ++f.lost;
    } else if (!ids.empty()) {
      ++f.lost;
    }
    f.leftovers = strayFiles(folder, {"backup.tlv"});
    return f;
  }

  // The program's next start: the data file opened as the frame opens it,
  // which also removes what killed programs left half made.
  DataFileState state = DataFileState::Refused;
  onThread([&] { state = OpenDataFile(); });
  if (state != DataFileState::Ready) {
    f.integrity = false;
    f.note = "the data file is refused";
    return f;
  }
  closeThreadDatabases();
  Look look;
  f.integrity = look.intact();
  f.leftovers = strayFiles(folder, {});
  if (look.count("_primed") != 0) ++f.halfMade;

  if (scenario == "transaction") {
    std::set<int64_t> docs;
    for (auto& r : look.rows("SELECT NUMBER FROM Shet")) docs.insert(r[0]);
    for (int64_t id : ids) f.lost += docs.count(id) ? 0 : 1;
    // Every document has all its lines; the counter counts every document.
    for (auto& r : look.rows("SELECT NUMBER, count(*) FROM Spisok GROUP BY NUMBER"))
      if (!docs.count(r[0]) || r[1] != kLinesPerDocument) f.integrity = false;
    std::set<int64_t> withLines;
    for (auto& r : look.rows("SELECT DISTINCT NUMBER FROM Spisok")) withLines.insert(r[0]);
    if (withLines != docs) f.integrity = false;
    if (!docs.empty() && look.value("SELECT ZL1 FROM Tovar WHERE NUMBER = 1") != int64_t(docs.size()))
      f.integrity = false;
    f.halfMade += int(look.count("Chem", "NAME = ''"));
  } else if (scenario == "stream") {
    std::set<int64_t> batches;
    for (auto& r : look.rows("SELECT NUMBER, count(*) FROM Spisok GROUP BY NUMBER")) {
      batches.insert(r[0]);
      if (r[1] != kLinesPerBatch) f.integrity = false;
    }
    for (int64_t id : ids) f.lost += batches.count(id) ? 0 : 1;
  } else if (scenario == "posting") {
    // A document is posted whole or not at all: all its lines moved or none,
    // its cash order with it; the stock is what the moved lines left.
    std::map<int64_t, bool> posted;
    for (auto& r : look.rows("SELECT NUMBER, SPISANO FROM Shet")) posted[r[0]] = r[1] != 0;
    for (int64_t id : ids) f.lost += posted.count(id) && posted[id] ? 0 : 1;
    for (auto& r : look.rows("SELECT NUMBER, count(*), sum(D_MOVE != 0) FROM Spisok GROUP BY NUMBER"))
      if (r[2] != (posted[r[0]] ? r[1] : 0)) f.integrity = false;
    std::map<int64_t, int64_t> orders;
    for (auto& r : look.rows("SELECT SHET, count(*) FROM Kass GROUP BY SHET")) orders[r[0]] = r[1];
    for (auto& [document, isPosted] : posted)
      if (orders[document] != (isPosted ? 1 : 0)) f.integrity = false;
    std::map<int64_t, int64_t> moved;
    for (auto& r : look.rows("SELECT TOVAR, sum(KOLVO) FROM Spisok WHERE D_MOVE != 0 GROUP BY TOVAR"))
      moved[r[0]] = r[1];
    for (auto& r : look.rows("SELECT NUMBER, KOLVO FROM Tovar"))
      if (r[1] != kInitialStock - moved[r[0]]) f.integrity = false;
  } else if (scenario == "first-start") {
    // A whole new database or none at all.
    bool filled = look.count("SetUp") > 0;
    if (filled) {
      if (look.count("Chem") != 3 || look.count("PrintNabor") != 9 || look.count("Packaging") != 4)
        f.integrity = false;
    } else {
      if (look.count("Chem") != 0) f.integrity = false;
      if (!ids.empty()) ++f.lost;
      // Tables without records (a file put in place whole, a start killed
      // before its records were in): the next start fills them.
      NewBaseOutcome next = NewBaseOutcome::Failed;
      onThread([&] {
        if (NewBaseNeeded()) next = FillNewBase();
        closeThreadDatabases();
      });
      if (next != NewBaseOutcome::Filled) {
        f.integrity = false;
        f.note = "the next start does not fill the new database";
      }
    }
  }
  return f;
}

// ---- the driver -----------------------------------------------------------------

// Starts this program in `mode` for `scenario` in `folder`, its output into
// `out` (or the pipe's write end).
// The program's own file as it was started, even if it has been built anew
// meanwhile.
pid_t spawn(const std::string& mode, const std::string& scenario, const fs::path& folder, int out) {
  std::string program = "work_crash_soak", m = "--" + mode, s = scenario, f = folder.string();
  char* argv[] = {program.data(), m.data(), s.data(), f.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (out >= 0) posix_spawn_file_actions_adddup2(&actions, out, 1);
  pid_t pid = 0;
  if (posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv, environ) != 0 || pid <= 0) {
    std::fprintf(stderr, "work_crash_soak: cannot start a %s process\n", mode.c_str());
    std::exit(2);
  }
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

struct Totals {
  int kills = 0, commits = 0, integrity = 0, lost = 0, leftovers = 0, halfMade = 0, writerFailed = 0;
};

// One kill: the writer started, killed at a random moment after it is ready
// (or, for a first start, at a random moment of its start), its reports kept,
// then checked by a fresh process.
void oneKill(const std::string& scenario, const fs::path& folder, std::mt19937& random, Totals& totals) {
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) std::abort();
  pid_t writerPid = spawn("writer", scenario, folder, pipeEnds[1]);
  ::close(pipeEnds[1]);
  std::ofstream commits(folder / "commits", std::ios::app);
  std::string pending;
  bool ready = false;
  // A first start writes its file whole and fills it within a few tens of
  // milliseconds: most of its kills fall inside it, the others after it.
  auto delay = std::chrono::milliseconds(scenario == "first-start" ? random() % 50 : 5 + random() % 300);
  auto deadline = std::chrono::steady_clock::now() + 30s;
  std::chrono::steady_clock::time_point killAt{};
  for (;;) {
    auto now = std::chrono::steady_clock::now();
    if (ready && now >= killAt) break;
    if (now > deadline) break;
    pollfd p{pipeEnds[0], POLLIN, 0};
    int wait = ready ? int(std::chrono::duration_cast<std::chrono::milliseconds>(killAt - now).count()) : 50;
    if (poll(&p, 1, std::max(wait, 0)) > 0) {
      char buffer[4096];
      ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
      if (n <= 0) break;  // the writer ended by itself
      pending.append(buffer, size_t(n));
      for (size_t at; (at = pending.find('\n')) != std::string::npos;) {
        std::string line = pending.substr(0, at);
        pending.erase(0, at + 1);
        if (line == "ready" && !ready) {
          ready = true;
          killAt = std::chrono::steady_clock::now() + delay;
        } else if (line.rfind("commit ", 0) == 0) {
          commits << line << "\n";
          ++totals.commits;
        }
      }
    }
  }
  kill(writerPid, SIGKILL);
  int status = 0;
  waitpid(writerPid, &status, 0);
  // What it reported before it died still counts.
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) pending.append(buffer, size_t(n));
  for (size_t at; (at = pending.find('\n')) != std::string::npos;) {
    std::string line = pending.substr(0, at);
    pending.erase(0, at + 1);
    if (line.rfind("commit ", 0) == 0) {
      commits << line << "\n";
      ++totals.commits;
    }
  }
  ::close(pipeEnds[0]);
  commits.close();
  // A writer ends by itself only when it fails, but for a first start that
  // was quicker than its kill.
  if (WIFEXITED(status) && (scenario != "first-start" || WEXITSTATUS(status) != 0)) ++totals.writerFailed;
  ++totals.kills;

  // The check, in a process of its own: the next start.
  int checkPipe[2];
  if (pipe2(checkPipe, O_CLOEXEC) != 0) std::abort();
  pid_t checker = spawn("check", scenario, folder, checkPipe[1]);
  ::close(checkPipe[1]);
  std::string result;
  for (ssize_t n; (n = ::read(checkPipe[0], buffer, sizeof buffer)) > 0;) result.append(buffer, size_t(n));
  ::close(checkPipe[0]);
  waitpid(checker, &status, 0);
  Findings f;
  int intact = 0;
  std::istringstream in(result);
  if (!(in >> intact >> f.lost >> f.leftovers >> f.halfMade)) intact = 0;
  f.integrity = intact == 1;
  std::getline(in, f.note);
  totals.integrity += f.integrity ? 0 : 1;
  totals.lost += f.lost;
  totals.leftovers += f.leftovers;
  totals.halfMade += f.halfMade;
  std::printf("kill %3d  %-12s %s%s%s%s%s\n", totals.kills, scenario.c_str(),
              f.integrity ? "intact" : "INTEGRITY FAILED",
              f.lost ? (" lost " + std::to_string(f.lost)).c_str() : "",
              f.leftovers ? (" leftovers " + std::to_string(f.leftovers)).c_str() : "",
              f.halfMade ? (" half-made " + std::to_string(f.halfMade)).c_str() : "", f.note.c_str());
  std::fflush(stdout);
}

int driver(int kills, unsigned seed, fs::path root) {
  bool ownRoot = root.empty();
  if (ownRoot) {
    std::string pattern = (fs::temp_directory_path() / "crash-soak-XXXXXX").string();
    root = mkdtemp(pattern.data());
  }
  std::mt19937 random(seed);
  Totals totals;
  std::map<std::string, fs::path> folders;
  auto started = std::chrono::steady_clock::now();
  for (int k = 0; k < kills; ++k) {
    std::string scenario = kScenarios[k % std::size(kScenarios)];
    fs::path folder = root / scenario;
    // A first start needs an empty folder every time.
    if (scenario == "first-start") folder = root / ("first-start-" + std::to_string(k));
    fs::create_directories(folder);
    oneKill(scenario, folder, random, totals);
  }
  double minutes = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() / 60;
  std::printf(
      "\nkills %d (%.1f min), commits reported %d: integrity failures %d, commits lost %d, "
      "leftover files %d, half-made records %d, writers that failed %d\n",
      totals.kills, minutes, totals.commits, totals.integrity, totals.lost, totals.leftovers, totals.halfMade,
      totals.writerFailed);
  if (ownRoot) fs::remove_all(root);
  bool clean = totals.integrity == 0 && totals.lost == 0 && totals.leftovers == 0 && totals.halfMade == 0 &&
               totals.writerFailed == 0;
  return clean ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "--writer" || mode == "--check") {
    if (argc < 4) return 2;
    fs::current_path(argv[3]);
    InstallThreadDictionary();
    // The program's main routine is thread 1; the writer's work runs after it.
    onThread([] {});
    // Messages of the file layer go to stderr as a program without windows
    // has them.
    if (mode == "--writer") return writer(argv[2]);
    Findings f = check(argv[2], argv[3]);
    std::printf("%d %d %d %d %s\n", f.integrity ? 1 : 0, f.lost, f.leftovers, f.halfMade, f.note.c_str());
    std::fflush(stdout);
    std::_Exit(0);  // runtime threads' connections are not torn down at exit
  }
  int kills = 20;
  unsigned seed = 1;
  fs::path folder;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--kills") kills = std::atoi(argv[i + 1]);
    else if (a == "--seed") seed = unsigned(std::atoi(argv[i + 1]));
    else if (a == "--folder") folder = argv[i + 1];
  }
  return driver(kills, seed, folder);
}

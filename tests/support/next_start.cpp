/*
 * Counts a data file's records as a fresh process would find them, by making the test binary run
 * itself again. The parent rewrites the owners in _primed, then spawns its own executable with the
 * folder and table names in two environment variables and reads the counts from a pipe. The child
 * recognises those variables, opens the database, prints one line for each table and exits before
 * its main() goes further. The marks must be rewritten before the child starts, because its first
 * connection runs the sweep.
 */
#include "tests/support/next_start.h"

#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <tuple>

#include "core/tables.h"
#include "platform/store/database.h"
#include "tests/support/pg_server.h"
#include "tests/support/raw_store.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolderVariable = "WORK_NEXT_START";
constexpr const char* kTablesVariable = "WORK_NEXT_START_TABLES";

// Every mark becomes that of a program that has ended: no running process
// answers to an owner that does not begin with this boot's id, and on a
// server none to a process "ended" whose session is "0:0" (the computer
// kept, so that this computer's next start sweeps it).
bool endOwners(const fs::path& file) {
  RawStore store(file);
  if (!store.open()) return false;
  SqlConnection& c = store.connection();
  std::vector<std::tuple<std::string, int64_t, std::string>> marks;
  int rc = 0;
  {
    // The marks are read out in full and this statement ends with its block before the updates
    // begin, so no row changes under an open read.
    auto st = c.prepare("SELECT tbl, id, owner FROM _primed", rc);
    if (!st) return false;
    while ((rc = st->step()) == SQLITE_ROW)
      marks.emplace_back(std::string(st->columnText(0)), st->columnInt64(1), std::string(st->columnText(2)));
    if (rc != SQLITE_DONE) return false;
  }
  auto st = c.prepare("UPDATE _primed SET owner = ? WHERE tbl = ? AND id = ?", {.verb = SqlVerb::Update, .table = "_primed"}, rc);
  if (!st) return false;
  for (auto& [table, id, owner] : marks) {
    // On a server, an owner "b1|42||3:7" becomes "b1|ended||0:0"; in a file, it becomes
    // "ended:b1|42||3:7".
    const std::string ended =
        store.onServer() ? owner.substr(0, owner.find('|')) + "|ended||0:0" : "ended:" + owner;
    st->bindText(1, ended);
    st->bindText(2, table);
    st->bindInt64(3, id);
    if (st->step() != SQLITE_DONE) return false;
    st->reset();
  }
  return true;
}

// The program's tables in the file and their records as they stand now.
std::map<std::string, int64_t> recordsNow(const fs::path& file) {
  std::map<std::string, int64_t> counts;
  RawStore store(file);
  if (!store.open()) return counts;
  std::vector<std::string> tables;
  int rc = 0;
  // Names that begin with an underscore are left out, so _primed itself is not among the tables
  // compared.
  if (auto st = store.connection().prepare(
          store.onServer() ? "SELECT tablename::text FROM pg_tables WHERE schemaname = 'public' "
                             "AND substr(tablename, 1, 1) != '_'"
                           : "SELECT name FROM sqlite_master WHERE type = 'table' "
                             "AND substr(name, 1, 1) != '_' AND name NOT LIKE 'sqlite%'",
          rc))
    while (st->step() == SQLITE_ROW) tables.emplace_back(st->columnText(0));
  for (const std::string& t : tables) counts[t] = store.value("SELECT count(*) FROM \"" + t + "\"");
  return counts;
}

// The child splits this list at commas and the parent reads the answer split at blanks, so a table
// name may hold neither.
std::string joined(const std::vector<std::string>& tables) {
  std::string s;
  for (const std::string& t : tables) s += (s.empty() ? "" : ",") + t;
  return s;
}

}  // namespace

std::map<std::string, int64_t> RecordsAtNextStart(const fs::path& folder,
                                                  const std::vector<std::string>& tables) {
  std::map<std::string, int64_t> counts;
  // Every early return below leaves -1 for all tables, which a caller can tell from an empty
  // table's 0.
  for (const std::string& t : tables) counts[t] = -1;
  if (!endOwners(folder / kDatabaseFileName)) return counts;

  int out[2];
  if (pipe(out) != 0) return counts;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::string self = fs::read_symlink("/proc/self/exe").string();
  char* argv[] = {self.data(), nullptr};
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.push_back(std::string(kFolderVariable) + "=" + folder.string());
  env.push_back(std::string(kTablesVariable) + "=" + joined(tables));
  // The pointers are taken only once env is complete, since a growing vector moves its strings.
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  const bool started = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data()) == 0;
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end must be closed first, or the read below would never meet
  // the end of the pipe.
  close(out[1]);
  std::string said;
  char buffer[4096];
  // Reading to the end comes before waitpid: a child blocked on a full pipe would never exit.
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) said.append(buffer, size_t(n));
  close(out[0]);
  if (!started) return counts;
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return counts;
  std::istringstream lines(said);
  std::string table;
  int64_t n;
  while (lines >> table >> n)
    if (counts.count(table)) counts[table] = n;
  return counts;
}

std::string LostAtNextStart(const fs::path& folder) {
  // The present counts are taken first, because the call below changes the marks in the file and
  // lets the sweep run. A table counted -1 is reported even if it is empty now, as -1 < 0.
  const std::map<std::string, int64_t> now = recordsNow(folder / kDatabaseFileName);
  if (now.empty()) return "no tables in " + (folder / kDatabaseFileName).string();
  std::vector<std::string> tables;
  for (const auto& [table, n] : now) tables.push_back(table);
  std::string lost;
  for (const auto& [table, n] : RecordsAtNextStart(folder, tables))
    if (n < now.at(table))
      lost +=
          table + ": " + std::to_string(now.at(table)) + ", at the next start " + std::to_string(n) + "\n";
  return lost;
}

void AnswerNextStartIfAsked() {
  const char* folder = std::getenv(kFolderVariable);
  if (!folder) return;
  // The program's start: what a half-made record takes with it is known
  // before the file is opened.
  KnowHalfMadeRelations();
  useTestStore();
  OpenResult result;
  // The first connection of the process to the file: the start's sweep runs.
  std::shared_ptr<Database> db =
      Database::forThread((fs::path(folder) / kDatabaseFileName).string(), DatabaseKind::Main, result);
  // The nonzero status makes the parent discard the output and keep -1 for every table.
  if (!db) std::_Exit(2);
  std::istringstream tables(std::getenv(kTablesVariable) ? std::getenv(kTablesVariable) : "");
  for (std::string table; std::getline(tables, table, ',');) {
    // Stays -1 when the statement cannot be prepared, as for a table the file lacks.
    int64_t n = -1;
    if (SqlStatement* st = db->statement("SELECT count(*) FROM \"" + table + "\"")) {
      StatementUse use(st);
      if (st->step() == SQLITE_ROW) n = st->columnInt64(0);
    }
    std::printf("%s %lld\n", table.c_str(), static_cast<long long>(n));
  }
  // _Exit does not flush stdio, and output to a pipe is buffered, so without this the counts would
  // be lost.
  std::fflush(stdout);
  std::_Exit(0);
}

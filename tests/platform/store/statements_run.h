#pragma once
// The statements a connection runs, counted for as long as the counter
// lives, on either engine: on the file from SQLite's own trace (a statement
// run is one), on a server from the connection's round trips (a statement
// run is one, however many rows it brings). A test of how many reads
// something costs keeps one body for both.
//
//   StatementsRun reads(docs.database(), "Doc");  // those that read "Doc"
//   StatementsRun all(docs.database());           // every one, and on a server
//                                                 // every round trip besides

#include <sqlite3.h>

#include <chrono>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/store/database.h"
#include "platform/store/pg_connection.h"

class StatementsRun {
 public:
  explicit StatementsRun(Database* db, const char* table = nullptr)
      : db_(db->handle()),
        server_(dynamic_cast<PgConnection*>(&db->connection())),
        from_(table ? std::string("FROM \"") + table + "\"" : std::string()) {
    if (server_) {
      server_->setTrace([this](PgTrip what, std::string_view sql) {
        // A statement on one table is counted when it runs, as SQLite's
        // trace counts it; every round trip counts when none is named.
        if (from_.empty() || (what == PgTrip::Run && sql.find(from_) != std::string_view::npos)) ++count_;
      });
    } else {
      sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &StatementsRun::traced, this);
    }
  }
  ~StatementsRun() {
    if (server_) server_->setTrace(nullptr);
    else sqlite3_trace_v2(db_, 0, nullptr, nullptr);
  }
  StatementsRun(const StatementsRun&) = delete;
  StatementsRun& operator=(const StatementsRun&) = delete;

  int count() const { return count_; }

 private:
  static int traced(unsigned, void* self, void*, void* sql) {
    auto* reads = static_cast<StatementsRun*>(self);
    if (reads->from_.empty() || std::strstr(static_cast<const char*>(sql), reads->from_.c_str()))
      ++reads->count_;
    return 0;
  }
  sqlite3* db_;
  PgConnection* server_;
  std::string from_;
  int count_ = 0;
};

// While it lives, a look at other copies' commits serves a minute rather
// than a millisecond, so that a count of statements is the work's however
// slowly this machine runs it: under a sanitizer a walk of a thousand rows
// outlasts many milliseconds, and would look again every few rows. Not for
// a count that expects another program's commit to be seen meanwhile.
class LooksServeAMinute {
 public:
  LooksServeAMinute() { setOtherProcessesLag(std::chrono::minutes(1)); }
  ~LooksServeAMinute() { setOtherProcessesLag(std::chrono::milliseconds(1)); }
  LooksServeAMinute(const LooksServeAMinute&) = delete;
  LooksServeAMinute& operator=(const LooksServeAMinute&) = delete;
};

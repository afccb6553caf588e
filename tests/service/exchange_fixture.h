#pragma once
// The directory exchange in a test: goods, counterparties and their small
// directories made through the program's access objects, rows imported on a
// thread of their own in one transaction, and the directories read back.

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/tables.h"
#include "platform/store/database.h"
#include "service/directory_columns.h"
#include "tests/service/service_fixture.h"
#include "tests/support/raw_store.h"

class ExchangeTest : public ServiceTest {
 protected:
  struct Imported {
    std::vector<RowOutcome> outcomes;
    long read = 0, added = 0;
    std::vector<std::string> notes;
    std::string failure, summary;
  };

  // `rows` imported from row 2 on (a spreadsheet's) as the format reads
  // them; committed unless a row failed.
  Imported import(ExchangeKind kind, ExchangeFormat format, const std::vector<std::vector<ImportCell>>& rows,
                  bool skipDuplicates = true, const std::string& file = "/tmp/import.ods") {
    Imported r;
    onThread([&] {
      ExchangeTablesOpen tables;
      ImportTables tx(kind);
      ASSERT_TRUE(tx.started());
      DirectoryImport in(kind, format, skipDuplicates, file);
      in.onRow = [&](long, RowOutcome outcome) { r.outcomes.push_back(outcome); };
      bool failed = false;
      long row = 2;
      for (const auto& cells : rows) {
        if (in.add(row++, cells) == RowOutcome::Failed) {
          failed = true;
          break;
        }
      }
      failed = failed || in.finish() == RowOutcome::Failed;
      r.read = in.read();
      r.added = in.added();
      r.notes = in.notes();
      r.failure = in.failure();
      r.summary = in.summary();
      if (!failed) {
        ASSERT_TRUE(tx.commit());
      }
    });
    return r;
  }

  // A row of texts by column (1-based); the others empty.
  static std::vector<ImportCell> row(const std::map<int, std::string>& texts, int columns = 43) {
    auto cells = std::vector<ImportCell>(size_t(columns));
    for (const auto& [column, text] : texts) cells[size_t(column - 1)].text = text;
    return cells;
  }

  template <class R>
  std::vector<R> all(Table<R>& (*table)(), int key) {
    std::vector<R> out;
    onThread([&] {
      auto& t = table();
      ASSERT_EQ(t.open(), Status::Ok);
      t.clear();
      t.file().setOrder(key);
      while (t.file().next() == Status::Ok) out.push_back(t.rec);
    });
    return out;
  }

  std::vector<TovarRecord> goods() { return all(Tovar, TOV::BY_NUMBER); }
  std::vector<ClientsRecord> clients() { return all(Clients, CLI::BY_NUMBER); }

  Long addUnit(const char* full, const char* brief) {
    return add<EdinizaRecord>(Ediniza,
                              [&](EdinizaRecord& e) {
                                e.FULLNAME = full;
                                e.NAME = brief;
                              })
        .NUMBER;
  }
  Long addWarranty(const char* name) {
    return add<GarantRecord>(Garant, [&](GarantRecord& g) { g.NAME = name; }).NUMBER;
  }
  Long addGoods(const std::function<void(TovarRecord&)>& fill) {
    return add<TovarRecord>(Tovar, fill).NUMBER;
  }
  // The conventional unit's rate marked current.
  void addCurrentRate(const char* rate, const char* percent = "0") {
    add<CuueRecord>(Cuue, [&](CuueRecord& c) {
      c.DATEX = Date::fromYmd(2024, 1, 1);
      c.KURS_UE = dec(rate);
      c.PROC_UE = dec(percent);
      c.CURRENTX = 1;
    });
  }

  static Decimal dec(const char* text) { return *Decimal::parse(text); }

  static std::string repeated(const char* piece, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += piece;
    return s;
  }

  // `operation` run on a thread of its own, as a dialog runs it; every box
  // it shows answered with its last button, and told back with its lines
  // joined by "|" again, and whether another copy of the program took the
  // data's write lock while it stood.
  struct Said {
    std::string caption, text;
    bool dataFree = false;
  };
  std::vector<Said> runOperation(const std::function<void()>& operation) {
    int t = startThread([operation] { operation(); });
    std::vector<Said> said;
    while (driver.waitUntil([&] { return !threadAlive(t) || messageBox() != 0; }) && threadAlive(t)) {
      const int b = messageBox();
      if (!b) continue;
      std::string text = driver.messageText(b);
      std::replace(text.begin(), text.end(), '\n', '|');  // as the program wrote it
      RawStore other(kDatabaseFileName);
      said.push_back({driver.window(b).title, text, other.holdWriteLock()});
      other.release();
      driver.dismiss(b);
    }
    EXPECT_TRUE(ended(t));
    return said;
  }

 private:
  int messageBox() {
    for (auto& w : backend.screen().windows())
      if (w.kind == ui::WindowKind::Message) return w.id;
    return 0;
  }
};

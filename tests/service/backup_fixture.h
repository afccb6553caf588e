#pragma once
// Saving and restoring all data in a test: a database with every carried
// table filled (every field set), the save and the restore run as the
// dialog starts them with every box they show answered, and every table
// read back to compare.

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/dict/bank_directory.h"
#include "core/dict/scratch.h"
#include "core/tables.h"
#include "platform/ui/messages.h"
#include "service/backup_records.h"
#include "service/load_base.h"
#include "service/save_base.h"
#include "tests/directories/directory_fixture.h"
#include "tests/service/every_field.h"
#include "tests/support/fill_table.h"

class BackupTest : public DirectoryTest {
 protected:
  using Rows = std::vector<std::vector<char>>;
  using Tables = std::map<std::string, Rows>;

  // Two rows of every carried table, each field set; the lines belong to
  // the first document. A row of the budget codes and of the scratch table.
  void fillAll() {
    onThread([&] {
      Long document = 0;
      for (const backup::CarriedTable& t : backup::CarriedTables()) {
        TableFile& file = TableOf(*t.table).file();
        ASSERT_EQ(fillTable(file, 2,
                            [&](int i) {
                              FillEveryField(file.record(), *t.table, t.type * 10 + i);
                              if (t.type == backup::kShet) {
                                auto& doc = *static_cast<ShetRecord*>(file.record());
                                doc.SPISANO = 1;
                                if (i == 0) document = doc.NUMBER;
                              }
                              if (t.type == backup::kSpisok) {
                                auto& line = *static_cast<SpisokRecord*>(file.record());
                                line.NUMBER = document;
                                line.ACTIONX = 0;
                                line.AUTON = i + 1;
                              }
                            }),
                  Status::Ok)
            << t.table->label;
      }
      for (const TableDesc* t : {&CodKBKTable, &RTestTable}) {
        TableFile& file = TableOf(*t).file();
        ASSERT_EQ(fillTable(file, 1, [&](int) { FillEveryField(file.record(), *t, 7); }), Status::Ok);
      }
    });
  }

  // Every row of every carried table, the budget codes and the scratch
  // table, in file order.
  Tables readAll() {
    Tables out;
    onThread([&] {
      std::vector<const TableDesc*> tables{&CodKBKTable, &RTestTable};
      for (const backup::CarriedTable& t : backup::CarriedTables()) tables.push_back(t.table);
      for (const TableDesc* t : tables) {
        TableFile& file = TableOf(*t).file();
        ASSERT_EQ(file.open(), Status::Ok);
        file.setOrder(-1);
        file.resetPosition();
        Rows& rows = out[std::string(t->label)];
        while (file.next() == Status::Ok) {
          const char* rec = static_cast<const char*>(file.record());
          rows.emplace_back(rec, rec + t->structSize);
        }
      }
    });
    return out;
  }

  // The tables that differ, with the fields that do.
  static std::vector<std::string> differences(const Tables& a, const Tables& b) {
    std::vector<std::string> out;
    for (const auto& [label, rows] : a) {
      const Rows& other = b.at(label);
      if (rows.size() != other.size()) {
        out.push_back(label + ": " + std::to_string(rows.size()) + " rows, then " +
                      std::to_string(other.size()));
        continue;
      }
      const TableDesc* desc = nullptr;
      for (const TableDesc* t : {&CodKBKTable, &RTestTable})
        if (t->label == label) desc = t;
      for (const backup::CarriedTable& t : backup::CarriedTables())
        if (t.table->label == label) desc = t.table;
      for (size_t i = 0; i < rows.size(); ++i)
        for (const std::string& f : DifferentFields(rows[i].data(), other[i].data(), *desc))
          out.push_back(label + "." + f);
    }
    return out;
  }

  // Runs a procedure on its thread, answers every box it shows with its
  // last button; the boxes' texts.
  std::vector<std::string> runProcedure(std::function<void()> procedure) {
    int t = startThread([procedure = std::move(procedure)] { procedure(); }, kProcedureStack);
    return answerBoxesUntilEnded(t);
  }
  std::vector<std::string> answerBoxesUntilEnded(int t) {
    std::vector<std::string> said;
    while (driver.waitUntil([&] { return !threadAlive(t) || box() != 0; }) && threadAlive(t)) {
      const int b = box();
      if (!b) continue;
      said.push_back(driver.messageText(b));
      driver.dismiss(b);
    }
    EXPECT_TRUE(ended(t));
    return said;
  }

  // A save: bank directory, without the error check, directories only.
  std::vector<std::string> save(const std::filesystem::path& file, bool bik = true, bool noCheck = false,
                                bool refs = false) {
    const SaveBaseRequest asked{.fileName = file.string(),
                                .bik = bik,
                                .noErrorCheck = noCheck,
                                .directoriesOnly = refs,
                                .built = Date(Long(45678)),
                                .storageKind = 1};
    return runProcedure([asked] { SaveBase(asked); });
  }
  std::vector<std::string> restore(const std::filesystem::path& file, bool bik = true, bool refs = false) {
    const LoadBaseRequest asked{.fileName = file.string(), .bik = bik, .directoriesOnly = refs};
    return runProcedure([asked] { LoadBase(asked); });
  }

  // Files of the test's folder ending so (temporary files left behind).
  int filesEndingWith(const std::string& suffix) {
    int n = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder())) {
      const std::string name = e.path().filename().string();
      if (name.size() >= suffix.size() &&
          name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        ++n;
    }
    return n;
  }

  int box() {
    for (auto& w : backend.screen().windows())
      if (w.kind == ui::WindowKind::Message) return w.id;
    return 0;
  }
};

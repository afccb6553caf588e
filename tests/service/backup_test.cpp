// Saving all data into a backup file and restoring it: every row of every
// carried table comes back, the options choose what travels, and a file
// that cannot be used or a restore that cannot finish changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include <zlib.h>

#include "core/new_base.h"
#include "core/program_state.h"
#include "core/save_transfer.h"
#include "directories/bulk_run.h"
#include "platform/store/record_image.h"
#include "platform/store/database.h"
#include "platform/store/save_file.h"
#include "platform/store/table_sql.h"
#include "tests/service/backup_fixture.h"
#include "tests/service/kept_rows.h"
#include "tests/support/next_start.h"
#include "tests/support/no_access.h"
#include "tests/support/pg_server.h"
#include "tests/support/raw_store.h"
#include "tests/support/write_lock_holder.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kNoData = " В указанном файле нет данных для загрузки !";

class Backup : public BackupTest {
 protected:
  fs::path file() const { return folder() / "05032007.tlv"; }

  // Something to be replaced by a restore.
  void changeData() {
    add<ScladRecord>(Sclad, [](ScladRecord& s) { s.NAME = "Лишний"; });
    onThread([] {
      auto& tovar = Tovar();
      ASSERT_EQ(tovar.open(), Status::Ok);
      tovar.file().setOrder(-1);
      ASSERT_EQ(tovar.file().next(), Status::Ok);
      ASSERT_EQ(tovar.file().erase(), Status::Ok);
    });
  }

  // The records of the saved file, by type.
  std::map<int, int> typesInFile() {
    std::map<int, int> out;
    onThread([&] {
      SaveFileName = file().string();
      SaveIn in;
      EXPECT_TRUE(in.open());
      while (in.next()) ++out[Save().rec.FILE];
      EXPECT_TRUE(in.ok());
    });
    return out;
  }
};

TEST_F(Backup, EveryRowOfEveryTableComesBackAsItWasSaved) {
  fillAll();
  Tables saved = readAll();
  EXPECT_TRUE(save(file()).empty()) << "no message on success";
  EXPECT_EQ(filesEndingWith(".tmp"), 0);

  changeData();
  EXPECT_FALSE(differences(saved, readAll()).empty());
  EXPECT_TRUE(restore(file()).empty()) << "no message on success";
  Tables restored = readAll();

  // The scratch table is emptied, the budget codes are not carried.
  EXPECT_EQ(restored["RTest"].size(), 0u);
  saved["RTest"].clear();
  EXPECT_EQ(differences(saved, restored), std::vector<std::string>{});

  // Restoring twice gives the same tables, the lines' running numbers too.
  EXPECT_TRUE(restore(file()).empty());
  EXPECT_EQ(differences(restored, readAll()), std::vector<std::string>{});
}

// A restore takes the place of everything the tables held, the new records
// that forms left unsaved included: once the program has ended, the next
// start finds every record the restore wrote.
TEST_F(Backup, EveryRestoredRecordIsThereAtTheNextStart) {
  fillAll();
  const Tables saved = readAll();
  ASSERT_TRUE(save(file()).empty());
  // Tables as new, each with the first record of an open form.
  onThread([] {
    for (TableObject* t : {static_cast<TableObject*>(&Tovar()), static_cast<TableObject*>(&Clients()),
                           static_cast<TableObject*>(&Shet())}) {
      ASSERT_EQ(t->file().empty(), Status::Ok);
      ASSERT_EQ(t->primeRecord(), Status::Ok) << t->desc().label;
    }
  });
  ASSERT_TRUE(restore(file()).empty());
  std::vector<std::string> labels;
  for (const backup::CarriedTable& t : backup::CarriedTables()) labels.emplace_back(t.table->label);
  std::map<std::string, int64_t> found = RecordsAtNextStart(folder(), labels);
  for (const std::string& label : labels) EXPECT_EQ(found[label], int64_t(saved.at(label).size())) << label;
}

// A server plans its reads by the figures ANALYZE gathered of a table,
// which neither a load nor (where it is off) the server's own daemon
// gathers: a restore, the move of a file to a server above all, leaves
// each table's figures those of the rows it restored, so that the first
// lists after it read a page by their key instead of a scan of the table.
TEST_F(Backup, ARestoreLeavesTheServerPlanningByTheRestoredRows) {
  if (!serverEngine()) GTEST_SKIP() << "a server's own: the file plans by its keys alone";
  fillAll();
  const Tables saved = readAll();
  ASSERT_TRUE(save(file()).empty());
  changeData();
  ASSERT_TRUE(restore(file()).empty());
  RawStore store(kDatabaseFileName);
  ASSERT_TRUE(store.open()) << store.message();
  for (const backup::CarriedTable& t : backup::CarriedTables()) {
    const std::string table = tableSql(*t.table)->table;
    EXPECT_EQ(store.value("SELECT reltuples::bigint FROM pg_class WHERE oid='" + table + "'::regclass"),
              int64_t(saved.at(std::string(t.table->label)).size()))
        << t.table->label;
  }
}

// A restore fills each table with its keys that allow duplicates built once
// from the rows at the end: after it, and after one refused half way, every
// key of every table is there, each of its records in it.
TEST_F(Backup, EveryKeyIsThereAfterARestoreAndAfterARefusedOne) {
  fillAll();
  ASSERT_TRUE(save(file()).empty());
  const auto everyKey = [&](const char* when) {
    RawStore store(kDatabaseFileName);
    ASSERT_TRUE(store.open()) << store.message();
    for (const backup::CarriedTable& t : backup::CarriedTables()) {
      const auto sql = tableSql(*t.table);
      const int64_t rows = store.value("SELECT count(*) FROM " + sql->table);
      for (size_t k = 0; k < sql->indexNames.size(); ++k) {
        EXPECT_TRUE(store.hasIndex(sql->indexNames[k])) << when << " " << sql->indexNames[k];
        if (store.onServer()) continue;
        // A key that leaves out the empty records holds the others.
        const std::string in = sql->keyCondition[k].empty() ? "" : " WHERE " + sql->keyCondition[k];
        EXPECT_EQ(store.value("SELECT count(*) FROM " + sql->table + " INDEXED BY \"" + sql->indexNames[k] +
                              "\"" + in),
                  store.value("SELECT count(*) FROM " + sql->table + in))
            << when << " " << sql->indexNames[k] << " of " << rows;
      }
    }
  };
  changeData();
  ASSERT_TRUE(restore(file()).empty());
  everyKey("restored");
  // A file cut short is refused after its records were written.
  std::filesystem::resize_file(file(), std::filesystem::file_size(file()) - 100);
  EXPECT_FALSE(restore(file()).empty());
  everyKey("refused");
}

// Every row that holds a value beside its number and priority, or that
// another row names, is saved and comes back, there at the next start; a
// row holding nothing at all stays out.
class KeptRows : public Backup, public ::testing::WithParamInterface<KeptRowsCase> {};

TEST_P(KeptRows, ARowHoldingDataOrNamedByAnotherIsSavedAndRestored) {
  fillAll();
  onThread([] { AddKeptRows({GetParam()}); });
  Tables saved = readAll();
  const TableDesc& table = *GetParam().rows[0].first;
  const std::string label(table.label);
  Byte type = 0;
  for (const backup::CarriedTable& t : backup::CarriedTables())
    if (t.table == &table) type = t.type;
  ASSERT_TRUE(save(file()).empty());
  EXPECT_EQ(typesInFile()[type], GetParam().kept ? 3 : 2) << label;
  changeData();
  ASSERT_TRUE(restore(file()).empty());
  saved["RTest"].clear();
  if (!GetParam().kept) saved[label].pop_back();
  // The restore numbers the lines anew, in their order.
  for (size_t i = 0; i < saved["Spisok"].size(); ++i)
    reinterpret_cast<SpisokRecord*>(saved["Spisok"][i].data())->AUTON = Long(i + 1);
  EXPECT_EQ(differences(saved, readAll()), std::vector<std::string>{});

  std::vector<std::string> labels;
  for (const backup::CarriedTable& t : backup::CarriedTables()) labels.emplace_back(t.table->label);
  std::map<std::string, int64_t> found = RecordsAtNextStart(folder(), labels);
  for (const std::string& l : labels) EXPECT_EQ(found[l], int64_t(saved.at(l).size())) << l;
}

INSTANTIATE_TEST_SUITE_P(Cases, KeptRows, ::testing::ValuesIn(KeptRowsCases()), [](const auto& info) {
  std::string name;
  for (char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
});

TEST_F(Backup, TheFileHoldsTheHeaderFirstThenEachTypeInOrder) {
  fillAll();
  ASSERT_TRUE(save(file(), /*bik=*/false).empty());
  std::map<int, int> types = typesInFile();
  EXPECT_EQ(types[45], 1);
  EXPECT_EQ(types[21], 2);
  EXPECT_EQ(types[22], 2);
  EXPECT_EQ(types.count(42), 0u) << "the bank directory only with its option";
  onThread([&] {
    SaveFileName = file().string();
    SaveIn in;
    ASSERT_TRUE(in.open());
    ASSERT_TRUE(in.next());
    backup::HeaderInfo h;
    ASSERT_TRUE(backup::DecodeHeader(Save().rec, h));
    EXPECT_EQ(h.product, "Tallixor Standart");
    EXPECT_EQ(h.built, Date(45678));
    std::vector<int> order;
    while (in.next())
      if (order.empty() || order.back() != Save().rec.FILE) order.push_back(Save().rec.FILE);
    // The lines follow their document.
    EXPECT_EQ(order, (std::vector<int>{1,  2,  3,  4,  5,  6,  8,  9,  12, 15, 17, 19, 20, 21,
                                       22, 21, 23, 24, 25, 28, 29, 30, 36, 37, 38, 39, 40}));
  });
}

TEST_F(Backup, TheErrorCheckLeavesOutLinesWithoutTheirDocument) {
  fillAll();
  // Documents whose file order is not that of their numbers, and lines
  // without a document below, between and above theirs.
  onThread([] {
    const Long documents[] = {7000500, 7000300, 7000400};
    ASSERT_EQ(fillTable(Shet().file(), 3,
                        [&](int i) {
                          Shet().rec.NUMBER = documents[i];
                          Shet().rec.DATEX = Date::fromYmd(2007, 3, 5);
                        }),
              Status::Ok);
    const std::pair<Long, Long> lines[] = {{7000300, 2}, {7000450, 1}, {7000500, 1}, {7000300, 1},
                                           {7000100, 1}, {7999999, 1}, {7000500, 2}};
    ASSERT_EQ(fillTable(Spisok().file(), 7,
                        [&](int i) {
                          Spisok().rec.NUMBER = lines[i].first;
                          Spisok().rec.NPP = lines[i].second;
                          Spisok().rec.NAME = "Строка";
                        }),
              Status::Ok);
  });
  // Those documents as the file holds them, each line after its own.
  auto ours = [&] {
    std::vector<std::string> seen;
    onThread([&] {
      SaveFileName = file().string();
      SaveIn in;
      ASSERT_TRUE(in.open());
      while (in.next()) {
        const SaveRecord& rec = Save().rec;
        if ((rec.FILE == 21 || rec.FILE == 22) && rec.LONG_01 >= 7000000)
          seen.push_back(std::to_string(rec.LONG_01) +
                         (rec.FILE == 22 ? " line " + std::to_string(rec.LONG_10) : ""));
      }
    });
    return seen;
  };
  ASSERT_TRUE(save(file()).empty());
  EXPECT_EQ(ours(), (std::vector<std::string>{"7000500", "7000500 line 1", "7000500 line 2", "7000300",
                                              "7000300 line 1", "7000300 line 2", "7000400"}));
  EXPECT_EQ(typesInFile()[22], 2 + 4);
  ASSERT_TRUE(save(file(), true, /*noCheck=*/true).empty());
  EXPECT_EQ(typesInFile()[22], 2 + 7) << "every line, and only the second save's file";
}

TEST_F(Backup, DirectoriesOnly) {
  fillAll();
  ASSERT_TRUE(save(file(), true, false, /*refs=*/true).empty());
  std::map<int, int> types = typesInFile();
  for (int documents : {19, 20, 21, 22, 36, 37}) EXPECT_EQ(types.count(documents), 0u) << documents;
  EXPECT_EQ(types[25], 2);
  EXPECT_EQ(types[42], 2);

  // A restore of directories only from a full backup empties the documents.
  ASSERT_TRUE(save(file()).empty());
  ASSERT_TRUE(restore(file(), true, /*refs=*/true).empty());
  Tables after = readAll();
  for (const char* documents : {"Plat", "Kass", "Shet", "Spisok", "Bank", "Fall"})
    EXPECT_EQ(after[documents].size(), 0u) << documents;
  ASSERT_EQ(after["Tovar"].size(), 2u);
  for (const auto& row : after["Tovar"]) {
    const auto& goods = *reinterpret_cast<const TovarRecord*>(row.data());
    EXPECT_EQ(Decimal(goods.KOLVO), Decimal(0));
    EXPECT_FALSE(goods.NAME.isBlank());
  }
}

TEST_F(Backup, WithoutTheBankOptionTheBankDirectoryStaysAsItIs) {
  fillAll();
  ASSERT_TRUE(save(file()).empty());
  addTown(777, "Тверь");
  ASSERT_TRUE(restore(file(), /*bik=*/false).empty());
  EXPECT_EQ(readAll()["BIKTown"].size(), 3u);
  ASSERT_TRUE(restore(file(), /*bik=*/true).empty());
  EXPECT_EQ(readAll()["BIKTown"].size(), 2u);
}

TEST_F(Backup, ASaveThatCannotCreateItsFileSaysSoAndLeavesNothing) {
  fillAll();
  const fs::path missing = folder() / "нет" / "копия.tlv";
  EXPECT_EQ(save(missing), std::vector<std::string>{" Невозможно создать файл: " + missing.string()});
  EXPECT_FALSE(fs::exists(missing.parent_path()));
}

// Files that a restore must refuse, saying why in the user's words and
// leaving every table as it was.
struct BadFile {
  const char* what;
  std::function<void(const fs::path& good, const fs::path& bad)> make;
  // What the restore says, "{}" standing for the file's name; empty: that
  // the file holds no data to load.
  std::string said = {};
  bool directoriesOnly = false;
};
std::ostream& operator<<(std::ostream& os, const BadFile& f) { return os << f.what; }

class BadFiles : public Backup, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadFiles, ARestoreRefusesTheFileAndChangesNothing) {
  fillAll();
  ASSERT_TRUE(save(file()).empty());
  changeData();
  Tables before = readAll();
  const fs::path bad = folder() / "bad.tlv";
  GetParam().make(file(), bad);
  std::string expected = GetParam().said.empty() ? kNoData : GetParam().said;
  if (size_t at = expected.find("{}"); at != std::string::npos) expected.replace(at, 2, bad.string());
  std::replace(expected.begin(), expected.end(), '|', '\n');  // as the box shows it
  EXPECT_EQ(restore(bad, true, GetParam().directoriesOnly), std::vector<std::string>{expected});
  EXPECT_EQ(differences(before, readAll()), std::vector<std::string>{});
}

// Records as a backup writes them: its header, a row of a table, or a record
// of nothing but its type.
SaveRecordData headerRecord(bool marked = true) {
  SaveRecord rec;
  SaveVariableParts parts;
  backup::EncodeHeader({"Tallixor Standart", Date(45678), Date::fromYmd(2007, 3, 5), Time()}, rec, parts);
  if (!marked) rec.LONG_01 = 0;
  return {*packRecord(SaveTable, &rec), {}};
}
SaveRecordData rowRecord(Byte type, const void* row) {
  SaveRecord rec;
  SaveVariableParts parts;
  backup::Encode(type, row, false, rec, parts);
  return {*packRecord(SaveTable, &rec), {}};
}
SaveRecordData typeRecord(Byte type) {
  SaveRecordData rec;
  rec.fixed.assign(4871, ' ');
  rec.fixed[0] = char(type);
  return rec;
}
SaveRecordData store() {
  ScladRecord s;
  s.NUMBER = 1;
  s.NAME = "Склад";
  return rowRecord(1, &s);
}
SaveRecordData document() {
  ShetRecord d;
  d.NUMBER = 1;
  d.DATEX = Date::fromYmd(2007, 3, 5);
  return rowRecord(backup::kShet, &d);
}

void writeSaveFile(const fs::path& path, std::string_view password,
                   const std::vector<SaveRecordData>& records) {
  SaveFileWriter w = SaveFileWriter::create(path.string(), password);
  ASSERT_TRUE(w.ok());
  for (const SaveRecordData& rec : records) ASSERT_TRUE(w.write(rec));
  ASSERT_TRUE(w.commit());
}
void writeSaveFile(const fs::path& path, const std::vector<SaveRecordData>& records) {
  writeSaveFile(path, "Kelvorun73", records);
}

std::string bytesOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void writeBytes(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

INSTANTIATE_TEST_SUITE_P(
    Restore, BadFiles,
    ::testing::Values(
        BadFile{"damaged",
                [](const fs::path& good, const fs::path& bad) {
                  std::string b = bytesOf(good);
                  b[b.size() - 40] ^= 0x20;  // in the last chunk: every earlier record reads well
                  writeBytes(bad, b);
                },
                " Файл {}| поврежден - восстановление данных невозможно !"},
        BadFile{"cut short",
                [](const fs::path& good, const fs::path& bad) {
                  std::string b = bytesOf(good);
                  writeBytes(bad, b.substr(0, b.size() - 30));
                },
                " Файл {}| записан не полностью - восстановление данных невозможно !"},
        BadFile{"another password",
                [](const fs::path&, const fs::path& bad) { writeSaveFile(bad, "другой", {headerRecord(), store()}); },
                " Файл {}| записан с другим паролем - восстановление данных невозможно !"},
        BadFile{"a newer version",
                [](const fs::path& good, const fs::path& bad) {
                  std::string b = bytesOf(good);
                  b[8] = 9;
                  const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(b.data()), 52));
                  for (int i = 0; i < 4; ++i) b[52 + i] = char(crc >> (8 * i));
                  writeBytes(bad, b);
                },
                " Файл {}| записан более новой версией программы - восстановление данных невозможно !"},
        BadFile{"not a save file",
                [](const fs::path&, const fs::path& bad) { writeBytes(bad, "просто текст"); },
                " Файл {}| не является файлом сохраненных данных программы !"},
        BadFile{"missing", [](const fs::path&, const fs::path&) {}, " Файл {} не найден !"},
        BadFile{"without records", [](const fs::path&, const fs::path& bad) { writeSaveFile(bad, {}); }},
        // A document exchange file holds nothing a restore takes.
        BadFile{"an exchange file",
                [](const fs::path&, const fs::path& bad) {
                  writeSaveFile(bad, {typeRecord(100), typeRecord(101), typeRecord(106)});
                }},
        BadFile{"the header alone", [](const fs::path&, const fs::path& bad) { writeSaveFile(bad, {headerRecord()}); }},
        BadFile{"records without a header",
                [](const fs::path&, const fs::path& bad) { writeSaveFile(bad, {store(), document()}); }},
        BadFile{"a header without its mark",
                [](const fs::path&, const fs::path& bad) { writeSaveFile(bad, {headerRecord(false), store()}); }},
        BadFile{"types a restore skips",
                [](const fs::path&, const fs::path& bad) {
                  writeSaveFile(bad, {headerRecord(), typeRecord(7), typeRecord(26), typeRecord(100)});
                }},
        BadFile{"documents, restoring directories only",
                [](const fs::path&, const fs::path& bad) { writeSaveFile(bad, {headerRecord(), document()}); },
                "", true}),
    [](const auto& info) {
      std::string name;
      for (char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST_F(Backup, ARestoreThatCannotBeginChangesNothing) {
  fillAll();
  ASSERT_TRUE(save(file()).empty());
  changeData();
  Tables before = readAll();
  WriteLockHolder other(Tovar);
  ASSERT_TRUE(other.holds(driver));
  EXPECT_EQ(restore(file()), std::vector<std::string>{noAccessTold()});
  ASSERT_TRUE(other.release(driver));
  EXPECT_EQ(differences(before, readAll()), std::vector<std::string>{});
}

// The restore of a move into a new database fills the tables only when
// they hold no record under the write lock it fills them by: the new
// database another copy of the program made since the move was chosen is
// left whole, and nothing is told (the move tells it).
TEST_F(Backup, ARestoreIntoAnEmptyDatabaseNeverReplacesOneMadeMeanwhile) {
  struct Case {
    const char* what;
    bool madeMeanwhile;
    RestoreIntoEmptyOutcome outcome;
  };
  const Case cases[] = {
      {"still empty", false, RestoreIntoEmptyOutcome::Restored},
      {"a new database made meanwhile", true, RestoreIntoEmptyOutcome::NotEmpty},
  };
  fillAll();
  Tables saved = readAll();
  ASSERT_TRUE(save(file()).empty());
  saved["RTest"].clear();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    onThread([] {
      for (const backup::CarriedTable& t : backup::CarriedTables())
        ASSERT_EQ(TableOf(*t.table).file().empty(), Status::Ok);
      ASSERT_EQ(RTest().file().empty(), Status::Ok);
    });
    if (c.madeMeanwhile) onThread([] { ASSERT_EQ(FillNewBase(), NewBaseOutcome::Filled); });
    const Tables before = readAll();
    RestoreIntoEmptyOutcome outcome = RestoreIntoEmptyOutcome::Failed;
    const int t = startThread([&] { outcome = RestoreIntoEmpty(file().string()); });
    EXPECT_EQ(answerBoxesUntilEnded(t), std::vector<std::string>{});
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(differences(c.madeMeanwhile ? before : saved, readAll()), std::vector<std::string>{});
  }
}

// Another copy of the program making its new database at the moment the
// restore of a move begins: whichever takes the write lock first fills the
// tables, and the other writes nothing over them.
TEST_F(Backup, ARestoreIntoAnEmptyDatabaseAndANewDatabaseAtOnceLeaveOneWhole) {
  fillAll();
  Tables saved = readAll();
  ASSERT_TRUE(save(file()).empty());
  saved["RTest"].clear();
  onThread([] {
    for (const backup::CarriedTable& t : backup::CarriedTables())
      ASSERT_EQ(TableOf(*t.table).file().empty(), Status::Ok);
    ASSERT_EQ(RTest().file().empty(), Status::Ok);
  });
  NewBaseOutcome made = NewBaseOutcome::Failed;
  RestoreIntoEmptyOutcome restored = RestoreIntoEmptyOutcome::Failed;
  int newBase = 0, restore = 0;
  {
    // Both wait for the lock another writer holds, and go on together.
    WriteLockHolder other(Tovar);
    ASSERT_TRUE(other.holds(driver));
    newBase = startThread([&] { made = FillNewBase(); });
    restore = startThread([&] { restored = RestoreIntoEmpty(file().string()); });
    ASSERT_TRUE(other.release(driver));
  }
  answerBoxesUntilEnded(restore);
  ASSERT_TRUE(ended(newBase));
  EXPECT_NE(made == NewBaseOutcome::Filled, restored == RestoreIntoEmptyOutcome::Restored)
      << "one of them, never both";
  const Tables now = readAll();
  if (restored == RestoreIntoEmptyOutcome::Restored) {
    EXPECT_EQ(differences(saved, now), std::vector<std::string>{});
  } else {
    EXPECT_EQ(now.at("Clients").size(), 4u) << "the new database's";
  }
}

// A backup of nothing holds its header alone: it restores nothing, so it is
// refused and the tables keep what they hold.
TEST_F(Backup, AnEmptyDatabaseGivesAFileWithTheHeaderAlone) {
  ASSERT_TRUE(save(file()).empty());
  EXPECT_EQ(typesInFile(), (std::map<int, int>{{45, 1}}));
  fillAll();
  Tables before = readAll();
  EXPECT_EQ(restore(file()), std::vector<std::string>{kNoData});
  EXPECT_EQ(differences(before, readAll()), std::vector<std::string>{});
}

// A backup the program wrote before its files were compact (the tables
// fillAll() makes, saved with the bank directory) restores as it did.
// Backups kept as fixtures, written by the program from the same tables,
// restore as they were: one of the first format, and one of the compact
// format that backups are written in now, so that a change of the writer
// or the reader never leaves the files users hold behind.
TEST_F(Backup, BackupsOfEachFormatStillRestore) {
  fillAll();
  Tables saved = readAll();
  saved["RTest"].clear();
  for (const char* file : {"backup-v1.tlv", "backup-v2.tlv"}) {
    SCOPED_TRACE(file);
    changeData();
    EXPECT_TRUE(restore(fs::path(WORK_FIXTURES) / "save" / file).empty());
    EXPECT_EQ(differences(saved, readAll()), std::vector<std::string>{});
  }
}

}  // namespace

// Saving all data into a backup file and restoring it: every row of every
// carried table comes back, the options choose what travels, and a file
// that cannot be used or a restore that cannot finish changes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "core/program_state.h"
#include "core/save_transfer.h"
#include "directories/bulk_run.h"
#include "platform/store/save_file.h"
#include "tests/service/backup_fixture.h"
#include "tests/support/next_start.h"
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
  for (const std::string& label : labels)
    EXPECT_EQ(found[label], int64_t(saved.at(label).size())) << label;
}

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
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5, 6, 8, 9, 12, 15, 17, 19, 20, 21, 22, 21, 23, 24,
                                       25, 28, 29, 30, 36, 37, 38, 39, 40}));
  });
}

TEST_F(Backup, TheErrorCheckLeavesOutLinesWithoutTheirDocument) {
  fillAll();
  add<SpisokRecord>(Spisok, [](SpisokRecord& l) {
    l.NUMBER = 999999;
    l.NAME = "Сирота";
  });
  ASSERT_TRUE(save(file()).empty());
  EXPECT_EQ(typesInFile()[22], 2);
  ASSERT_TRUE(save(file(), true, /*noCheck=*/true).empty());
  EXPECT_EQ(typesInFile()[22], 3) << "every line, and only the second save's file";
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

// Files that a restore must refuse, leaving every table as it was.
struct BadFile {
  const char* what;
  std::function<void(const fs::path& good, const fs::path& bad)> make;
  bool noDataNotice = false;
};

class BadFiles : public Backup, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadFiles, ARestoreRefusesTheFileAndChangesNothing) {
  fillAll();
  ASSERT_TRUE(save(file()).empty());
  changeData();
  Tables before = readAll();
  const fs::path bad = folder() / "bad.tlv";
  GetParam().make(file(), bad);
  std::vector<std::string> said = restore(bad);
  ASSERT_EQ(said.size(), 1u);
  if (GetParam().noDataNotice) EXPECT_EQ(said[0], kNoData);
  else EXPECT_NE(said[0].find(bad.string()), std::string::npos) << said[0];
  EXPECT_EQ(differences(before, readAll()), std::vector<std::string>{});
}

void writeSaveFile(const fs::path& path, std::string_view password, const std::vector<Byte>& types) {
  SaveFileWriter w = SaveFileWriter::create(path.string(), password);
  ASSERT_TRUE(w.ok());
  for (Byte type : types) {
    SaveRecordData rec;
    rec.fixed.assign(4871, ' ');
    rec.fixed[0] = char(type);
    ASSERT_TRUE(w.write(rec));
  }
  ASSERT_TRUE(w.commit());
}

std::string bytesOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void writeBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Restore, BadFiles,
    ::testing::Values(
        BadFile{"damaged",
                [](const fs::path& good, const fs::path& bad) {
                  std::string b = bytesOf(good);
                  b[b.size() - 40] ^= 0x20;  // in the last chunk: every earlier record reads well
                  writeBytes(bad, b);
                }},
        BadFile{"cut short",
                [](const fs::path& good, const fs::path& bad) {
                  std::string b = bytesOf(good);
                  writeBytes(bad, b.substr(0, b.size() - 30));
                }},
        BadFile{"another password",
                [](const fs::path&, const fs::path& bad) { writeSaveFile(bad, "другой", {45, 1}); }},
        BadFile{"not a save file",
                [](const fs::path&, const fs::path& bad) { writeBytes(bad, "просто текст"); }},
        BadFile{"missing", [](const fs::path&, const fs::path&) {}},
        BadFile{"without records",
                [](const fs::path&, const fs::path& bad) { writeSaveFile(bad, "Kelvorun73", {}); }, true},
        // A document exchange file holds nothing a restore takes.
        BadFile{"an exchange file",
                [](const fs::path&, const fs::path& bad) { writeSaveFile(bad, "Kelvorun73", {100, 101, 106}); },
                true}),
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
  EXPECT_EQ(restore(file()), std::vector<std::string>{kNoAccess});
  ASSERT_TRUE(other.release(driver));
  EXPECT_EQ(differences(before, readAll()), std::vector<std::string>{});
}

TEST_F(Backup, AnEmptyDatabaseGivesAFileWithTheHeaderAlone) {
  ASSERT_TRUE(save(file()).empty());
  EXPECT_EQ(typesInFile(), (std::map<int, int>{{45, 1}}));
  fillAll();
  ASSERT_TRUE(restore(file()).empty()) << "a backup of nothing restores nothing";
  Tables after = readAll();
  for (const auto& [label, rows] : after)
    EXPECT_EQ(rows.size(), label == "CodKBK" ? 1u : 0u) << label;
}

}  // namespace

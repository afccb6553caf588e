// The database statistics of the About window on a small database built
// through the file layer.
#include <filesystem>
#include <ostream>
#include <string>

#include "core/calendar_words.h"
#include "core/dict/dictionary.h"
#include "platform/store/table_file.h"
#include "shell/about.h"
#include "shell/database_statistics.h"
#include "tests/shell/shell_fixture.h"

namespace {

class Statistics : public ShellTest {
 protected:
  // Three payment kinds and one counterparty; every other table stays empty.
  void fill() {
    ChemRecord chem;
    TableFile chems(ChemTable, &chem);
    ASSERT_EQ(chems.open(), Status::Ok);
    for (int i = 1; i <= 3; ++i) {
      chem = ChemRecord{};
      chem.NUMBER = i;
      chem.NAME = "Вид платежа " + std::to_string(i);
      ASSERT_EQ(chems.add(), Status::Ok) << chems.errorText();
    }
    ClientsRecord client;
    TableFile clients(ClientsTable, &client);
    ASSERT_EQ(clients.open(), Status::Ok);
    client.NOMER = 1;
    client.PAY = "ООО \"Ромашка\"";
    ASSERT_EQ(clients.add(), Status::Ok);
  }
};

TEST_F(Statistics, CountsEveryTableFileInFileOrder) {
  fill();
  DatabaseStatistics s = CollectStatistics(1);
  ASSERT_EQ(s.tables.size(), 30u);
  EXPECT_EQ(s.count, 30);
  EXPECT_EQ(s.records, 4);
  for (int i = 0; i < 30; ++i) {
    const TableStatistics& t = s.tables[size_t(i)];
    char file[16];
    std::snprintf(file, sizeof file, "tx%02d.dat", i + 1);
    EXPECT_EQ(t.number, i + 1);
    EXPECT_EQ(t.file, file);
    EXPECT_EQ(t.title, TableFileTitle(i + 1));
  }
  const TableStatistics& chem = s.tables[3];
  EXPECT_EQ(chem.title, "Справочник видов платежей");
  EXPECT_EQ(chem.records, 3);
  EXPECT_EQ(chem.recordLength, ChemTable.recordLength);
  EXPECT_GT(chem.bytes, 0);
  const TableStatistics& clients = s.tables[4];
  EXPECT_EQ(clients.records, 1);
  EXPECT_EQ(clients.recordLength, ClientsTable.recordLength);
  // An empty table has no record to measure.
  const TableStatistics& bank = s.tables[0];
  EXPECT_EQ(bank.records, 0);
  EXPECT_EQ(bank.recordLength, 0);
  int64_t bytes = 0;
  for (const auto& t : s.tables) bytes += t.bytes;
  EXPECT_EQ(s.bytes, bytes);
}

TEST_F(Statistics, TotalsLineInMegabytes) {
  DatabaseStatistics s;
  s.count = 30;
  s.records = 1234;
  s.bytes = 1048576;
  EXPECT_EQ(StatisticsTotals(s), "             1.000 MByte    Списков:         30    Записей:       1234");
  s.bytes = 1048576 + 524;  // 1.0004997 rounds down, 1.0005 up
  EXPECT_NE(StatisticsTotals(s).find(" 1.000 MByte"), std::string::npos);
  s.bytes = 1048576 + 525;
  EXPECT_NE(StatisticsTotals(s).find(" 1.001 MByte"), std::string::npos);
}

struct KindCase {
  int kind;
  const char* word;
  const char* file;
  friend std::ostream& operator<<(std::ostream& os, const KindCase& c) { return os << "kind " << c.kind; }
};

class StorageKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(StorageKinds, NameTheKindAndItsFiles) {
  EXPECT_EQ(StorageKindWord(GetParam().kind), GetParam().word);
  EXPECT_EQ(StatisticsFileName(7, GetParam().kind, "Cuue"), GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(Kinds, StorageKinds,
                         ::testing::Values(KindCase{1, "Standart", "tx07.dat"},
                                           KindCase{2, "Pervasive.SQL", "tx07.mkd"},
                                           KindCase{3, "dBase IV", "tx07.dbf"},
                                           KindCase{4, "Microsoft.SQL", "Cuue"},
                                           KindCase{0, "???", "tx07.dbf"}, KindCase{5, "???", "tx07.dbf"}),
                         [](const auto& info) { return "Kind" + std::to_string(info.param.kind); });

TEST_F(Statistics, AboutWindowListsThemWithTheTotals) {
  fill();
  int thread = startThread([] { About({.build = Date::fromYmd(2007, 11, 22), .storageKind = 5}); });
  int win = driver.waitWindow("О программе ...");
  driver.waitUntil([&] { return !driver.control(win, "?LIST").page.rows.empty(); });
  auto rows = driver.control(win, "?LIST").page.rows;
  ASSERT_EQ(rows.size(), 30u);
  EXPECT_EQ(rows[3].cells[0].text, "Справочник видов платежей");
  EXPECT_EQ(rows[3].cells[1].text, "tx04.dbf");  // the kind "5" names no native file
  EXPECT_EQ(rows[3].cells[2].text, "3");
  EXPECT_EQ(rows[0].cells[2].text, "");  // blank for no records
  EXPECT_EQ(rows[0].cells[3].text, "0");
  // The tables keep their own file names; where the data really are is said
  // beside them: one database file in the current folder.
  const std::string dbFile =
      (std::filesystem::weakly_canonical(std::filesystem::current_path()) / "work.db").string();
  EXPECT_EQ(driver.control(win, "?LIST").columns[1].title, "Таблица");
  EXPECT_EQ(driver.value(win, "?LOC:WHERE"), "Все списки хранятся в одном файле Базы Данных: " + dbFile);
  EXPECT_EQ(driver.value(win, "?LOC:BDFILE"), dbFile);
  std::string totals = driver.value(win, "?LOC:SIZEMB");
  EXPECT_NE(totals.find("Списков:         30    Записей:          4"), std::string::npos) << totals;
  EXPECT_EQ(driver.text(win, "?LOC:SOFTVID:2"), "???");
  EXPECT_EQ(driver.value(win, "?LOC:SOFTDATE"), "от  " + DateInWords(Date::fromYmd(2007, 11, 22)));
  driver.closeBox(win);
  driver.waitClosed(win);
  EXPECT_TRUE(ended(thread));
}

}  // namespace

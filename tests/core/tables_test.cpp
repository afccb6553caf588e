#include "core/tables.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <set>

#include "core/data_file.h"
#include "core/program_state.h"
#include "core/work_files.h"
#include "platform/runtime/thread.h"
#include "tests/core/tables_fixture.h"

using namespace std::chrono_literals;

namespace {

// Runs `procedure` on a runtime thread (which gets its table objects from
// the thread start) and waits for it.
void onThread(std::function<void()> procedure) {
  InstallThreadDictionary();
  std::promise<void> done;
  startThread([&] {
    procedure();
    done.set_value();
  });
  done.get_future().wait();
}

// Two lines of the document numbered `document`, as its form writes them.
void writeTwoLines(Long document) {
  auto& lines = Spisok();
  for (int n = 1; n <= 2; ++n) {
    lines.clear();
    lines.rec.NUMBER = document;
    lines.rec.NPP = n;
    ASSERT_EQ(lines.insert(), Status::Ok);
  }
}

// ---- the thread's objects ----------------------------------------------------------

TEST_F(TablesTest, ThreadOneGetsItsObjectsOnlyWhenItAsks) {
  Helper helper = startTablesHelper("thread-one", folder_);
  EXPECT_EQ(helper.wait(), 0) << "see the helper's output above";
}

TEST_F(TablesTest, ProcedureOnAnotherThreadCanWriteEveryTableUnprepared) {
  std::vector<std::string> failed;
  onThread([&] {
    EXPECT_TRUE(DictionaryReady());
    NewWorkFileName();
    for (const TableDesc* t : AllTables()) {
      if (t == &SaveTable) continue;  // kept in the Save container
      TableObject& table = TableOf(*t);
      Status s = table.primeRecord();
      if (s == Status::Ok) s = table.insert();
      if (s != Status::Ok) failed.push_back(std::string(t->label));
    }
  });
  EXPECT_TRUE(failed.empty()) << testing::PrintToString(failed);
  EXPECT_TRUE(messages().empty()) << testing::PrintToString(texts());
  EXPECT_EQ(Kass().file().records(), 1);
  EXPECT_EQ(Shet().file().records(), 2);  // through Shet and through Shet2
}

TEST_F(TablesTest, EachThreadHasItsOwnBuffers) {
  Kass().rec.NOMER = 42;
  onThread([] {
    EXPECT_EQ(Kass().rec.NOMER, 0);
    Kass().rec.NOMER = 7;
  });
  EXPECT_EQ(Kass().rec.NOMER, 42);
}

TEST_F(TablesTest, SecondViewsHoldTwoRecordsOfOneFileAtOnce) {
  auto& clients = Clients();
  auto& clients2 = Clients2();
  clients.rec.NAME = "Покупатель";
  ASSERT_EQ(clients.primeRecord(/*keepBuffer=*/true), Status::Ok);
  ASSERT_EQ(clients.insert(), Status::Ok);
  clients2.clear();
  clients2.rec.NAME = "Своя фирма";
  ASSERT_EQ(clients2.primeRecord(/*keepBuffer=*/true), Status::Ok);
  ASSERT_EQ(clients2.insert(), Status::Ok);
  EXPECT_EQ(clients.rec.NOMER, 1);
  EXPECT_EQ(clients2.rec.NOMER, 2);  // one file, one numbering

  clients.rec.NOMER = 2;
  ASSERT_EQ(clients.fetch(CLI::BY_NUMBER), Status::Ok);
  clients2.rec.NOMER = 1;
  ASSERT_EQ(clients2.fetch(CL2::BY_NUMBER), Status::Ok);
  EXPECT_EQ(clients.rec.NAME, "Своя фирма");
  EXPECT_EQ(clients2.rec.NAME, "Покупатель");
  EXPECT_EQ(Clients2().aliasOf(), &Clients());

  auto& shet = Shet();
  auto& shet2 = Shet2();
  shet.rec.YEAR = shet2.rec.YEAR = 2024;
  shet.rec.ACTIONX = shet2.rec.ACTIONX = 2;
  ASSERT_EQ(shet.addNumbered(), Status::Ok);
  ASSERT_EQ(shet2.primeRecord(/*keepBuffer=*/true), Status::Ok);
  EXPECT_EQ(shet.rec.NUMBER, 1);
  EXPECT_EQ(shet2.rec.NUMBER, 2);
  EXPECT_EQ(shet2.rec.NOMER, 2);
}

// ---- numbering -----------------------------------------------------------------

TEST_F(TablesTest, DocumentsAreNumberedByYearAndDirection) {
  auto newShet = [](Long year, Byte action) {
    auto& shet = Shet();
    shet.clear();
    shet.rec.YEAR = year;
    shet.rec.ACTIONX = action;
    EXPECT_EQ(shet.primeRecord(/*keepBuffer=*/true), Status::Ok);
    EXPECT_EQ(shet.insert(), Status::Ok);
    return shet.rec.NOMER;
  };
  EXPECT_EQ(newShet(2025, 2), 1);
  EXPECT_EQ(newShet(2025, 1), 1);
  EXPECT_EQ(newShet(2025, 2), 2);
  EXPECT_EQ(newShet(2024, 2), 1);
  EXPECT_EQ(Shet().rec.NUMBER, 4);

  auto& spisok = Spisok();
  for (Long doc : {1, 1, 2, 1}) {
    spisok.clear();
    spisok.rec.NUMBER = doc;
    ASSERT_EQ(spisok.primeRecord(/*keepBuffer=*/true), Status::Ok);
    ASSERT_EQ(spisok.insert(), Status::Ok);
  }
  EXPECT_EQ(spisok.rec.NPP, 3);
}

TEST_F(TablesTest, NumberingFollowsEachTablesKeys) {
  auto& country = Country();
  country.rec.PRIORITET = 7;
  ASSERT_EQ(country.insert(), Status::Ok);
  ASSERT_EQ(country.primeRecord(), Status::Ok);
  EXPECT_EQ(country.rec.NUMBER, 1);
  EXPECT_EQ(country.rec.PRIORITET, 8);  // last in priority order

  auto& bank = Bank();
  bank.rec.YEAR = 2024;
  ASSERT_EQ(bank.addNumbered(), Status::Ok);
  EXPECT_EQ(bank.rec.NUMBER, 1);
  EXPECT_EQ(bank.rec.NOMER, 0);  // bank statements keep the number the user enters

  auto& entries = PrintNabor();
  for (int i = 0; i < 3; ++i) {
    entries.clear();
    entries.rec.NUMBER = 5;
    ASSERT_EQ(entries.primeRecord(/*keepBuffer=*/true), Status::Ok);
    ASSERT_EQ(entries.insert(), Status::Ok);
  }
  entries.clear();
  entries.rec.NUMBER = 5;
  ASSERT_EQ(entries.addNumbered(), Status::Ok);
  EXPECT_EQ(entries.rec.PRIORITET, 4);
  entries.clear();
  entries.rec.NUMBER = 6;
  ASSERT_EQ(entries.primeRecord(/*keepBuffer=*/true), Status::Ok);
  EXPECT_EQ(entries.rec.PRIORITET, 1);
}

TEST_F(TablesTest, PrintSetPositionPast255IsRefused) {
  auto& entries = PrintNabor();
  entries.rec.NUMBER = 1;
  entries.rec.PRIORITET = 255;
  ASSERT_EQ(entries.insert(), Status::Ok);
  entries.clear();
  entries.rec.NUMBER = 1;
  EXPECT_EQ(entries.addNumbered(), Status::OutOfRange);
  EXPECT_EQ(entries.file().records(), 1);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(texts()[0].find("«Состав наборов для печати»"), std::string::npos) << texts()[0];
  EXPECT_NE(texts()[0].find("По набору"), std::string::npos) << texts()[0];
}

TEST_F(TablesTest, TwoProcessesAddingCashOrdersNeverShareANumber) {
  ASSERT_EQ(Kass().useFile(), Status::Ok);  // the table exists before both start
  Helper first = startTablesHelper("add-kass", folder_, "200");
  Helper second = startTablesHelper("add-kass", folder_, "200");
  std::ofstream(folder_ / "go") << "go";
  EXPECT_EQ(first.wait(), 0);
  EXPECT_EQ(second.wait(), 0);

  std::set<Long> numbers, nomers;
  TableFile& f = Kass().file();
  f.setOrder(KAS::BY_NUMBER);
  while (f.next() == Status::Ok) {
    numbers.insert(Kass().rec.NUMBER);
    nomers.insert(Kass().rec.NOMER);
  }
  EXPECT_EQ(numbers.size(), 400u);
  EXPECT_EQ(nomers.size(), 400u);
  EXPECT_EQ(*numbers.rbegin(), 400);
  EXPECT_EQ(*nomers.rbegin(), 400);
}

// ---- deletes with relations ------------------------------------------------------------

class RelationsTest : public TablesTest {
 protected:
  void SetUp() override {
    TablesTest::SetUp();
    answerQuestions(ErrorReporter::Yes);
  }
  Long addClient(std::string_view name) {
    auto& c = Clients();
    c.clear();
    c.rec.NAME = name;
    EXPECT_EQ(c.primeRecord(/*keepBuffer=*/true), Status::Ok);
    EXPECT_EQ(c.insert(), Status::Ok);
    return c.rec.NOMER;
  }
};

TEST_F(RelationsTest, CounterpartyNamedByAPaymentOrderCannotBeDeleted) {
  Long client = addClient("Получатель");
  Plat().rec.POTREB = client;
  ASSERT_EQ(Plat().primeRecord(/*keepBuffer=*/true), Status::Ok);
  ASSERT_EQ(Plat().insert(), Status::Ok);

  Clients().rec.NOMER = client;
  ASSERT_EQ(Clients().fetch(CLI::BY_NUMBER), Status::Ok);
  EXPECT_EQ(Clients().deleteWithRelations(false), TableRelationsBase::Outcome::Failed);
  EXPECT_EQ(messages(), std::vector<std::string>{"Ошибка удаления связанной записи"});
  EXPECT_NE(texts()[0].find("связана с файлом «Платежные поручения в банк»."), std::string::npos)
      << texts()[0];
  EXPECT_EQ(Clients().tryFetch(CLI::BY_NUMBER), Status::Ok);
}

// The settings name the own enterprise through Clients2; deleting the same
// record through Clients is refused just the same.
TEST_F(RelationsTest, OwnEnterpriseNamedBySettingsCannotBeDeletedThroughEitherView) {
  Long own = addClient("Своя фирма");
  ::SetUp().rec.PAY = own;
  ::SetUp().rec.CURRENTX = 1;
  ASSERT_EQ(::SetUp().primeRecord(/*keepBuffer=*/true), Status::Ok);
  ASSERT_EQ(::SetUp().insert(), Status::Ok);

  for (TableObject* view : {static_cast<TableObject*>(&Clients2()), static_cast<TableObject*>(&Clients())}) {
    auto& c = static_cast<Table<ClientsRecord>&>(*view);
    c.rec.NOMER = own;
    ASSERT_EQ(c.fetch(CLI::BY_NUMBER), Status::Ok);
    EXPECT_EQ(c.deleteWithRelations(false), TableRelationsBase::Outcome::Failed) << c.desc().label;
    ASSERT_FALSE(texts().empty());
    EXPECT_NE(texts().back().find("связана с файлом «Настройки программы»."), std::string::npos)
        << texts().back();
  }
  Clients().rec.NOMER = own;
  EXPECT_EQ(Clients().tryFetch(CLI::BY_NUMBER), Status::Ok);
}

TEST_F(RelationsTest, DeletingADocumentDeletesItsLinesAndKeepsItsPayments) {
  auto& shet = Shet();
  shet.rec.YEAR = 2024;
  shet.rec.ACTIONX = 2;
  ASSERT_EQ(shet.primeRecord(/*keepBuffer=*/true), Status::Ok);
  ASSERT_EQ(shet.insert(), Status::Ok);
  Long doc = shet.rec.NUMBER;
  for (int i = 0; i < 2; ++i) {
    Spisok().clear();
    Spisok().rec.NUMBER = doc;
    ASSERT_EQ(Spisok().primeRecord(/*keepBuffer=*/true), Status::Ok);
    ASSERT_EQ(Spisok().insert(), Status::Ok);
  }
  Kass().rec.SHET = doc;
  Kass().rec.YEAR = 2024;
  ASSERT_EQ(Kass().primeRecord(/*keepBuffer=*/true), Status::Ok);
  ASSERT_EQ(Kass().insert(), Status::Ok);
  Long kass = Kass().rec.NUMBER;

  shet.rec.NUMBER = doc;
  ASSERT_EQ(shet.fetch(SHE::BY_NUMBER), Status::Ok);
  EXPECT_EQ(shet.deleteWithRelations(), TableRelationsBase::Outcome::Done);
  EXPECT_EQ(Spisok().file().records(), 0);
  Kass().rec.NUMBER = kass;
  ASSERT_EQ(Kass().fetch(KAS::BY_NUMBER), Status::Ok);
  EXPECT_EQ(Kass().rec.SHET, 0);
  EXPECT_EQ(shet.file().records(), 0);
}

TEST_F(RelationsTest, UnitUsedOnlyByPackagingsTakesThemAlong) {
  auto& unit = Ediniza();
  ASSERT_EQ(unit.primeRecord(), Status::Ok);
  ASSERT_EQ(unit.insert(), Status::Ok);
  Long number = unit.rec.NUMBER;
  for (Long goods : {1, 2}) {
    Packaging().clear();
    Packaging().rec.TOVAR = goods;
    Packaging().rec.EDINIZA = number;
    ASSERT_EQ(Packaging().insert(), Status::Ok);
  }
  unit.rec.NUMBER = number;
  ASSERT_EQ(unit.fetch(EDI::BY_NUMBER), Status::Ok);
  EXPECT_EQ(unit.deleteWithRelations(false), TableRelationsBase::Outcome::Done);
  EXPECT_EQ(Packaging().file().records(), 0);

  // A unit that a goods item uses is refused, packagings and all.
  ASSERT_EQ(unit.primeRecord(), Status::Ok);
  ASSERT_EQ(unit.insert(), Status::Ok);
  Packaging().clear();
  Packaging().rec.TOVAR = 1;
  Packaging().rec.EDINIZA = unit.rec.NUMBER;
  ASSERT_EQ(Packaging().insert(), Status::Ok);
  Tovar().rec.ED = unit.rec.NUMBER;
  ASSERT_EQ(Tovar().primeRecord(/*keepBuffer=*/true), Status::Ok);
  ASSERT_EQ(Tovar().insert(), Status::Ok);
  EXPECT_EQ(unit.deleteWithRelations(false), TableRelationsBase::Outcome::Failed);
  EXPECT_EQ(Packaging().file().records(), 1);
}

// ---- process-wide values --------------------------------------------------------------

TEST_F(TablesTest, CloseProgramSetsTheFlagBeforeTheFrameHearsOfIt) {
  InstallThreadDictionary();
  std::promise<int> frameReady;
  std::promise<std::pair<int, int>> heard;  // event, flag seen with it
  int frame = startThread([&] {
    frameReady.set_value(currentThread());
    Event e = waitEvent();
    heard.set_value({e.code, int(ClosingFlag.load())});
  });
  FrameThread = frameReady.get_future().get();
  EXPECT_EQ(FrameThread.load(), frame);
  CloseProgram();
  auto [code, flag] = heard.get_future().get();
  EXPECT_EQ(code, event::CloseDown);
  EXPECT_EQ(flag, 1);
  ClosingFlag = 0;  // never in the program; here the next test needs it clear
  FrameThread = 0;
}

TEST_F(TablesTest, FormatsFileNameIsSharedByEveryThread) {
  SetFormatsFileName("Tallixor_20240115.tlx");
  std::string seen;
  onThread([&] { seen = FormatsFileName(); });
  EXPECT_EQ(seen, "Tallixor_20240115.tlx");
  SetFormatsFileName("");
}

// ---- a start after a kill -------------------------------------------------------------------

// A copy of the program killed with a new document's form open leaves the
// document numbered and the lines written for it. The next start opens the
// file before any table object exists (PrepareDataFile, beside the making of
// the windows), and that first open sweeps: the document goes with its lines,
// another document keeps its own.
TEST_F(TablesTest, AStartThatOpensTheFileFirstTakesAHalfMadeDocumentsLinesWithIt) {
  if (serverEngine()) GTEST_SKIP() << "only a data file is opened ahead";
  auto& shet = Shet();
  auto& lines = Spisok();
  shet.clear();
  ASSERT_EQ(shet.primeRecord(/*keepBuffer=*/true), Status::Ok);
  ASSERT_EQ(shet.insert(), Status::Ok);
  ASSERT_NO_FATAL_FAILURE(writeTwoLines(shet.rec.NUMBER));
  Helper killed = startTablesHelper("half-made", folder_);
  ASSERT_TRUE(killed.waitFor(folder_ / "made"));
  ASSERT_TRUE(killed.kill());
  ASSERT_EQ(shet.file().records(), 2);
  ASSERT_EQ(lines.file().records(), 4);

  EXPECT_EQ(startTablesHelper("open-ahead", folder_).wait(), 0) << "see the helper's output above";
  EXPECT_EQ(shet.file().records(), 1);
  EXPECT_EQ(lines.file().records(), 2);
}

// ---- helpers ------------------------------------------------------------------------------

TEST(TablesHelper, DISABLED_Run) {
  std::filesystem::current_path(Helper::folder());
  useTestStore();  // on a server, the parent's database
  std::string mode = Helper::mode();
  if (mode == "thread-one") {
    // A fresh process: the thread start must not build thread 1's objects,
    // the frame's start builds them once through InitDictionary; later
    // threads get theirs at their start.
    InstallThreadDictionary();
    AdoptThread main;
    ASSERT_EQ(main.number(), 1);
    EXPECT_FALSE(DictionaryReady());
    InitDictionary();
    ASSERT_TRUE(DictionaryReady());
    TableObject* kass = &Kass();
    InitDictionary();
    EXPECT_EQ(&Kass(), kass);
    std::promise<bool> ready;
    startThread([&] { ready.set_value(DictionaryReady()); });
    EXPECT_TRUE(ready.get_future().get());
    KillDictionary();
    EXPECT_FALSE(DictionaryReady());
  } else if (mode == "half-made") {
    // A new document's form open, its lines written, until the kill.
    InitDictionary();
    auto& shet = Shet();
    shet.clear();
    ASSERT_EQ(shet.primeRecord(), Status::Ok);
    ASSERT_NO_FATAL_FAILURE(writeTwoLines(shet.rec.NUMBER));
    std::ofstream("made").put('\n');
    for (;;) std::this_thread::sleep_for(1s);
  } else if (mode == "open-ahead") {
    // The program's start, as far as its first open of the file.
    PrepareDataFile();
    closeThreadDatabases();
  } else if (mode == "add-kass") {
    InitDictionary();
    AppErrorReporter().setShowHook([](const ErrorReporter::Box& b) {
      ADD_FAILURE() << b.title << ": " << b.text;
      return int(ErrorReporter::No);
    });
    while (!std::filesystem::exists("go")) std::this_thread::sleep_for(1ms);
    int count = std::stoi(Helper::argument());
    auto& kass = Kass();
    for (int i = 0; i < count; ++i) {
      kass.clear();
      kass.rec.YEAR = 2024;
      kass.rec.ACTIONX = 2;
      ASSERT_EQ(kass.primeRecord(/*keepBuffer=*/true), Status::Ok);
      kass.rec.SUMMA = Decimal(i);
      ASSERT_EQ(kass.insert(), Status::Ok);
    }
    KillDictionary();
  }
}

}  // namespace

// Bad exchange files and interrupted loads: a damaged, cut, foreign or
// nonsensical file is refused or rolled back whole, never loaded in part;
// a load killed midway leaves the database as it was.
#include <sqlite3.h>

#include <fstream>
#include <future>
#include <limits>
#include <random>
#include <thread>

#include "platform/store/read_fault.h"
#include "platform/store/transaction.h"
#include "tests/support/forged_save_file.h"
#include "tests/support/memory_growth.h"
#include "tests/documents/rules/exchange_fixture.h"

namespace fs = std::filesystem;

namespace {

using namespace exchange;

std::string bytesOf(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

void put(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class Robustness : public ExchangeTest {
 protected:
  // A document of `lines` lines with a counterparty and persons, written
  // into `file`; then the receiver's database, holding a few entries.
  void prepare(int lines = 3) {
    ShetRecord d;
    d.POTREB = add(Clients(), client("ЗАО Лютик", "7702"));
    d.L0 = addPerson("Иванов");
    Long document = addDocument(d);
    for (int i = 0; i < lines; ++i) {
      TovarRecord t;
      t.NAME = "Товар " + std::to_string(i % 50);
      t.ARTICUL = "А-" + std::to_string(i % 50);
      SpisokRecord l;
      l.TOVAR = add(Tovar(), t);
      l.NAME = t.NAME;
      l.KOLVO = i + 1;
      l.PRICE = Decimal::fromUnits(1999 + i, 2);
      l.NDS = i % 3 ? 18 : 10;
      addLine(document, l);
    }
    finish(document);
    write(document, "пароль");
    good = bytesOf(file);
    useDatabase(receiver);
    add(Clients(), client("Свой", "1"));
    addPerson("Петров");
    before = snapshot();
  }

  // Every loaded document has the totals of its own lines: nothing is
  // ever loaded in part.
  void expectWholeDocuments() {
    for (const ShetRecord& doc : all(Shet())) {
      ShetRecord counted;
      for (const SpisokRecord& l : linesOf(doc.NUMBER)) SumNDS(counted, l, 2);
      EXPECT_EQ(Decimal(doc.S1), Decimal(counted.S1));
      EXPECT_EQ(doc.CALCREC, counted.CALCREC);
    }
  }

  std::string good, before;
};

struct Damage {
  const char* name;
  std::function<std::string(const std::string&)> make;  // from the good file's bytes
  friend std::ostream& operator<<(std::ostream& os, const Damage& d) { return os << d.name; }
};

class DamagedFiles : public Robustness, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedFiles, AreFoundToHoldNoDocumentAndLoadNothing) {
  prepare();
  put(file, GetParam().make(good));
  SaveFileName = file;
  EXPECT_FALSE(ScanShetFile().found);
  load({}, ShetLoadOutcome::Failed);
  EXPECT_EQ(snapshot(), before);
  EXPECT_TRUE(messages().empty()) << "the loading window says it, not the container";
}

std::string flip(std::string s, size_t at) {
  s[at] = char(s[at] ^ 0x01);
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedFiles,
    ::testing::Values(
        Damage{"Empty", [](const std::string&) { return std::string(); }},
        Damage{"CutInTheHeader", [](const std::string& g) { return g.substr(0, 30); }},
        Damage{"CutAfterTheHeader", [](const std::string& g) { return g.substr(0, kSaveHeaderSize); }},
        Damage{"CutInTheMiddle", [](const std::string& g) { return g.substr(0, g.size() / 2); }},
        Damage{"CutBeforeTheEnd", [](const std::string& g) { return g.substr(0, g.size() - 1); }},
        Damage{"FlippedByteInTheRecords", [](const std::string& g) { return flip(g, g.size() / 2); }},
        Damage{"FlippedByteInTheHeader", [](const std::string& g) { return flip(g, 20); }},
        Damage{"TrailingBytes", [](const std::string& g) { return g + "lost"; }},
        Damage{"NotAnExchangeFile",
               [](const std::string&) { return std::string("Документ 17 от 5 ноября\r\n"); }},
        Damage{"WrittenUnderAnotherKey",
               [](const std::string&) {
                 const std::string other = (fs::temp_directory_path() / "other-key.nkl").string();
                 {
                   auto w = SaveFileWriter::create(other, "another key");
                   SaveRecord rec;
                   rec.FILE = kSummary;
                   SaveRecordData d;
                   d.fixed = *packRecord(SaveTable, &rec);
                   w.write(d);
                   w.commit();
                 }
                 std::string bytes = bytesOf(other);
                 fs::remove(other);
                 return bytes;
               }}),
    [](const auto& info) { return std::string(info.param.name); });

// A file whose records disagree with its own summary, as the program's own
// writer would write it around forged records: found, told by what it
// lacks or holds too much of, and never loaded, not even in part (a file
// without its document record loaded nothing and was deleted as loaded; one
// announcing 10 lines and holding 500,010 loaded them all).
using Records = std::vector<std::pair<SaveRecord, SaveVariableParts>>;

struct Disagreement {
  const char* name;
  std::function<void(Records&)> forge;  // the genuine file's records, of 10 lines
  ShetFileFault fault;
  friend std::ostream& operator<<(std::ostream& os, const Disagreement& d) { return os << d.name; }
};

class DisagreeingFiles : public Robustness, public ::testing::WithParamInterface<Disagreement> {};

TEST_P(DisagreeingFiles, AreToldAndLoadNothing) {
  prepare(10);
  SaveFileName = file;
  Records records;
  {
    SaveIn in;
    ASSERT_TRUE(in.open());
    while (in.next()) records.emplace_back(Save().rec, SaveParts());
    ASSERT_TRUE(in.ok());
  }
  ASSERT_EQ(ScanShetFile().fault(), ShetFileFault::None) << "the genuine file";
  GetParam().forge(records);
  {
    SaveOut out;
    ASSERT_TRUE(out.create());
    for (auto& [rec, parts] : records) ASSERT_TRUE(out.add(rec, parts));
    ASSERT_TRUE(out.commit());
  }
  const ExchangeHeader header = ScanShetFile();
  EXPECT_TRUE(header.found);
  EXPECT_EQ(header.fault(), GetParam().fault);
  load({}, ShetLoadOutcome::Failed);
  EXPECT_EQ(snapshot(), before);
}

// The records of `kind` taken out of the file.
void without(Records& records, Byte kind) {
  std::erase_if(records, [&](const auto& r) { return r.first.FILE == kind; });
}
// The first record of `kind`.
SaveRecord& first(Records& records, Byte kind) {
  for (auto& r : records)
    if (r.first.FILE == kind) return r.first;
  throw std::logic_error("no such record");
}

INSTANTIATE_TEST_SUITE_P(
    Files, DisagreeingFiles,
    ::testing::Values(
        Disagreement{"NoDocument", [](Records& r) { without(r, kDocument); }, ShetFileFault::NoDocument},
        Disagreement{"NoLines", [](Records& r) { without(r, kLine); }, ShetFileFault::LineCount},
        Disagreement{"FewerLines", [](Records& r) { r.pop_back(); }, ShetFileFault::LineCount},
        Disagreement{"MoreLines",
                     [](Records& r) {
                       const auto line = r.back();
                       for (int i = 0; i < 500; ++i) r.push_back(line);
                     },
                     ShetFileFault::LineCount},
        Disagreement{"NegativeNumber",
                     [](Records& r) {
                       first(r, kSummary).LONG_01 = -11;
                       first(r, kDocument).LONG_02 = -11;
                     },
                     ShetFileFault::NegativeNumber},
        Disagreement{"AnotherNumberThanTheSummarys", [](Records& r) { first(r, kDocument).LONG_02 += 1; },
                     ShetFileFault::OtherDocument},
        Disagreement{"TwoDocuments", [](Records& r) { r.insert(r.begin() + 2, r[1]); },
                     ShetFileFault::Documents},
        Disagreement{"TwoSummaries", [](Records& r) { r.push_back(r.front()); }, ShetFileFault::Summaries}),
    [](const auto& info) { return std::string(info.param.name); });

// A genuine exchange file whose first record gains a blob that inflates to
// three hundred megabytes from a few hundred kilobytes of file (a file of
// a megabyte loaded for 19 s and took 2.9 GB): it is refused at the blob's
// length, its reading costing little memory.
TEST_F(Robustness, ARecordInflatingToHundredsOfMegabytesIsRefusedAtItsLength) {
  prepare();
  const std::string forged = file + ".forged";
  {
    ForgedSaveFile out(forged, "Kelvorun73", 1);
    SaveFileReader in = SaveFileReader::open(file, "Kelvorun73");
    SaveRecordData rec;
    uint64_t records = 0;
    while (in.next(rec)) {
      out.add("\x01" + ForgedSaveFile::varint(rec.fixed.size()) + rec.fixed);
      uint16_t mask = records == 0 ? 1u << 6 : 0;
      for (int i = 0; i < kSaveParts; ++i)
        if (!rec.parts[size_t(i)].empty()) mask |= uint16_t(1u << i);
      out.add(std::string{char(mask & 0xFF), char(mask >> 8)});
      for (int i = 0; i < kSaveParts; ++i) {
        if (records == 0 && i == 6) {
          out.add(ForgedSaveFile::varint(300 << 20));
          out.addZeros(300 << 20);
        } else if (!rec.parts[size_t(i)].empty()) {
          out.add(ForgedSaveFile::varint(rec.parts[size_t(i)].size()) + rec.parts[size_t(i)]);
        }
      }
      ++records;
    }
    ASSERT_TRUE(in.ok());
    out.add(std::string(1, '\0') + ForgedSaveFile::varint(records));
    out.finish();
  }
  fs::rename(forged, file);
  MemoryGrowth growth;
  SaveFileName = file;
  EXPECT_FALSE(ScanShetFile().found);
  load({}, ShetLoadOutcome::Failed);
  EXPECT_LT(growth.kb(), 64 * 1024);
  EXPECT_EQ(snapshot(), before);
}

// A value the loading copy would refuse (a goods item's REAL beyond what
// the program takes in, which only an outside file can have put there)
// stops the writing, naming the line: the file is not written, where it
// was written whole and then refused by every copy that tried to load it.
TEST_F(Robustness, AValueTheReceiverWouldRefuseIsNotWritten) {
  const Long document = addDocument(ShetRecord{});
  TovarRecord t;
  t.NAME = "Саморез";
  t.ZR1 = 1e25;
  SpisokRecord l;
  l.TOVAR = add(Tovar(), t);
  l.NAME = t.NAME;
  l.NPP = 3;
  l.KOLVO = 1;
  addLine(document, l);
  finish(document);
  Shet().clear();
  Shet().rec.NUMBER = document;
  ASSERT_EQ(Shet().tryFetch(SHE::BY_NUMBER), Status::Ok);
  const SaveFileError e = WriteShetFileAt(file, {});
  EXPECT_EQ(e.kind, SaveFileError::Kind::Refused);
  EXPECT_EQ(e.text, "Позиции документов склада, № 3 \"Саморез\" (Документы склада, № 1 от 05.11.2007)");
  EXPECT_FALSE(fs::exists(file));
}

// A line that cannot be read leaves no file behind, never one short of
// lines that would load as the whole document; the failed read is told.
TEST_F(Robustness, ALineThatCannotBeReadLeavesNoFile) {
  const Long document = addDocument(ShetRecord{});
  for (int i = 0; i < 5; ++i) {
    SpisokRecord l;
    l.NAME = "Строка " + std::to_string(i + 1);
    l.KOLVO = i + 1;
    l.PRICE = 10;
    addLine(document, l);
  }
  finish(document);
  for (int after : {0, 2, 4}) {
    SCOPED_TRACE(after);
    Shet().clear();
    Shet().rec.NUMBER = document;
    ASSERT_EQ(Shet().tryFetch(SHE::BY_NUMBER), Status::Ok);
    const size_t told = messages().size();
    failWalkReadForTests(&SpisokTable, after, SQLITE_IOERR);
    const SaveFileError e = WriteShetFileAt(file, {});
    failWalkReadForTests(nullptr, 0, 0);
    EXPECT_EQ(e.kind, SaveFileError::Kind::Unread);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(messages().size(), told + 1);
    if (messages().size() > told) {
      EXPECT_EQ(messages()[told], "Ошибка чтения записи");
      EXPECT_NE(texts()[told].find(SpisokTable.title), std::string::npos) << texts()[told];
    }
  }
  // Read whole, the same document is written.
  EXPECT_FALSE(WriteShetFileAt(file, {}));
  EXPECT_TRUE(fs::exists(file));
}

TEST_F(Robustness, AFileCutAfterItsSummaryWasReadLoadsNothing) {
  prepare(40);
  SaveFileName = file;
  ASSERT_TRUE(ScanShetFile().found);
  // The copy goes bad while the window shows it.
  put(file, good.substr(0, good.size() - 100));
  load({}, ShetLoadOutcome::Failed);
  EXPECT_EQ(snapshot(), before);
}

// A REAL value that no decimal of the program holds (a file another program
// or a hand made) refuses the whole file, as a number too long for its
// field does: a counterparty's reserve value of 1e40 loaded once stopped the
// counterparty's card as it closed. A large value within reach loads.
struct RealValue {
  const char* name;
  Byte kind;  // the record that carries it
  int field;  // its field of the Save record
  double value;
  bool loads;
  friend std::ostream& operator<<(std::ostream& os, const RealValue& v) { return os << v.name; }
};

class RealValues : public Robustness, public ::testing::WithParamInterface<RealValue> {};

TEST_P(RealValues, BeyondTheProgramsDecimalsRefuseTheFile) {
  prepare();
  SaveFileName = file;
  std::vector<std::pair<SaveRecord, SaveVariableParts>> records;
  {
    SaveIn in;
    ASSERT_TRUE(in.open());
    while (in.next()) records.emplace_back(Save().rec, SaveParts());
  }
  int changed = 0;
  for (auto& [rec, parts] : records) {
    if (rec.FILE != GetParam().kind) continue;
    fieldRef<Real>(&rec, SaveTable.fields[size_t(GetParam().field)]) = GetParam().value;
    ++changed;
  }
  ASSERT_GT(changed, 0);
  {
    SaveOut out;
    ASSERT_TRUE(out.create());
    for (auto& [rec, parts] : records) {
      Save().rec = rec;
      SaveParts() = parts;
      ASSERT_TRUE(out.add());
    }
    ASSERT_TRUE(out.commit());
  }
  ASSERT_TRUE(ScanShetFile().found);
  if (GetParam().loads) {
    load();
    EXPECT_NE(snapshot(), before);
  } else {
    load({}, ShetLoadOutcome::Failed);
    EXPECT_EQ(snapshot(), before);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, RealValues,
                         ::testing::Values(RealValue{"CounterpartyZR1", kClient, SAV::REAL_02, 1e40, false},
                                           RealValue{"CounterpartyZR2", kClient, SAV::REAL_03, -1e40, false},
                                           RealValue{"GoodsZR1", kLine, SAV::REAL_22, 1e40, false},
                                           RealValue{"GoodsZR2", kLine, SAV::REAL_23, 1e25, false},
                                           RealValue{"LineReserve", kLine, SAV::REAL_24, -1e300, false},
                                           RealValue{"GoodsZR1WithinReach", kLine, SAV::REAL_22, 9.5e24,
                                                     true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Records of a genuine file with values no writer of ours makes: numbers
// that are no numbers or too large, every kind, records missing, repeated
// and out of order. Each load takes all of a file or none of it.
TEST_F(Robustness, FuzzedRecordsLoadWholeOrNotAtAll) {
  prepare(6);
  SaveFileName = file;
  std::vector<std::pair<SaveRecord, SaveVariableParts>> records;
  {
    SaveIn in;
    ASSERT_TRUE(in.open());
    while (in.next()) records.emplace_back(Save().rec, SaveParts());
  }
  std::mt19937 rng(20071105);
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  const double reals[] = {std::nan(""),
                          HUGE_VAL,
                          -HUGE_VAL,
                          1e300,
                          -1e15,
                          1e12,
                          0.5,
                          -0.005,
                          std::numeric_limits<double>::denorm_min(),
                          123456789.123456};
  const Long longs[] = {kAbsent, 0,    -1, std::numeric_limits<Long>::min(), std::numeric_limits<Long>::max(),
                        2,       75569};
  int loaded = 0, refused = 0;
  for (int round = 0; round < 60; ++round) {
    auto mutated = records;
    const int changes = 1 + pick(6);
    for (int c = 0; c < changes; ++c) {
      auto& [rec, parts] = mutated[size_t(pick(int(mutated.size())))];
      const FieldDesc& f = SaveTable.fields[size_t(pick(int(SaveTable.fields.size())))];
      switch (f.type) {
        case FieldType::Real: fieldRef<Real>(&rec, f) = reals[pick(10)]; break;
        case FieldType::Long: fieldRef<Long>(&rec, f) = longs[pick(7)]; break;
        case FieldType::Byte:
          fieldRef<Byte>(&rec, f) = Byte(f.name == "FILE" ? 95 + pick(15) : pick(256));
          break;
        default: {
          std::string junk;
          for (int i = pick(f.width + 1); i > 0; --i) junk.push_back(char(pick(256)));
          setFieldText(&rec, f, fromCp1251(junk));
        }
      }
      if (pick(4) == 0) {
        parts.MEMO_01.clear();
        for (int i = pick(1200); i > 0; --i) parts.MEMO_01 += "ж";
      }
    }
    if (pick(3) == 0) mutated.erase(mutated.begin() + pick(int(mutated.size())));
    if (pick(3) == 0) mutated.push_back(mutated[size_t(pick(int(mutated.size())))]);
    if (pick(2) == 0) std::shuffle(mutated.begin(), mutated.end(), rng);

    {
      SaveOut out;
      ASSERT_TRUE(out.create());
      for (auto& [rec, parts] : mutated) {
        Save().rec = rec;
        SaveParts() = parts;
        ASSERT_TRUE(out.add());
      }
      ASSERT_TRUE(out.commit());
    }
    std::string was = snapshot();
    ScanShetFile();
    Long number = 0;
    ShetLoadOutcome outcome =
        LoadShetFile({.changeSign = pick(2) == 0, .keepNumber = pick(2) == 0}, {}, &number);
    if (outcome == ShetLoadOutcome::Loaded) {
      ++loaded;
    } else {
      ++refused;
      ASSERT_EQ(outcome, ShetLoadOutcome::Failed);
      ASSERT_EQ(snapshot(), was) << "round " << round;
    }
  }
  expectWholeDocuments();
  EXPECT_GT(loaded, 0);
  EXPECT_GT(refused, 0);
}

// The file's bytes changed at random: never taken for a document.
TEST_F(Robustness, FuzzedBytesAreNeverTakenForADocument) {
  prepare(6);
  std::mt19937 rng(1251);
  for (int round = 0; round < 30; ++round) {
    std::string bytes = good;
    if (round % 3 == 0) {
      bytes.resize(rng() % bytes.size());
    } else {
      for (int i = 1 + int(rng() % 4); i > 0; --i) bytes[rng() % bytes.size()] ^= char(1 + rng() % 255);
    }
    if (bytes == good) continue;
    put(file, bytes);
    SaveFileName = file;
    EXPECT_FALSE(ScanShetFile().found) << round;
    load({}, ShetLoadOutcome::Failed);
  }
  EXPECT_EQ(snapshot(), before);
}

TEST_F(Robustness, AnotherWriterHoldingTheTablesLeavesTheLoadWithoutAccess) {
  prepare();
  std::promise<void> holding, release;
  auto released = release.get_future().share();
  int holder = startThread([&] {
    Transaction tx({&Shet().file()}, std::chrono::seconds(1));
    holding.set_value();
    released.wait();
  });
  holding.get_future().wait();
  load({}, ShetLoadOutcome::NoAccess);
  release.set_value();
  while (threadAlive(holder)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(snapshot(), before);
}

// ---- a load killed midway ------------------------------------------------------

constexpr int kKilledLines = 300;

TEST_F(Robustness, ALoadKilledMidwayLeavesTheDatabaseAsItWas) {
  SKIP_ON_SERVER_FILE_ONLY("a load's uncommitted pages in the file's write-ahead log");
  prepare(kKilledLines);
  KillDictionary();
  closeThreadDatabases();
  const fs::path marker = receiver / "loading";
  Helper helper = Helper::start("ExchangeHelper.DISABLED_Run", "load-and-wait", receiver, file);
  ASSERT_TRUE(helper.waitFor(marker));
  // The helper has added the document and half its lines, more than its
  // small page cache holds, so that uncommitted pages are in the file, and
  // waits.
  EXPECT_GT(fs::file_size(receiver / "work.db-wal"), 50000u);
  helper.kill();

  InitDictionary();
  EXPECT_EQ(snapshot(), before);
  // And the database takes the same file whole afterwards.
  Long number = load();
  EXPECT_EQ(linesOf(number).size(), size_t(kKilledLines));
}

TEST(ExchangeHelper, DISABLED_Run) {
  fs::current_path(Helper::folder());
  InstallThreadDictionary();
  PassThreadOne();
  InitDictionary();
  SaveFileName = Helper::argument();
  // A cache of a few pages: the load's pages go to the file long before it
  // could commit.
  ASSERT_EQ(Shet().file().database()->exec("PRAGMA cache_size=8"), 0);
  const int64_t records = ScanShetFile().records;
  int64_t steps = 0;
  LoadShetFile({}, [&] {
    // Halfway through the lines: the document and many lines are written.
    if (++steps == records * 2 + records / 2) {
      std::ofstream(fs::path(Helper::folder()) / "loading") << "waiting";
      std::this_thread::sleep_for(std::chrono::minutes(1));
    }
  });
}

}  // namespace

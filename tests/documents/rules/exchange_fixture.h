#pragma once
// Two scratch databases, a sender's and a receiver's, each in a folder of
// its own (the database lives in the current folder; on a server, each
// folder has a database of its own), and the documents and directory
// entries of an exchange made through the program's own access objects.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/program_state.h"
#include "core/save_transfer.h"
#include "core/tables.h"
#include "documents/rules/exchange_loader.h"
#include "documents/rules/exchange_writer.h"
#include "documents/rules/line_arithmetic.h"
#include "platform/store/record_image.h"
#include "tests/core/tables_fixture.h"

class ExchangeTest : public TablesTest {
 protected:
  void SetUp() override {
    TablesTest::SetUp();
    sender = folder_ / "sender";
    receiver = folder_ / "receiver";
    file = (folder_ / "00017-05.nkl").string();
    useDatabase(sender);
  }
  void TearDown() override {
    std::filesystem::current_path(folder_);
    TablesTest::TearDown();
  }

  // Makes the database in `dir` this thread's, with a settings variant
  // whose "no person" is `noPerson` (and price places `setPrice`).
  void useDatabase(const std::filesystem::path& dir, Long noPerson = 0, Byte setPrice = 2) {
    KillDictionary();
    closeThreadDatabases();
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    // On a server, each folder's database is one of its own.
    if (serverEngine()) {
      auto [database, fresh] = databases_.try_emplace(dir);
      if (fresh) database->second = testServer().freshDatabase();
      useServerStore(database->second);
    }
    InitDictionary();
    auto& set = ::SetUp();
    set.clear();
    set.rec.CURRENTX = 1;
    const bool existing = set.tryFetch(SET::BY_CURRENT) == Status::Ok;
    if (!existing) {
      set.clear();
      set.rec.CURRENTX = 1;
      set.rec.NAME = "Основной";
      ASSERT_EQ(set.primeRecord(/*keepBuffer=*/true), Status::Ok);
    }
    set.rec.LNOPRINT = noPerson;
    set.rec.SETPRICE = setPrice;
    ASSERT_EQ(existing ? set.tryUpdate() : set.tryInsert(), Status::Ok);
  }

  // Entries through the access objects, and reading back: public, for the
  // tables of cases to use.
 public:
  template <class R>
  static Long add(Table<R>& table, const R& rec) {
    table.rec = rec;
    EXPECT_EQ(table.primeRecord(/*keepBuffer=*/true), Status::Ok) << table.desc().label;
    if (table.primed()) {
      EXPECT_EQ(table.tryInsert(), Status::Ok);
    }
    return Long(fieldDecimal(&table.rec, table.desc().fields[0]).toInt());
  }

  static Long addPerson(const std::string& name) {
    LizaRecord r;
    r.NAME = name;
    return add(Liza(), r);
  }

  static ClientsRecord client(const std::string& pay, const std::string& inn) {
    ClientsRecord r;
    r.PAY = pay;
    r.INN = inn;
    return r;
  }

  // A document of the sender's whose lines are added by addLine; its
  // totals are worked out from them by finish().
  static Long addDocument(ShetRecord doc) {
    if (doc.DATEX.isNull()) doc.DATEX = Date::fromYmd(2007, 11, 5);
    doc.YEAR = doc.DATEX.year();
    if (!doc.ACTIONX) doc.ACTIONX = 1;
    return add(Shet(), doc);
  }
  static void addLine(Long document, SpisokRecord line) {
    line.NUMBER = document;
    if (!line.CALC) line.CALC = 2;
    CalcSpisok(line, ::SetUp().rec, 1, 1);
    Spisok().rec = line;
    ASSERT_EQ(Spisok().primeRecord(/*keepBuffer=*/true), Status::Ok);
    Spisok().rec.NPP = line.NPP ? line.NPP : Spisok().rec.NPP;
    ASSERT_EQ(Spisok().tryInsert(), Status::Ok);
  }
  // Counts the document's totals from its lines, as the document form does.
  static void finish(Long document) {
    auto& shet = Shet();
    shet.clear();
    shet.rec.NUMBER = document;
    ASSERT_EQ(shet.tryFetch(SHE::BY_NUMBER), Status::Ok);
    SumNDS(shet.rec, {}, 1);
    for (const SpisokRecord& l : linesOf(document)) SumNDS(shet.rec, l, 2);
    ASSERT_EQ(shet.tryUpdate(), Status::Ok);
  }

  static std::vector<SpisokRecord> linesOf(Long document) {
    std::vector<SpisokRecord> lines;
    auto& spisok = Spisok();
    TableFile& f = spisok.file();
    f.setOrder(SPI::BY_NUMBER);
    spisok.clear();
    spisok.rec.NUMBER = document;
    f.setRange(1);
    while (f.next() == Status::Ok) lines.push_back(spisok.rec);
    return lines;
  }

  template <class R>
  static std::vector<R> all(Table<R>& table) {
    std::vector<R> records;
    TableFile& f = table.file();
    f.setOrder(-1);
    while (f.next() == Status::Ok) records.push_back(table.rec);
    return records;
  }

  template <class R>
  static R byNumber(Table<R>& table, Long number) {
    table.clear();
    setFieldDecimal(&table.rec, table.desc().fields[0], number);
    EXPECT_EQ(table.tryFetch(0), Status::Ok) << table.desc().label << " " << number;
    return table.rec;
  }

  // Every record of the tables an exchange touches, as bytes: two equal
  // snapshots are two equal databases.
  static std::string snapshot() {
    std::string s;
    for (TableObject* t : {static_cast<TableObject*>(&Shet()), static_cast<TableObject*>(&Spisok()),
                           static_cast<TableObject*>(&Liza()), static_cast<TableObject*>(&Clients()),
                           static_cast<TableObject*>(&Vid()), static_cast<TableObject*>(&CVid()),
                           static_cast<TableObject*>(&Tovar()), static_cast<TableObject*>(&Made()),
                           static_cast<TableObject*>(&TVid()), static_cast<TableObject*>(&Sclad()),
                           static_cast<TableObject*>(&Ediniza()), static_cast<TableObject*>(&Garant())}) {
      TableFile& f = t->file();
      f.setOrder(-1);
      s += std::string(t->desc().label) + ":";
      while (f.next() == Status::Ok) s += *packRecord(t->desc(), t->record());
    }
    return s;
  }

 protected:
  // Writes the document numbered `document` of this database into `file`.
  void write(Long document, const std::string& password = {}) {
    Shet().clear();
    Shet().rec.NUMBER = document;
    ASSERT_EQ(Shet().tryFetch(SHE::BY_NUMBER), Status::Ok);
    SaveFileError e = WriteShetFileAt(file, password);
    ASSERT_FALSE(e) << e.text;
  }

  // Loads `file` into this database; the new document's number.
  Long load(ShetLoadOptions options = {}, ShetLoadOutcome expected = ShetLoadOutcome::Loaded) {
    SaveFileName = file;
    Long number = 0;
    EXPECT_EQ(LoadShetFile(options, {}, &number), expected);
    return number;
  }

  std::filesystem::path sender, receiver;
  std::string file;

 private:
  std::map<std::filesystem::path, ServerAddress> databases_;  // on a server, each folder's
};

// Gives every field of a record a value of its own (texts to their full
// width, Cyrillic included; decimals to their full digits), so that a
// field dropped, cut or moved shows.
inline void FillEveryField(void* record, const TableDesc& table, int seed) {
  static const std::string kLetters = "АБВГДЕЖЗИКЛМНОПРСТУФХЦЧШЩЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя";
  for (size_t i = 0; i < table.fields.size(); ++i) {
    const FieldDesc& f = table.fields[i];
    const int v = seed * 100 + int(i) + 1;
    switch (f.type) {
      case FieldType::Text: {
        std::string text = std::string(f.name) + "-" + std::to_string(v) + " ";
        for (size_t n = 0; utf8Length(text) < size_t(f.width); ++n)
          text += std::string(utf8Left(std::string_view(kLetters).substr((n + size_t(v)) % 60 * 2), 1));
        setFieldText(record, f, text);
        break;
      }
      case FieldType::Decimal: {
        // All the digits the field has, the last ones telling fields apart.
        Decimal::Units units = pow10Units(f.digits - 1) + v;
        setFieldDecimal(record, f, Decimal::fromUnits(v % 2 ? units : -units, f.places));
        break;
      }
      case FieldType::Real: fieldRef<Real>(record, f) = v + 0.25; break;
      case FieldType::Date: fieldRef<Date>(record, f) = Date::fromYmd(2007, 1, 1) + v; break;
      case FieldType::Time: fieldRef<Time>(record, f) = Time::fromHms(v % 24, v % 60, v % 60); break;
      default: setFieldDecimal(record, f, v % 250 + 1); break;
    }
  }
}

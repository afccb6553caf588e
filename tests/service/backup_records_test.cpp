// The records of a backup file: every field of every carried table comes
// back as it was, the rules that change a value on the way, and the older
// layout that a restore still reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <vector>

#include "core/dict/bank_directory.h"
#include "core/dict/clients.h"
#include "core/dict/goods.h"
#include "core/dict/goods_classes.h"
#include "core/dict/payments.h"
#include "core/dict/print_sets.h"
#include "core/dict/references.h"
#include "core/dict/setup.h"
#include "core/dict/stock.h"
#include "service/backup_records.h"
#include "tests/service/every_field.h"

namespace {

using backup::Decode;
using backup::Encode;

// A row of `table` through the file and back.
std::vector<char> roundTrip(const backup::CarriedTable& t, const void* row, bool directoriesOnly = false) {
  SaveRecord rec;
  SaveVariableParts parts;
  Encode(t.type, row, directoriesOnly, rec, parts);
  EXPECT_EQ(rec.FILE, t.type);
  std::vector<char> back(t.table->structSize);
  EXPECT_TRUE(Decode(t.type, rec, parts, directoriesOnly, back.data())) << t.table->label;
  return back;
}

TEST(BackupRecords, EveryFieldOfEveryCarriedTableComesBack) {
  // What the format changes on purpose: a line's unused direction is not
  // carried and its running number is given anew by the restore; a posted
  // document comes back posted with 1.
  const std::map<std::string, std::set<std::string>> changed = {
      {"Spisok", {"ACTIONX", "AUTON"}},
      {"Shet", {"SPISANO"}},
  };
  std::set<std::string> seen;
  for (const backup::CarriedTable& t : backup::CarriedTables()) {
    SCOPED_TRACE(std::string(t.table->label));
    seen.insert(std::string(t.table->label));
    std::vector<char> row(t.table->structSize);
    FillEveryField(row.data(), *t.table, t.type);
    std::vector<char> back = roundTrip(t, row.data());
    std::vector<std::string> differ = DifferentFields(row.data(), back.data(), *t.table);
    auto it = changed.find(std::string(t.table->label));
    std::set<std::string> expected = it == changed.end() ? std::set<std::string>{} : it->second;
    EXPECT_EQ(std::set<std::string>(differ.begin(), differ.end()), expected);
  }
  EXPECT_EQ(seen.size(), 28u) << "the carried tables";
  EXPECT_FALSE(seen.count("CodKBK"));
  EXPECT_FALSE(seen.count("RTest"));
}

// Every field at the ends of what it holds: the largest and the smallest
// number of each width, the first and the last date, a REAL just short of
// what the program takes in. What the save writes, the restore takes back
// as it was.
void fillAtBounds(void* row, const TableDesc& table, bool largest) {
  FillEveryField(row, table, 3);
  for (const FieldDesc& f : table.fields) {
    switch (f.type) {
      case FieldType::Byte: fieldRef<Byte>(row, f) = largest ? 255 : 0; break;
      case FieldType::Short: fieldRef<Short>(row, f) = largest ? INT16_MAX : INT16_MIN; break;
      case FieldType::Long: fieldRef<Long>(row, f) = largest ? INT32_MAX : INT32_MIN; break;
      case FieldType::Date:
        fieldRef<Date>(row, f) = largest ? Date::fromYmd(9999, 12, 31) : Date::fromYmd(1801, 1, 1);
        break;
      case FieldType::Time: fieldRef<Time>(row, f) = Time(largest ? Time::kPerDay : 1); break;
      case FieldType::Real: fieldRef<Real>(row, f) = largest ? 9.999999e24 : -9.999999e24; break;
      case FieldType::Decimal:
        fieldRef<Decimal::Units>(row, f) = (pow10Units(f.digits) - 1) * (largest ? 1 : -1);
        break;
      default: break;
    }
  }
}

TEST(BackupRecords, EveryFieldAtTheEndsOfItsRangeComesBack) {
  const std::map<std::string, std::set<std::string>> changed = {
      {"Spisok", {"ACTIONX", "AUTON"}},
      {"Shet", {"SPISANO"}},
  };
  for (bool largest : {true, false}) {
    for (const backup::CarriedTable& t : backup::CarriedTables()) {
      SCOPED_TRACE(std::string(t.table->label) + (largest ? " largest" : " smallest"));
      std::vector<char> row(t.table->structSize);
      fillAtBounds(row.data(), *t.table, largest);
      SaveRecord rec;
      SaveVariableParts parts;
      ASSERT_TRUE(Encode(t.type, row.data(), false, rec, parts));
      std::vector<char> back(t.table->structSize);
      ASSERT_TRUE(Decode(t.type, rec, parts, false, back.data()));
      std::vector<std::string> differ = DifferentFields(row.data(), back.data(), *t.table);
      // A field not carried comes back cleared: as it was where it was 0.
      std::set<std::string> expected;
      if (auto it = changed.find(std::string(t.table->label)); it != changed.end())
        for (const std::string& f : it->second)
          if (!fieldIsZero(row.data(), *t.table->field(f))) expected.insert(f);
      EXPECT_EQ(std::set<std::string>(differ.begin(), differ.end()), expected);
    }
  }
}

// A row holding what its restore would refuse is not written: the field
// is named, so that the save can say which row stopped it.
TEST(BackupRecords, ARowTheRestoreWouldRefuseIsNotWritten) {
  for (const backup::CarriedTable& t : backup::CarriedTables()) {
    for (const FieldDesc& f : t.table->fields) {
      std::vector<std::function<void(void*)>> spoils;
      if (f.type == FieldType::Real)
        spoils = {[&](void* r) { fieldRef<Real>(r, f) = 1e25; },
                  [&](void* r) { fieldRef<Real>(r, f) = -std::numeric_limits<double>::infinity(); }};
      if (f.type == FieldType::Date)
        spoils = {[&](void* r) { fieldRef<Date>(r, f) = Date::fromYmd(1800, 12, 31); },
                  [&](void* r) { fieldRef<Date>(r, f) = Date::fromYmd(10000, 1, 1); }};
      if (f.type == FieldType::Time)
        spoils = {[&](void* r) { fieldRef<Time>(r, f) = Time(Time::kPerDay + 1); }};
      for (const auto& spoil : spoils) {
        SCOPED_TRACE(std::string(t.table->label) + "." + std::string(f.name));
        std::vector<char> row(t.table->structSize);
        fillAtBounds(row.data(), *t.table, true);
        spoil(row.data());
        SaveRecord rec;
        SaveVariableParts parts;
        const FieldDesc* refused = nullptr;
        EXPECT_FALSE(Encode(t.type, row.data(), false, rec, parts, &refused));
        EXPECT_EQ(refused, &f);
      }
    }
  }
}

TEST(BackupRecords, FileOrderAndTheOptionsOfEachType) {
  std::vector<int> order;
  std::vector<int> documents, bik;
  for (const backup::CarriedTable& t : backup::CarriedTables()) {
    order.push_back(t.type);
    if (t.documents) documents.push_back(t.type);
    if (t.bik) bik.push_back(t.type);
  }
  EXPECT_EQ(order, (std::vector<int>{1,  2,  3,  4,  5,  6,  8,  9,  12, 15, 17, 19, 20, 21,
                                     22, 23, 24, 25, 28, 29, 30, 36, 37, 38, 39, 40, 42, 43}));
  EXPECT_EQ(documents, (std::vector<int>{19, 20, 21, 22, 36, 37}));
  EXPECT_EQ(bik, (std::vector<int>{42, 43}));
  for (int type : {7, 10, 26, 41, 44, 45, 100, 106, 255})
    EXPECT_EQ(backup::CarriedType(Byte(type)), nullptr) << type;
}

// A row goes into the file when it meets its type's rule (a name, a number
// and a date) or holds any value beside its number and priority; one that
// holds nothing else is left to the saver, which keeps it only when another
// row names it.
TEST(BackupRecords, ARowIsWrittenWhenItHoldsAnythingBesideItsNumberAndPriority) {
  ScladRecord named, unnamed, numbered;
  named.NAME = "Склад";
  numbered.NUMBER = 12;
  numbered.PRIORITET = 3;
  EdinizaRecord shortName, fullName;
  shortName.NUMBER = fullName.NUMBER = 1;
  shortName.NAME = "шт";
  fullName.FULLNAME = "Штука";
  PackagingRecord packed, noGoods, nothing;
  packed.TOVAR = 3;
  packed.EDINIZA = noGoods.EDINIZA = 4;
  PlatRecord order, noNumber, noDate;
  order.NUMBER = noDate.NUMBER = 5;
  order.DATEX = noNumber.DATEX = Date::fromYmd(2007, 3, 5);
  ClientsRecord client, nameless, shortNamed;
  client.PAY = "ООО Ромашка";
  nameless.NOMER = shortNamed.NOMER = 7;
  shortNamed.NAME = "Ромашка";
  TovarRecord stock;
  stock.NUMBER = 8;
  stock.KOLVO = Decimal(40);
  SetUpRecord setUp;
  NaborRecord set;
  struct Case {
    const char* what;
    Byte type;
    const void* row;
    bool written;
  } cases[] = {
      {"a named warehouse", 1, &named, true},
      {"an empty warehouse", 1, &unnamed, false},
      {"a warehouse's number and priority", 1, &numbered, false},
      {"a unit's short name", 4, &shortName, true},
      {"a unit's full name", 4, &fullName, true},
      {"a packaging", 9, &packed, true},
      {"a packaging of no goods item", 9, &noGoods, true},
      {"an empty packaging", 9, &nothing, false},
      {"a payment order", 19, &order, true},
      {"a payment order's date", 19, &noNumber, true},
      {"a payment order's number", 19, &noDate, false},
      {"a counterparty", 23, &client, true},
      {"a counterparty's number", 23, &nameless, false},
      {"a counterparty's short name", 23, &shortNamed, true},
      {"a goods item's stock", 25, &stock, true},
      {"an empty settings variant", 24, &setUp, true},
      {"an empty print set", 38, &set, true},
  };
  for (const Case& c : cases) EXPECT_EQ(backup::Written(c.type, c.row), c.written) << c.what;
}

TEST(BackupRecords, APriorityOfNoughtComesBackAsTheNumberWhereTheListOrdersByIt) {
  ScladRecord sclad;
  sclad.NUMBER = 12;
  sclad.NAME = "Склад";
  NaborRecord nabor;
  nabor.NUMBER = 12;
  nabor.NAME = "Набор";
  GarantRecord garant;
  garant.NUMBER = 7;
  garant.NAME = "Год";
  auto back = [](Byte type, const void* row) { return roundTrip(*backup::CarriedType(type), row); };
  EXPECT_EQ(reinterpret_cast<const ScladRecord*>(back(1, &sclad).data())->PRIORITET, 12);
  EXPECT_EQ(reinterpret_cast<const NaborRecord*>(back(38, &nabor).data())->PRIORITET, 0);
  EXPECT_EQ(reinterpret_cast<const GarantRecord*>(back(8, &garant).data())->PRIORITET, 7);
}

TEST(BackupRecords, ValuesTheFormatChangesOnTheWay) {
  ShetRecord doc;
  doc.NUMBER = 4;
  doc.SPISANO = 2;
  SaveRecord rec;
  SaveVariableParts parts;
  Encode(21, &doc, false, rec, parts);
  EXPECT_EQ(rec.BYTE_13, 1);
  ShetRecord docBack;
  ASSERT_TRUE(Decode(21, rec, parts, false, &docBack));
  EXPECT_EQ(docBack.SPISANO, 1);

  SetUpRecord setUp;
  setUp.VID = 7;
  Encode(24, &setUp, false, rec, parts);
  EXPECT_EQ(rec.REAL_01, 7.0);
  EXPECT_EQ(rec.REAL_02, 18.0);
  EXPECT_EQ(rec.STRING40_04, "в т.ч. НДС");
  rec.REAL_01 = 7.9;
  SetUpRecord setUpBack;
  ASSERT_TRUE(Decode(24, rec, parts, false, &setUpBack));
  EXPECT_EQ(setUpBack.VID, 7);

  NamePriceRecord set;
  set.NAME = "Набор";
  set.ZL1 = "15";
  Encode(29, &set, false, rec, parts);
  EXPECT_EQ(rec.LONG_03, 15);
  // A file of the older layout carries the number only.
  SaveRecord older{};
  older.FILE = 29;
  older.LONG_01 = 3;
  older.LONG_03 = 15;
  older.STRING40_01 = "Набор";
  NamePriceRecord setBack;
  ASSERT_TRUE(Decode(29, older, SaveVariableParts{}, false, &setBack));
  EXPECT_EQ(setBack.ZL1, "15");
  set.ZL1 = "";
  Encode(29, &set, false, rec, parts);
  ASSERT_TRUE(Decode(29, rec, parts, false, &setBack));
  EXPECT_TRUE(setBack.ZL1.isBlank()) << "a blank stays blank in our own files";

  ClientsRecord nameless;
  nameless.PAY = "Общество с ограниченной ответственностью \"Ромашка\" и партнеры";
  Encode(23, &nameless, false, rec, parts);
  ClientsRecord clientBack;
  ASSERT_TRUE(Decode(23, rec, parts, false, &clientBack));
  EXPECT_EQ(clientBack.NAME, "Общество с ограниченной ответственностью");

  ShetRecord through;
  through.NUMBER = 5;
  through.CH_KOGO = std::string(50, 'x') + " водитель Петров";
  Encode(21, &through, false, rec, parts);
  EXPECT_EQ(rec.STRING40_02.str(), std::string(40, 'x'));
  ASSERT_TRUE(Decode(21, rec, parts, false, &docBack));
  EXPECT_EQ(docBack.CH_KOGO.str(), through.CH_KOGO.str()) << "ours carry the whole text";
  rec.STRING120_11 = "";
  ASSERT_TRUE(Decode(21, rec, parts, false, &docBack));
  EXPECT_EQ(docBack.CH_KOGO.str(), std::string(40, 'x')) << "older files, the first 40 characters";
}

TEST(BackupRecords, DirectoriesOnlyLeaveTheGoodsWithoutStock) {
  TovarRecord goods;
  FillEveryField(&goods, TovarTable, 1);
  SaveRecord rec;
  SaveVariableParts parts;
  Encode(25, &goods, true, rec, parts);
  EXPECT_EQ(rec.REAL_15, 0.0);
  EXPECT_EQ(rec.REAL_16, 0.0);
  Encode(25, &goods, false, rec, parts);
  TovarRecord back;
  ASSERT_TRUE(Decode(25, rec, parts, true, &back));
  EXPECT_EQ(Decimal(back.KOLVO), Decimal(0));
  EXPECT_EQ(Decimal(back.REZERV), Decimal(0));
  EXPECT_EQ(back.NAME.str(), goods.NAME.str());
}

TEST(BackupRecords, RemarksComeBackFromTheLongText) {
  for (Byte type : {15, 25, 36, 37}) {
    SCOPED_TRACE(int(type));
    SaveRecord rec{};
    rec.FILE = type;
    rec.LONG_01 = 1;
    rec.STRING120_01 = "Имя";
    rec.STRING120_02 = "Примечание второй копии";
    std::vector<char> row(backup::CarriedType(type)->table->structSize);
    SaveVariableParts parts;
    ASSERT_TRUE(Decode(type, rec, parts, false, row.data()));
    const TableDesc& table = *backup::CarriedType(type)->table;
    auto remark = [&] {
      for (const FieldDesc& f : table.fields)
        if (f.name == "REMARK")
          return std::string(clipBlanks(std::string_view(row.data() + f.offset, size_t(f.width))));
      return std::string("?");
    };
    EXPECT_EQ(remark(), "");
    parts.MEMO_01 = "Примечание";
    ASSERT_TRUE(Decode(type, rec, parts, false, row.data()));
    EXPECT_EQ(fromCp1251(remark()), "Примечание");
  }
}

TEST(BackupRecords, TheOlderLayoutIsRebuiltFromItsPieces) {
  // Cash order: the basis in two halves, joined by a blank without the mark.
  SaveRecord kass{};
  kass.FILE = 20;
  kass.LONG_01 = 1;
  kass.STRING120_01 = "Оплата";
  kass.STRING120_02 = "по счету";
  KassRecord k;
  ASSERT_TRUE(Decode(20, kass, {}, false, &k));
  EXPECT_EQ(k.OSNOVA_1, "Оплата по счету");
  kass.BYTE_44 = 1;
  ASSERT_TRUE(Decode(20, kass, {}, false, &k));
  EXPECT_EQ(k.OSNOVA_1, "Оплата");

  // Counterparty: the percent in hundredths, the names and texts in pieces.
  SaveRecord cli{};
  cli.FILE = 23;
  cli.LONG_09 = 1250;
  cli.STRING250_01 = "ООО";
  cli.STRING40_03 = "Ромашка";
  cli.STRING120_05 = "Сбербанк";
  cli.STRING40_06 = "России";
  cli.STRING120_01 = std::string(60, 'g') + "ignored";
  SaveVariableParts memo;
  memo.MEMO_01 = "Заметка" + std::string(353, ' ') + std::string(60, 'h') + "Паспорт 1234";
  ClientsRecord c;
  ASSERT_TRUE(Decode(23, cli, memo, false, &c));
  EXPECT_EQ(Decimal(c.PROCENT), *Decimal::parse("12.50"));
  EXPECT_EQ(c.PAY, "ООО Ромашка");
  EXPECT_EQ(c.NAME, "ООО Ромашка");
  EXPECT_EQ(c.BANK, "Сбербанк России");
  EXPECT_EQ(c.REMARK, "Заметка");
  EXPECT_EQ(c.PASPORT, "Паспорт 1234");
  EXPECT_EQ(c.GRUZ.str(), std::string(60, 'g') + std::string(60, 'h'));

  // Payment order: the remark, purpose and tax code in the long texts.
  SaveRecord pla{};
  pla.FILE = 19;
  SaveVariableParts texts;
  texts.MEMO_01 = "Примечание";
  texts.MEMO_02 = "Назначение" + std::string(789, ' ') + "КБК";
  PlatRecord p;
  ASSERT_TRUE(Decode(19, pla, texts, false, &p));
  EXPECT_EQ(p.REMARK, "Примечание");
  EXPECT_EQ(p.NP, "Назначение");
  EXPECT_EQ(p.CODNU, "КБК");

  // A person's passport in two halves when the whole is missing.
  SaveRecord liz{};
  liz.FILE = 17;
  liz.STRING40_01 = "Паспорт 45 06";
  liz.STRING40_02 = "выдан ОВД";
  LizaRecord l;
  ASSERT_TRUE(Decode(17, liz, {}, false, &l));
  EXPECT_EQ(l.PASPORT, "Паспорт 45 06 выдан ОВД");

  // Stock document: the remark from the long text without the mark.
  SaveRecord she{};
  she.FILE = 21;
  she.STRING120_05 = "новое";
  SaveVariableParts remark;
  remark.MEMO_01 = "старое";
  ShetRecord s;
  ASSERT_TRUE(Decode(21, she, remark, false, &s));
  EXPECT_EQ(s.REMARK, "старое");
  she.BYTE_44 = 2;  // any mark counts for a stock document
  ASSERT_TRUE(Decode(21, she, remark, false, &s));
  EXPECT_EQ(s.REMARK, "новое");
}

TEST(BackupRecords, ANumberBeyondItsFieldIsRefused) {
  SaveRecord rec{};
  rec.FILE = 9;
  rec.LONG_01 = 1;
  rec.LONG_02 = 1;
  rec.REAL_01 = 1e20;  // PAC:COEFF has 12 digits
  PackagingRecord p;
  EXPECT_FALSE(Decode(9, rec, {}, false, &p));
}

TEST(BackupRecords, TheHeaderSaysWhatWroteTheFile) {
  SaveRecord rec;
  SaveVariableParts parts;
  backup::EncodeHeader({"Tallixor " + backup::StorageKindText(1), Date::fromYmd(2007, 11, 22),
                        Date::fromYmd(2007, 3, 5), Time::fromHms(14, 30, 5)},
                       rec, parts);
  EXPECT_EQ(rec.FILE, 45);
  EXPECT_EQ(rec.LONG_01, -137);
  EXPECT_EQ(rec.STRING40_01, "Tallixor Standart");
  backup::HeaderInfo h;
  ASSERT_TRUE(backup::DecodeHeader(rec, h));
  EXPECT_EQ(h.worked, Date::fromYmd(2007, 3, 5));
  EXPECT_EQ(h.at, Time::fromHms(14, 30, 5));
  rec.LONG_01 = 0;
  EXPECT_FALSE(backup::DecodeHeader(rec, h));
  EXPECT_EQ(backup::StorageKindText(2), "Pervasive.SQL");
  EXPECT_EQ(backup::StorageKindText(3), "dBase III");
  EXPECT_EQ(backup::StorageKindText(4), "Microsoft.SQL");
  EXPECT_EQ(backup::StorageKindText(9), "???");
}

}  // namespace

// The exchange format beyond what a round trip shows: long texts rebuilt
// from their split copies in files without full texts, records read in any
// order with backup records among them, and a counterparty of such a file
// matched on the start of its name.
#include <algorithm>
#include <random>

#include "tests/documents/rules/exchange_fixture.h"

namespace {

using namespace exchange;

// Every record of a Save file, with its long texts.
struct Stored {
  SaveRecord rec;
  SaveVariableParts parts;
};

std::vector<Stored> readAll(const std::string& path) {
  std::vector<Stored> records;
  SaveFileName = path;
  SaveIn in;
  EXPECT_TRUE(in.open());
  while (in.next()) records.push_back({Save().rec, SaveParts()});
  EXPECT_TRUE(in.ok());
  return records;
}

void writeAll(const std::string& path, const std::vector<Stored>& records) {
  SaveFileName = path;
  SaveOut out;
  ASSERT_TRUE(out.create());
  for (const Stored& s : records) {
    Save().rec = s.rec;
    SaveParts() = s.parts;
    ASSERT_TRUE(out.add());
  }
  ASSERT_TRUE(out.commit());
}

std::string repeat(const std::string& part, size_t chars) {
  std::string s;
  while (utf8Length(s) < chars) s += part;
  return std::string(utf8Left(s, chars));
}

// What a writer without full texts put into a client record: the wide
// fields hold only their start, the rest is in the split copies.
void withoutFullTexts(SaveRecord& rec) {
  rec.BYTE_44 = 0;
  rec.STRING250_01.setBytes(rec.STRING250_01.bytes().substr(0, 40));
  for (Text<120>* wide : {&rec.STRING120_03, &rec.STRING120_04, &rec.STRING120_05})
    wide->setBytes(wide->bytes().substr(0, 40));
}

// Characters `from` … `from + n` of a text, without trailing blanks.
std::string chars(const std::string& s, size_t from, size_t n) {
  return std::string(clipBlanks(utf8Left(std::string_view(s).substr(utf8Left(s, from).size()), n)));
}

TEST(ExchangeFormat, RecordsWithoutFullTextsAreRebuiltFromTheirSplitCopies) {
  ClientEntry e;
  const std::string name = repeat("Общество с ограниченной ответственностью ", 120);
  e.client.PAY = name;
  e.client.BANK = repeat("Банк ", 120);
  e.client.GRUZ = repeat("Грузополучатель ", 120);
  e.client.REMARK = repeat("Примечание ", 120);
  e.client.PASPORT = repeat("Паспорт ", 120);
  e.persons[0].present = true;
  e.persons[0].rec.NAME = "Иванов";
  e.persons[0].rec.PASPORT = repeat("Серия номер ", 120);
  e.persons[0].rec.INN = "12345678901234567890";
  e.persons[1].present = false;
  SaveRecord rec;
  SaveVariableParts parts;
  Encode(kClient, e, rec, parts);
  EXPECT_EQ(rec.BYTE_44, 1);
  EXPECT_EQ(rec.LONG_08, kAbsent);

  ClientEntry full;
  ASSERT_TRUE(Decode(rec, parts, full));
  EXPECT_EQ(full.client.PAY.str(), name);
  EXPECT_EQ(full.persons[0].rec.INN, "12345678901234567890");
  EXPECT_FALSE(full.persons[1].present);

  withoutFullTexts(rec);
  ClientEntry old;
  ASSERT_TRUE(Decode(rec, parts, old));
  EXPECT_FALSE(old.fullText);
  const std::string bank = e.client.BANK.str(), gruz = e.client.GRUZ.str();
  EXPECT_EQ(old.client.PAY.str(), chars(name, 0, 40) + " " + chars(name, 40, 40) + " " + chars(name, 80, 40));
  EXPECT_EQ(old.client.BANK.str(), chars(bank, 0, 40) + " " + chars(bank, 40, 40));
  EXPECT_EQ(old.client.GRUZ.str(), chars(chars(gruz, 0, 60) + " " + chars(gruz, 60, 60), 0, 120));
  EXPECT_EQ(old.client.REMARK, e.client.REMARK);
  EXPECT_EQ(old.client.PASPORT.str(), chars(e.client.PASPORT.str(), 0, 80));
  const std::string passport = e.persons[0].rec.PASPORT.str();
  EXPECT_EQ(old.persons[0].rec.PASPORT.str(), chars(passport, 0, 40) + " " + chars(passport, 40, 40));

  DocumentEntry d;
  d.doc.REMARK = "Примечание к документу";
  Encode(d, rec, parts);
  rec.BYTE_44 = 0;
  rec.STRING120_05 = "";
  DocumentEntry oldDoc;
  ASSERT_TRUE(Decode(rec, parts, oldDoc));
  EXPECT_EQ(oldDoc.doc.REMARK, "Примечание к документу") << "from the long text";
}

TEST(ExchangeFormat, NumbersThatDoNotFitTheirFieldsAreRefused) {
  LineEntry e;
  SaveRecord rec;
  SaveVariableParts parts;
  Encode(e, rec, parts);
  for (double bad : {1e13, -1e13, std::nan(""), HUGE_VAL}) {
    rec.REAL_01 = bad;  // the quantity, dec(15.3)
    LineEntry out;
    EXPECT_FALSE(Decode(rec, parts, out)) << bad;
  }
  rec.REAL_01 = 999999999999.999;
  LineEntry out;
  EXPECT_TRUE(Decode(rec, parts, out));
  EXPECT_EQ(Decimal(out.line.KOLVO).toString(), "999999999999.999");
}

class ExchangeFile : public ExchangeTest {
 protected:
  // A document with a counterparty, two lines and a long counterparty name.
  Long makeDocument() {
    ShetRecord d;
    ClientsRecord c = client(repeat("Товарищество на вере «Лютик и партнеры» ", 200), "7702");
    d.POTREB = add(Clients(), c);
    d.L0 = addPerson("Иванов");
    Long document = addDocument(d);
    for (int i = 1; i <= 2; ++i) {
      SpisokRecord l;
      l.NAME = "Строка " + std::to_string(i);
      l.KOLVO = i;
      l.PRICE = 100;
      addLine(document, l);
    }
    finish(document);
    return document;
  }
};

TEST_F(ExchangeFile, RecordsAreReadInAnyOrderAndBackupRecordsArePassedOver) {
  write(makeDocument());
  std::vector<Stored> records = readAll(file);
  // Lines first, the summary last, backup records in between.
  std::reverse(records.begin(), records.end());
  Stored backup;
  backup.rec.FILE = 5;
  backup.rec.LONG_01 = 99;
  records.insert(records.begin() + 1, backup);
  backup.rec.FILE = 99;
  records.push_back(backup);
  writeAll(file, records);

  useDatabase(receiver);
  ExchangeHeader header = ScanShetFile();
  EXPECT_TRUE(header.found);
  EXPECT_EQ(header.records, int64_t(records.size()));
  Long number = load();
  std::vector<SpisokRecord> lines = linesOf(number);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].NAME, "Строка 1") << "each line keeps its number";
  EXPECT_EQ(byNumber(Liza(), byNumber(Shet(), number).L0).NAME, "Иванов");
  EXPECT_NE(byNumber(Shet(), number).POTREB, 0);
}

TEST_F(ExchangeFile, AFileOfBackupRecordsHoldsNoDocument) {
  std::vector<Stored> records(3);
  for (size_t i = 0; i < records.size(); ++i) records[i].rec.FILE = Byte(i * 40);
  writeAll(file, records);
  useDatabase(receiver);
  EXPECT_FALSE(ScanShetFile().found);
}

TEST_F(ExchangeFile, ACounterpartyWithoutFullTextsIsMatchedOnTheStartOfItsName) {
  write(makeDocument());
  std::vector<Stored> records = readAll(file);
  for (Stored& s : records)
    if (s.rec.FILE == kClient) withoutFullTexts(s.rec);
  writeAll(file, records);

  useDatabase(receiver);
  // The first 20 characters and the INN are all such a file can be matched
  // on, from where its name stands in name order on.
  add(Clients(), client("Товарищество на вере «Лютик и партнеры» Ш", "0000"));
  Long same = add(Clients(), client("Товарищество на вере «Лютик и партнеры» Я", "7702"));
  Long number = load();
  EXPECT_EQ(byNumber(Shet(), number).POTREB, same);
}

}  // namespace

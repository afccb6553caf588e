// The directories as dBase IV files: the file as another program reads it,
// the way back into the directories, and files that are refused whole.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "platform/runtime/codepage.h"
#include "platform/ui/frame_backend.h"
#include "service/dbase_exchange.h"
#include "shell/open_link.h"
#include "tests/officedoc/office_fixture.h"
#include "tests/service/exchange_round_trip.h"
#include "tests/support/next_start.h"
#include "tests/support/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

std::string bytesOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

uint32_t le(const std::string& b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | uint8_t(b[at + size_t(i)]);
  return v;
}

class DbaseExchange : public RoundTripTest {
 protected:
  ScratchFolder folder{"dbase-exchange"};
  std::string file(const char* name) { return (folder.path() / name).string(); }

  std::vector<Said> importFile(ExchangeKind kind, const std::string& path, bool skip = true) {
    return runOperation([&] { ImportDbf(kind, path, skip); });
  }
  std::vector<Said> exportFile(ExchangeKind kind, const std::string& path) {
    return runOperation([&] { ExportDbf(kind, path, /*open=*/false); });
  }
  // A file of `kind`'s layout with these records, each its texts and
  // numbers by field (0-based); the other fields blank.
  using Fields = std::map<int, DbfValue>;
  void writeFile(ExchangeKind kind, const std::string& path, const std::vector<Fields>& records) {
    DbfWriter out(path, DbfLayout(kind));
    ASSERT_TRUE(out.create());
    for (const Fields& r : records) {
      std::vector<DbfValue> v(DbfLayout(kind).size());
      for (const auto& [field, value] : r) v[size_t(field)] = value;
      ASSERT_TRUE(out.append(v));
    }
    ASSERT_TRUE(out.finish());
  }
  // A file of the goods layout with these names and VAT rates.
  void writeGoods(const std::string& path, const std::vector<std::pair<std::string, std::string>>& rows) {
    std::vector<Fields> records;
    for (const auto& [name, vat] : rows) records.push_back({{0, {name, {}}}, {18, {{}, dec(vat.c_str())}}});
    writeFile(ExchangeKind::Goods, path, records);
  }
};

// The header, descriptors and records as any dBase reader finds them,
// texts in code page 1251 and numbers right-aligned in their width.
TEST_F(DbaseExchange, ExportWritesADbaseFourFileOfTheGoodsLayout) {
  addGoods([](TovarRecord& t) {
    t.NAME = "Гвозди";
    t.VALUTA = 2;
    t.PRICE = dec("1234.5");
  });
  const std::string path = file("Tovar.xls");
  EXPECT_TRUE(exportFile(ExchangeKind::Goods, path).empty());
  const std::string b = bytesOf(path);
  ASSERT_GT(b.size(), 32u);
  EXPECT_EQ(uint8_t(b[0]), 0x03);
  EXPECT_EQ(le(b, 4, 4), 1u);
  const uint32_t headerLength = le(b, 8, 2), recordLength = le(b, 10, 2);
  EXPECT_EQ(headerLength, 32u + 32u * 35u + 1u);
  EXPECT_EQ(uint8_t(b[29]), 0xC9);
  EXPECT_EQ(b.substr(32, 4), std::string("NAME"));
  EXPECT_EQ(b[32 + 11], 'C');
  EXPECT_EQ(uint8_t(b[32 + 16]), 120);
  const size_t price = 32 + 32 * 13;
  EXPECT_EQ(b.substr(price, 6), std::string("PRICE\0", 6));
  EXPECT_EQ(b[price + 11], 'N');
  EXPECT_EQ(uint8_t(b[price + 16]), 15);
  EXPECT_EQ(uint8_t(b[price + 17]), 4);
  EXPECT_EQ(b[headerLength - 1], 0x0D);
  ASSERT_EQ(b.size(), headerLength + recordLength + 1);
  EXPECT_EQ(b.back(), 0x1A);
  const std::string record = b.substr(headerLength, recordLength);
  EXPECT_EQ(record[0], ' ');
  EXPECT_EQ(record.substr(1, 6), toCp1251("Гвозди"));
  // NAME 120, SHORT 80, SCOD 20, then eight texts of 40, REMARK 120.
  const size_t priceAt = 1 + 120 + 80 + 20 + 40 * 9 + 120;
  EXPECT_EQ(record.substr(priceAt, 15), "      1234.5000");
}

TEST_F(DbaseExchange, ExportedDirectoriesComeBackEqual) {
  const Long unit = addUnit("штука", "шт");
  const Long year = addWarranty("1 год");
  const Long maker = add<MadeRecord>(Made, [](MadeRecord& m) { m.NAME = "Завод"; }).NUMBER;
  addGoods([&](TovarRecord& t) {
    t.NAME = "Молоток";
    t.ED = unit;
    t.GARANT = year;
    t.MADE = maker;
    t.LABEL = "М-1";
    t.ARTICUL = "A-100";
    t.REMARK = "Примечание";
    t.VALUTA = 2;
    t.PRICE = dec("150.1234");
    t.NDS = dec("20");
    t.BRUTTO = dec("1.250");
    t.USLUGA = 1;
    t.NGPRICE = 3;
    t.FN = 2;
    t.SNAZENK = dec("15.5");
    t.FS = 1;
    t.SCIDKA = dec("2.125");
  });
  // Currency 1: the file carries the roubles' price at the current rate.
  addCurrentRate("30.00", "2.00");
  addGoods([](TovarRecord& t) {
    t.NAME = "Болт";
    t.VALUTA = 1;
    t.PRICE = dec("10");
    t.PRICE_UE = dec("0.5");
  });
  const Long boss = addPerson("Иванов И.И.");
  const Long buyers = addKind("Покупатели");
  addClient("ООО Ромашка", [&](ClientsRecord& c) {
    c.NAME = "Ромашка";
    c.INN = "7701234567";
    c.BANK = "Банк";
    c.L0 = boss;
    c.CVID = buyers;
    c.NOSTAMP = 1;
    c.PROCENT = dec("-3.5");
  });

  for (ExchangeKind kind : {ExchangeKind::Goods, ExchangeKind::Clients}) {
    const std::string path = file(kind == ExchangeKind::Goods ? "Tovar.dbf" : "Clients.dbf");
    ASSERT_TRUE(exportFile(kind, path).empty());
    auto said = importFile(kind, path, /*skip=*/false);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].caption, "Информация");
    const std::string n = kind == ExchangeKind::Goods ? "2" : "1";
    EXPECT_EQ(said[0].text, " Всего записей в файле: " + n + "| Удалось считать записей: " + n +
                                "| Добавлено записей в БД: " + n);
  }
  // The copies come in name order: "Болт" first.
  auto g = goods();
  ASSERT_EQ(g.size(), 4u);
  const TovarRecord &was = g[0], &now = g[3];
  EXPECT_EQ(now.NAME.str(), "Молоток");
  EXPECT_EQ(now.ED, was.ED);
  EXPECT_EQ(now.GARANT, was.GARANT);
  EXPECT_EQ(now.MADE, was.MADE);
  EXPECT_EQ(now.LABEL.str(), was.LABEL.str());
  EXPECT_EQ(now.ARTICUL.str(), was.ARTICUL.str());
  EXPECT_EQ(now.REMARK.str(), was.REMARK.str());
  EXPECT_EQ(now.VALUTA, was.VALUTA);
  EXPECT_EQ(Decimal(now.PRICE), Decimal(was.PRICE));
  EXPECT_EQ(Decimal(now.NDS), Decimal(was.NDS));
  EXPECT_EQ(Decimal(now.BRUTTO), Decimal(was.BRUTTO));
  EXPECT_EQ(now.USLUGA, was.USLUGA);
  EXPECT_EQ(now.NGPRICE, was.NGPRICE);
  EXPECT_EQ(now.FN, was.FN);
  EXPECT_EQ(Decimal(now.SNAZENK), Decimal(was.SNAZENK));
  EXPECT_EQ(now.FS, was.FS);
  EXPECT_EQ(Decimal(now.SCIDKA), Decimal(was.SCIDKA));
  const TovarRecord& bolt = g[2];
  EXPECT_EQ(bolt.NAME.str(), "Болт");
  EXPECT_EQ(bolt.VALUTA, 1);
  EXPECT_EQ(Decimal(bolt.PRICE), dec("15.3"));
  EXPECT_EQ(Decimal(bolt.PRICE_UE), dec("0.5"));
  EXPECT_EQ(all(Ediniza, EDI::BY_NUMBER).size(), 1u);  // found by name, not made again

  auto c = clients();
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[1].PAY.str(), c[0].PAY.str());
  EXPECT_EQ(c[1].NAME.str(), c[0].NAME.str());
  EXPECT_EQ(c[1].INN.str(), c[0].INN.str());
  EXPECT_EQ(c[1].BANK.str(), c[0].BANK.str());
  EXPECT_EQ(c[1].L0, boss);
  EXPECT_EQ(c[1].CVID, c[0].CVID);
  EXPECT_EQ(c[1].NOSTAMP, 1);
  EXPECT_EQ(Decimal(c[1].PROCENT), dec("-3.5"));
}

// Texts as a user types them come back byte for byte: leading blanks, a
// tab, any character of code page 1251, a field filled to its last one.
TEST_F(DbaseExchange, EveryFieldComesBackEqualInAFreshDatabase) {
  roundTrip(
      ExchangeFormat::Dbf, folder.path(), ".dbf",
      [&](ExchangeKind kind, const std::string& path) {
        std::vector<Said> said = exportFile(kind, path);
        // A full name, taxpayer number or message wider than the
        // file's field is told (see below) and compared by the part
        // the file holds.
        if (kind == ExchangeKind::Clients && said.size() == 1 &&
            said[0].text.find("|| Не вместилось в поля файла ") != std::string::npos)
          said.clear();
        return said;
      },
      [&](ExchangeKind kind, const std::string& path) { return importFile(kind, path); });
}

// The file's fields of a counterparty's full name, taxpayer number and
// message are narrower than the record's: what they cannot hold is told by
// its record once the file is written. A text as wide as its field is whole.
TEST_F(DbaseExchange, TextsTheFileCannotHoldWholeAreToldByRecord) {
  addClient(repeated("Ж", 201).c_str(), [](ClientsRecord& c) {
    c.INN = "123456789012345678901";
    c.MESSAGEX = repeated("м", 41);
  });
  addClient("Короткий", [](ClientsRecord& c) { c.INN = "7701234567"; });
  addClient(repeated("Я", 200).c_str(), [](ClientsRecord& c) {
    c.INN = "12345678901234567890";
    c.MESSAGEX = repeated("м", 40);
  });
  const std::string path = file("Контрагенты.dbf");
  auto said = exportFile(ExchangeKind::Clients, path);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].caption, "Информация");
  EXPECT_EQ(said[0].text, " Записей в файле: 3|| Не вместилось в поля файла " + path +
                              ":| запись 1: «Полное наименование» длиннее 200 знаков, записаны первые 200"
                              "| запись 1: «ИНН» длиннее 20 знаков, записаны первые 20"
                              "| запись 1: «Сообщение при выборе» длиннее 40 знаков, записаны первые 40");
  std::string why;
  auto table = ReadDbf(path, why);
  ASSERT_TRUE(table) << why;
  ASSERT_EQ(table->records.size(), 3u);
  EXPECT_EQ(table->records[0].values[0], repeated("Ж", 200));
  EXPECT_EQ(table->records[2].values[0], repeated("Я", 200));
}

TEST_F(DbaseExchange, EmptyNamesArePassedOverAndCountedInTheFileOnly) {
  const std::string path = file("names.dbf");
  writeGoods(path, {{"Первый", "0"}, {"Второй", "0"}, {"", "0"}, {"Четвертый", "0"}, {"Пятый", "0"}});
  auto said = importFile(ExchangeKind::Goods, path);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].text, " Всего записей в файле: 5| Удалось считать записей: 4| Добавлено записей в БД: 4");
  EXPECT_EQ(goods().size(), 4u);
}

TEST_F(DbaseExchange, TemplateHoldsItsBlankRecords) {
  const std::string path = file("Tovar.xls");
  EXPECT_TRUE(runOperation([&] { WriteDbfTemplate(ExchangeKind::Goods, path, 1000, false); }).empty());
  const std::string b = bytesOf(path);
  ASSERT_GT(b.size(), 12u);
  EXPECT_EQ(le(b, 4, 4), 1000u);
  EXPECT_EQ(b.size(), le(b, 8, 2) + 1000u * le(b, 10, 2) + 1u);
  // Importing a template adds nothing: every name is empty.
  auto said = importFile(ExchangeKind::Goods, path);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].text,
            " Всего записей в файле: 1 000| Удалось считать записей: 0| Добавлено записей в БД: 0");
}

// A file that is no goods file, or is damaged, is refused before anything
// is written; so is one whose record cannot be stored, whole, told once its
// transaction is over: the data is free for another copy of the program
// while the user reads why.
TEST_F(DbaseExchange, ForeignOrDamagedFilesChangeNothing) {
  addGoods([](TovarRecord& t) { t.NAME = "Было"; });
  const std::string good = file("good.dbf");
  writeGoods(good, {{"Первый", "20"}, {"Второй", "10"}, {"Третий", "1000000"}});
  const std::string b = bytesOf(good);
  auto write = [&](const char* name, const std::string& bytes) {
    std::ofstream(file(name), std::ios::binary) << bytes;
    return file(name);
  };
  const std::string foreign = file("foreign.dbf");
  {
    DbfWriter out(foreign, {{"NAME", 'C', 40}, {"PRICE", 'C', 10}});
    ASSERT_TRUE(out.create());
    ASSERT_TRUE(out.append({{"Чужой", {}}, {"1", {}}}));
    ASSERT_TRUE(out.finish());
  }
  std::string badMark = b;
  badMark[le(b, 8, 2)] = 'X';
  const std::string clients = file("clients.dbf");
  {
    DbfWriter out(clients, DbfLayout(ExchangeKind::Clients));
    ASSERT_TRUE(out.create());
    ASSERT_TRUE(out.finish());
  }
  struct Case {
    std::string path, message;
  } cases[] = {
      {file("missing.dbf"), " Не удалось найти файл для загрузки данных в справочник !"},
      {write("text.dbf", "Наименование;Цена\nГвозди;10\n"),
       " Не удалось открыть файл для загрузки данных в справочник !| "
       "файл не в формате DBase"},
      {write("cut.dbf", b.substr(0, b.size() - 200)),
       " Не удалось открыть файл для загрузки данных в справочник !| "
       "файл обрезан: записей меньше, чем указано"},
      {write("mark.dbf", badMark),
       " Не удалось открыть файл для загрузки данных в справочник !| "
       "запись файла повреждена"},
      {foreign,
       " Файл " + foreign + "| не является файлом товаров и услуг в формате DBase IV: загрузка невозможна !"},
      {clients,
       " Файл " + clients + "| не является файлом товаров и услуг в формате DBase IV: загрузка невозможна !"},
      {good, " Строка 3 файла " + good +
                 ":| значение 1000000 в колонке «Ставка НДС» больше допустимого|| "
                 "Загрузка отменена, справочник оставлен без изменений !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto said = importFile(ExchangeKind::Goods, c.path);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].caption, "Ошибка");
    EXPECT_EQ(said[0].text, c.message);
    EXPECT_TRUE(said[0].dataFree);
    EXPECT_EQ(goods().size(), 1u);
  }
}

// The office takes a dBase file's character set from what it is told, not
// from the file: the file is shown with the set told, and the office told
// so reads its Cyrillic whole.
TEST_F(DbaseExchange, TheOfficeIsToldHowToReadTheWrittenFile) {
  ui::HeadlessFrameBackend desktop;
  ui::setFrameBackend(&desktop);
  addGoods([](TovarRecord& t) {
    t.NAME = "Гвозди строительные";
    t.REMARK = "Ёлочные";
  });
  const std::string path = file("Товары.xls");
  EXPECT_TRUE(runOperation([&] { ExportDbf(ExchangeKind::Goods, path, /*open=*/true); }).empty());
  const std::string blank = file("Шаблон.xls");
  EXPECT_TRUE(runOperation([&] { WriteDbfTemplate(ExchangeKind::Goods, blank, 1, /*open=*/true); }).empty());
  ui::setFrameBackend(nullptr);

  const std::vector<ui::ProgramStart> started = desktop.model().programs();
  ASSERT_EQ(started.size(), 2u);
  EXPECT_TRUE(desktop.model().urls().empty());
  EXPECT_EQ(started[1].arguments.back(), blank);
  const ui::ProgramStart& shown = started[0];
  EXPECT_EQ(shown.program, "soffice");
  ASSERT_EQ(shown.arguments.size(), 2u);
  EXPECT_EQ(shown.arguments[1], path);
  EXPECT_EQ(shown.otherwise, ComposeLink(path, kLinkFile, Date()));
  // The office's own conversion, told as the user's office is told (the
  // option goes to the shell beside the format).
  const std::string csv = convertIndependently(
      path, "'csv:Text - txt - csv (StarCalc):59,34,76' '" + shown.arguments[0] + "'", "csv");
  EXPECT_NE(csv.find("Гвозди строительные;"), std::string::npos) << csv;
  EXPECT_NE(csv.find(";Ёлочные;"), std::string::npos) << csv;
}

// An item priced in conventional units goes into the file's one price field
// in roubles at the current rate, as its card shows it, and comes back in
// units at the rate of the day it is read; without a rate it has none.
TEST_F(DbaseExchange, UnitPricesTravelAsRoublesAtTheCurrentRate) {
  const std::string inRoubles = file("roubles.dbf");
  writeFile(ExchangeKind::Goods, inRoubles,
            {{{0, {"Без курса", {}}}, {13, {{}, dec("61.2")}}, {14, {{}, dec("1")}}}});
  auto said = importFile(ExchangeKind::Goods, inRoubles);
  ASSERT_EQ(said.size(), 1u);
  ASSERT_EQ(goods().size(), 1u);
  EXPECT_EQ(Decimal(goods()[0].PRICE_UE), Decimal(0));
  EXPECT_EQ(Decimal(goods()[0].PRICE), dec("61.2"));

  addCurrentRate("30.00", "2.00");  // 30.60 roubles
  addGoods([](TovarRecord& t) {
    t.NAME = "Станок";
    t.VALUTA = 1;
    t.PRICE_UE = dec("1234.5");
  });
  const std::string exported = file("units.dbf");
  ASSERT_TRUE(exportFile(ExchangeKind::Goods, exported).empty());
  std::string why;
  auto table = ReadDbf(exported, why);
  ASSERT_TRUE(table) << why;
  ASSERT_EQ(table->records.size(), 2u);
  EXPECT_EQ(table->records[1].values[0], "Станок");
  EXPECT_EQ(table->records[1].values[13], "     37775.7000");
  ASSERT_EQ(importFile(ExchangeKind::Goods, exported, /*skip=*/false).size(), 1u);
  auto g = goods();
  ASSERT_EQ(g.size(), 4u);
  EXPECT_EQ(g[3].NAME.str(), "Станок");
  EXPECT_EQ(g[3].VALUTA, 1);
  EXPECT_EQ(Decimal(g[3].PRICE_UE), dec("1234.5"));
  // The first file read again, now that there is a rate.
  ASSERT_EQ(importFile(ExchangeKind::Goods, inRoubles, /*skip=*/false).size(), 1u);
  g = goods();
  ASSERT_EQ(g.size(), 5u);
  EXPECT_EQ(Decimal(g[4].PRICE_UE), dec("2"));
  EXPECT_EQ(Decimal(g[4].PRICE), dec("61.2"));
}

// What an import added is the directories' for good: the next start of the
// program finds every record, the references made for them too.
TEST_F(DbaseExchange, ImportedRecordsAreThereAtTheNextStart) {
  const std::string goodsFile = file("goods.dbf");
  writeFile(ExchangeKind::Goods, goodsFile,
            {{{0, {"Молоток", {}}},
              {3, {"штука", {}}},
              {4, {"Инструмент", {}}},
              {5, {"Ручной", {}}},
              {6, {"Завод", {}}}},
             {{0, {"Клещи", {}}}, {3, {"штука", {}}}},
             {{0, {"Пила", {}}}, {3, {"коробка", {}}}}});
  const std::string clientsFile = file("clients.dbf");
  writeFile(ExchangeKind::Clients, clientsFile,
            {{{0, {"ООО Ромашка", {}}}, {23, {"Покупатели", {}}}}, {{0, {"ИП Кузнецов", {}}}}});
  ASSERT_EQ(importFile(ExchangeKind::Goods, goodsFile).size(), 1u);
  ASSERT_EQ(importFile(ExchangeKind::Clients, clientsFile).size(), 1u);

  EXPECT_EQ(RecordsAtNextStart(ProcedureTest::folder(),
                               {"Tovar", "Ediniza", "Sclad", "TVid", "Made", "Clients", "CVid"}),
            (std::map<std::string, int64_t>{{"Tovar", 3},
                                            {"Ediniza", 2},
                                            {"Sclad", 1},
                                            {"TVid", 1},
                                            {"Made", 1},
                                            {"Clients", 2},
                                            {"CVid", 1}}));
}

TEST_F(DbaseExchange, ExportOverAFileThatCannotBeRemovedWritesNothing) {
  const fs::path held = folder.path() / "held.xls";
  fs::create_directories(held / "inside");
  auto said = exportFile(ExchangeKind::Clients, held.string());
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].text, " Не удалось получить монопольный доступ к файлу шаблона !");
  EXPECT_TRUE(fs::is_directory(held / "inside"));
}

}  // namespace

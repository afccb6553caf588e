// The directories as spreadsheets through a real office: what the written
// file holds (read back without the office), the way back into the
// directories, and imports that change nothing.
#include <filesystem>
#include <mutex>

#include "service/spreadsheet_exchange.h"
#include "tests/officedoc/office_fixture.h"
#include "tests/service/exchange_fixture.h"
#include "tests/support/ods_reader.h"
#include "tests/support/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

class SpreadsheetExchange : public ExchangeTest {
 protected:
  void SetUp() override {
    ExchangeTest::SetUp();
    VantoOOClassType::SetOptions(testOfficeOptions());
    SetSpreadsheetViewer([this](ExchangeFormat, const std::string& file) {
      std::lock_guard lock(shownLock);
      shown.push_back(file);
    });
  }
  void TearDown() override {
    SetSpreadsheetViewer({});
    VantoOOClassType::SetOptions(testOfficeOptions());
    ExchangeTest::TearDown();
  }

  std::string file(const char* name) { return (folder.path() / name).string(); }

  // The cells of the file's first sheet by their address ("A1").
  static std::map<std::string, ods::Cell> sheet(const std::string& path) {
    std::map<std::string, ods::Cell> r;
    for (auto& [address, cell] : ods::cells(path)) r[address.substr(address.find('!') + 1)] = cell;
    return r;
  }

  std::vector<Said> exportFile(ExchangeFormat format, ExchangeKind kind, const std::string& path, bool rows = true) {
    return runOperation([=] { ExportSpreadsheet(format, kind, path, rows); });
  }
  std::vector<Said> importFile(ExchangeFormat format, ExchangeKind kind, const std::string& path, bool skip) {
    return runOperation([=] { ImportSpreadsheet(format, kind, path, skip); });
  }

  ScratchFolder folder{"spreadsheet-exchange"};
  std::mutex shownLock;
  std::vector<std::string> shown;
};

TEST_F(SpreadsheetExchange, GoodsGoOutAsTextsAndComeBackEqual) {
  const Long unit = addUnit("штука", "шт");
  addGoods([&](TovarRecord& t) {
    t.NAME = "Гвозди";
    t.ED = unit;
    t.VALUTA = 2;
    t.PRICE = dec("1234.5");
    t.NDS = dec("20");
    t.FN = 1;
    t.NAZENKA = dec("12.5");
    t.FS = 2;
    t.SSCIDKA = dec("3");
    t.KOLVO = dec("7.5");
  });
  addGoods([](TovarRecord& t) {
    t.NAME = "Услуга";
    t.VALUTA = 2;
  });
  // A name without the ending is stored with ".ods"; the view is asked
  // for the name as typed.
  const std::string typed = file("Tovar");
  EXPECT_TRUE(exportFile(ExchangeFormat::Ods, ExchangeKind::Goods, typed).empty());
  EXPECT_EQ(shown, std::vector<std::string>{typed});
  const std::string path = typed + ".ods";
  auto cells = sheet(path);
  EXPECT_EQ(cells["A1"].text, "Наименование товара");
  EXPECT_EQ(cells["AK1"].text, "Кол-во (остаток)");
  EXPECT_EQ(cells["A2"].text, "Гвозди");
  EXPECT_EQ(cells["D2"].text, "штука");
  EXPECT_EQ(cells["N2"].type, "string");
  EXPECT_EQ(cells["N2"].text, "1234,5000");
  EXPECT_EQ(cells["AD2"].text, "12,500000");
  EXPECT_EQ(cells["AK2"].text, "7,500");
  EXPECT_EQ(cells["A3"].text, "Услуга");
  EXPECT_EQ(cells.count("N3"), 0u);  // price 0: an empty cell
  EXPECT_EQ(ods::styles(path).begin()->second["weight"], "bold");

  auto again = importFile(ExchangeFormat::Ods, ExchangeKind::Goods, path, /*skip=*/true);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].text.rfind(" Удалось считать записей: 2| Добавлено записей в БД: 0||", 0), 0u);
  auto copies = importFile(ExchangeFormat::Ods, ExchangeKind::Goods, path, /*skip=*/false);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].text, " Удалось считать записей: 2| Добавлено записей в БД: 2");
  auto g = goods();
  ASSERT_EQ(g.size(), 4u);
  EXPECT_EQ(g[2].NAME.str(), "Гвозди");
  EXPECT_EQ(g[2].ED, unit);
  EXPECT_EQ(g[2].VALUTA, 2);
  EXPECT_EQ(Decimal(g[2].PRICE), dec("1234.5"));
  EXPECT_EQ(Decimal(g[2].NDS), dec("20"));
  EXPECT_EQ(Decimal(g[2].NAZENKA), dec("12.5"));
  EXPECT_EQ(g[2].FS, 2);
  EXPECT_EQ(Decimal(g[2].SSCIDKA), dec("3"));
  EXPECT_EQ(Decimal(g[2].KOLVO), Decimal(0));  // the stock is not read
}

TEST_F(SpreadsheetExchange, CounterpartyFlagsGoOutAsNumbers) {
  addClient("ООО Ромашка", [](ClientsRecord& c) {
    c.HOME = 1;
    c.PROCENT = dec("2.5");
  });
  const std::string path = file("Clients.ods");
  EXPECT_TRUE(exportFile(ExchangeFormat::Ods, ExchangeKind::Clients, path).empty());
  auto cells = sheet(path);
  EXPECT_EQ(cells["AQ1"].text, "Уникальный код");
  EXPECT_EQ(cells["AI2"].type, "float");
  EXPECT_EQ(cells["AI2"].value, "1");
  EXPECT_EQ(cells["AN2"].value, "2.5");
  EXPECT_EQ(cells["AQ2"].value, "1");
  EXPECT_EQ(cells.count("AM2"), 0u);
}

// A template is the heading row alone; an XLS file is the MS Excel 97 form
// of the same, which the office reads back.
TEST_F(SpreadsheetExchange, XlsFileComesBackThroughTheOffice) {
  const std::string path = file("Clients.xls");
  addClient("ООО Ромашка", [](ClientsRecord& c) { c.PASPORT = "Договор 1"; });
  EXPECT_TRUE(exportFile(ExchangeFormat::Xls, ExchangeKind::Clients, path).empty());
  std::ifstream in(path, std::ios::binary);
  char magic[4] = {};
  in.read(magic, 4);
  EXPECT_EQ(std::string(magic, 4), "\xD0\xCF\x11\xE0");  // a compound document, as MS Excel 97 writes
  auto said = importFile(ExchangeFormat::Xls, ExchangeKind::Clients, path, /*skip=*/false);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].text, " Удалось считать записей: 1| Добавлено записей в БД: 1");
  EXPECT_EQ(clients().back().PASPORT.str(), "Договор 1");

  const std::string empty = file("template.ods");
  EXPECT_TRUE(exportFile(ExchangeFormat::Ods, ExchangeKind::Goods, empty, /*rows=*/false).empty());
  auto cells = sheet(empty);
  EXPECT_EQ(cells.size(), 37u);
  EXPECT_EQ(cells.count("A2"), 0u);
}

TEST_F(SpreadsheetExchange, ImportThatCannotRunChangesNothing) {
  addGoods([](TovarRecord& t) { t.NAME = "Было"; });
  // Ten rows whose last has a price no field holds: the units made for the
  // first nine go with them.
  const std::string path = file("big.ods");
  {
    ASSERT_TRUE(runOperation([&] {
                  VantoCalcClassType calc;
                  ASSERT_EQ(calc.INIT(0), 0);
                  ASSERT_EQ(calc.NEWDOCUMENT(1), 0);
                  calc.SELECTSHEET("1");
                  for (int r = 2; r <= 10; ++r)
                    calc.WRITEROW(r, 1, "Товар " + std::to_string(r) + "\t\t\tящик", "\t", 1);
                  calc.WRITEROW(11, 1, "Десятый\t\t\t\t\t\t\t\t\t\t\t\t\t123456789012345\t2", "\t", 0);
                  EXPECT_EQ(calc.SAVE(path, 1), 0);
                  calc.CLOSEDOCUMENT();
                  calc.KILL(1);
                }).empty());
  }
  auto said = importFile(ExchangeFormat::Ods, ExchangeKind::Goods, path, true);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].caption, "Ошибка");
  EXPECT_EQ(said[0].text.rfind(" Строка 11 файла " + path + ":| значение 123456789012345", 0), 0u) << said[0].text;
  EXPECT_EQ(goods().size(), 1u);
  EXPECT_TRUE(all(Ediniza, EDI::BY_NUMBER).empty());

  EXPECT_EQ(importFile(ExchangeFormat::Ods, ExchangeKind::Goods, file("none.ods"), true)[0].text,
            " Не удалось найти файл для загрузки данных в справочник !");
  OfficeOptions missing = testOfficeOptions();
  missing.programFolder = "/nonexistent/office/program";
  VantoOOClassType::SetOptions(missing);
  EXPECT_EQ(importFile(ExchangeFormat::Ods, ExchangeKind::Goods, path, true)[0].text,
            " Не удалось запустить программу OpenOffice.org Calc !");
  EXPECT_EQ(goods().size(), 1u);
}

// An XLS file carries the document twice, in columns 13 and 31; column 31
// has the last word only when it says something.
TEST_F(SpreadsheetExchange, XlsDocumentOfColumn31WhenItHasOne) {
  struct Case {
    ExchangeFormat format;
    const char *column13, *column31, *stored;
  };
  const Case cases[] = {
      {ExchangeFormat::Xls, "Паспорт 1", "", "Паспорт 1"},
      {ExchangeFormat::Xls, "Паспорт 2", "Договор 2", "Договор 2"},
      {ExchangeFormat::Xls, "", "Договор 3", "Договор 3"},
      {ExchangeFormat::Ods, "Паспорт 4", "Договор 4", "Паспорт 4"},
  };
  for (const Case& c : cases) {
    auto r = import(ExchangeKind::Clients, c.format,
                    {row({{1, std::string("ООО ") + c.stored}, {13, c.column13}, {31, c.column31}})});
    EXPECT_EQ(r.added, 1) << c.stored;
    EXPECT_EQ(clients().back().PASPORT.str(), c.stored);
  }
}

}  // namespace

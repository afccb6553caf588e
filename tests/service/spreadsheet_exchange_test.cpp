// The directories as spreadsheets through a real office: what the written
// file holds (read back without the office), the way back into the
// directories, imports that change nothing, and what the next start of the
// program finds of an import.
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include <gtest/gtest.h>

#include "service/spreadsheet_exchange.h"
#include "tests/officedoc/office_fixture.h"
#include "tests/officedoc/recording_fake.h"
#include "tests/service/exchange_round_trip.h"
#include "tests/support/next_start.h"
#include "tests/support/ods_reader.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/xls_reader.h"

namespace fs = std::filesystem;

namespace {

class SpreadsheetExchange : public RoundTripTest {
 protected:
  void SetUp() override {
    RoundTripTest::SetUp();
    VantoOOClassType::SetOptions(testOfficeOptions());
    SetSpreadsheetViewer([this](ExchangeFormat, const std::string& file) {
      std::lock_guard lock(shownLock);
      shown.push_back(file);
    });
  }
  void TearDown() override {
    SetSpreadsheetViewer({});
    VantoOOClassType::SetOptions(testOfficeOptions());
    RoundTripTest::TearDown();
  }

  std::string file(const std::string& name) { return (files.path() / name).string(); }

  // The cells of the file's first sheet by their address ("A1").
  static std::map<std::string, ods::Cell> sheet(const std::string& path) {
    std::map<std::string, ods::Cell> r;
    for (auto& [address, cell] : ods::cells(path)) r[address.substr(address.find('!') + 1)] = cell;
    return r;
  }

  std::vector<Said> exportFile(ExchangeFormat format, ExchangeKind kind, const std::string& path,
                               bool rows = true) {
    return runOperation([=] { ExportSpreadsheet(format, kind, path, rows); });
  }
  std::vector<Said> importFile(ExchangeFormat format, ExchangeKind kind, const std::string& path, bool skip,
                               const ExchangeProgress& progress = {}) {
    return runOperation([=] { ImportSpreadsheet(format, kind, path, skip, progress); });
  }

  // The counts of `tables` that the program's next start finds.
  std::map<std::string, int64_t> atNextStart(const std::vector<std::string>& tables) {
    return RecordsAtNextStart(folder(), tables);
  }

  // A spreadsheet made by hand (through the office, not the export): the
  // records as rows from row 2 on, stored as ODS at `ods` and, when given,
  // as XLS at `xls`.
  void makeSheet(const std::vector<QUEUE::Record>& rows, const std::string& ods,
                 const std::string& xls = {}) {
    EXPECT_TRUE(runOperation([&] {
                  VantoCalcClassType calc;
                  ASSERT_EQ(calc.INIT(0), 0);
                  reaper.watch(calc.CC->dispatcher->officePid(), calc.CC->dispatcher->officePipe());
                  ASSERT_EQ(calc.NEWDOCUMENT(1), 0);
                  ASSERT_EQ(calc.SELECTSHEET("1"), 0);
                  QUEUE q;
                  for (const QUEUE::Record& r : rows) q.add(r);
                  ASSERT_EQ(calc.WRITERANGE(2, 1, q), 0);
                  EXPECT_EQ(calc.SAVE(ods, 1), 0);
                  if (!xls.empty()) {
                    EXPECT_EQ(calc.SAVEAS(xls, "MS Excel 97"), 0);
                  }
                  calc.CLOSEDOCUMENT();
                  calc.KILL(1);
                }).empty());
  }

  OfficeReaper reaper;
  ScratchFolder files{"spreadsheet-exchange"};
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
  EXPECT_EQ(atNextStart({"Tovar", "Ediniza"}),
            (std::map<std::string, int64_t>{{"Tovar", 4}, {"Ediniza", 1}}));
}

TEST_F(SpreadsheetExchange, CounterpartyFlagsGoOutAsNumbers) {
  addClient("ООО Ромашка", [](ClientsRecord& c) {
    c.ADRESS = "Москва,\tул. Ленина";
    c.FADRESS = "Тверь";
    c.HOME = 1;
    c.PROCENT = dec("2.5");
  });
  const std::string path = file("Clients.ods");
  EXPECT_TRUE(exportFile(ExchangeFormat::Ods, ExchangeKind::Clients, path).empty());
  auto cells = sheet(path);
  EXPECT_EQ(cells["J2"].text, "Москва,␉ул. Ленина");  // a tab stays in its cell, as its picture
  EXPECT_EQ(cells["K2"].text, "Тверь");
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
  EXPECT_EQ(atNextStart({"Clients"})["Clients"], 2);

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
  EXPECT_EQ(said[0].text.rfind(" Строка 11 файла " + path + ":| значение 123456789012345", 0), 0u)
      << said[0].text;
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

// A column's letters: 1 is A, 27 AA.
std::string columnLetters(int n) {
  std::string s;
  for (; n > 0; n = (n - 1) / 26) s.insert(s.begin(), char('A' + (n - 1) % 26));
  return s;
}

// The offices this process started that still run.
std::vector<int> runningOffices() {
  std::vector<int> pids;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc", ec)) {
    std::ifstream stat(e.path() / "stat");
    std::string pid, name;
    char state = 0;
    int parent = 0;
    if (stat >> pid >> name >> state >> parent && parent == getpid() && name == "(soffice.bin)")
      pids.push_back(std::stoi(pid));
  }
  return pids;
}

// An office that dies once the file is open ends the import with a message
// naming the file, and nothing is written; a failed read is no empty name.
// An office ended with the file open for editing leaves its lock file
// beside it, which refuses no later import.
TEST_F(SpreadsheetExchange, OfficeDeadOrLockFileLeftBehind) {
  const std::string path = file("Товары.ods");
  makeSheet({{ANY("Гвозди")}, {ANY("Шурупы")}}, path);
  ExchangeProgress killer;
  killer.range = [](long) {
    for (int pid : runningOffices()) ::kill(pid, SIGKILL);
  };
  auto said = importFile(ExchangeFormat::Ods, ExchangeKind::Goods, path, false, killer);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].caption, "Ошибка");
  EXPECT_EQ(said[0].text, " Не удалось прочитать файл в OpenOffice.org Calc:| " + path +
                              "|| Загрузка отменена, справочник оставлен без изменений !");
  EXPECT_TRUE(goods().empty());

  EXPECT_TRUE(runOperation([&] {
                VantoCalcClassType calc;
                ASSERT_EQ(calc.INIT(0), 0);
                reaper.watch(calc.CC->dispatcher->officePid(), calc.CC->dispatcher->officePipe());
                ASSERT_EQ(calc.OPENDOCUMENT(path, "", 1), 0);
                ::kill(calc.CC->dispatcher->officePid(), SIGKILL);
                calc.KILL(2);
              }).empty());
  ASSERT_TRUE(fs::exists(file(".~lock.Товары.ods#")));
  said = importFile(ExchangeFormat::Ods, ExchangeKind::Goods, path, false);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].text, " Удалось считать записей: 2| Добавлено записей в БД: 2");
  EXPECT_EQ(atNextStart({"Tovar"})["Tovar"], 2);
}

// An office that fails after giving the first rows: the rows read so far
// are not written either.
TEST_F(SpreadsheetExchange, OfficeFailingAfterTheFirstRowsWritesNothing) {
  const std::string path = file("Товары.xls");
  std::ofstream(path) << "xls";
  fake::Installed office;
  auto& s = *office.state;
  s.answer("createInstance(com.sun.star.frame.Desktop)", fake::Answer::object("desktop"));
  s.answer("LoadComponentFromURL", fake::Answer::object("doc"));
  s.answer("getCurrentController", fake::Answer::object("ctrl"));
  s.answer("doc.getSheets", fake::Answer::object("sheets"));
  s.answer("sheets.getByIndex", fake::Answer::object("sheet"));
  s.answer("doc.getNumberFormats", fake::Answer::object("formats"));
  s.answer("getCellRangeByPosition", fake::Answer::object("range"));
  // Every row of the first block is named; the second is not given.
  auto block = [](bool named) {
    std::vector<vantodoc::Variant> rows;
    for (int r = 0; r < 500; ++r) {
      std::vector<vantodoc::Variant> cells(34, vantodoc::Variant::str(""));
      if (named) cells[0] = vantodoc::Variant::str("Товар " + std::to_string(r + 2));
      rows.push_back(vantodoc::Variant::array(std::move(cells)));
    }
    return vantodoc::Variant::array(std::move(rows));
  };
  s.answer("range.getDataArray", fake::Answer::of(block(true)));
  s.answer("range.getDataArray", fake::Answer::fail(vantodoc::hr::ServerUnavailable));
  s.answer("range.getFormulaArray", fake::Answer::of(block(false)));
  auto said = importFile(ExchangeFormat::Xls, ExchangeKind::Goods, path, false);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].caption, "Ошибка");
  EXPECT_EQ(said[0].text, " Не удалось прочитать файл в OpenOffice.org Calc:| " + path +
                              "|| Загрузка отменена, справочник оставлен без изменений !");
  EXPECT_EQ(std::count(s.log.begin(), s.log.end(), "call range.getDataArray()"), 2);
  EXPECT_TRUE(goods().empty());
}

// The rows of a file made by hand, and the units, categories, kinds and
// makers they name, are still there when the program starts again.
TEST_F(SpreadsheetExchange, ImportedRecordsStayAfterTheProgramEnds) {
  const std::string ods = file("Товары.ods"), xls = file("Товары.xls");
  std::vector<QUEUE::Record> rows;
  for (int i = 1; i <= 3; ++i)
    rows.push_back({ANY("Товар " + std::to_string(i)), ANY(), ANY(), ANY("ящик"),
                    ANY("Склад " + std::to_string(i)), ANY("Крепеж"), ANY("Завод")});
  makeSheet(rows, ods, xls);
  const std::vector<std::string> tables = {"Tovar", "Ediniza", "Sclad", "TVid", "Made"};
  const std::pair<ExchangeFormat, std::map<std::string, int64_t>> cases[] = {
      {ExchangeFormat::Ods, {{"Tovar", 3}, {"Ediniza", 1}, {"Sclad", 3}, {"TVid", 1}, {"Made", 1}}},
      {ExchangeFormat::Xls, {{"Tovar", 6}, {"Ediniza", 1}, {"Sclad", 3}, {"TVid", 1}, {"Made", 1}}},
  };
  for (const auto& [format, expected] : cases) {
    auto said = importFile(format, ExchangeKind::Goods, format == ExchangeFormat::Ods ? ods : xls, false);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].text.rfind(" Удалось считать записей: 3| Добавлено записей в БД: 3", 0), 0u)
        << said[0].text;
    EXPECT_EQ(atNextStart(tables), expected);
  }
}

// A value holding a tab lands whole in its cell, the tab as its picture
// "␉" (the office reading an ODS file back drops a tab, and an XLS cell
// with a line break gives it back as U+0001), the columns after it where
// they belong, and comes back in its own field with the tab.
TEST_F(SpreadsheetExchange, TabInAValueStaysInItsCell) {
  const Long unit = addUnit("штука", "шт");
  addGoods([&](TovarRecord& t) {
    t.NAME = "Гвозди\tоцинкованные";
    t.ED = unit;
    t.REMARK = "Партия\t1\nи 2";
    t.VALUTA = 2;
    t.PRICE = dec("12.5");
  });
  for (ExchangeFormat format : {ExchangeFormat::Ods, ExchangeFormat::Xls}) {
    SCOPED_TRACE(format == ExchangeFormat::Ods ? "ODS" : "XLS");
    const std::string path = file(format == ExchangeFormat::Ods ? "Товары.ods" : "Товары.xls");
    EXPECT_TRUE(exportFile(format, ExchangeKind::Goods, path).empty());
    std::map<std::string, std::string> texts;
    if (format == ExchangeFormat::Ods)
      for (auto& [at, cell] : sheet(path)) texts[at] = cell.text;
    else
      for (auto& [at, cell] : xls::cells(path)) texts[at.substr(at.find('!') + 1)] = cell.value;
    EXPECT_EQ(texts["A2"], "Гвозди␉оцинкованные");
    EXPECT_EQ(texts["D2"], "штука");
    EXPECT_EQ(texts["M2"], "Партия␉1␊и 2");
    EXPECT_EQ(texts["O2"], "2");
  }
  for (ExchangeFormat format : {ExchangeFormat::Ods, ExchangeFormat::Xls}) {
    SCOPED_TRACE(format == ExchangeFormat::Ods ? "ODS" : "XLS");
    const std::string path = file(format == ExchangeFormat::Ods ? "Товары.ods" : "Товары.xls");
    auto said = importFile(format, ExchangeKind::Goods, path, false);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].text, " Удалось считать записей: 1| Добавлено записей в БД: 1");
    const TovarRecord t = goods().back();
    EXPECT_EQ(t.NAME.str(), "Гвозди\tоцинкованные");
    EXPECT_EQ(t.REMARK.str(), "Партия\t1\nи 2");
    EXPECT_EQ(t.ED, unit);
    EXPECT_EQ(t.VALUTA, 2);
    EXPECT_EQ(Decimal(t.PRICE), dec("12.5"));
  }
}

// Texts as a user types them come back as they went: leading blanks, a tab,
// the characters of code page 1251, a field filled to its last one.
class SpreadsheetRoundTrip : public SpreadsheetExchange,
                             public testing::WithParamInterface<ExchangeFormat> {};

TEST_P(SpreadsheetRoundTrip, EveryFieldComesBackEqualInAFreshDatabase) {
  const ExchangeFormat format = GetParam();
  roundTrip(
      format, files.path(), format == ExchangeFormat::Ods ? ".ods" : ".xls",
      [&](ExchangeKind kind, const std::string& path) { return exportFile(format, kind, path); },
      [&](ExchangeKind kind, const std::string& path) { return importFile(format, kind, path, true); });
}

INSTANTIATE_TEST_SUITE_P(Formats, SpreadsheetRoundTrip,
                         testing::Values(ExchangeFormat::Ods, ExchangeFormat::Xls),
                         [](const testing::TestParamInfo<ExchangeFormat>& f) {
                           return f.param == ExchangeFormat::Ods ? "Ods" : "Xls";
                         });

// What MS Excel's users know the XLS file by: its text columns of the text
// format "@" and 30 characters wide, the columns of numbers 20, numbers in
// number cells, and a bold heading of 10 points in colour index 9.
TEST_F(SpreadsheetExchange, XlsFileInMsExcelsFormats) {
  addGoods([](TovarRecord& t) {
    t.NAME = "Гвозди";
    t.ARTICUL = "007";
    t.VALUTA = 2;
    t.PRICE = dec("1234.5");
    t.NDS = dec("20");
  });
  addClient("ООО Ромашка", [](ClientsRecord& c) {
    c.INN = "7702123456";
    c.HOME = 1;
    c.PROCENT = dec("2.5");
  });
  struct Value {
    std::string type, value;
    bool operator==(const Value&) const = default;
  };
  struct Case {
    ExchangeKind kind;
    const char* name;
    size_t headings;
    int texts;                // columns 1 to this: texts, 30 wide
    std::vector<int> narrow;  // 20 wide
    std::map<std::string, Value> cells;
  };
  const Case cases[] = {
      {ExchangeKind::Goods,
       "Tovar.xls",
       35,
       13,
       {14, 20, 35},
       {{"A2", {"text", "Гвозди"}},
        {"L2", {"text", "007"}},
        {"N2", {"number", "1234.5"}},
        {"O2", {"number", "2"}},
        {"R2", {"number", "1"}},
        {"S2", {"number", "20"}},
        {"AI2", {"number", "1"}}}},
      {ExchangeKind::Clients,
       "Clients.xls",
       41,
       33,
       {40, 41},
       {{"C2", {"text", "7702123456"}},
        {"AI2", {"number", "1"}},
        {"AN2", {"number", "2.5"}},
        {"AO2", {"number", "1"}}}},
  };
  for (const Case& c : cases) {
    const std::string path = file(c.name);
    EXPECT_TRUE(exportFile(ExchangeFormat::Xls, c.kind, path).empty());
    std::map<std::string, xls::Cell> cells;
    for (auto& [address, cell] : xls::cells(path)) cells[address.substr(address.find('!') + 1)] = cell;
    for (size_t n = 1; n <= c.headings; ++n) {
      const xls::Cell& h = cells[columnLetters(int(n)) + "1"];
      EXPECT_EQ((std::vector<std::string>{h.type, h.bold, h.size, h.colour, h.rgb}),
                (std::vector<std::string>{"text", "1", "10", "9", "800000"}))
          << c.name << " " << n;
    }
    for (const auto& [address, expected] : c.cells) {
      EXPECT_EQ((Value{cells[address].type, cells[address].value}), expected) << c.name << " " << address;
      EXPECT_EQ(cells[address].format == "@", expected.type == "text") << c.name << " " << address;
    }
    auto columns = xls::columns(path);
    ASSERT_GE(columns.size(), c.headings);
    for (int n = 1; n <= c.texts; ++n) {
      EXPECT_NEAR(columns[size_t(n - 1)].width, 30, 0.5) << c.name << " " << n;
      EXPECT_EQ(columns[size_t(n - 1)].format, "@") << c.name << " " << n;
    }
    for (int n : c.narrow) EXPECT_NEAR(columns[size_t(n - 1)].width, 20, 0.5) << c.name << " " << n;
  }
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

// The directories as rows of an outside file: the values an export writes
// and what an import makes of a row, each correction told by its row.
#include <sqlite3.h>

#include <algorithm>

#include "core/person_name.h"
#include "platform/store/read_fault.h"
#include "tests/service/exchange_fixture.h"

namespace {

bool mentions(const std::vector<std::string>& notes, const std::string& part) {
  return std::any_of(notes.begin(), notes.end(),
                     [&](const std::string& n) { return n.find(part) != std::string::npos; });
}

class ExchangeColumns : public ExchangeTest {
 protected:
  std::vector<ExportValue> exported(ExchangeKind kind, ExchangeFormat format, Long number) {
    std::vector<ExportValue> v;
    onThread([&] {
      ExchangeTablesOpen tables;
      if (kind == ExchangeKind::Goods) {
        Tovar().clear();
        Tovar().rec.NUMBER = number;
        ASSERT_EQ(Tovar().fetch(TOV::BY_NUMBER), Status::Ok);
      } else {
        Clients().clear();
        Clients().rec.NOMER = number;
        ASSERT_EQ(Clients().fetch(CLI::BY_NUMBER), Status::Ok);
      }
      v = ExportRow(kind, format);
    });
    return v;
  }
};

TEST_F(ExchangeColumns, HeadingsCountAndTheBlackListTextPerFormat) {
  struct Case {
    ExchangeKind kind;
    ExchangeFormat format;
    size_t columns;
    const char* last;
  } cases[] = {
      {ExchangeKind::Goods, ExchangeFormat::Ods, 37, "Кол-во (остаток)"},
      {ExchangeKind::Goods, ExchangeFormat::Xls, 35, "Уникальный код"},
      {ExchangeKind::Goods, ExchangeFormat::Dbf, 35, "Уникальный код"},
      {ExchangeKind::Clients, ExchangeFormat::Ods, 43, "Уникальный код"},
      {ExchangeKind::Clients, ExchangeFormat::Xls, 41, "Уникальный код"},
  };
  for (const Case& c : cases) {
    auto h = ExchangeHeadings(c.kind, c.format);
    ASSERT_EQ(h.size(), c.columns);
    EXPECT_EQ(h.back(), c.last);
  }
  const std::string blackList = ExchangeHeadings(ExchangeKind::Clients, ExchangeFormat::Ods)[33];
  EXPECT_EQ(blackList, "Признак (0/1) вхождения в \"черный список\"");
  EXPECT_EQ(utf8Length(blackList), 41u);
}

TEST_F(ExchangeColumns, GoodsExportWritesEachColumnInItsForm) {
  const Long unit = addUnit("штука", "шт");
  const Long roubles = addGoods([&](TovarRecord& t) {
    t.NAME = "Гвозди";
    t.ED = unit;
    t.VALUTA = 2;
    t.PRICE = dec("1234.5");
    t.PRICE_UE = dec("9");
    t.NDS = dec("20");
    t.FN = 2;
    t.NAZENKA = dec("5");
    t.SNAZENK = dec("12.25");
    t.FS = 1;
    t.SCIDKA = dec("2.5");
    t.KOLVO = dec("0");
    t.GARANT = 999;  // no such warranty period: an empty text
  });
  auto ods = exported(ExchangeKind::Goods, ExchangeFormat::Ods, roubles);
  ASSERT_EQ(ods.size(), 37u);
  EXPECT_EQ(ods[3].text, "штука");
  EXPECT_EQ(ods[7].text, "");
  EXPECT_EQ(ods[13].text, "1234,5000");
  EXPECT_EQ(ods[14].text, "2");
  EXPECT_EQ(ods[17].text, "1");
  EXPECT_EQ(ods[18].text, "20,00");
  EXPECT_EQ(ods[29].text, "");  // the markup is a sum
  EXPECT_EQ(ods[30].text, "12,2500");
  EXPECT_EQ(ods[32].text, "2,500000");  // the discount a percentage
  EXPECT_EQ(ods[33].text, "");
  EXPECT_EQ(ods[35].text, std::to_string(roubles));
  EXPECT_EQ(ods[36].text, "0,000");

  // dBase: the roubles' price whatever the currency, an item's price in
  // units at the current rate; numbers as numbers.
  addCurrentRate("30.00", "2.00");
  const Long units = addGoods([&](TovarRecord& t) {
    t.NAME = "Болты";
    t.VALUTA = 1;
    t.PRICE = dec("10");
    t.PRICE_UE = dec("0.5");
    t.FN = 3;
    t.SNAZENK = dec("7");
  });
  auto dbf = exported(ExchangeKind::Goods, ExchangeFormat::Dbf, units);
  ASSERT_EQ(dbf.size(), 35u);
  EXPECT_EQ(*dbf[13].number, dec("15.3"));
  EXPECT_EQ(*dbf[30].number, Decimal(0));  // dBase: the sum only for method 2
  EXPECT_EQ(exported(ExchangeKind::Goods, ExchangeFormat::Ods, units)[13].text, "0,5000");
  EXPECT_EQ(exported(ExchangeKind::Goods, ExchangeFormat::Ods, units)[30].text, "7,0000");

  const Long free = addGoods([](TovarRecord& t) { t.NAME = "Услуга"; });
  EXPECT_EQ(exported(ExchangeKind::Goods, ExchangeFormat::Ods, free)[13].text, "");  // price 0
}

TEST_F(ExchangeColumns, CounterpartyExportNamesPersonsAndCutsDbaseTexts) {
  const Long boss = addPerson("Иванов И.И.");
  const Long nobody = addPerson("Не печатать");
  addSetUp([&](SetUpRecord& s) { s.LNOPRINT = nobody; });
  const std::string longName = repeated("Я", 230);
  const Long c = addClient(longName.c_str(), [&](ClientsRecord& r) {
    r.L0 = boss;
    r.L1 = nobody;
    r.PASPORT = "Паспорт 1234";
    r.HOME = 1;
    r.PROCENT = dec("2.5");
  });
  auto ods = exported(ExchangeKind::Clients, ExchangeFormat::Ods, c);
  ASSERT_EQ(ods.size(), 43u);
  EXPECT_EQ(ods[25].text, "Иванов И.И.");
  EXPECT_EQ(ods[26].text, "");  // the person that stands for nobody
  EXPECT_EQ(ods[30].text, "");
  EXPECT_EQ(ods[34].text, "1");
  EXPECT_EQ(ods[39].text, "2.500");
  EXPECT_EQ(*ods[42].number, Decimal(c));
  auto xls = exported(ExchangeKind::Clients, ExchangeFormat::Xls, c);
  EXPECT_EQ(xls[30].text, "Паспорт 1234");
  EXPECT_EQ(xls[39].text, "2,500");
  auto dbf = exported(ExchangeKind::Clients, ExchangeFormat::Dbf, c);
  EXPECT_EQ(utf8Length(dbf[0].text), 200u);
  EXPECT_EQ(*dbf[38].number, Decimal(0));
}

TEST_F(ExchangeColumns, GoodsRowIsPutInRangeAndLooksUpItsReferences) {
  addSetUp([](SetUpRecord& s) { s.CALC = 1; });
  const Long piece = addUnit("штука", "шт");
  addWarranty("");
  const Long year = addWarranty("1 год");
  auto r = import(ExchangeKind::Goods, ExchangeFormat::Ods,
                  {row({{1, "Молоток"},
                        {4, "штука"},
                        {8, "1 год"},
                        {14, "12,5"},
                        {15, "7"},
                        {25, "3"},
                        {29, "0"},
                        {30, "10"},
                        {31, "99"},
                        {32, "2"},
                        {33, "4"},
                        {34, "3,25"}}),
                   row({{1, "Клещи"}, {4, "коробка"}, {8, "вечная"}, {14, "100.5"}, {15, "2"}})});
  ASSERT_EQ(r.added, 2);
  auto g = goods();
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0].ED, piece);
  EXPECT_EQ(g[0].GARANT, year);
  EXPECT_EQ(g[0].VALUTA, 1);  // 7 is no currency
  EXPECT_EQ(Decimal(g[0].PRICE_UE), dec("12.5"));
  EXPECT_EQ(Decimal(g[0].PRICE), Decimal(0));
  EXPECT_EQ(g[0].MARK, 1);
  EXPECT_EQ(g[0].FN, 1);
  EXPECT_EQ(Decimal(g[0].NAZENKA), dec("10"));
  EXPECT_EQ(Decimal(g[0].SNAZENK), Decimal(0));
  EXPECT_EQ(g[0].FS, 2);
  EXPECT_EQ(Decimal(g[0].SSCIDKA), dec("3.25"));
  EXPECT_EQ(Decimal(g[0].SCIDKA), Decimal(0));
  EXPECT_EQ(g[0].CALC, 2);  // "no tax" of the settings becomes VAT from the price
  EXPECT_EQ(Decimal(g[1].PRICE), dec("100.5"));

  // A new unit is made with its short name; an unknown warranty makes none.
  auto units = all(Ediniza, EDI::BY_NUMBER);
  ASSERT_EQ(units.size(), 2u);
  EXPECT_EQ(units[1].FULLNAME.str(), "коробка");
  EXPECT_EQ(units[1].NAME.str(), "кор");
  EXPECT_EQ(g[1].ED, units[1].NUMBER);
  EXPECT_EQ(all(Garant, GAR::BY_NUMBER).size(), 2u);
  EXPECT_EQ(g[1].GARANT, year);  // the first named warranty period
  EXPECT_TRUE(mentions(r.notes, " строка 3: добавлен(а) единица измерения «коробка»"));
  EXPECT_TRUE(mentions(r.notes, " строка 3: гарантийного срока «вечная» нет в справочнике"));
}

TEST_F(ExchangeColumns, EmptyReferencesTakeTheFirstNamedEntryInPriorityOrder) {
  add<TVidRecord>(TVid, [](TVidRecord& k) { k.NAME = ""; });
  const Long tools = add<TVidRecord>(TVid, [](TVidRecord& k) { k.NAME = "Инструмент"; }).NUMBER;
  add<EdinizaRecord>(Ediniza, [](EdinizaRecord& e) { e.FULLNAME = "без краткого"; });
  const Long kg = addUnit("килограмм", "кг");
  import(ExchangeKind::Goods, ExchangeFormat::Ods, {row({{ 1, "Пила" }})});
  auto g = goods();
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(g[0].TVID, tools);
  EXPECT_EQ(g[0].ED, kg);  // the unit's short name decides
  EXPECT_EQ(g[0].MADE, 0);
}

// What cannot be stored as it stands is corrected and told by its row.
TEST_F(ExchangeColumns, BadValuesAreCorrectedAndToldByRow) {
  const std::string longName = repeated("Ж", 130);
  struct Case {
    std::map<int, std::string> cells;
    const char* note;
  } cases[] = {
      {{{1, "Цена словами"}, {15, "2"}, {14, "сто рублей"}},
       "«Базовая цена»: «сто рублей» не число, записан 0"},
      {{{1, "Формула"}, {15, "2"}, {14, "=A1*2"}}, "«Базовая цена»: «=A1*2» не число, записан 0"},
      {{{1, longName}}, "«Наименование товара» длиннее 120 знаков, обрезано"},
      {{{1, "Услуга 300"}, {23, "300"}}, "«Признак услуги»: 300 вне допустимых значений, записан 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    auto r = import(ExchangeKind::Goods, ExchangeFormat::Ods, {row(c.cells)}, true, "/tmp/goods.ods");
    ASSERT_EQ(r.added, 1);
    EXPECT_TRUE(mentions(r.notes, " строка 2: " + std::string(c.note)))
        << (r.notes.empty() ? "" : r.notes[0]);
    EXPECT_NE(r.summary.find("Исправлено при загрузке из файла /tmp/goods.ods:| строка 2: "),
              std::string::npos);
  }
  auto g = goods();
  ASSERT_EQ(g.size(), 4u);
  EXPECT_EQ(Decimal(g[0].PRICE), Decimal(0));
  EXPECT_EQ(Decimal(g[1].PRICE), Decimal(0));
  EXPECT_EQ(g[2].NAME.str(), repeated("Ж", 120));
  EXPECT_EQ(g[3].USLUGA, 0);
}

// A number written with its digit groups parted by blanks (the office's
// own are no-break spaces) is that number, with a decimal comma or point,
// whichever format the file is; blanks that part no groups make no number.
TEST_F(ExchangeColumns, NumbersWithDigitGroupsAreReadWhole) {
  struct Case {
    const char* text;
    const char* price;
  } cases[] = {
      {"1 234,50", "1234.5"},
      {"1 234.50", "1234.5"},
      {"1\u00A0234,50", "1234.5"},
      {"12\u202F345\u00A0678", "12345678"},
      {"-1 234", "-1234"},
      {"999 999,9999", "999999.9999"},
      {"1234,5", "1234.5"},
      {"12 34,5", "0"},
      {"1 2345", "0"},
      {"1  234", "0"},
  };
  for (ExchangeFormat format : {ExchangeFormat::Ods, ExchangeFormat::Xls, ExchangeFormat::Dbf}) {
    std::vector<std::vector<ImportCell>> rows;
    for (const Case& c : cases) rows.push_back(row({{1, c.text}, {14, c.text}, {15, "2"}}));
    auto r = import(ExchangeKind::Goods, format, rows, /*skipDuplicates=*/false);
    ASSERT_EQ(r.added, long(std::size(cases)));
  }
  auto g = goods();
  ASSERT_EQ(g.size(), 3 * std::size(cases));
  for (size_t i = 0; i < g.size(); ++i) {
    const Case& c = cases[i % std::size(cases)];
    SCOPED_TRACE(std::string(c.text) + " in format " + std::to_string(i / std::size(cases)));
    EXPECT_EQ(Decimal(g[i].PRICE), dec(c.price));
  }
}

// A name is compared as it is stored: its leading blanks are its own, its
// trailing ones the field's padding.
TEST_F(ExchangeColumns, DuplicateNamesAreSkippedOnlyWithTheOption) {
  addGoods([](TovarRecord& t) { t.NAME = "Гвозди"; });
  auto skipped =
      import(ExchangeKind::Goods, ExchangeFormat::Ods,
             {row({{1, "Гвозди  "}}), row({{1, " Шурупы "}}), row({{1, " Шурупы"}}), row({{1, "Шурупы"}})});
  EXPECT_EQ(skipped.outcomes, (std::vector<RowOutcome>{RowOutcome::Duplicate, RowOutcome::Added,
                                                       RowOutcome::Duplicate, RowOutcome::Added}));
  EXPECT_EQ(skipped.read, 4);
  EXPECT_EQ(skipped.added, 2);
  EXPECT_EQ(skipped.summary.rfind(" Удалось считать записей: 4| Добавлено записей в БД: 2||", 0), 0u);
  EXPECT_TRUE(mentions(skipped.notes, " строка 2: «Гвозди» уже есть в справочнике, пропущено"));
  EXPECT_TRUE(mentions(skipped.notes, " строка 4: « Шурупы» уже есть в справочнике, пропущено"));
  auto kept = import(ExchangeKind::Goods, ExchangeFormat::Ods, {row({{1, "Гвозди"}})}, /*skip=*/false);
  EXPECT_EQ(kept.added, 1);
  auto g = goods();
  ASSERT_EQ(g.size(), 4u);
  EXPECT_EQ(g[1].NAME.str(), " Шурупы");
  EXPECT_EQ(g[2].NAME.str(), "Шурупы");
}

// A value too big for its field refuses the import: nothing of it stays,
// the references made for earlier rows neither.
TEST_F(ExchangeColumns, ValueOutgrowingItsFieldRollsTheWholeImportBack) {
  addGoods([](TovarRecord& t) { t.NAME = "Было"; });
  std::vector<std::vector<ImportCell>> rows;
  for (int i = 1; i <= 9; ++i)
    rows.push_back(row({{1, "Товар " + std::to_string(i)}, {4, "ящик"}, {6, "Новый вид"}}));
  rows.push_back(row({{1, "Десятый"}, {15, "2"}, {14, "123456789012345"}}));
  auto r = import(ExchangeKind::Goods, ExchangeFormat::Ods, rows, true, "/tmp/big.ods");
  ASSERT_EQ(r.outcomes.back(), RowOutcome::Failed);
  EXPECT_EQ(r.failure,
            " Строка 11 файла /tmp/big.ods:| значение 123456789012345 в колонке «Базовая цена» больше "
            "допустимого|| "
            "Загрузка отменена, справочник оставлен без изменений !");
  ASSERT_EQ(goods().size(), 1u);
  EXPECT_TRUE(all(Ediniza, EDI::BY_NUMBER).empty());
  EXPECT_TRUE(all(TVid, TVI::BY_NUMBER).empty());
}

// A directory the import could not read is no answer: the name looked up
// is neither found nor missing, so the import adds nothing (no second entry
// of a name, no default in place of the one the row names) and says which
// directory failed.
TEST_F(ExchangeColumns, ADirectoryThatCannotBeReadFailsTheImport) {
  struct Case {
    const char* name;
    ExchangeKind kind;
    std::map<int, std::string> row;
    const TableDesc* failing;
    bool lookup;  // a look-up of single records, else a walk's read
    int after;    // reads of that kind before the failing one
  };
  const Case cases[] = {
      // The unit's default is read first, the row's unit next.
      {"goods: the unit named", ExchangeKind::Goods, {{1, "Молоток"}, {4, "штука"}}, &EdinizaTable, false, 1},
      {"goods: the warranty named", ExchangeKind::Goods, {{1, "Молоток"}, {8, "1 год"}}, &GarantTable, false, 1},
      {"goods: the default kind", ExchangeKind::Goods, {{1, "Молоток"}}, &TVidTable, false, 0},
      {"goods: the names already there", ExchangeKind::Goods, {{1, "Молоток"}}, &TovarTable, true, 0},
      {"counterparty: the kind named", ExchangeKind::Clients, {{1, "Ромашка"}, {24, "Покупатели"}}, &CVidTable,
       false, 1},
      {"counterparty: the director named", ExchangeKind::Clients, {{1, "Ромашка"}, {26, "Петров П.П."}},
       &LizaTable, false, 0},
      {"counterparty: the names already there", ExchangeKind::Clients, {{1, "Ромашка"}}, &ClientsTable, true, 0},
  };
  addUnit("штука", "шт");
  addWarranty("1 год");
  add<TVidRecord>(TVid, [](TVidRecord& k) { k.NAME = "Инструмент"; });
  add<CVidRecord>(CVid, [](CVidRecord& k) { k.NAME = "Покупатели"; });
  addPerson("Петров П.П.");
  auto sizes = [&] {
    return std::vector<size_t>{goods().size(),
                               clients().size(),
                               all(Ediniza, EDI::BY_NUMBER).size(),
                               all(Garant, GAR::BY_NUMBER).size(),
                               all(TVid, TVI::BY_NUMBER).size(),
                               all(CVid, CVI::BY_NUMBER).size(),
                               all(Liza, LIZ::BY_NUMBER).size()};
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<size_t> before = sizes();
    if (c.lookup) failLookupForTests(c.failing, c.after, SQLITE_IOERR);
    else failWalkReadForTests(c.failing, c.after, SQLITE_IOERR);
    auto r = import(c.kind, ExchangeFormat::Ods, {row(c.row)});
    failLookupForTests(nullptr, 0, 0);
    EXPECT_EQ(r.added, 0);
    EXPECT_NE(r.failure.find("прочитать справочник «" + std::string(c.failing->title) + "»"),
              std::string::npos)
        << r.failure;
    EXPECT_NE(r.failure.find("справочник оставлен без изменений"), std::string::npos) << r.failure;
    EXPECT_EQ(sizes(), before);
  }
}

TEST_F(ExchangeColumns, CounterpartyRowRules) {
  const Long nobody = addPerson("Никто");
  const Long boss = addPerson("Петров П.П.");
  addSetUp([&](SetUpRecord& s) { s.LNOPRINT = nobody; });
  const std::string full = "Общество с ограниченной ответственностью \"Ромашка и партнеры\"";
  auto r = import(ExchangeKind::Clients, ExchangeFormat::Ods,
                  {row({{1, full},
                        {3, "123456789012"},
                        {13, "Свидетельство"},
                        {24, "Покупатели"},
                        {26, "Петров П.П."},
                        {27, "Сидоров"},
                        {34, "5"},
                        {36, "7"},
                        {38, "0"},
                        {40, "3,5"}}),
                   row({{1, "ИП Кузнецов"}, {2, "Кузнецов"}, {3, "1234567890"}, {24, "Покупатели"}})});
  ASSERT_EQ(r.added, 2);
  auto c = clients();
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].NAME.str(), "Общество с ограниченной ответственностью");
  EXPECT_EQ(c[0].FIZIK, 1);  // twelve digits: a natural person
  EXPECT_EQ(c[0].L0, boss);
  EXPECT_EQ(c[0].L1, nobody);
  EXPECT_EQ(c[0].BLACKLIS, 1);
  EXPECT_EQ(c[0].NOSTAMP, 1);
  EXPECT_EQ(Decimal(c[0].PROCENT), dec("3.5"));
  EXPECT_EQ(c[0].PASPORT.str(), "Свидетельство");
  EXPECT_EQ(c[1].NAME.str(), "Кузнецов");
  EXPECT_EQ(c[1].FIZIK, 0);
  auto kinds = all(CVid, CVI::BY_NUMBER);
  ASSERT_EQ(kinds.size(), 1u);  // made once, found the second time
  EXPECT_EQ(c[0].CVID, kinds[0].NUMBER);
  EXPECT_EQ(c[1].CVID, kinds[0].NUMBER);
  EXPECT_TRUE(mentions(r.notes, " строка 2: главного бухгалтера «Сидоров» нет в справочнике"));

  // An XLS file's contract column has the last word on the document when
  // it holds one.
  import(ExchangeKind::Clients, ExchangeFormat::Xls, {row({{1, "Из XLS"}, { 13, "Паспорт" }})});
  EXPECT_EQ(clients().back().PASPORT.str(), "Паспорт");
}

}  // namespace

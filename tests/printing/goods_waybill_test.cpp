// The goods waybill TORG-12: masses summed line by line as each line's
// product is rounded, lines without goods adding nothing, the line count in
// words, the signers' names and positions, the parties by direction; the
// load's masses line by line.
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "core/tables.h"
#include "printing/goods_waybill.h"
#include "tests/printing/printed_form_fixture.h"

namespace {

class GoodsWaybill : public PrintedFormTest {
 protected:
  Long addWaybill(Byte action) {
    const Long own = addClient("ООО Своя фирма", [](ClientsRecord& c) { c.OKPO = "12345678"; });
    const Long buyer = addClient("ЗАО Лютик", [](ClientsRecord& c) { c.OKPO = "87654321"; });
    const Long director = add<LizaRecord>(Liza, [](LizaRecord& l) {
                            l.NAME = "Директоров Д.Д.";
                            l.DOLG = "Генеральный директор";
                          }).NUMBER;
    const Long hidden = addPerson("Без имени", 0, "Никто");
    addSetUp([&](SetUpRecord& s) {
      s.PAY = own;
      s.SETKOLVO = 4;
      s.LNOPRINT = hidden;
    });
    const Long light = add<TovarRecord>(Tovar, [](TovarRecord& t) {
                         t.NAME = "Шайба";
                         t.NETTO = *Decimal::parse("0.001");
                         t.BRUTTO = *Decimal::parse("2.5");
                       }).NUMBER;
    const Long doc = add<ShetRecord>(Shet, [&](ShetRecord& s) {
                       s.ACTIONX = action;
                       s.PAY = own;
                       s.POTREB = buyer;
                       s.NOMER_N = 8;
                       s.DATE_N = Date::fromYmd(2024, 3, 15);
                       s.CALCREC = 23;
                       s.S1 = Decimal(354);
                       s.L0 = director;
                       s.L3 = hidden;
                     }).NUMBER;
    struct Line {
      Long goods;
      const char* name;
      const char* quantity;
    };
    Long npp = 0;
    for (const Line& l :
         {Line{light, "Шайба", "0.4"}, Line{0, "Доставка", "1"}, Line{999, "Удаленный товар", "1"}})
      add<SpisokRecord>(Spisok, [&](SpisokRecord& s) {
        s.NUMBER = doc;
        s.NPP = ++npp;
        s.TOVAR = l.goods;
        s.NAME = l.name;
        s.KOLVO = *Decimal::parse(l.quantity);
        s.SUMMA_WO = Decimal(100);
        s.SUM_NDS = Decimal(18);
        s.VSEGONDS = Decimal(118);
      });
    return doc;
  }
  std::string print(Long doc) {
    int shown = preview(Report_TNakl, {.number = doc}, "Товарная накладная  № 8 от 15.03.2024 г.");
    return savedText(shown);
  }
  // The numbers of three decimals in a printed line: the quantity and the
  // gross mass.
  static int masses(const std::string& line) {
    static const std::regex three(R"(\d\.\d{3}\b)");
    return int(std::distance(std::sregex_iterator(line.begin(), line.end(), three), std::sregex_iterator()));
  }
};

TEST_F(GoodsWaybill, MassesCountOnlyGoodsEachLineRoundedFirst) {
  const std::string text = print(addWaybill(1));
  for (const char* part : {"ТОВАРНАЯ НАКЛАДНАЯ", "0330212", "12345678", "87654321", "Двадцать три",
                           "ВСЕГО К ОПЛАТЕ:", "354.00 руб.", "300.00", "54.00", "Генеральный директор",
                           "Директоров Д.Д.", "Триста пятьдесят четыре рубля 00 копеек"})
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
  // 0.4 × 2.5 kg gross; 0.4 × 0.001 kg net rounds to nothing.
  EXPECT_NE(lineWith(text, "Масса груза (брутто)").find("1.000 кг."), std::string::npos) << text;
  EXPECT_EQ(lineWith(text, "Масса груза (нетто)").find("кг."), std::string::npos) << text;
  // The line's gross mass (0.4 × 2.5 kg, not one unit's 2.5) beside the
  // quantity, and its total in the totals row; none without goods.
  EXPECT_EQ(masses(lineWith(text, "Шайба")), 2) << lineWith(text, "Шайба");
  EXPECT_NE(lineWith(text, "Шайба").find("1.000"), std::string::npos) << lineWith(text, "Шайба");
  EXPECT_EQ(lineWith(text, "Шайба").find("2.500"), std::string::npos) << lineWith(text, "Шайба");
  EXPECT_NE(lineWith(text, "Всего по накладной").find("1.000"), std::string::npos)
      << lineWith(text, "Всего по накладной");
  EXPECT_EQ(masses(lineWith(text, "Доставка")), 1) << lineWith(text, "Доставка");
  EXPECT_EQ(masses(lineWith(text, "Удаленный товар")), 1) << lineWith(text, "Удаленный товар");
  // The storekeeper is the person never printed: no name, no position.
  EXPECT_EQ(text.find("Никто"), std::string::npos);
  EXPECT_EQ(text.find("Без имени"), std::string::npos);
}

TEST_F(GoodsWaybill, AReceiptPutsTheCounterpartyOnTheSuppliersSide) {
  const std::string text = print(addWaybill(2));
  EXPECT_NE(lineWith(text, "Поставщик").find("ЗАО Лютик"), std::string::npos) << text;
  EXPECT_NE(lineWith(text, "Плательщик").find("ООО Своя фирма"), std::string::npos) << text;
}

// The number of places and whom the power of attorney was issued to are
// what the receiver signs for: neither loses its end.
TEST_F(GoodsWaybill, PlacesAndTheAttorneysHolderPrintWhole) {
  const StressDocuments docs = addStressDocuments();
  const std::vector<report::Page> pages = laidOut(Report_TNakl, {.number = docs.document});
  ASSERT_FALSE(pages.empty());
  std::string text;
  for (const report::Item* t : textsOf(pages.back())) text += t->text + " ";
  expectIn(text,
           {"двадцать пять мест",
            "Водитель-экспедитор ООО «Транспортная компания «Деловые линии» Кузнецов Сергей Петрович по "
            "путевому листу № 1234"});
  EXPECT_TRUE(PassPageCheck(pages));
}

TEST_F(GoodsWaybill, PagesPassThePageCheck) {
  const StressDocuments docs = addStressDocuments();
  for (Long doc : {docs.document, docs.oneLine}) {
    const std::vector<report::Page> pages = laidOut(Report_TNakl, {.number = doc});
    EXPECT_TRUE(PassPageCheck(pages));
  }
}

// The table's heading, on the first page under the parties or on the next
// as the row of column numbers, always has a row of goods under it; the
// totals row stands with the last row.
TEST_F(GoodsWaybill, TheTableHeadingNeverEndsAPage) {
  const StressDocuments docs = addStressDocuments();
  for (Long doc : {docs.document, docs.oneLine}) {
    const std::vector<report::Page> pages = laidOut(Report_TNakl, {.number = doc});
    ASSERT_FALSE(pages.empty()) << doc;
    constexpr report::Mil left = 220, numberColumn = 350, lastColumn = 220 + 10200;
    int lastRowPage = 0, totalsPage = 0;
    for (size_t p = 0; p < pages.size(); ++p) {
      const std::vector<const report::Item*> texts = textsOf(pages[p]);
      // The column numbers' row: "15" over the last column.
      const report::Item* numbers = nullptr;
      for (const report::Item* t : texts)
        if (t->text == "15" && t->box.x >= lastColumn) numbers = t;
      // The rows' numbers in the first column, under it.
      int rows = 0;
      for (const report::Item* t : texts) {
        const bool inFirstColumn = t->textX >= left && t->textX + t->textWidth <= left + numberColumn;
        const bool number = t->text.find_first_not_of("0123456789") == std::string::npos;
        if (numbers && inFirstColumn && number && t->box.y > numbers->box.y) {
          ++rows;
          if (t->text == (doc == docs.oneLine ? "1" : "25")) lastRowPage = int(p) + 1;
        }
        if (t->text == "Всего по накладной") totalsPage = int(p) + 1;
      }
      if (numbers) {
        EXPECT_GT(rows, 0) << "document " << doc << ", page " << p + 1 << " of " << pages.size();
      }
    }
    EXPECT_NE(lastRowPage, 0) << doc;
    EXPECT_EQ(totalsPage, lastRowPage) << doc;
  }
}

// Lines of goods (unit net and gross mass, quantity) or without (null), the
// gross mass of each line as it prints, and the load's masses after them.
struct MassLine {
  const char *netto, *brutto, *quantity;  // null netto: no goods item
  const char* lineBrutto;
};
struct MassCase {
  const char* what;
  std::vector<MassLine> lines;
  const char *netto, *brutto;
};

TEST(WaybillMassesTest, EachLineIsRoundedToTheGramBeforeItIsAdded) {
  const MassCase cases[] = {
      // 0.4 g net a line: none on each line, so none in all (not 1 g).
      {"under half a gram",
       {{"0.001", "2.5", "0.4", "1.000"}, {"0.001", "2.5", "0.4", "1.000"}, {"0.001", "2.5", "0.4", "1.000"}},
       "0",
       "3"},
      // 0.5 g a line: a gram on each line, so 3 g (not 2).
      {"half a gram",
       {{"0.001", "0.001", "0.5", "0.001"},
        {"0.001", "0.001", "0.5", "0.001"},
        {"0.001", "0.001", "0.5", "0.001"}},
       "0.003",
       "0.003"},
      // A line without goods prints no gross mass and adds nothing.
      {"a line without goods",
       {{"12.345", "13.5", "2", "27.000"}, {nullptr, nullptr, "5", "0"}},
       "24.69",
       "27"},
  };
  for (const MassCase& c : cases) {
    WaybillMasses m;
    for (const MassLine& l : c.lines) {
      TovarRecord goods{};
      if (l.netto) {
        goods.NETTO = *Decimal::parse(l.netto);
        goods.BRUTTO = *Decimal::parse(l.brutto);
      }
      m.addLine(l.netto ? &goods : nullptr, *Decimal::parse(l.quantity));
      EXPECT_EQ(m.lineBrutto, *Decimal::parse(l.lineBrutto)) << c.what;
    }
    EXPECT_EQ(m.netto, *Decimal::parse(c.netto)) << c.what;
    EXPECT_EQ(m.brutto, *Decimal::parse(c.brutto)) << c.what;
  }
}

}  // namespace

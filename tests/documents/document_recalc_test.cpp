// Recalculating a stock document's prices at once: the expected totals the
// window shows, each way's effect on method-1 and calculated lines, the
// rate written into the document, the direction switch, and what is
// refused or rolled back without a trace.
#include <sqlite3.h>

#include <future>
#include <thread>

#include "core/tables.h"
#include "documents/document_recalc.h"
#include "platform/store/read_fault.h"
#include "platform/store/table_sql.h"
#include "platform/store/transaction.h"
#include "tests/documents/windows_fixture.h"
#include "tests/support/framework_messages.h"
#include "tests/support/no_access.h"
#include "tests/support/refusal.h"

namespace {

Decimal dec(const char* text) { return *Decimal::parse(text); }

class DocumentRecalc : public ExchangeWindows {
 protected:
  void SetUp() override {
    ExchangeWindows::SetUp();
    ::SetUp().clear();  // four price places
  }

  struct Line {
    Long goods = 0;
    Byte method = 2;
    const char *quantity = "1", *price = "100", *rate = "20";
  };

  // An issue with `lines`, totals worked out, rate 30.00 with 2 %.
  static Long document(const std::vector<Line>& lines, std::function<void(ShetRecord&)> change = {}) {
    auto& shet = Shet();
    shet.clear();
    ShetRecord& d = shet.rec;
    d.ACTIONX = 1;
    d.DATEX = Date::fromYmd(2007, 11, 5);
    d.YEAR = 2007;
    d.NOMER = 12;
    d.KURS_UE = 30;
    d.PROC_UE = 2;
    if (change) change(d);
    EXPECT_EQ(shet.addNumbered(), Status::Ok);
    SumNDS(d, {}, 1);
    Long npp = 0;
    for (const Line& l : lines) {
      auto& spisok = Spisok();
      spisok.clear();
      SpisokRecord& s = spisok.rec;
      s.NUMBER = d.NUMBER;
      s.NPP = ++npp;
      s.NAME = "Позиция " + std::to_string(npp);
      s.TOVAR = l.goods;
      s.CALC = l.method;
      s.KOLVO = dec(l.quantity);
      s.PRICE = dec(l.price);
      s.NDS = dec(l.rate);
      if (l.method == 1) {  // typed by hand
        s.PR_WO = s.PRICE;
        s.SUMMA = s.SUMMA_WO = Decimal(s.KOLVO) * Decimal(s.PRICE);
        s.SUM_NDS = Decimal::divide(Decimal(s.SUMMA) * Decimal(s.NDS), 100, 2);
        s.SUMMASNDS = s.VSEGONDS = Decimal(s.SUMMA) + Decimal(s.SUM_NDS);
      }
      CalcSpisok(s, SetUpRecord{}, 1, 1);
      EXPECT_EQ(spisok.addNumbered(), Status::Ok);
      SumNDS(d, s, 2);
    }
    EXPECT_EQ(shet.tryUpdate(), Status::Ok);
    return d.NUMBER;
  }

  static Long goods(const char* name, Byte method, const char* rate = "18") {
    auto& t = Tovar();
    t.clear();
    t.rec.NAME = name;
    t.rec.CALC = method;
    t.rec.NDS = dec(rate);
    t.rec.PRICE = 50;
    EXPECT_EQ(t.addNumbered(), Status::Ok);
    return t.rec.NUMBER;
  }

  static void currentRate(const char* rate, const char* percent) {
    auto& c = Cuue();
    c.clear();
    c.rec.DATEX = Date::fromYmd(2007, 11, 1);
    c.rec.KURS_UE = dec(rate);
    c.rec.PROC_UE = dec(percent);
    c.rec.CURRENTX = 1;
    ASSERT_EQ(c.tryInsert(), Status::Ok);
  }

  static ShetRecord stored(Long number) {
    auto& s = Shet();
    s.clear();
    s.rec.NUMBER = number;
    EXPECT_EQ(s.tryFetch(SHE::BY_NUMBER), Status::Ok);
    return s.rec;
  }
  static std::vector<SpisokRecord> linesOf(Long number) {
    std::vector<SpisokRecord> out;
    auto& spisok = Spisok();
    spisok.clear();
    spisok.rec.NUMBER = number;
    EXPECT_EQ(spisok.useFile(), Status::Ok);
    spisok.file().setOrder(SPI::BY_NUMBER);
    spisok.file().setRange(1);
    while (spisok.file().next() == Status::Ok) out.push_back(spisok.rec);
    return out;
  }

  // RecalcDocument on the document, as the window runs it: the Shet buffer
  // as the list read it, the current rate loaded.
  static RecalcResult recalc(Long number, RecalcOptions o) {
    stored(number);
    auto& c = Cuue();
    c.clear();
    c.rec.CURRENTX = 1;
    if (c.tryFetch(CUU::BY_CURRENT) != Status::Ok) c.clear();
    return RecalcDocument(o);
  }

  static void expectUnchanged(Long number, const ShetRecord& doc, const std::vector<SpisokRecord>& lines) {
    const ShetRecord now = stored(number);
    EXPECT_EQ(Decimal(now.S1), Decimal(doc.S1));
    EXPECT_EQ(Decimal(now.KURS_UE), Decimal(doc.KURS_UE));
    EXPECT_EQ(now.ACTIONX, doc.ACTIONX);
    EXPECT_EQ(Decimal(now.SOPLATA), Decimal(doc.SOPLATA));
    const auto after = linesOf(number);
    ASSERT_EQ(after.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(Decimal(after[i].PRICE), Decimal(lines[i].PRICE)) << i;
      EXPECT_EQ(Decimal(after[i].VSEGONDS), Decimal(lines[i].VSEGONDS)) << i;
    }
  }
};

TEST(DocumentRecalcTotals, ExpectedTotalsAndRates) {
  // Tab 2 both ways round, and a total of 0 in sum mode.
  EXPECT_EQ(SumOfPercent(1000, 10), dec("100.00"));
  EXPECT_EQ(SumOfPercent(dec("999.99"), dec("-33.333333")), dec("-333.33"));
  EXPECT_EQ(PercentOfSum(1000, 50), dec("5.000000"));
  EXPECT_EQ(PercentOfSum(dec("3.00"), 1), dec("33.333333"));
  EXPECT_EQ(PercentOfSum(0, 50), Decimal(0));
  // What the run will give: nothing to scale in a total of 0, and a
  // percent below -100 counts as 0.
  EXPECT_EQ(ExpectedTotalByPercent(1000, 10, 100), Decimal(1100));
  EXPECT_EQ(ExpectedTotalByPercent(1000, -100, -1000), Decimal(0));
  EXPECT_EQ(ExpectedTotalByPercent(1000, dec("-100.000001"), dec("-1000.00")), Decimal(1000));
  EXPECT_EQ(ExpectedTotalByPercent(0, 0, 50), Decimal(0));
  // Tab 3: the percent's share to the kopeck, then added.
  struct RateCase {
    const char *rate, *percent, *withPercent;
  };
  for (const RateCase& c :
       {RateCase{"30.00", "2", "30.60"}, RateCase{"32.00", "2", "32.64"}, RateCase{"30.50", "-2", "29.89"},
        RateCase{"30.55", "1.5", "31.01"}, RateCase{"30.00", "-100", "0"}})
    EXPECT_EQ(RateWithPercent(dec(c.rate), dec(c.percent)), dec(c.withPercent)) << c.rate << " " << c.percent;
  // total / 30.60 × 32.64, rounded once: 1000.00 gives 1066.67.
  EXPECT_EQ(TotalAtRate(1000, dec("30.60"), dec("32.64")), dec("1066.67"));
  EXPECT_EQ(TotalAtRate(dec("1234.56"), dec("30.60"), dec("30.60")), dec("1234.56"));
  EXPECT_EQ(TotalAtRate(dec("999999999.99"), dec("30.60"), dec("32.64")), dec("1066666666.66"));
}

TEST_F(DocumentRecalc, PercentScalesPricesOrHandTypedLinesWhole) {
  struct Case {
    const char* percent;
    const char *price, *total;        // the method-2 line: 3 at 100.00, 20 %
    const char *handPrice, *handSum;  // the method-1 line: 2 at 50.00 typed, 10 %
    const char* documentTotal;
  };
  const Case cases[] = {
      {"10", "110.0000", "396.00", "55.0000", "121.00", "517.00"},
      {"-25", "75.0000", "270.00", "37.5000", "82.50", "352.50"},
      {"-100", "0.0000", "0.00", "0.0000", "0.00", "0.00"},
      {"-100.000001", "100.0000", "360.00", "50.0000", "110.00", "470.00"},  // below -100: no change
      {"-150", "100.0000", "360.00", "50.0000", "110.00", "470.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percent);
    const Long doc =
        document({{.quantity = "3"}, {.method = 1, .quantity = "2", .price = "50", .rate = "10"}});
    ASSERT_EQ(recalc(doc, {.way = 2, .percent = dec(c.percent)}).outcome, RecalcOutcome::Done);
    const auto lines = linesOf(doc);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].PRICE.value().toString(), c.price);
    EXPECT_EQ(lines[0].VSEGONDS.value().toString(), c.total);
    EXPECT_EQ(lines[1].PRICE.value().toString(), c.handPrice);
    EXPECT_EQ(lines[1].VSEGONDS.value().toString(), c.handSum);
    const ShetRecord d = stored(doc);
    EXPECT_EQ(d.S1.value().toString(), c.documentTotal);
    EXPECT_EQ(d.CALCREC, 2);
  }
}

TEST_F(DocumentRecalc, RateChangeIsAppliedAsNewOverOldRoundedOnce) {
  // 999999.99 × 32.64 ÷ 30.60 = 1066666.656; through the quotient rounded
  // to six places (1.066667) it would be 1066666.9893.
  const Long doc =
      document({{.price = "999999.99", .rate = "0"}, {.method = 1, .price = "30.60", .rate = "0"}});
  ASSERT_EQ(recalc(doc, {.way = 3, .oldRate = 30, .oldPercent = 2, .newRate = 32, .newPercent = 2}).outcome,
            RecalcOutcome::Done);
  const auto lines = linesOf(doc);
  EXPECT_EQ(lines[0].PRICE.value().toString(), "1066666.6560");
  EXPECT_EQ(lines[0].VSEGONDS.value().toString(), "1066666.66");
  EXPECT_EQ(lines[1].PRICE.value().toString(), "32.6400");
  EXPECT_EQ(lines[1].VSEGONDS.value().toString(), "32.64");
  const ShetRecord d = stored(doc);
  EXPECT_EQ(d.S1.value().toString(), "1066699.30");
  EXPECT_EQ(Decimal(d.KURS_UE), Decimal(32));
  EXPECT_EQ(Decimal(d.PROC_UE), Decimal(2));
}

TEST_F(DocumentRecalc, PriceKindRepricesOnlyCalculatedLinesOfExistingGoods) {
  const Long vatInside = goods("Чай", 2), plain = goods("Кофе", 3), handTyped = goods("Сахар", 2);
  const Long doc = document({{.goods = vatInside, .quantity = "2", .rate = "18"},
                             {.goods = plain, .method = 3},
                             {.goods = 0, .price = "7"},                       // free text
                             {.goods = handTyped, .method = 1, .price = "9"},  // typed by hand
                             {.goods = 9999, .price = "11"}});                 // item gone
  ASSERT_EQ(recalc(doc, {.way = 1, .formula = "118"}).outcome, RecalcOutcome::Done);
  const auto lines = linesOf(doc);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].PRICE.value().toString(), "100.0000") << "118.00 less its 18 %";
  EXPECT_EQ(lines[0].VSEGONDS.value().toString(), "236.00");
  EXPECT_EQ(lines[1].PRICE.value().toString(), "118.0000");
  EXPECT_EQ(lines[2].PRICE.value().toString(), "7.0000");
  EXPECT_EQ(lines[3].PRICE.value().toString(), "9.0000");
  EXPECT_EQ(lines[4].PRICE.value().toString(), "11.0000");
  // Kept lines still count.
  EXPECT_EQ(stored(doc).S1.value().toString(), "386.40");  // 236.00 + 118.00 + 8.40 + 10.80 + 13.20
  EXPECT_EQ(stored(doc).CALCREC, 5);
}

TEST_F(DocumentRecalc, AFormulaThatFailsKeepsThePrice) {
  const Long item = goods("Чай", 3);
  const Long doc = document({{.goods = item, .price = "42"}});
  ASSERT_EQ(recalc(doc, {.way = 1, .formula = "P*Q"}).outcome, RecalcOutcome::Done);
  EXPECT_EQ(linesOf(doc)[0].PRICE.value().toString(), "42.0000");
}

TEST_F(DocumentRecalc, TheDocumentTakesTheCurrentRateOrKeepsItsOwn) {
  for (bool current : {true, false}) {
    SCOPED_TRACE(current);
    if (current) currentRate("31.50", "1.5");
    const Long doc = document({{}});
    ASSERT_EQ(recalc(doc, {.way = 2, .percent = 0}).outcome, RecalcOutcome::Done);
    const ShetRecord d = stored(doc);
    EXPECT_EQ(Decimal(d.KURS_UE), current ? dec("31.50") : Decimal(30));
    EXPECT_EQ(Decimal(d.PROC_UE), current ? dec("1.5") : Decimal(2));
    if (current) {
      ASSERT_EQ(Cuue().file().empty(), Status::Ok);
    }
  }
}

TEST_F(DocumentRecalc, DirectionSwitchNegatesThePaidSum) {
  struct Case {
    Byte from, to;
    const char *paid, *after;
  };
  for (const Case& c :
       {Case{1, 2, "500.00", "-500.00"}, Case{2, 1, "-120.50", "120.50"}, Case{1, 2, "0.00", "0.00"}}) {
    const Long doc = document({{}}, [&](ShetRecord& d) {
      d.ACTIONX = c.from;
      d.SOPLATA = dec(c.paid);
    });
    ASSERT_EQ(recalc(doc, {.way = 2, .percent = 10, .changeDirection = true}).outcome, RecalcOutcome::Done);
    const ShetRecord d = stored(doc);
    EXPECT_EQ(d.ACTIONX, c.to);
    EXPECT_EQ(d.SOPLATA.value().toString(), c.after);
    EXPECT_EQ(d.S1.value().toString(), "132.00");
  }
  // Without the switch the direction and the paid sum stay.
  const Long doc = document({{}}, [](ShetRecord& d) { d.SOPLATA = 500; });
  ASSERT_EQ(recalc(doc, {.way = 2, .percent = 10}).outcome, RecalcOutcome::Done);
  EXPECT_EQ(stored(doc).ACTIONX, 1);
  EXPECT_EQ(Decimal(stored(doc).SOPLATA), Decimal(500));
}

TEST_F(DocumentRecalc, RefusalsChangeNothing) {
  const Long item = goods("Чай", 2);
  struct Case {
    const char* name;
    RecalcOptions options;
    RecalcOutcome outcome;
    const char* notice;
  };
  const Case cases[] = {
      {"no price kind", {.way = 1, .formula = "  "}, RecalcOutcome::Refused, " Не выбран вид цены !"},
      {"old rate 0",
       {.way = 3, .oldRate = 0, .newRate = 32},
       RecalcOutcome::Refused,
       " Старый курс УЕ должен быть больше нуля !"},
      {"old rate with -100 %",
       {.way = 3, .oldRate = 30, .oldPercent = -100, .newRate = 32},
       RecalcOutcome::Refused,
       " Старый курс УЕ должен быть больше нуля !"},
      {"new rate 0",
       {.way = 3, .oldRate = 30, .newRate = 0},
       RecalcOutcome::Refused,
       " Новый курс УЕ должен быть больше нуля !"},
      {"negative new rate",
       {.way = 3, .oldRate = 30, .newRate = 10, .newPercent = -150},
       RecalcOutcome::Refused,
       " Новый курс УЕ должен быть больше нуля !"},
      {"line sum too large",
       {.way = 2, .percent = 99900},
       RecalcOutcome::TooLarge,
       " Значение 10000000000000.00 не помещается в поле \"Сумма\" !"},
      {"document total too large",
       {.way = 2, .percent = 900},
       RecalcOutcome::TooLarge,
       " Значение 100000000000.00 не помещается в поле \"Сумма документа\" !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Long doc = document({{.goods = item, .quantity = "1000000000", .price = "10", .rate = "0"}},
                              [](ShetRecord& d) { d.SOPLATA = 7; });
    const ShetRecord before = stored(doc);
    const auto lines = linesOf(doc);
    RecalcOptions o = c.options;
    o.changeDirection = true;
    const RecalcResult r = recalc(doc, o);
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.notice, c.notice);
    expectUnchanged(doc, before, lines);
    EXPECT_EQ(Decimal(Shet().rec.S1), Decimal(before.S1)) << "the buffer as it was";
  }
}

TEST_F(DocumentRecalc, PostedMeanwhileIsRefused) {
  const Long doc = document({{}});
  stored(doc);
  // Another window posts it after the list read it.
  ShetRecord listed = Shet().rec;
  Shet().rec.SPISANO = 1;
  ASSERT_EQ(Shet().tryUpdate(), Status::Ok);
  const ShetRecord before = stored(doc);
  const auto lines = linesOf(doc);
  Shet().rec = listed;
  const RecalcResult r = RecalcDocument({.way = 2, .percent = 10});
  EXPECT_EQ(r.outcome, RecalcOutcome::Posted);
  EXPECT_EQ(r.notice, " Перед изменением документа необходимо отменить проводку по складу !");
  expectUnchanged(doc, before, lines);
}

// A goods item that could not be read is no item gone: the recalculation
// fails whole and says so, where that line kept its price and the rest
// passed for the document recalculated.
TEST_F(DocumentRecalc, AGoodsItemThatCannotBeReadRecalculatesNothing) {
  const Long tea = goods("Чай", 3), coffee = goods("Кофе", 3);
  for (int after : {0, 1}) {
    SCOPED_TRACE(after);
    const Long doc = document({{.goods = tea}, {.goods = coffee}});
    const ShetRecord before = stored(doc);
    const auto lines = linesOf(doc);
    CapturedMessages captured;
    failLookupForTests(&TovarTable, after, SQLITE_IOERR);
    const RecalcResult r = recalc(doc, {.way = 1, .formula = "118"});
    failLookupForTests(nullptr, 0, 0);
    EXPECT_EQ(r.outcome, RecalcOutcome::Failed);
    expectUnchanged(doc, before, lines);
    const std::vector<std::string> titles = captured.titles(), texts = captured.texts();
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0], "Ошибка чтения записи");
    EXPECT_NE(texts[0].find(TovarTable.title), std::string::npos) << texts[0];
  }
}

TEST_F(DocumentRecalc, AFailedWriteRollsEverythingBack) {
  struct Refused {
    const TableDesc& table;
    const char* column;  // where it holds 2; none: every row
  };
  for (const Refused& refused : {Refused{SpisokTable, "NPP"}, Refused{ShetTable, nullptr}}) {
    SCOPED_TRACE(refused.table.label);
    const std::string table = tableSql(refused.table)->table;
    const Long doc = document({{}, {}, {}});
    const ShetRecord before = stored(doc);
    const auto lines = linesOf(doc);
    Database* db = Spisok().file().database();
    ASSERT_EQ(refused.column ? refuseWrites(*db, "refuse", "UPDATE", table, "NEW", refused.column, "2")
                             : refuseWrites(*db, "refuse", "UPDATE", table),
              0);
    const RecalcResult r = recalc(doc, {.way = 2, .percent = 10, .changeDirection = true});
    EXPECT_EQ(r.outcome, RecalcOutcome::Failed);
    EXPECT_EQ(r.notice, " Не удалось выполнить операцию !");
    ASSERT_EQ(allowWrites(*db, "refuse", table), 0);
    expectUnchanged(doc, before, lines);
  }
}

TEST_F(DocumentRecalc, AnotherWriterHoldingTheFileIsTold) {
  const Long doc = document({{}});
  const ShetRecord before = stored(doc);
  const auto lines = linesOf(doc);
  ASSERT_EQ(Cuue().useFile(), Status::Ok);
  std::promise<void> locked, done;
  std::thread other([&] {
    InitDictionary();
    {
      Transaction tx(std::chrono::seconds(1));
      locked.set_value();
      done.get_future().wait();
    }
    KillDictionary();
  });
  locked.get_future().wait();
  const RecalcResult r = recalc(doc, {.way = 2, .percent = 10});
  done.set_value();
  other.join();
  EXPECT_EQ(r.outcome, RecalcOutcome::NoAccess);
  EXPECT_EQ(r.notice, noAccessTold("|"));
  expectUnchanged(doc, before, lines);
}

}  // namespace

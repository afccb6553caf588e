// The status text of the current conventional-unit rate and the buffer it
// leaves.
#include "directories/rates.h"

#include <sqlite3.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/store/read_fault.h"
#include "rates_fixture.h"

namespace {

struct TextCase {
  const char* kurs;
  const char* proc;
  bool current;
  const char* text;
  friend std::ostream& operator<<(std::ostream& os, const TextCase& c) {
    return os << c.kurs << " " << c.proc << (c.current ? " current" : "");
  }
};

class CursText : public RatesTest, public testing::WithParamInterface<TextCase> {};

TEST_P(CursText, NamesTheCurrentRate) {
  const TextCase& c = GetParam();
  addRate("01.12.2007", "10:00:00", "29.00", "5", false);
  addRate("05.12.2007", "09:30:00", c.kurs, c.proc, c.current);
  onThread([&] {
    auto& cuue = Cuue();
    ASSERT_EQ(cuue.open(), Status::Ok);
    cuue.rec.KURS_UE = 99;  // whatever the buffer held before
    EXPECT_EQ(GetCursUE(), c.text);
    if (c.current) {
      EXPECT_EQ(cuue.rec.KURS_UE.value(), *Decimal::parse(c.kurs));
      EXPECT_EQ(cuue.rec.DATEX, *Picture("d6.").parseDate("05.12.2007"));
    } else {
      const CuueRecord cleared;
      EXPECT_TRUE(sameFields(CuueTable, &cuue.rec, &cleared)) << "a cleared buffer";
    }
  });
}

INSTANTIATE_TEST_SUITE_P(
    Rates, CursText,
    testing::Values(TextCase{"30.50", "2.00", true, "Курс УЕ:  30.50 руб. + 2.00 % = 31.11 руб."},
                    TextCase{"30.50", "-2.00", true, "Курс УЕ:  30.50 руб. - 2.00 % = 29.89 руб."},
                    TextCase{"30.50", "0", true, "Курс УЕ:  30.50 руб."},
                    TextCase{"1234.56", "0.5", true, "Курс УЕ:  1 234.56 руб. + 0.50 % = 1240.73 руб."},
                    // A percentage of -100 leaves nothing of the rate, shown blank.
                    TextCase{"30.50", "-100", true, "Курс УЕ:  30.50 руб. - 100.00 % = "},
                    // A current rate of 0 is no rate to show, though the buffer holds it.
                    TextCase{"0", "2.00", true, ""}, TextCase{"30.50", "2.00", false, ""}));

TEST_F(RatesTest, AnEmptyTableGivesNoTextAndAClearedBuffer) {
  onThread([] {
    Cuue().rec.KURS_UE = 99;
    EXPECT_EQ(GetCursUE(), "");
    EXPECT_TRUE(Cuue().rec.KURS_UE.isZero());
  });
}

// A rate that cannot be read is told, naming its table, and leaves no rate
// behind, where it passed for no current rate at all.
TEST_F(RatesTest, AFailedReadIsToldNotTakenForNoRate) {
  addRate("05.12.2007", "09:30:00", "30.50", "0", true);
  failLookupForTests(&CuueTable, 0, SQLITE_IOERR);
  std::string text = "?";
  Decimal kurs = 99;
  const std::vector<std::string> said = answering([&] {
    text = GetCursUE();
    kurs = Cuue().rec.KURS_UE;
  });
  failLookupForTests(nullptr, 0, 0);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find(CuueTable.title), std::string::npos) << said[0];
  EXPECT_EQ(text, "");
  EXPECT_TRUE(kurs.isZero());
  onThread([] { EXPECT_EQ(GetCursUE(), "Курс УЕ:  30.50 руб."); });
}

TEST_F(RatesTest, TheTextIsCutToItsRoom) {
  addRate("05.12.2007", "09:30:00", "30.50", "2", true);
  onThread([] {
    EXPECT_EQ(GetCursUE(19), "Курс УЕ:  30.50 руб");
    EXPECT_EQ(GetCursUE(0), "");
    EXPECT_EQ(Cuue().rec.KURS_UE.value(), *Decimal::parse("30.50"));
  });
}

TEST(CorrectedRate, IsExact) {
  CuueRecord r;
  r.KURS_UE = 30;
  r.PROC_UE = *Decimal::parse("-2");
  EXPECT_EQ(CorrectedRate(r).toString(), "29.400000");
  r.KURS_UE = *Decimal::parse("30.55");
  r.PROC_UE = *Decimal::parse("1.11");
  // 30.55 × 1.0111 = 30.889105: not rounded, as conversions use it.
  EXPECT_EQ(CorrectedRate(r), *Decimal::parse("30.889105"));
}

}  // namespace

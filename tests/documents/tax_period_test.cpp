// The tax period indicator's dialog: what it opens with for any text the
// field may hold, the result built at every change, and what OK and "Нет"
// leave in the field.
#include <memory>
#include <string>

#include "core/work_date.h"
#include "documents/rules/payment_order_rules.h"
#include "documents/tax_period.h"
#include "tests/support/procedure_fixture.h"

namespace {

struct PeriodCase {
  const char* text;
  // The opening state: kind, month, quarter, half-year, year; and the result.
  TaxPeriod opens;
  const char* result;
};

// The order of 15.03.2007, the working date 20.05.2009.
const PeriodCase kPeriods[] = {
    {"", {1, 3, 1, 1, 2007}, "Д1.03.2007"},
    {"Д1.07.2006", {1, 7, 1, 1, 2006}, "Д1.07.2006"},
    {"Д2.05.2007", {2, 5, 1, 1, 2007}, "Д2.05.2007"},
    {"Д3.12.2008", {3, 12, 1, 1, 2008}, "Д3.12.2008"},
    {"МС.11.2007", {4, 11, 1, 1, 2007}, "МС.11.2007"},
    {"КВ.02.2007", {5, 3, 2, 1, 2007}, "КВ.02.2007"},
    {"ПЛ.02.2010", {6, 3, 1, 2, 2010}, "ПЛ.02.2010"},
    {"ГД.00.2008", {7, 3, 1, 1, 2008}, "ГД.00.2008"},
    {"ГД.00.2008  ", {7, 3, 1, 1, 2008}, "ГД.00.2008"},
    // Missing dots: the order's own period.
    {"МС 11 2006", {1, 3, 1, 1, 2007}, "Д1.03.2007"},
    {"МС.11-2006", {1, 3, 1, 1, 2007}, "Д1.03.2007"},
    {"МС", {1, 3, 1, 1, 2007}, "Д1.03.2007"},
    // An unknown code: the first decade, the number not taken, the year is.
    {"XX.11.2006", {1, 3, 1, 1, 2006}, "Д1.03.2006"},
    {"мс.11.2006", {1, 3, 1, 1, 2006}, "Д1.03.2006"},
    // Not digits: the number is 1, the year the order's.
    {"МС.ab.20x6", {4, 1, 1, 1, 2007}, "МС.01.2007"},
    {"КВ.+1.2008", {5, 3, 1, 1, 2008}, "КВ.01.2008"},
    {"МС.05.", {4, 5, 1, 1, 2007}, "МС.05.2007"},
    // Out of bounds.
    {"МС.13.2007", {4, 5, 1, 1, 2007}, "МС.05.2007"},
    {"МС.00.2007", {4, 5, 1, 1, 2007}, "МС.05.2007"},
    {"КВ.05.2007", {5, 3, 1, 1, 2007}, "КВ.01.2007"},
    {"ПЛ.03.2007", {6, 3, 1, 1, 2007}, "ПЛ.01.2007"},
    {"ГД.00.1999", {7, 3, 1, 1, 2009}, "ГД.00.2009"},
    {"ГД.00.2000", {7, 3, 1, 1, 2000}, "ГД.00.2000"},
    {"ГД.00.2035", {7, 3, 1, 1, 2035}, "ГД.00.2035"},
    {"ГД.00.2099", {7, 3, 1, 1, 2099}, "ГД.00.2099"},
    {"ГД.00.2100", {7, 3, 1, 1, 2009}, "ГД.00.2009"},
    {"ГД.00.0000", {7, 3, 1, 1, 2009}, "ГД.00.2009"},
    // Characters the code page lacks, and a text much longer than the slot.
    {"☺☺.03.2007", {1, 3, 1, 1, 2007}, "Д1.03.2007"},
    {"КВ.03.2007 и ещё много всякого текста после", {5, 3, 3, 1, 2007}, "КВ.03.2007"},
};

class TaxPeriodDialog : public ProcedureTest {
 protected:
  void SetUp() override {
    ProcedureTest::SetUp();
    SetWorkDate(Date::fromYmd(2009, 5, 20));
  }
  void TearDown() override {
    ProcedureTest::TearDown();
    SetWorkDate(Date());
  }
  // The dialog on `text` for an order of 15 March 2007; the field is read
  // once the thread has ended.
  int openOn(std::string text) {
    field = std::make_shared<std::string>(std::move(text));
    thread = startThread([f = field] { AskPNS(Date::fromYmd(2007, 3, 15), 20, *f); });
    return driver.waitWindow("Показатель налогового периода");
  }
  void press(int win, const char* button) {
    driver.press(win, button);
    driver.waitClosed(win);
    ASSERT_TRUE(ended(thread));
  }
  std::shared_ptr<std::string> field;
  int thread = 0;
};

class TaxPeriodTexts : public TaxPeriodDialog, public ::testing::WithParamInterface<PeriodCase> {};

TEST_P(TaxPeriodTexts, OpensAsTheTextSaysAndGivesItBack) {
  const PeriodCase& c = GetParam();
  int win = openOn(c.text);
  EXPECT_EQ(driver.value(win, "?LOC:PERIOD"), std::to_string(c.opens.kind));
  EXPECT_EQ(driver.value(win, "?LOC:MONTH"), std::to_string(c.opens.month));
  EXPECT_EQ(driver.value(win, "?LOC:KV"), std::to_string(c.opens.quarter));
  EXPECT_EQ(driver.value(win, "?LOC:PG"), std::to_string(c.opens.half));
  EXPECT_EQ(driver.value(win, "?LOC:YEAR"), std::to_string(c.opens.year));
  EXPECT_EQ(driver.value(win, "?LOC:S"), c.result);
  EXPECT_EQ(driver.control(win, "?LOC:MONTH").disabled, c.opens.kind > 4);
  EXPECT_EQ(driver.control(win, "?LOC:KV").disabled, c.opens.kind != 5);
  EXPECT_EQ(driver.control(win, "?LOC:PG").disabled, c.opens.kind != 6);
  press(win, "?OK");
  EXPECT_EQ(*field, std::string(c.result) + std::string(10, ' '));
}
INSTANTIATE_TEST_SUITE_P(Texts, TaxPeriodTexts, ::testing::ValuesIn(kPeriods));

TEST_F(TaxPeriodDialog, TheResultFollowsEveryChange) {
  int win = openOn("");
  driver.press(win, "?LOC:PERIOD:5");
  driver.waitValue(win, "?LOC:S", "КВ.01.2007");
  ASSERT_TRUE(driver.waitUntil([&] { return !driver.control(win, "?LOC:KV").disabled; }));
  EXPECT_TRUE(driver.control(win, "?LOC:MONTH").disabled);
  EXPECT_FALSE(driver.control(win, "?LOC:KV").disabled);
  EXPECT_TRUE(driver.control(win, "?LOC:PG").disabled);
  driver.chooseItem(win, "?LOC:KV", 3);
  driver.waitValue(win, "?LOC:S", "КВ.03.2007");
  driver.set(win, "?LOC:YEAR", "2010");
  driver.waitValue(win, "?LOC:S", "КВ.03.2010");
  driver.press(win, "?LOC:PERIOD:4");
  ASSERT_TRUE(driver.waitUntil([&] { return !driver.control(win, "?LOC:MONTH").disabled; }));
  driver.chooseItem(win, "?LOC:MONTH", 12);
  driver.waitValue(win, "?LOC:S", "МС.12.2010");
  driver.press(win, "?LOC:PERIOD:7");
  driver.waitValue(win, "?LOC:S", "ГД.00.2010");
  press(win, "?OK");
  EXPECT_EQ(*field, "ГД.00.2010          ");
}

TEST_F(TaxPeriodDialog, NoLeavesTheFieldAsItWas) {
  int win = openOn("какой-то текст");
  driver.press(win, "?LOC:PERIOD:6");
  press(win, "?CANCEL");
  EXPECT_EQ(*field, "какой-то текст");
}

}  // namespace

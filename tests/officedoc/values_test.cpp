// The library's value rules that need no office: arguments, results, cell
// typing, and the small text routines.

#include <gtest/gtest.h>

#include "officedoc/values.h"
#include "officedoc/vantodoc.h"
#include "tests/officedoc/recording_fake.h"

using namespace vantodoc;

// One row of the argument table: the caller's value, the type word it is asked to take, and the
// Variant that must come out.
struct ArgumentCase {
  ANY value;
  uint16_t type;
  Variant sent;
};

TEST(OfficeValues, ArgumentsTakeTheirTypeWord) {
  // The type word decides, not the kind of value passed in: text becomes a number for VT_R8, a
  // number becomes text for VT_BSTR, and text loses its trailing blanks. 70000 is 65536 + 4464, so
  // VT_I2 keeps 4464.
  const ArgumentCase cases[] = {
      {ANY(5), VT_BOOL, Variant::boolean(true)},   {ANY(-3), VT_BOOL, Variant::boolean(true)},
      {ANY(0), VT_BOOL, Variant::boolean(false)},  {ANY("Total   "), VT_BSTR, Variant::str("Total")},
      {ANY(12.5), VT_BSTR, Variant::str("12.5")},  {ANY("2.25"), VT_R8, Variant::r8(2.25)},
      {ANY(70000), VT_I2, Variant::i2(4464)},       // only the low 16 bits
      {ANY(-7.9), VT_I4, Variant::i4(-7)},          // truncated towards zero
      {ANY(4294967295.0), VT_I4, Variant::i4(-1)},  // the low 32 bits
      {ANY(17), VT_DISPATCH, Variant::object(17)},
  };
  for (const auto& c : cases) {
    Variant v = MakeArgument(c.value, c.type);
    EXPECT_EQ(v, c.sent) << c.value.toText() << " as " << c.type;
  }
  // Day number 36161 is the zero of VT_DATE, so the conversion subtracts it, and a fraction of a
  // day survives: 36161.5 gives 0.5.
  Variant date = MakeArgument(ANY(36161), VT_DATE);
  EXPECT_EQ(date.vt, VT_DATE);
  EXPECT_EQ(date.dblVal, 0);  // 30 December 1899
  Variant half = MakeArgument(ANY(36161.5), VT_DATE);
  EXPECT_EQ(half.dblVal, 0.5);
  Variant single = MakeArgument(ANY(0.1), VT_R4);
  EXPECT_EQ(single.vt, VT_R4);
  // 0.1 has no exact binary form, so double(0.1f) differs from 0.1; the check fails if the value
  // is not narrowed to single precision.
  EXPECT_EQ(single.dblVal, double(0.1f));
}

TEST(OfficeValues, ResultsBecomeTheCallersValue) {
  struct Case {
    Variant result;
    ANY stored;
  };
  Variant r4;
  r4.vt = VT_R4;
  r4.dblVal = 12.5;
  Variant date;
  date.vt = VT_DATE;
  date.dblVal = 0.25;
  // A byte result counts as unsigned: -1 in lVal has its low eight bits set and must be stored as
  // 255.
  Variant byte;
  byte.vt = VT_UI1;
  byte.lVal = -1;
  const Case cases[] = {
      {Variant(), ANY()},
      {Variant::boolean(true), ANY(1)},  // 1, never -1
      {Variant::boolean(false), ANY(0)},
      {Variant::str("Лист1"), ANY("Лист1")},
      {Variant::r8(150000.07), ANY(150000.07)},
      {r4, ANY(12.5)},  // a number, not its bits
      {date, ANY(36161.25)},
      {Variant::i2(-1), ANY(-1)},
      {Variant::i4(-2000000000), ANY(-2000000000)},
      {byte, ANY(255)},
  };
  for (const auto& c : cases) {
    // The old text is there to be overwritten, so the row with an empty result shows that it
    // clears the target.
    ANY target("old");
    StoreResult(c.result, target);
    EXPECT_EQ(target, c.stored) << fake::describe(c.result, {});
  }
}

TEST(OfficeValues, CellsAreTypedByTheirValue) {
  struct Case {
    ANY value;
    Omit<uint16_t> type;
    Variant cell;
  };
  // Without a type, text that reads wholly as a number becomes one, blanks around it allowed;
  // empty text stays text, not 0. VT_R4 also yields an R8 cell.
  const Case cases[] = {
      {ANY(12), {}, Variant::i4(12)},
      {ANY("12"), {}, Variant::i4(12)},
      {ANY(12.5), {}, Variant::r8(12.5)},
      {ANY(" -3.25 "), {}, Variant::r8(-3.25)},
      {ANY(3000000000.0), {}, Variant::r8(3000000000.0)},  // beyond 32 bits
      {ANY("12a"), {}, Variant::str("12a")},
      {ANY(""), {}, Variant::str("")},
      {ANY("1.2.3"), {}, Variant::str("1.2.3")},
      {ANY(7), uint16_t(VT_R4), Variant::r8(7)},
      {ANY(7), uint16_t(VT_R8), Variant::r8(7)},
      {ANY(7), uint16_t(VT_BSTR), Variant::str("7")},
      {ANY(2), uint16_t(VT_BOOL), Variant::boolean(true)},
      {ANY(70000), uint16_t(VT_I2), Variant::i2(4464)},
  };
  // -1 stands for an omitted type and lets the value choose.
  for (const auto& c : cases)
    EXPECT_EQ(CellValue(c.value, c.type ? int(*c.type) : -1), c.cell) << c.value.toText();
}

TEST(OfficeValues, TextRoutines) {
  // The second argument is the least number of digits; 0 means no padding and no closing H.
  EXPECT_EQ(DecToHex(255, 8), "000000FFH");
  EXPECT_EQ(DecToHex(255, 0), "FF");
  EXPECT_EQ(DecToHex(0x8002000E, 8), "8002000EH");
  EXPECT_EQ(DecToHex(0x12345, 2), "12345H");  // never cut
  EXPECT_EQ(DecToHex(0, 0), "0");

  EXPECT_EQ(SwapRgb(0x00FF0000), 0x000000FF);
  EXPECT_EQ(SwapRgb(0x0000FF), 0xFF0000);
  EXPECT_EQ(SwapRgb(0x7FA1B2C3), 0x00C3B2A1);  // the highest byte dropped

  // An added extension is put in lower case. One already there is matched in any case and keeps
  // its spelling, while trailing blanks go.
  EXPECT_EQ(AddFileExtension("report", "ODT"), "report.odt");
  EXPECT_EQ(AddFileExtension("report.odt", "odt"), "report.odt");
  EXPECT_EQ(AddFileExtension("reportodt", "odt"), "reportodt");
  EXPECT_EQ(AddFileExtension("/out/Отчёт за май.ODT  ", "odt"), "/out/Отчёт за май.ODT");
  EXPECT_EQ(AddFileExtension("/db/goods", "odb"), "/db/goods.odb");

  EXPECT_EQ(SplitRangeName("A1:C5"), std::make_pair(std::string("A1"), std::string("C5")));
  EXPECT_EQ(SplitRangeName("B2"), std::make_pair(std::string("B2"), std::string("B2")));

  struct ListCase {
    int32_t number;
    const char* list;
    uint8_t in;
  };
  // Items are compared as whole numbers, so 2 is not in "12", and an unreadable item does not end
  // the search. The list "-1" admits 4, a blank list nothing.
  const ListCase lists[] = {{3, "1,3,5", 1}, {4, "1,3,5", 0}, {4, "-1", 1},  {4, "", 0},
                            {4, "   ", 0},   {5, "1, 5", 1},  {1, "x,1", 1}, {2, "12", 0}};
  for (const auto& l : lists) EXPECT_EQ(InNumberList(l.number, l.list), l.in) << l.number << " in " << l.list;
}

TEST(OfficeValues, DatesAndTimes) {
  VantoOOClassType o;  // no INIT needed: pure arithmetic
  EXPECT_EQ(o.QIRDATETOSYSDATE(36161), 0);
  // 75569 - 36161 = 39408.
  EXPECT_EQ(o.QIRDATETOSYSDATE(75569), 39408);   // 22 November 2007
  // A day has 8640000 units, so 4320000 / 8640000 = 0.5.
  EXPECT_EQ(o.QIRTIMETOSYSTIME(4320000), 0.5f);  // noon
  EXPECT_EQ(o.QIRTIMETOSYSTIME(8640000), 1.0f);
  EXPECT_EQ(o.QIRTIMETOSYSTIME(0), 0.0f);
}

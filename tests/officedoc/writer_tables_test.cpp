// The Writer class's fonts, tables, WRITEQUEUE and borders on the recording
// fake: what each method sends, in which order and with which type words.

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "officedoc/values.h"
#include "platform/runtime/picture.h"
#include "tests/officedoc/fake_writer.h"

using namespace vantodoc;
using fake::Answer;

namespace {

using Calls = std::vector<std::string>;

// Fixture for the table tests. Each test first opens a document, then calls table() to script the
// answers, runs Writer methods and compares the recorded calls. table() and cellsWritten() depend
// on each other: the object names scripted in the first are the names the second looks for in the
// log.
class FakeTables : public FakeWriter {
 protected:
  // Scripts the chain from a new table down to a cell's text cursor, each object answered under a
  // fixed name. Those names reappear in the log as "call table..." or "DISPATCH cellcursor", so
  // renaming one here breaks the expected lists and cellsWritten(). Call it before CREATETABLE or
  // WRITEQUEUE.
  void table() {
    s->answer("doc.createInstance(com.sun.star.text.TextTable)", Answer::object("table"));
    s->answer("text.getEnd", Answer::object("textend"));
    s->answer("getCellByPosition", Answer::object("cell"));
    s->answer("cell.getText", Answer::object("celltext"));
    s->answer("celltext.createTextCursor", Answer::object("cellcursor"));
    s->answer("table.getRows", Answer::object("rows"));
    s->answer("table.createCursorByCellName", Answer::object("tablecursor"));
  }
  // "row,column=text" of every cell WRITETABLE wrote since the log was cleared.
  Calls cellsWritten() {
    // Pairs two log lines for one cell: getCellByPosition sets the position in at, and the
    // insertString that follows supplies the text. An insert with no position before it would show
    // up without its "row,column=" part.
    Calls cells;
    std::string at;
    for (const std::string& l : s->calls()) {
      // The office takes the column first and counts from 0, so both numbers are swapped and
      // raised by one: "I4 1, I4 2" reads as c = 1, r = 2 and gives "3,2=".
      int c = 0, r = 0;
      if (std::sscanf(l.c_str(), "call table.getCellByPosition(I4 %d, I4 %d)", &c, &r) == 2)
        at = std::to_string(r + 1) + "," + std::to_string(c + 1) + "=";
      const std::string insert = "call celltext.insertString(DISPATCH cellcursor, BSTR ";
      // The 9 characters cut from the end are ", BOOL 0)". An insert logged with BOOL -1 is one
      // character longer and would leave a comma behind the text.
      if (l.rfind(insert, 0) == 0)
        cells.push_back(at + l.substr(insert.size(), l.size() - insert.size() - 9));
    }
    return cells;
  }
};

}  // namespace

// Runs one table of cases twice: after INIT with no document, then with a document open but no
// table, table cursor or search hit. In both passes the result must come from the method's own
// check of its handles, so the recorded calls have to stay empty.
TEST_F(FakeTables, MethodsWithoutTheirObjectAnswerWithoutCallingTheOffice) {
  QUEUE one;
  one.add({ANY("x")});
  struct Case {
    const char* method;
    std::function<int(TestWriter&)> call;
    // Held per case because SETBORDERS differs: it answers 0 with no document and -2 once a
    // document is open without a table. The other methods listed answer -2 with no document.
    int withoutDocument;
    std::optional<int> withoutTableCursorOrHit;  // with a document: none when it calls the office
  };
  // Captured by reference as the output argument of GETTABLENAME and RANGEINDEXTONAME. It must
  // still read "kept" after the first pass, which shows that a -2 answer leaves the caller's
  // string alone.
  std::string name = "kept";
  const Case cases[] = {
      {"SETFONTSTYLE", [](TestWriter& w) { return w.SETFONTSTYLE(150, 0, -1, -1); }, -2, {}},
      {"SETCELLFONTSTYLE", [](TestWriter& w) { return w.SETCELLFONTSTYLE(150, 0, -1, -1); }, -2, -2},
      {"SETCELLFONT", [](TestWriter& w) { return w.SETCELLFONT("Arial", 12); }, -2, -2},
      {"CREATETABLE", [](TestWriter& w) { return w.CREATETABLE(2, 2); }, -2, {}},
      {"SELECTTABLE", [](TestWriter& w) { return w.SELECTTABLE("1"); }, -2, {}},
      {"GETTABLENAME", [&](TestWriter& w) { return w.GETTABLENAME(name); }, -2, -2},
      {"SETTABLERANGE", [](TestWriter& w) { return w.SETTABLERANGE("A1:B2"); }, -2, -2},
      {"RANGEINDEXTONAME", [&](TestWriter& w) { return w.RANGEINDEXTONAME(name, 1, 1); }, -2, -2},
      {"RANGEINDEXTONAME of two", [&](TestWriter& w) { return w.RANGEINDEXTONAME(name, 1, 1, 2, 2); }, -2,
       -2},
      {"GETTABLEROWSCOUNT", [](TestWriter& w) { return w.GETTABLEROWSCOUNT(); }, -2, -2},
      {"INSERTTABLEROWS", [](TestWriter& w) { return w.INSERTTABLEROWS(1); }, -2, -2},
      {"WRITEQUEUE", [&](TestWriter& w) { return w.WRITEQUEUE(1, one); }, -2, {}},
      {"WRITEQUEUE into the current table", [&](TestWriter& w) { return w.WRITEQUEUE(0, one); }, -2, -2},
      {"MERGETABLECELLS", [](TestWriter& w) { return w.MERGETABLECELLS("A1:B1"); }, -2, -2},
      {"SETBORDERS", [](TestWriter& w) { return w.SETBORDERS(15, 0, 2, 0, -1); }, 0, -2},
      {"MAILMERGE", [](TestWriter& w) { return w.MAILMERGE("src", "t", 2, 0); }, -2, {}},
      {"INSERTDBFIELD", [](TestWriter& w) { return w.INSERTDBFIELD("src", "t", "c", 0); }, -2, {}},
      {"WRITEPAGEHEADER", [](TestWriter& w) { return w.WRITEPAGEHEADER(0, "x"); }, -2, {}},
      {"WRITEPAGEFOOTER", [](TestWriter& w) { return w.WRITEPAGEFOOTER(1); }, -2, {}},
      {"INSERTUSERFIELD", [](TestWriter& w) { return w.INSERTUSERFIELD("Total", ANY(1)); }, -2, {}},
      {"CHANGEUSERFIELD", [](TestWriter& w) { return w.CHANGEUSERFIELD("Total", ANY(1)); }, -2, {}},
      {"INSERTPAGENUMBERFIELD", [](TestWriter& w) { return w.INSERTPAGENUMBERFIELD(); }, -2, {}},
      {"INSERTPAGECOUNTFIELD", [](TestWriter& w) { return w.INSERTPAGECOUNTFIELD(); }, -2, {}},
      {"INSERTDATETIMEFIELD", [](TestWriter& w) { return w.INSERTDATETIMEFIELD(1, 1); }, -2, {}},
      {"FINDFIRST", [](TestWriter& w) { return w.FINDFIRST("x", 0, 0, 0, 0); }, -2, {}},
      {"FINDNEXT", [](TestWriter& w) { return w.FINDNEXT(0); }, -2, -2},
      {"REPLACEALL", [](TestWriter& w) { return w.REPLACEALL("x", "y", 0, 0); }, -2, {}},
  };
  ASSERT_EQ(writer.INIT(0), 0);
  // Queues one property so that there is something to lose. MAILMERGE is among the cases, and the
  // queue size is compared with 1 after the pass.
  writer.SETPARAM("OutputType", ANY(2), VT_I2);
  for (const auto& c : cases) {
    clear();
    EXPECT_EQ(c.call(writer), c.withoutDocument) << c.method;
    EXPECT_TRUE(s->calls().empty()) << c.method << ": " << (s->calls().empty() ? "" : s->calls()[0]);
  }
  EXPECT_EQ(writer.PQ->size(), 1u) << "MAILMERGE without a document keeps the queue";
  EXPECT_EQ(name, "kept");
  // From here a document exists, but table() is not called, so the fake has no table scripted and
  // the table handles stay empty.
  open();
  for (const auto& c : cases) {
    // An empty optional marks a method that works on the document itself and would reach the
    // office now, which the check for an empty log cannot allow.
    if (!c.withoutTableCursorOrHit) continue;
    clear();
    EXPECT_EQ(c.call(writer), *c.withoutTableCursorOrHit) << c.method;
    EXPECT_TRUE(s->calls().empty()) << c.method << ": " << (s->calls().empty() ? "" : s->calls()[0]);
  }
  // A header or footer target that is no live object of this document.
  EXPECT_EQ(writer.INSERTPAGENUMBERFIELD(4711), -2);
  EXPECT_EQ(writer.INSERTPAGECOUNTFIELD(4711), -2);
  EXPECT_TRUE(s->calls().empty());
}

// SETFONTSTYLE and SETCELLFONTSTYLE share one rule for which values are sent, so each case runs
// against both the text cursor and the table cursor, with only the object name differing in the
// expected lines.
TEST_F(FakeTables, FontStylesLeaveValuesAndTheColourSwap) {
  struct Case {
    double weight;
    uint8_t posture;
    int16_t underline;
    int32_t colour;
    Calls puts;  // of the property, without the object
  };
  // Weight -1, posture 0, underline -1 and colour -1 mean "leave as it is" and send nothing. Zero
  // is a real value for weight, underline and colour, but not for posture, as the fourth case
  // shows. Colours swap their lowest and third bytes: 255 is 0x0000FF and goes out as 0xFF0000 =
  // 16711680, and 0xC0FF00 goes out as 0x00FFC0 = 65472.
  const Case cases[] = {
      {150, 0, -1, -1, {"CharWeight = R8 150"}},
      {-1, 2, 1, 255, {"CharPosture = I2 2", "CharUnderline = I2 1", "CharColor = I4 16711680"}},
      {-1, 0, -1, -1, {}},
      {0, 0, 0, 0, {"CharWeight = R8 0", "CharUnderline = I2 0", "CharColor = I4 0"}},
      {-1, 0, -1, 0x010000FF, {"CharColor = I4 16711680"}},  // the highest byte dropped
      {-1, 0, -1, 0x00C0FF00, {"CharColor = I4 65472"}},     // blue and red swapped, green stays
  };
  open();
  table();
  ASSERT_EQ(writer.CREATETABLE(3, 3), 0);
  // Gives the cell methods their table cursor. Without a range SETCELLFONTSTYLE would answer -2
  // and send nothing.
  ASSERT_EQ(writer.SETTABLERANGE("B2:C3"), 0);
  for (const auto& c : cases) {
    for (const char* target : {"cursor", "tablecursor"}) {
      clear();
      int16_t r = std::string(target) == "cursor"
                      ? writer.SETFONTSTYLE(c.weight, c.posture, c.underline, c.colour)
                      : writer.SETCELLFONTSTYLE(c.weight, c.posture, c.underline, c.colour);
      EXPECT_EQ(r, 0);
      Calls expected;
      for (auto& p : c.puts) expected.push_back("put " + std::string(target) + "." + p);
      EXPECT_EQ(s->calls(), expected) << target << " " << c.weight;
    }
  }
  clear();
  // An empty font name and a height of 0 are the "leave" values here, so each of the two calls
  // sends just one property.
  EXPECT_EQ(writer.SETCELLFONT("", 12), 0);
  EXPECT_EQ(writer.SETCELLFONT("Liberation Sans", 0), 0);
  EXPECT_EQ(s->calls(), (Calls{"put tablecursor.CharHeight = I2 12",
                               "put tablecursor.CharFontName = BSTR Liberation Sans"}));
  // The result is the last write's: a failed one before it does not count.
  s->answer("CharWeight", Answer::fail());
  // The weight write fails in both calls. With posture 2 a second write follows and succeeds, so
  // the result is 0; with posture 0 the weight is the last write and its failure comes back as
  // 254.
  EXPECT_EQ(writer.SETCELLFONTSTYLE(150, 2, -1, -1), 0);
  EXPECT_EQ(writer.SETCELLFONTSTYLE(150, 0, -1, -1), 254);
}

TEST_F(FakeTables, TablesAtTheEndOfTheTextChosenByNameOrNumber) {
  open();
  table();
  EXPECT_EQ(writer.CREATETABLE(3, 2), 0);
  // 40000 rows does not fit in 16 bits and must reach initialize unchanged. The name is set after
  // the table has been inserted, and the first call shows that no setName is sent when the name is
  // omitted.
  EXPECT_EQ(writer.CREATETABLE(40000, 2, "Итоги"), 0);
  EXPECT_EQ(s->calls(), (Calls{"call doc.createInstance(BSTR com.sun.star.text.TextTable)",
                               "call table.initialize(I4 3, I4 2)", "call text.getEnd()",
                               "call text.insertTextContent(DISPATCH textend, DISPATCH table, BOOL 0)",
                               "call doc.createInstance(BSTR com.sun.star.text.TextTable)",
                               "call table.initialize(I4 40000, I4 2)", "call text.getEnd()",
                               "call text.insertTextContent(DISPATCH textend, DISPATCH table, BOOL 0)",
                               "call table.setName(BSTR Итоги)"}));
  EXPECT_TRUE(s->logged("release table")) << "the earlier current table goes";
  // Remembers the handle of the created table, to show at the end that selecting has moved the
  // current table away from it.
  Handle created = writer.ITEXTTABLE;

  s->answer("doc.getTextTables", Answer::object("tables"));
  s->answer("tables.getByIndex", Answer::object("second"));
  s->answer("tables.getByName(Итоги)", Answer::object("named"));
  s->answer("tables.getByName(Нет такой)", Answer::fail());
  clear();
  // A text that is a number counts tables from 1, while the office counts from 0, so "2" asks for
  // index 1. Other texts go to getByName.
  EXPECT_EQ(writer.SELECTTABLE("2"), 0);
  EXPECT_EQ(writer.ITEXTTABLE, s->named("second"));
  EXPECT_EQ(writer.SELECTTABLE("Итоги"), 0);
  EXPECT_EQ(writer.ITEXTTABLE, s->named("named"));
  EXPECT_EQ(writer.SELECTTABLE("Нет такой"), -1);
  EXPECT_EQ(writer.ITEXTTABLE, s->named("named")) << "a failed choice keeps the current table";
  EXPECT_EQ(s->calls(), (Calls{"call doc.getTextTables()", "call tables.getByIndex(I4 1)",
                               "call doc.getTextTables()", "call tables.getByName(BSTR Итоги)",
                               "call doc.getTextTables()", "call tables.getByName(BSTR Нет такой)"}));
  EXPECT_NE(created, writer.ITEXTTABLE);

  // The name is scripted on the object called "named", so this passes only if GETTABLENAME asks
  // the table selected last and not the created one.
  s->answer("named.getName", Answer::of(Variant::str("Итоги")));
  std::string name;
  EXPECT_EQ(writer.GETTABLENAME(name), 0);
  EXPECT_EQ(name, "Итоги");
}

TEST_F(FakeTables, RangesByNameWholeAndCellNamesByPosition) {
  open();
  table();
  ASSERT_EQ(writer.CREATETABLE(3, 3), 0);
  struct Case {
    const char* range;
    int16_t result;
    Calls calls;
  };
  // Cell names are raised to capitals and trailing blanks dropped. The long pair shows that
  // neither half is cut at a fixed width. The cursor starts at the first cell and is stretched to
  // the second with BOOL -1, which keeps the start selected. Without a colon the answer is -1
  // before any call.
  const Case cases[] = {
      {"b2:d4",
       0,
       {"call table.createCursorByCellName(BSTR B2)", "call tablecursor.gotoCellByName(BSTR D4, BOOL -1)"}},
      {"AAA10000:AAB10001  ",
       0,
       {"call table.createCursorByCellName(BSTR AAA10000)",
        "call tablecursor.gotoCellByName(BSTR AAB10001, BOOL -1)"}},
      {"B2", -1, {}},
  };
  for (const auto& c : cases) {
    clear();
    EXPECT_EQ(writer.SETTABLERANGE(c.range), c.result) << c.range;
    EXPECT_EQ(s->calls(), c.calls) << c.range;
  }
  EXPECT_NE(writer.ITEXTTABLECURSOR, 0) << "a range without a colon keeps the current one";
  clear();
  // Merging builds its own cursor from the range text and does not use the range selected before.
  // The second call has no colon, so it answers -1 and adds nothing to the list compared below.
  EXPECT_EQ(writer.MERGETABLECELLS("A1:C1"), 0);
  EXPECT_EQ(writer.MERGETABLECELLS("A1"), -1);
  EXPECT_EQ(s->calls(),
            (Calls{"call table.createCursorByCellName(BSTR A1)",
                   "call tablecursor.gotoCellByName(BSTR C1, BOOL -1)", "call tablecursor.mergeRange()"}));
  EXPECT_TRUE(s->logged("release tablecursor")) << "the old cell range goes";

  // Sets three answers to be handed out in turn, one per getCellByPosition call. The script key is
  // written in lower case, and used has to be cleared as well so that the count starts again at
  // the first answer.
  s->script["getcellbyposition"] = {Answer::object("a1"), Answer::object("a2"), Answer::object("b3")};
  s->used.clear();
  s->answer("a1.CellName", Answer::of(Variant::str("A1")));
  s->answer("a2.CellName", Answer::of(Variant::str("A2")));
  s->answer("b3.CellName", Answer::of(Variant::str("B3")));
  clear();
  std::string one, two;
  EXPECT_EQ(writer.RANGEINDEXTONAME(one, 1, 1), 0);
  // Arguments are row then column, counted from 1, for each corner. Row 2, column 1 becomes
  // position (0, 1) and row 3, column 2 becomes (1, 2), because the office wants the column first.
  // The two names are joined with a colon.
  EXPECT_EQ(writer.RANGEINDEXTONAME(two, 2, 1, 3, 2), 0);
  EXPECT_EQ(one, "A1");
  EXPECT_EQ(two, "A2:B3");
  EXPECT_EQ(s->calls(), (Calls{"call table.getCellByPosition(I4 0, I4 0)", "get a1.CellName",
                               "call table.getCellByPosition(I4 0, I4 1)", "get a2.CellName",
                               "call table.getCellByPosition(I4 1, I4 2)", "get b3.CellName"}));
  EXPECT_TRUE(s->logged("release a1") && s->logged("release a2") && s->logged("release b3"));
  // The first corner exists and the second does not. The result must be -1 with the caller's
  // string untouched, so the name may be stored only after both corners have answered.
  s->script["getcellbyposition"] = {Answer::object("a1"), Answer::nothing()};
  s->used.clear();
  std::string kept = "kept";
  EXPECT_EQ(writer.RANGEINDEXTONAME(kept, 1, 1, 99, 99), -1);
  EXPECT_EQ(kept, "kept");
}

// Row numbers and counts must travel as 32-bit values the whole way. The numbers used here, 35000,
// 40000 and 70000, would turn negative or wrap in 16 bits.
TEST_F(FakeTables, RowCountsAndPositionsPast32767) {
  open();
  table();
  ASSERT_EQ(writer.CREATETABLE(3, 3), 0);
  s->answer("rows.getCount", Answer::of(Variant::i4(40000)));
  clear();
  EXPECT_EQ(writer.GETTABLEROWSCOUNT(), 40000);
  // With no position given, the rows go after the last one, so the insert index is the row count,
  // 40000. An explicit 0 in the next call inserts before the first row, so an omitted position
  // must be told apart from 0.
  EXPECT_EQ(writer.INSERTTABLEROWS(70000), 0);
  EXPECT_EQ(writer.INSERTTABLEROWS(2, 0), 0);
  EXPECT_EQ(writer.INSERTTABLEROWS(1, 35000), 0);
  // Keeps just the inserts, since fetching the rows object and its count is logged too and is not
  // the point here.
  Calls inserts;
  for (auto& l : s->calls())
    if (l.find("insertByIndex") != std::string::npos) inserts.push_back(l);
  EXPECT_EQ(inserts,
            (Calls{"call rows.insertByIndex(I4 40000, I4 70000)", "call rows.insertByIndex(I4 0, I4 2)",
                   "call rows.insertByIndex(I4 35000, I4 1)"}));
  s->answer("doc.getTextTables", Answer::object("tables"));
  s->answer("tables.getByIndex", Answer::object("far"));
  clear();
  EXPECT_EQ(writer.SELECTTABLE("40000"), 0);
  EXPECT_EQ(s->calls(), (Calls{"call doc.getTextTables()", "call tables.getByIndex(I4 39999)"}));
}

// A border is built from nested structs: one BorderLine per side goes into a TableBorder, which is
// assigned to the table once at the end. The order matters, as the table gets the finished struct
// in a single write.
TEST_F(FakeTables, BordersBySides) {
  open();
  table();
  ASSERT_EQ(writer.CREATETABLE(2, 2), 0);
  struct Case {
    int32_t sides, inner, outer, distance, colour;
    Calls lines;  // the sides set, in the struct's order
    bool colourSent;
  };
  // The sides value is a set of bits: 15 covers the four outer lines and 48 = 16 + 32 the two
  // inner ones. Colour -1 sends no colour, while 255 is swapped to 16711680. With no sides the
  // TableBorder is still assigned, with no line marked valid.
  const Case cases[] = {
      {15, 0, 2, 0, -1, {"Left", "Right", "Top", "Bottom"}, false},
      {48, 1, 2, 3, 255, {"Horizontal", "Vertical"}, true},
      {0, 0, 2, 0, -1, {}, false},
  };
  for (const auto& c : cases) {
    clear();
    EXPECT_EQ(writer.SETBORDERS(c.sides, c.inner, c.outer, c.distance, c.colour), 0);
    Calls expected;
    // Each side gets a fresh BorderLine, numbered in the order of creation. The count starts at 1
    // for each case, which relies on clear() resetting the fake's struct numbering together with
    // the log.
    int n = 0;
    for (auto& side : c.lines) {
      std::string line = "BorderLine" + std::to_string(++n);
      if (c.colourSent) expected.push_back("put " + line + ".Color = I4 16711680");
      expected.push_back("put " + line + ".InnerLineWidth = I2 " + std::to_string(c.inner));
      expected.push_back("put " + line + ".OuterLineWidth = I2 " + std::to_string(c.outer));
      expected.push_back("put " + line + ".LineDistance = I2 " + std::to_string(c.distance));
      expected.push_back("put TableBorder1." + side + "Line = DISPATCH " + line);
      expected.push_back("put TableBorder1.Is" + side + "LineValid = BOOL -1");
    }
    expected.push_back("put table.TableBorder = DISPATCH TableBorder1");
    EXPECT_EQ(s->calls(), expected) << c.sides;
  }
}

// FormatD17 and FormatT4 must agree with the runtime's own "d17" and "t4" pictures. The loops
// compare them with the runtime, and the fixed strings below pin the cases a reader can check by
// eye.
TEST(WriterQueueFormats, DatesAndTimesAsTheRuntimeShowsThem) {
  const int32_t days[] = {1, 36161, Date::fromYmd(2004, 5, 9).number(), Date::fromYmd(2024, 2, 29).number(),
                          Date::fromYmd(9999, 12, 31).number()};
  for (int32_t d : days) {
    std::string runtime = format(Date(d), "d17");
    // The runtime pads on the left to the width of the picture, and the Writer's formatters do
    // not, so the blanks are removed before comparing.
    runtime.erase(0, runtime.find_first_not_of(' '));
    EXPECT_EQ(FormatD17(d), runtime) << d;
  }
  EXPECT_EQ(FormatD17(Date::fromYmd(2004, 5, 9).number()), "09.05.2004");
  // Zero stands for no date and gives an empty text. A negative number gives ten "#" characters,
  // as many as "09.05.2004" has; the time below gives eight when it is past the end of the day.
  EXPECT_EQ(FormatD17(0), "");
  EXPECT_EQ(FormatD17(-5), "##########");
  const Time times[] = {Time::fromHms(0, 0, 0), Time::fromHms(9, 5, 7), Time::fromHms(23, 59, 59, 99)};
  for (Time t : times) {
    std::string runtime = format(t, "t4");
    runtime.erase(0, runtime.find_first_not_of(' '));
    EXPECT_EQ(FormatT4(t.value()), runtime) << t.value();
  }
  EXPECT_EQ(FormatT4(Time::fromHms(9, 5, 7).value()), "9:05:07");
  EXPECT_EQ(FormatT4(0), "");
  EXPECT_EQ(FormatT4(Time::kPerDay + 1), "########");
}

// WRITEQUEUE writes one table row per record. Its four lists hold field numbers counted from 1:
// fields to write raw, fields to include, dates and times, where -1 stands for all fields.
TEST_F(FakeTables, WriteQueueSelectsAndFormatsColumns) {
  const int32_t may9 = Date::fromYmd(2004, 5, 9).number();
  const int32_t nine = Time::fromHms(9, 5, 7).value();
  // Fields: name, date, time, amount.
  QUEUE records;
  // The second record has 0 as its date and time. Formatted, they give empty cells, and written
  // raw they give "0", so the two treatments can be told apart.
  records.add({ANY("Чай"), ANY(may9), ANY(nine), ANY(12.5)});
  records.add({ANY("Кофе"), ANY(0), ANY(0), ANY(7)});
  struct Case {
    const char *raw, *columns, *dates, *times;
    Calls cells;
  };
  // Raw beats date: the last case lists field 2 in both and gets the bare day number. Time beats
  // date: with -1 in both lists each field is formatted as a time, so a name without a number
  // becomes empty and 12.5 becomes 0:00:00. An empty or blank column list means all fields.
  const Case cases[] = {
      {"",
       "",
       "2",
       "3",
       {"1,1=Чай", "1,2=09.05.2004", "1,3=9:05:07", "1,4=12.5", "2,1=Кофе", "2,2=", "2,3=", "2,4=7"}},
      {"", "3,1", "2", "3", {"1,1=Чай", "1,2=9:05:07", "2,1=Кофе", "2,2="}},  // field order, not list order
      {"1,4",
       "",
       "-1",
       "3",  // every field a date but the raw ones and the time
       {"1,1=Чай", "1,2=09.05.2004", "1,3=9:05:07", "1,4=12.5", "2,1=Кофе", "2,2=", "2,3=", "2,4=7"}},
      {"",
       "",
       "-1",
       "-1",  // a field in both lists is a time
       {"1,1=", "1,2=" + FormatT4(may9), "1,3=9:05:07", "1,4=0:00:00",
        "2,1=", "2,2=", "2,3=", "2,4=0:00:00"}},
      {"2",
       " ",
       "2",
       "",
       {"1,1=Чай", "1,2=" + std::to_string(may9), "1,3=" + std::to_string(nine), "1,4=12.5", "2,1=Кофе",
        "2,2=0", "2,3=0", "2,4=7"}},
  };
  open();
  table();
  for (const auto& c : cases) {
    clear();
    EXPECT_EQ(writer.WRITEQUEUE(1, records, c.raw, c.columns, c.dates, c.times), 0);
    EXPECT_EQ(cellsWritten(), c.cells) << c.raw << "|" << c.columns << "|" << c.dates << "|" << c.times;
    // There are two records, so half of the cells is the number of columns: 8 cells mean a table
    // of 2 by 4, and the case with columns "3,1" gives 2 by 2.
    EXPECT_TRUE(s->logged("call table.initialize(I4 2, I4 " + std::to_string(c.cells.size() / 2) + ")"));
  }
  // Into the current table: the rows are appended after its last.
  s->answer("rows.getCount", Answer::of(Variant::i4(5)));
  clear();
  // First argument 0 writes into the table the loop left as current. With 5 rows present, 2 are
  // inserted at index 5, and the records land in rows 6 and 7 counted from 1.
  EXPECT_EQ(writer.WRITEQUEUE(0, records, "", "1"), 0);
  EXPECT_TRUE(s->logged("call rows.insertByIndex(I4 5, I4 2)"));
  EXPECT_EQ(cellsWritten(), (Calls{"6,1=Чай", "7,1=Кофе"}));
  EXPECT_FALSE(s->logged("call doc.createInstance(BSTR com.sun.star.text.TextTable)"));
  // No records: nothing at all, not even a table.
  clear();
  EXPECT_EQ(writer.WRITEQUEUE(1, QUEUE()), 0);
  EXPECT_TRUE(s->calls().empty());
  // A failing cell does not stop the walk; the last cell's result is the result.
  s->script["celltext.insertstring"] = {Answer::fail(), Answer::of(Variant())};
  s->used.clear();
  clear();
  // The first insert fails and the second succeeds, so the result is 0. Both cells are still
  // counted because the fake logs a call even when its answer is a failure.
  EXPECT_EQ(writer.WRITEQUEUE(1, records, "", "1"), 0);
  EXPECT_EQ(cellsWritten().size(), 2u);
  // The same answers the other way round: the failure now falls on the last cell and becomes the
  // result.
  s->script["celltext.insertstring"] = {Answer::of(Variant()), Answer::fail()};
  s->used.clear();
  EXPECT_EQ(writer.WRITEQUEUE(1, records, "", "1"), -1);
  // A table that cannot be made stops it before any cell.
  s->script["doc.createinstance(com.sun.star.text.texttable)"] = {Answer::fail()};
  s->used.clear();
  clear();
  EXPECT_EQ(writer.WRITEQUEUE(1, records), -1);
  EXPECT_TRUE(cellsWritten().empty());
}

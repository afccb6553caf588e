// The Calc class on the recording fake: documents and sheets, the current
// range, cell values, rows and queues, formats, page header and footer and
// number formats, as they reach the office.

#include <gtest/gtest.h>

#include <functional>

#include "officedoc/values.h"
#include "tests/officedoc/office_fixture.h"
#include "tests/officedoc/recording_fake.h"

using namespace vantodoc;
using fake::Answer;

namespace {

// Drives VantoCalcClassType against a scripted office and checks both its return codes and the
// calls that reach the office. A test scripts an answer for each office member it needs, runs a
// method, then compares the log kept by the shared state s. Handles such as IRANGE are compared
// with the object names given in the answers. Office indexes count from 0 while the method
// arguments count from 1, so most expected numbers are one lower. Scripted answers and the log
// outlive a single step, so the tests clear or replace them before the next one.
class FakeCalc : public ::testing::Test {
 protected:
  // The least that INIT and NEWDOCUMENT need to succeed: a desktop, a loaded document, its
  // controller, sheets, first sheet and number formats. A test that wants one of these to be
  // missing replaces the answer later.
  void SetUp() override {
    s->answer("createInstance(com.sun.star.frame.Desktop)", Answer::object("desktop"));
    s->answer("LoadComponentFromURL", Answer::object("doc"));
    s->answer("getCurrentController", Answer::object("ctrl"));
    s->answer("doc.getSheets", Answer::object("sheets"));
    s->answer("sheets.getByIndex", Answer::object("sheet"));
    s->answer("doc.getNumberFormats", Answer::object("formats"));
  }
  // Leaves a fresh document with its first sheet selected and no current range. The closing clear
  // drops what the loading logged, so a test's expected calls start with its own first step. A
  // failed ASSERT returns from this helper only, not from the test that called it.
  void open() {
    ASSERT_EQ(calc.INIT(0), 0);
    ASSERT_EQ(calc.NEWDOCUMENT(1), 0);
    clear();
  }
  // Resetting structCount restarts the numbers in struct names, so the next locale made is Locale1
  // again. Tests that expect such names need this; clearing the log alone lets the numbers run on.
  void clear() {
    s->log.clear();
    s->structCount.clear();
  }
  // The object of the next getRangeAddress answers with these bounds,
  // counted from 0.
  void address(int startRow, int startColumn, int endRow, int endColumn) {
    // The key names no object, so it answers for a cell, a range or a cursor alike. The bounds are
    // then read from the one object named address.
    s->answer("getRangeAddress", Answer::object("address"));
    s->answer("address.StartRow", Answer::of(Variant::i4(startRow)));
    s->answer("address.StartColumn", Answer::of(Variant::i4(startColumn)));
    s->answer("address.EndRow", Answer::of(Variant::i4(endRow)));
    s->answer("address.EndColumn", Answer::of(Variant::i4(endColumn)));
  }
  // Both range getters answer with the same name, so later lines read range.something whether the
  // block was asked for by position or by name. A single cell has its own name and can be told
  // apart.
  void rangeAnswers() {
    s->answer("getCellByPosition", Answer::object("cell"));
    s->answer("getCellRangeByPosition", Answer::object("range"));
    s->answer("getCellRangeByName", Answer::object("range"));
  }
  // Keeps only the property writes, in order. It serves tests that care what was set but not which
  // lookups led there; rfind with position 0 is a test for the prefix.
  std::vector<std::string> puts() const {
    std::vector<std::string> r;
    for (auto& l : s->calls())
      if (l.rfind("put ", 0) == 0) r.push_back(l);
    return r;
  }

  // The order of these three members matters. The state s is taken from installed, which must
  // therefore be built first, and calc comes last so that it is destroyed first, while the fake it
  // releases its objects into still stands.
  fake::Installed installed;
  std::shared_ptr<fake::State> s = installed.state;
  VantoCalcClassType calc;
};

using Call = std::function<int(VantoCalcClassType&)>;
// One row of the tables below: a label for the failure message, the call and its expected answer.
// The call takes the object as a parameter because the tables are built before any fixture exists.
struct Unready {
  const char* method;
  Call call;
  int expected;
};

// Every method answers alone when its document is missing.
const Unready withoutDocument[] = {
    {"SAVE", [](VantoCalcClassType& c) { return c.SAVE("/tmp/r1", 1); }, -2},
    {"SELECTSHEET", [](VantoCalcClassType& c) { return c.SELECTSHEET("1"); }, -2},
    {"INSERTSHEET", [](VantoCalcClassType& c) { return c.INSERTSHEET("Итоги", 2); }, -2},
    {"GETPAGESTYLE", [](VantoCalcClassType& c) { return c.GETPAGESTYLE("Default"); }, 0},
    {"SETCELL", [](VantoCalcClassType& c) { return c.SETCELL(1, 1, 1); }, -2},
    {"SETRANGE", [](VantoCalcClassType& c) { return c.SETRANGE(1, 1, 2, 2, 0); }, -2},
    {"SETRANGE name", [](VantoCalcClassType& c) { return c.SETRANGE("A1:B2", 0); }, -2},
    {"SETROW", [](VantoCalcClassType& c) { return c.SETROW(1, 0); }, -2},
    {"SETCOLUMN", [](VantoCalcClassType& c) { return c.SETCOLUMN("B", 0); }, -2},
    {"SETROWS", [](VantoCalcClassType& c) { return c.SETROWS("1:5", 0); }, -2},
    {"SETCOLUMNS", [](VantoCalcClassType& c) { return c.SETCOLUMNS("A:C", 0); }, -2},
    {"SETUSEDRANGE", [](VantoCalcClassType& c) { return c.SETUSEDRANGE(1); }, -2},
    {"GETCURRENTRANGE",
     [](VantoCalcClassType& c) {
       // Only the answer is checked in this table. The variable is there because the method wants
       // a place to write to.
       ANY a;
       return c.GETCURRENTRANGE(&a);
     },
     -2},
    {"GETCELL",
     [](VantoCalcClassType& c) {
       ANY a(5);
       return c.GETCELL(1, 1, a, 0);
     },
     -1},
    {"WRITECELL", [](VantoCalcClassType& c) { return c.WRITECELL(1, 1, ANY(42), 0); }, -2},
    {"ADDROWBUFFER", [](VantoCalcClassType& c) { return c.ADDROWBUFFER(ANY(1), 0); }, -1},
    {"WRITEROW", [](VantoCalcClassType& c) { return c.WRITEROW(1, 1, std::string("a,b"), ",", 1, 0); }, -1},
    {"WRITEQUEUE",
     [](VantoCalcClassType& c) {
       // The queue holds a record so that the -2 can only come from the missing document. An empty
       // queue gives -1 even when a document is open, as the second table shows.
       QUEUE q;
       q.add({ANY(1)});
       return c.WRITEQUEUE(1, 1, q);
     },
     -2},
    {"GETRANGE",
     [](VantoCalcClassType& c) {
       QUEUE q;
       return c.GETRANGE(1, 1, 2, 2, q);
     },
     -1},
    {"WRITERANGE",
     [](VantoCalcClassType& c) {
       // A record is needed here too: with a document open, an empty queue counts as nothing to do
       // and answers 0, which would hide the case meant.
       QUEUE q;
       q.add({ANY(1)});
       return c.WRITERANGE(1, 1, q);
     },
     -1},
    {"SETFONTSTYLE", [](VantoCalcClassType& c) { return c.SETFONTSTYLE(150, 0, -1, -1); }, -2},
    {"SETCHARFONT", [](VantoCalcClassType& c) { return c.SETCHARFONT("Arial", 10); }, -2},
    {"SETRANGEBACKCOLOUR", [](VantoCalcClassType& c) { return c.SETRANGEBACKCOLOUR(255); }, -2},
    {"SETTEXTWRAP", [](VantoCalcClassType& c) { return c.SETTEXTWRAP(1); }, -2},
    {"SETVERTALIGN", [](VantoCalcClassType& c) { return c.SETVERTALIGN(2); }, -2},
    {"SETHORIZALIGN", [](VantoCalcClassType& c) { return c.SETHORIZALIGN(2); }, -2},
    {"MERGECELLS", [](VantoCalcClassType& c) { return c.MERGECELLS(1, 2, 2, 1); }, -2},
    {"SETBORDERS", [](VantoCalcClassType& c) { return c.SETBORDERS(15, 0, 35, 0, -1); }, 0},
    {"SETCOLUMNWIDTH", [](VantoCalcClassType& c) { return c.SETCOLUMNWIDTH(5000); }, -2},
    {"SETROWHEIGHT", [](VantoCalcClassType& c) { return c.SETROWHEIGHT(); }, -2},
    {"FREEZEPANES", [](VantoCalcClassType& c) { return c.FREEZEPANES(1, 0); }, -2},
    {"SETPAGEHEADER", [](VantoCalcClassType& c) { return c.SETPAGEHEADER(1, 500); }, -2},
    {"SETPAGEFOOTER", [](VantoCalcClassType& c) { return c.SETPAGEFOOTER(0, 500); }, -2},
    {"WRITEPAGEHEADER", [](VantoCalcClassType& c) { return c.WRITEPAGEHEADER("a", "b", "c"); }, -2},
    {"WRITEPAGEFOOTER", [](VantoCalcClassType& c) { return c.WRITEPAGEFOOTER({}, "b"); }, -2},
    {"GETFORMATNUM", [](VantoCalcClassType& c) { return c.GETFORMATNUM("0.00", 1); }, -2},
    {"SETFORMAT kind", [](VantoCalcClassType& c) { return c.SETFORMAT(16, 1, 1, 2, 1); }, -2},
    {"SETFORMAT code", [](VantoCalcClassType& c) { return c.SETFORMAT("DD.MM.YYYY"); }, -2},
    {"SETPAGEMARGINS", [](VantoCalcClassType& c) { return c.SETPAGEMARGINS(0, 0, 0, 0); }, -2},
    {"SETPAGEPROPS", [](VantoCalcClassType& c) { return c.SETPAGEPROPS(1); }, -2},
};

// With a document but no current range chosen yet.
const Unready withoutRange[] = {
    {"GETCURRENTRANGE",
     [](VantoCalcClassType& c) {
       // One variable may stand for the four bounds, since the call ends before any address is
       // read.
       ANY a;
       return c.GETCURRENTRANGE(&a, &a, &a, &a);
     },
     -2},
    {"SETFONTSTYLE", [](VantoCalcClassType& c) { return c.SETFONTSTYLE(150, 0, -1, -1); }, 0},
    {"SETCHARFONT", [](VantoCalcClassType& c) { return c.SETCHARFONT("Arial", 10); }, 0},
    {"SETRANGEBACKCOLOUR", [](VantoCalcClassType& c) { return c.SETRANGEBACKCOLOUR(255); }, -2},
    {"SETTEXTWRAP", [](VantoCalcClassType& c) { return c.SETTEXTWRAP(1); }, -2},
    {"SETVERTALIGN", [](VantoCalcClassType& c) { return c.SETVERTALIGN(2); }, -2},
    {"SETHORIZALIGN", [](VantoCalcClassType& c) { return c.SETHORIZALIGN(2); }, -2},
    {"MERGECELLS", [](VantoCalcClassType& c) { return c.MERGECELLS(1); }, -2},
    {"SETBORDERS", [](VantoCalcClassType& c) { return c.SETBORDERS(15, 0, 35, 0, -1); }, -2},
    {"SETCOLUMNWIDTH", [](VantoCalcClassType& c) { return c.SETCOLUMNWIDTH(5000); }, -2},
    {"SETROWHEIGHT", [](VantoCalcClassType& c) { return c.SETROWHEIGHT(); }, -2},
    {"WRITEROW empty buffer", [](VantoCalcClassType& c) { return c.WRITEROW(1, 1, {}, "", 0, 0); }, 0},
    {"WRITEQUEUE empty", [](VantoCalcClassType& c) { return c.WRITEQUEUE(1, 1, QUEUE()); }, -1},
    {"WRITERANGE empty", [](VantoCalcClassType& c) { return c.WRITERANGE(1, 1, QUEUE()); }, 0},
    {"GETRANGE upside down",
     [](VantoCalcClassType& c) {
       // Start row 2 lies below end row 1. The bounds are refused before the sheet is asked for a
       // range, so the office sees no call.
       QUEUE q;
       return c.GETRANGE(2, 1, 1, 1, q);
     },
     -1},
    {"WRITECELL mode 1 text", [](VantoCalcClassType& c) { return c.WRITECELL(1, 1, ANY("abc"), 1); }, -1},
    {"WRITECELL mode 6", [](VantoCalcClassType& c) { return c.WRITECELL(1, 1, ANY(1), 6); }, -1},
    {"GETCELL mode 4",
     [](VantoCalcClassType& c) {
       // Modes 0 to 3 are the ones that read a cell in GetCellModes; 4 is the first number past
       // them and is refused before the cell is looked up.
       ANY a;
       return c.GETCELL(1, 1, a, 4);
     },
     -1},
    {"WRITEPAGEHEADER nothing", [](VantoCalcClassType& c) { return c.WRITEPAGEHEADER(); }, 0},
    {"WRITEPAGEFOOTER nothing", [](VantoCalcClassType& c) { return c.WRITEPAGEFOOTER(); }, 0},
};

}  // namespace

// The order of the stages is the point. The first table runs after INIT but before any document,
// the second straight after open, while IRANGE is still 0. A call that set a range between them
// would make the second table meaningless.
TEST_F(FakeCalc, MethodsWithoutTheirObjectAnswerWithoutCallingTheOffice) {
  ASSERT_EQ(calc.INIT(0), 0);
  for (const auto& c : withoutDocument) {
    s->log.clear();
    EXPECT_EQ(c.call(calc), c.expected) << c.method;
    // The first call is named in the message, and calls()[0] is evaluated only when the check
    // fails, so there is an entry to read.
    EXPECT_TRUE(s->calls().empty()) << c.method << ": " << s->calls()[0];
  }
  open();
  for (const auto& c : withoutRange) {
    s->log.clear();
    EXPECT_EQ(c.call(calc), c.expected) << c.method;
    EXPECT_TRUE(s->calls().empty()) << c.method << ": " << s->calls()[0];
  }
  // A document whose number formats were not had.
  s->script["doc.getnumberformats"] = {Answer::nothing()};
  // Clearing used makes the fake start again from the first entry of the replaced answer list. The
  // tests do this after they change the script directly.
  s->used.clear();
  // Missing number formats do not fail the load: the document opens with 0 and INUMBERFORMATS
  // stays 0. Only the methods that need the formats answer -2 later.
  ASSERT_EQ(calc.NEWDOCUMENT(1), 0);
  EXPECT_EQ(calc.INUMBERFORMATS, 0);
  s->answer("getCellByPosition", Answer::object("cell"));
  // A current range is chosen first, so that the -2 from SETFORMAT below comes from the missing
  // number formats and not from a missing range.
  ASSERT_EQ(calc.SETCELL(1, 1, 0), 0);
  s->log.clear();
  EXPECT_EQ(calc.GETFORMATNUM("0.00", 1), -2);
  EXPECT_EQ(calc.SETFORMAT(16, 1, 1, 2, 1), -2);
  EXPECT_EQ(calc.SETFORMAT("16"), -2);
  EXPECT_TRUE(s->calls().empty());
}

TEST_F(FakeCalc, NewDocumentLoadsSheetsViewAndNumberFormats) {
  ASSERT_EQ(calc.INIT(0), 0);
  s->log.clear();
  ASSERT_EQ(calc.NEWDOCUMENT(1), 0);
  auto calls = s->calls();
  // Searches the log as it stands when called, so the same lambda serves the new document here and
  // the opened one further down. Without a load call it returns an empty string, which fails the
  // prefix comparison.
  auto load = [&] {
    for (auto& l : s->calls())
      if (l.rfind("call desktop.LoadComponentFromURL(", 0) == 0) return l;
    return std::string();
  };
  // Guards the calls.end() - 5 below, which would point before the start of a shorter list.
  ASSERT_GE(calls.size(), 6u);
  EXPECT_EQ(
      load().rfind("call desktop.LoadComponentFromURL(BSTR private:factory/scalc, BSTR _blank, I2 0", 0), 0u);
  // The sheets come before the first sheet, and the view before setActiveSheet, because each step
  // uses the object the earlier one returned. Number formats are fetched last.
  EXPECT_EQ(std::vector<std::string>(calls.end() - 5, calls.end()),
            (std::vector<std::string>{
                "call doc.getSheets()", "call sheets.getByIndex(I4 0)", "call doc.getCurrentController()",
                "call ctrl.setActiveSheet(DISPATCH sheet)", "call doc.getNumberFormats()"}));
  EXPECT_EQ(calc.ISHEETS, s->named("sheets"));
  EXPECT_EQ(calc.ISHEET, s->named("sheet"));
  // Compared only with 0. The controller is asked for separately for the sheet view, and the
  // release test shows two releases of ctrl, so there are two references to account for.
  EXPECT_NE(calc.ISHEETVIEW, 0);
  EXPECT_EQ(calc.INUMBERFORMATS, s->named("formats"));
  EXPECT_EQ(calc.IRANGE, 0);

  // A second document: the first one's range and sheets are let go, not
  // written into.
  s->answer("getCellByPosition", Answer::object("cell"));
  ASSERT_EQ(calc.SETCELL(1, 1, 0), 0);
  // The handle is kept because IRANGE is overwritten by the second load. It is looked up in the
  // live objects afterwards to show that the old cell was released and not merely forgotten.
  int32_t oldCell = calc.IRANGE;
  ASSERT_EQ(calc.NEWDOCUMENT(1), 0);
  EXPECT_EQ(calc.IRANGE, 0);
  EXPECT_EQ(calc.LPRANGE, 0);
  EXPECT_FALSE(s->live.count(oldCell));

  // Open: the path as a URL, a filter when given.
  s->log.clear();
  ASSERT_EQ(calc.OPENDOCUMENT("/srv/обмен/товары 1.ods", "calc8", 1), 0);
  bool filter = false;
  // The filter travels as the value of a PropertyValue struct. The struct's number is not fixed
  // here, so the search takes any PropertyValue line that carries calc8.
  for (auto& l : s->log)
    filter = filter ||
             (l.rfind("put PropertyValue", 0) == 0 && l.find(".Value = BSTR calc8") != std::string::npos);
  EXPECT_TRUE(filter);
  EXPECT_EQ(load().rfind("call desktop.LoadComponentFromURL(BSTR file:///srv/обмен/товары%201.ods", 0), 0u);

  // A failed load answers alone.
  s->script["loadcomponentfromurl"] = {Answer::fail()};
  s->used.clear();
  EXPECT_EQ(calc.NEWDOCUMENT(1), -1);
}

// A sheet given as text is a position when it is a number and a name otherwise. Selecting changes
// the handles and activates the sheet only after the lookup has succeeded.
TEST_F(FakeCalc, SheetsByNumberOrNameAndInserted) {
  open();
  // The key with an argument answers for that name only; the plain key below it gives nothing for
  // other names. One getByName can thus both find and miss.
  s->answer("sheets.getByName(Итоги)", Answer::object("totals"));
  s->answer("sheets.getByName", Answer::nothing());
  // Taken before the loop and compared in the failing case. That case has to stay first, because
  // the successful ones after it replace ISHEET.
  int32_t sheet = calc.ISHEET, view = calc.ISHEETVIEW;
  // The lookup is the first call expected. The last field names the object that must be activated,
  // and is empty when the selection fails.
  struct Case {
    const char* sheet;
    int result;
    const char* lookup;
    const char* found;
  };
  const Case cases[] = {
      {"Нет такого", -1, "call sheets.getByName(BSTR Нет такого)", ""},
      {"Итоги   ", 0, "call sheets.getByName(BSTR Итоги)", "totals"},
      {"2", 0, "call sheets.getByIndex(I4 1)", "sheet"},
      {" 12 ", 0, "call sheets.getByIndex(I4 11)", "sheet"},
  };
  for (const auto& c : cases) {
    s->log.clear();
    EXPECT_EQ(calc.SELECTSHEET(c.sheet), c.result) << c.sheet;
    EXPECT_EQ(s->calls()[0], c.lookup);
    if (c.result) {
      // The lookup is the only call of a failed selection: setActiveSheet is not reached, so the
      // sheet shown and the sheet held stay the same one.
      EXPECT_EQ(s->calls().size(), 1u);
      EXPECT_EQ(calc.ISHEET, sheet);  // unchanged
      EXPECT_EQ(calc.ISHEETVIEW, view);
    } else {
      EXPECT_EQ(s->calls().back(), std::string("call ctrl.setActiveSheet(DISPATCH ") + c.found + ")");
    }
  }
  s->script["sheets.getbyindex"] = {Answer::nothing()};
  s->used.clear();
  int32_t current = calc.ISHEET;
  EXPECT_EQ(calc.SELECTSHEET("9"), -1);
  EXPECT_EQ(calc.ISHEET, current);

  // Inserted at a position (32-bit, from 1), or after the last sheet.
  s->log.clear();
  // Position 2 becomes index 1. The new sheet is then fetched by its name, since the insertion
  // returns no sheet to work with.
  EXPECT_EQ(calc.INSERTSHEET("Итоги", 2), 0);
  EXPECT_EQ(s->calls()[0], "call sheets.insertNewByName(BSTR Итоги, I4 1)");
  EXPECT_EQ(s->calls()[1], "call sheets.getByName(BSTR Итоги)");
  // With three sheets the count itself is the index behind the last one: existing indexes are 0 to
  // 2, so the new sheet goes to 3.
  s->answer("sheets.getCount", Answer::of(Variant::i4(3)));
  s->log.clear();
  EXPECT_EQ(calc.INSERTSHEET("Итоги"), 0);
  EXPECT_EQ(s->calls()[0], "call sheets.getCount()");
  EXPECT_EQ(s->calls()[1], "call sheets.insertNewByName(BSTR Итоги, I4 3)");
  // A taken name: the office refuses, the current sheet stays.
  s->answer("insertNewByName", Answer::fail());
  current = calc.ISHEET;
  s->log.clear();
  EXPECT_EQ(calc.INSERTSHEET("Итоги", 1), -1);
  // A refused insertion ends the call. Going on to getByName would find the older sheet that
  // already has the name and make it current.
  EXPECT_EQ(s->calls().size(), 1u);
  EXPECT_EQ(calc.ISHEET, current);
}

TEST_F(FakeCalc, SaveAsOdsAndThePageStyleOfTheSheet) {
  open();
  // The cases fix when .ods is added. Trailing blanks are dropped first; then a name ending in the
  // letters ods, in small or capital letters, is kept, and the last case shows that the dot is not
  // asked for. A name ending in .xls keeps that and gets .ods behind it.
  struct Case {
    const char* name;
    const char* url;
  };
  const Case cases[] = {
      {"/tmp/vantodoc-c1", "file:///tmp/vantodoc-c1.ods"},
      {"/tmp/vantodoc-c2.ODS", "file:///tmp/vantodoc-c2.ODS"},
      {"/tmp/vantodoc-c3.xls  ", "file:///tmp/vantodoc-c3.xls.ods"},
      {"/tmp/vantodoc-c4ods", "file:///tmp/vantodoc-c4ods"},
  };
  for (const auto& c : cases) {
    // The full clear is needed here, because the expected call names PropertyValue1 in each pass.
    clear();
    EXPECT_EQ(calc.SAVE(c.name, 1), 0);
    EXPECT_TRUE(
        s->logged(std::string("call doc.storeAsURL(BSTR ") + c.url + ", ARRAY[DISPATCH PropertyValue1])"))
        << c.name;
  }
  const std::string name = "Стиль страницы листа с именем длиннее шестидесяти четырёх знаков, целиком";
  s->answer("sheet.PageStyle", Answer::of(Variant::str(name)));
  s->answer("StyleFamilies", Answer::object("families"));
  s->answer("families.getByName", Answer::object("styles"));
  s->answer("styles.getByName", Answer::object("style"));
  s->log.clear();
  // The argument names another style on purpose. The style looked up is the one the sheet's own
  // PageStyle property gives, and the long name must arrive there uncut.
  int32_t style = calc.GETPAGESTYLE("не этот");
  EXPECT_EQ(style, s->named("style"));
  EXPECT_TRUE(s->logged("call styles.getByName(BSTR " + name + ")"));
  // The base's page operations reach the sheet's style through it.
  s->log.clear();
  EXPECT_EQ(calc.SETPAGEMARGINS(100), 0);
  EXPECT_TRUE(s->logged("put style.LeftMargin = I4 100"));
}

// The document is closed before the references are dropped, and the objects taken from it are
// released before the document itself. This test compares the whole log, not calls(), because
// releases appear only in the log.
TEST_F(FakeCalc, ReleaseDocumentClearsEveryField) {
  open();
  rangeAnswers();
  ASSERT_EQ(calc.SETCELL(1, 1, 0), 0);
  s->log.clear();
  s->answer("close", Answer::of(Variant()));
  ASSERT_EQ(calc.CLOSEDOCUMENT(), 0);
  // There is one release of cell although IRANGE and LPRANGE both hold it: the two fields share a
  // single reference. The two releases of ctrl belong to two references, one dropped before the
  // sheet and one just before the document.
  EXPECT_EQ(s->log, (std::vector<std::string>{"call doc.close(BOOL -1)", "release cell", "release ctrl",
                                              "release sheet", "release sheets", "release formats",
                                              "release ctrl", "release doc"}));
  for (int32_t f : {calc.ISHEETS, calc.ISHEET, calc.ISHEETVIEW, calc.IRANGE, calc.LPRANGE,
                    calc.INUMBERFORMATS, calc.IDOCUMENT, calc.ICONTROLLER})
    EXPECT_EQ(f, 0);
  s->log.clear();
  // A second release finds the fields at 0 and does nothing. The log stays empty even of release
  // lines, so no reference is given back twice.
  calc.RELEASEDOCUMENT();
  EXPECT_TRUE(s->log.empty());
}

// The methods take the row first, the office takes the column first. SETCELL(2, 3, 0) therefore
// becomes getCellByPosition(2, 1): column 3 gives 2 and row 2 gives 1. A last argument of 1 adds
// the selection in the view, 0 leaves the view alone.
TEST_F(FakeCalc, CurrentRangeChoices) {
  open();
  rangeAnswers();
  s->answer("getRows", Answer::object("rows"));
  s->answer("getColumns", Answer::object("columns"));
  s->answer("rows.getByIndex", Answer::object("row"));
  s->answer("columns.getByIndex", Answer::object("column"));
  // Only column B exists by name. Other names give nothing, which the failing SETCOLUMN below
  // relies on.
  s->answer("columns.getByName(B)", Answer::object("column"));
  s->answer("columns.getByName", Answer::nothing());
  s->answer("createCursor", Answer::object("cursor"));
  // The lists of calls are complete, so an extra selection or a lookup made twice fails the case
  // as much as a wrong index does.
  struct Case {
    const char* what;
    Call call;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"SETCELL(1, 1, 1)",
       [](VantoCalcClassType& c) { return c.SETCELL(1, 1, 1); },
       {"call sheet.getCellByPosition(I4 0, I4 0)", "call ctrl.select(DISPATCH cell)"}},
      {"SETCELL(2, 3, 0)",
       [](VantoCalcClassType& c) { return c.SETCELL(2, 3, 0); },
       {"call sheet.getCellByPosition(I4 2, I4 1)"}},
      {"SETRANGE(1, 1, 1, 37)",
       [](VantoCalcClassType& c) { return c.SETRANGE(1, 1, 1, 37, 0); },
       {"call sheet.getCellRangeByPosition(I4 0, I4 0, I4 36, I4 0)"}},
      {"SETRANGE row past 65536",
       [](VantoCalcClassType& c) { return c.SETRANGE(70000, 2, 70000, 4, 0); },
       {"call sheet.getCellRangeByPosition(I4 1, I4 69999, I4 3, I4 69999)"}},
      {"SETRANGE(A1:AK1)",
       [](VantoCalcClassType& c) { return c.SETRANGE("A1:AK1  ", 1); },
       {"call sheet.getCellRangeByName(BSTR A1:AK1)", "call ctrl.select(DISPATCH range)"}},
      {"SETROW(5)",
       [](VantoCalcClassType& c) { return c.SETROW(5, 0); },
       {"call sheet.getRows()", "call rows.getByIndex(I4 4)"}},
      {"SETCOLUMN(B)",
       [](VantoCalcClassType& c) { return c.SETCOLUMN("B", 0); },
       {"call sheet.getColumns()", "call columns.getByName(BSTR B)"}},
      {"SETCOLUMN(2)",
       [](VantoCalcClassType& c) { return c.SETCOLUMN("2", 0); },
       {"call sheet.getColumns()", "call columns.getByIndex(I4 1)"}},
      {"SETUSEDRANGE(1)",
       [](VantoCalcClassType& c) { return c.SETUSEDRANGE(1); },
       {"call sheet.createCursor()", "call cursor.gotoStartOfUsedArea(BOOL -1)",
        "call cursor.gotoEndOfUsedArea(BOOL -1)", "call ctrl.select(DISPATCH cursor)"}},
      {"SETUSEDRANGE(0)",
       [](VantoCalcClassType& c) { return c.SETUSEDRANGE(0); },
       {"call sheet.createCursor()", "call cursor.gotoStartOfUsedArea(BOOL 0)",
        "call cursor.gotoEndOfUsedArea(BOOL 0)"}},
  };
  for (const auto& c : cases) {
    s->log.clear();
    EXPECT_EQ(c.call(calc), 0) << c.what;
    EXPECT_EQ(s->calls(), c.calls) << c.what;
    EXPECT_NE(calc.IRANGE, 0);
    // Both fields must follow each choice together. They name the same object, and the release
    // test counts on a single reference behind them.
    EXPECT_EQ(calc.IRANGE, calc.LPRANGE);
  }
  // A column that is not there: -1, the range stays.
  int32_t current = calc.IRANGE;
  // The name is neither a number nor a known column. The collection fetched for the lookup is
  // still released on this failing way out.
  EXPECT_EQ(calc.SETCOLUMN("ЯЯ", 0), -1);
  EXPECT_EQ(calc.IRANGE, current);
  EXPECT_TRUE(s->logged("release columns"));

  // Bounds counted from 1; null references are not asked.
  address(1, 1, 4, 3);
  // endColumn starts at 77 to show that an old value is overwritten. The office bounds 1, 1, 4, 3
  // come back as 2, 2, 5, 4.
  ANY startRow, startColumn, endRow, endColumn(77);
  s->log.clear();
  EXPECT_EQ(calc.GETCURRENTRANGE(&startRow, &startColumn, &endRow, &endColumn), 0);
  EXPECT_EQ(std::vector<ANY>({startRow, startColumn, endRow, endColumn}),
            std::vector<ANY>({ANY(2), ANY(2), ANY(5), ANY(4)}));
  address(1, 1, 4, 3);
  s->log.clear();
  ANY only;
  // Only the bound asked for is read: the two calls are the address itself and its EndColumn. The
  // address object is released even though three of the references are null.
  EXPECT_EQ(calc.GETCURRENTRANGE(nullptr, nullptr, nullptr, &only), 0);
  EXPECT_EQ(only, ANY(4));
  auto calls = s->calls();
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls.back(), "get address.EndColumn");
  EXPECT_TRUE(s->logged("release address"));
}

// A span of lines has no single getter here, so it is collected line by line in a container of
// ranges and taken back as one block. Row bounds are computed from the text, while column bounds
// are read from the address of each named column, since a letter has to be looked up.
TEST_F(FakeCalc, ColumnsAndRowsAsOneBlock) {
  open();
  s->answer("getRows", Answer::object("rows"));
  s->answer("getColumns", Answer::object("columns"));
  s->answer("rows.getByIndex", Answer::object("row"));
  s->answer("columns.getByIndex", Answer::object("column"));
  s->answer("columns.getByName", Answer::object("column"));
  s->answer("row.getRangeAddress", Answer::object("lineaddress"));
  s->answer("doc.createInstance(com.sun.star.sheet.SheetCellRanges)", Answer::object("ranges"));
  s->answer("ranges.getByIndex", Answer::object("block"));
  // Builds the calls expected after the bounds are known. The BOOL -1 asks the container to merge
  // neighbouring ranges, which is why its entry 0 is the whole block and not just the first line.
  auto blockCalls = [](const char* getter, std::vector<int> indexes) {
    std::vector<std::string> r = {"call doc.createInstance(BSTR com.sun.star.sheet.SheetCellRanges)"};
    for (int i : indexes) {
      r.push_back(std::string("call ") + getter + ".getByIndex(I4 " + std::to_string(i) + ")");
      r.push_back(std::string("call ") + (getter == std::string("rows") ? "row" : "column") +
                  ".getRangeAddress()");
      r.push_back("call ranges.addRangeAddress(DISPATCH lineaddress, BOOL -1)");
    }
    r.push_back("call ranges.getByIndex(I4 0)");
    return r;
  };
  // The lookups differ by kind and spelling. A column pair costs two further lookups, one per
  // bound, while a single number such as 3 needs none and gives index 2 for both ends.
  struct Case {
    const char* span;
    uint8_t kind;                      // 1 rows, 2 columns
    std::vector<std::string> lookups;  // the bound steps before the block
    std::vector<int> indexes;
  };
  // Column bounds come from the columns the parts name: A is 0, C is 2.
  const Case cases[] = {
      {"A:C",
       2,
       {"call sheet.getColumns()", "call sheet.getColumns()", "call columns.getByName(BSTR A)",
        "call column.getRangeAddress()", "get address.StartColumn", "call sheet.getColumns()",
        "call columns.getByName(BSTR C)", "call column.getRangeAddress()", "get address.EndColumn"},
       {0, 1, 2}},
      {"1:3",
       2,
       {"call sheet.getColumns()", "call sheet.getColumns()", "call columns.getByIndex(I4 0)",
        "call column.getRangeAddress()", "get address.StartColumn", "call sheet.getColumns()",
        "call columns.getByIndex(I4 2)", "call column.getRangeAddress()", "get address.EndColumn"},
       {0, 1, 2}},
      {"3", 2, {"call sheet.getColumns()"}, {2}},
      {"2:4", 1, {"call sheet.getRows()"}, {1, 2, 3}},
      // Parts longer than six characters are read whole.
      {"1048574:1048576", 1, {"call sheet.getRows()"}, {1048573, 1048574, 1048575}},
  };
  for (const auto& c : cases) {
    // The addresses the bound steps read, then the lines' own addresses.
    s->script.erase("getrangeaddress");
    // Answers left from an earlier pass are removed so that each span starts from the same script.
    // The bounds 0 and 2 set below are the ones that A:C and 1:3 must read back.
    s->script.erase("address.startcolumn");
    s->script.erase("address.endcolumn");
    s->answer("column.getRangeAddress", Answer::object("address"));
    s->answer("address.StartColumn", Answer::of(Variant::i4(0)));
    s->answer("address.EndColumn", Answer::of(Variant::i4(2)));
    // For a column pair the first two addresses asked for belong to the bounds and the rest to the
    // lines being added. The fake repeats the last entry of a list, so one lineaddress is enough
    // for three lines.
    if (c.kind == 2 && std::string(c.span) != "3") {
      s->script["column.getrangeaddress"] = {Answer::object("address"), Answer::object("address"),
                                             Answer::object("lineaddress")};
    } else {
      s->script["column.getrangeaddress"] = {Answer::object("lineaddress")};
    }
    s->used.clear();
    s->log.clear();
    EXPECT_EQ(c.kind == 1 ? calc.SETROWS(c.span, 0) : calc.SETCOLUMNS(c.span, 0), 0) << c.span;
    auto expected = c.lookups;
    auto block = blockCalls(c.kind == 1 ? "rows" : "columns", c.indexes);
    expected.insert(expected.end(), block.begin(), block.end());
    EXPECT_EQ(s->calls(), expected) << c.span;
    EXPECT_EQ(calc.IRANGE, s->named("block"));
    // The container is only a tool for building the block. It is let go once the block has been
    // taken out and made current.
    EXPECT_TRUE(s->logged("release ranges")) << c.span;
  }
  // A first bound past the last adds nothing: the empty container gives no block.
  s->script["ranges.getbyindex"] = {Answer::fail()};
  s->used.clear();
  s->log.clear();
  // From index 4 to index 1 there is no line to add, so no address is sent. The -1 comes from
  // asking the empty container for its entry 0.
  EXPECT_EQ(calc.SETROWS("5:2", 0), -1);
  EXPECT_FALSE(s->logged("call ranges.addRangeAddress(DISPATCH lineaddress, BOOL -1)"));
  // A column part that names no column does not borrow the bounds of the
  // range current before.
  s->script["columns.getbyname"] = {Answer::nothing()};
  s->used.clear();
  s->log.clear();
  // The call ends while the bounds are being read. No container is created, so a leftover range
  // cannot turn into a block.
  EXPECT_EQ(calc.SETCOLUMNS("ЯЯ:ЯЯЯ", 0), -1);
  EXPECT_FALSE(s->logged("call doc.createInstance(BSTR com.sun.star.sheet.SheetCellRanges)"));
}

// Mode 0 picks the setter by content, 1 wants a number, 2 writes text, 3 a formula, 4 a day number
// and 5 a time. The same text 007 is therefore the number 7 in mode 0 and stays 007 in mode 2.
// Trailing blanks are dropped from text and formulas.
TEST_F(FakeCalc, WriteCellModeRules) {
  open();
  rangeAnswers();
  struct Case {
    ANY value;
    uint8_t mode;
    int result;
    std::string call;  // empty: no cell call
  };
  // Mode 4 drops the fraction and subtracts 36161: 36162 gives 1, and 75569.9 gives 75569 - 36161
  // = 39408. Mode 5 turns the value into a fraction of a day, 4320000 of 8640000 being 0.5.
  const Case cases[] = {
      {ANY(42), 0, 0, "call cell.setValue(R8 42)"},
      {ANY("007"), 0, 0, "call cell.setValue(R8 7)"},
      {ANY("=A1*2  "), 0, 0, "call cell.setFormula(BSTR =A1*2)"},
      {ANY("Гвозди 100 мм  "), 0, 0, "call cell.setString(BSTR Гвозди 100 мм)"},
      {ANY(0.1), 0, 0, "call cell.setValue(R8 0.1)"},
      {ANY("150000.07"), 1, 0, "call cell.setValue(R8 150000)"},  // the log shows 6 digits
      {ANY("abc"), 1, -1, ""},
      {ANY("007"), 2, 0, "call cell.setString(BSTR 007)"},
      {ANY(42), 2, 0, "call cell.setString(BSTR 42)"},
      {ANY("=SUM(A1:A3)"), 3, 0, "call cell.setFormula(BSTR =SUM(A1:A3))"},
      {ANY(36162), 4, 0, "call cell.setValue(R8 1)"},
      {ANY(75569.9), 4, 0, "call cell.setValue(R8 39408)"},
      {ANY(4320000), 5, 0, "call cell.setValue(R8 0.5)"},
      {ANY(4320001.7), 5, 0, "call cell.setValue(R8 0.5)"},
      {ANY(1), 6, -1, ""},
  };
  for (const auto& c : cases) {
    s->log.clear();
    EXPECT_EQ(calc.WRITECELL(3, 2, c.value, c.mode), c.result) << c.value.toText() << " mode " << int(c.mode);
    auto calls = s->calls();
    if (c.call.empty()) {
      // A refused value or mode is noticed before the cell is fetched. Since fetching makes the
      // cell current, this order is what keeps the earlier range.
      EXPECT_TRUE(calls.empty()) << c.value.toText();
    } else {
      // Fatal on purpose: the two lines after it index the list and need both entries.
      ASSERT_EQ(calls.size(), 2u);
      // Row 3 and column 2 arrive as column index 1 and row index 2, so swapped arguments would be
      // caught.
      EXPECT_EQ(calls[0], "call sheet.getCellByPosition(I4 1, I4 2)");
      EXPECT_EQ(calls[1], c.call);
    }
  }
  // A refused value sends nothing and keeps the current range.
  int32_t current = calc.IRANGE;
  EXPECT_EQ(calc.WRITECELL(9, 9, ANY("нет"), 1), -1);
  EXPECT_EQ(calc.IRANGE, current);
  // A cell the office does not give: -1.
  s->script["getcellbyposition"] = {Answer::nothing()};
  s->used.clear();
  EXPECT_EQ(calc.WRITECELL(1, 1, ANY(1), 0), -1);
  // The cell is given again before setFormula is made to fail, so that this -1 can only come from
  // the refused formula.
  s->script["getcellbyposition"] = {Answer::object("cell")};
  s->answer("setFormula", Answer::fail());
  s->used.clear();
  EXPECT_EQ(calc.WRITECELL(1, 1, ANY("=НЕТ("), 3), -1);
}

// Mode 0 asks the cell for its content type and picks the getter from that; modes 1 to 3 name the
// getter themselves and read it even when the type says empty.
TEST_F(FakeCalc, GetCellModes) {
  open();
  rangeAnswers();
  // The three getters answer with different values, so the value returned already tells which of
  // them was used.
  s->answer("cell.getValue", Answer::of(Variant::r8(150000.07)));
  s->answer("cell.getString", Answer::of(Variant::str("007")));
  s->answer("cell.getFormula", Answer::of(Variant::str("=A1*2")));
  struct Case {
    // The numbers are the office's content types: 0 empty, 1 value, 2 text, 3 formula.
    int type;  // the cell's content type; -1: getType fails
    uint8_t mode;
    int result;
    ANY value;
    std::string read;
  };
  const Case cases[] = {
      {0, 0, 0, ANY(), ""},
      {1, 0, 0, ANY(150000.07), "call cell.getValue()"},
      {2, 0, 0, ANY("007"), "call cell.getString()"},
      {3, 0, 0, ANY("=A1*2"), "call cell.getFormula()"},
      {-1, 0, -1, ANY("прежнее"), ""},
      {0, 1, 0, ANY(150000.07), "call cell.getValue()"},
      {0, 2, 0, ANY("007"), "call cell.getString()"},
      {0, 3, 0, ANY("=A1*2"), "call cell.getFormula()"},
  };
  for (const auto& c : cases) {
    s->script["cell.gettype"] = {c.type < 0 ? Answer::fail() : Answer::of(Variant::i4(c.type))};
    s->used.clear();
    s->log.clear();
    // The old value tells two outcomes apart. An empty cell overwrites it with nothing and answers
    // 0, while a failed getType leaves it in place and answers -1.
    ANY value("прежнее");
    EXPECT_EQ(calc.GETCELL(2, 1, value, c.mode), c.result) << c.type << "/" << int(c.mode);
    EXPECT_EQ(value, c.value) << c.type << "/" << int(c.mode);
    auto calls = s->calls();
    EXPECT_EQ(calls[0], "call sheet.getCellByPosition(I4 0, I4 1)");
    // When no getter is expected, the type query must be the last call: an empty cell is not read,
    // and neither is one whose type could not be had.
    EXPECT_EQ(calls.back(), c.read.empty() ? std::string("call cell.getType()") : c.read);
  }
  s->script["getcellbyposition"] = {Answer::nothing()};
  s->used.clear();
  ANY value(5);
  EXPECT_EQ(calc.GETCELL(1, 1, value, 1), -1);
  EXPECT_EQ(value, ANY(5));
}

// A row is split into the row buffer and sent from there as one array, a single call for the whole
// row. The width of the range follows from the number of fields, so four fields from column 1
// cover indexes 0 to 3.
TEST_F(FakeCalc, WriteRowSplitsTypesAndEmptiesTheBuffer) {
  open();
  rangeAnswers();
  // Empty fields count: two tabs in a row give an empty text, and a closing tab gives one more
  // field. An empty delimiter means a comma, and of a longer one only the first character is used,
  // so ";x" splits at the semicolon.
  struct Case {
    Omit<std::string> values;
    std::string delimiter;
    // With 1 the fields go as text. With 0 they are typed: whole numbers go as I4 when they fit 32
    // bits, others as R8. 3000000000 is above 2147483647 and so becomes R8 3e+09, while 007
    // becomes 7.
    uint8_t asText;
    std::string range;
    std::string data;
  };
  const Case cases[] = {
      {"Гвозди\t\t12,5\t0", "\t", 1, "I4 0, I4 1, I4 3, I4 1",
       "ARRAY[ARRAY[BSTR Гвозди, BSTR , BSTR 12,5, BSTR 0]]"},
      {"a\tb\tc\t", "\t", 1, "I4 0, I4 1, I4 3, I4 1", "ARRAY[ARRAY[BSTR a, BSTR b, BSTR c, BSTR ]]"},
      {"1,2.5,x, 7 ", "", 0, "I4 0, I4 1, I4 3, I4 1", "ARRAY[ARRAY[I4 1, R8 2.5, BSTR x, I4 7]]"},
      {"3000000000;-4;007", ";x", 0, "I4 0, I4 1, I4 2, I4 1", "ARRAY[ARRAY[R8 3e+09, I4 -4, I4 7]]"},
      {"один", "\t", 0, "I4 0, I4 1, I4 0, I4 1", "ARRAY[ARRAY[BSTR один]]"},
  };
  for (const auto& c : cases) {
    s->log.clear();
    EXPECT_EQ(calc.WRITEROW(2, 1, c.values, c.delimiter, c.asText, 0), 0) << *c.values;
    EXPECT_EQ(s->calls(), (std::vector<std::string>{"call sheet.getCellRangeByPosition(" + c.range + ")",
                                                    "call range.setDataArray(" + c.data + ")"}))
        << *c.values;
    // The buffer must be empty after each write, or the next row would begin with the fields of
    // this one.
    EXPECT_TRUE(calc.CC->VTVECTOR.empty());
  }
  // From the row buffer; the buffer is emptied after the write.
  EXPECT_EQ(calc.ADDROWBUFFER(ANY("Итого"), 0), 1);
  EXPECT_EQ(calc.ADDROWBUFFER(ANY(150000.07), 0), 2);
  EXPECT_EQ(calc.ADDROWBUFFER(ANY(12), 1), 3);
  s->log.clear();
  // No values are passed, so the buffered ones are used. Three of them from column 2 cover indexes
  // 1 to 3, and row 70000 becomes 69999, which needs more than 16 bits. The last argument selects
  // the range before the data is set.
  EXPECT_EQ(calc.WRITEROW(70000, 2, {}, "", 0, 1), 0);
  EXPECT_EQ(s->calls(), (std::vector<std::string>{
                            "call sheet.getCellRangeByPosition(I4 1, I4 69999, I4 3, I4 69999)",
                            "call ctrl.select(DISPATCH range)",
                            "call range.setDataArray(ARRAY[ARRAY[BSTR Итого, R8 150000, BSTR 12]])"}));
  s->log.clear();
  // An empty buffer is no error: the answer is 0 and the office is not called, not even for the
  // range.
  EXPECT_EQ(calc.WRITEROW(3, 1), 0);  // nothing left to write
  EXPECT_TRUE(s->calls().empty());
  // A failed row is not written again by the next call.
  s->answer("setDataArray", Answer::fail());
  // The answers differ from the empty case: this row was sent and refused, so the result is -1,
  // and its fields are dropped all the same.
  EXPECT_EQ(calc.WRITEROW(4, 1, std::string("a,b"), "", 1, 0), -1);
  EXPECT_TRUE(calc.CC->VTVECTOR.empty());
  // A row the office does not give is not written into the range current before.
  s->script["getcellrangebyposition"] = {Answer::nothing()};
  s->used.clear();
  s->log.clear();
  EXPECT_EQ(calc.WRITEROW(1048577, 1, std::string("a,b"), "", 1, 0), -1);
  EXPECT_FALSE(s->logged("call range.setDataArray(ARRAY[ARRAY[BSTR a, BSTR b]])"));
  EXPECT_TRUE(calc.CC->VTVECTOR.empty());
}

// A block is read in two calls, its values and its formulas, and each cell
// is taken by content as GETCELL's mode 0 takes it.
TEST_F(FakeCalc, GetRangeReadsABlockByContent) {
  open();
  rangeAnswers();
  // Wraps one row of cells; the office gives and takes a block as an array of such rows.
  auto row = [](std::vector<Variant> cells) { return Variant::array(std::move(cells)); };
  // The two arrays are read side by side. A number whose formula text starts with = is a formula,
  // as with 300000.14 and =B1*2. The text =abc appears the same in both arrays and stays a text,
  // and the apostrophe before 007 is not part of the value.
  s->answer("range.getDataArray",
            Answer::of(
                Variant::array({row({Variant::r8(150000.07), Variant::str("007"), Variant::str("")}),
                                row({Variant::r8(300000.14), Variant::str("=abc"), Variant::str("a\tb")})})));
  s->answer(
      "range.getFormulaArray",
      Answer::of(Variant::array({row({Variant::str("150000.07"), Variant::str("'007"), Variant::str("")}),
                                 row({Variant::str("=B1*2"), Variant::str("=abc"), Variant::str("a\tb")})})));
  QUEUE q;
  // A record from before, which has to be gone after the read: exactly two records are expected
  // below, not three.
  q.add({ANY("прежнее")});
  EXPECT_EQ(calc.GETRANGE(2, 1, 3, 3, q), 0);
  // Three calls however many cells the block has. Rows 2 to 3 and columns 1 to 3 become the
  // positions 0, 1, 2, 2.
  EXPECT_EQ(s->calls(),
            (std::vector<std::string>{"call sheet.getCellRangeByPosition(I4 0, I4 1, I4 2, I4 2)",
                                      "call range.getDataArray()", "call range.getFormulaArray()"}));
  ASSERT_EQ(q.records(), 2u);
  // The empty text of the third cell comes back as nothing, in line with what GETCELL gives for an
  // empty cell.
  EXPECT_EQ(q.record(0), (QUEUE::Record{ANY(150000.07), ANY("007"), ANY()}));
  EXPECT_EQ(q.record(1), (QUEUE::Record{ANY("=B1*2"), ANY("=abc"), ANY("a\tb")}));

  // A block the office does not give whole is no block: a failed call, a
  // shape other than the one asked for, or no range.
  const std::vector<std::pair<const char*, Answer>> failures = {
      {"range.getdataarray", Answer::fail(hr::ServerUnavailable)},
      {"range.getformulaarray", Answer::fail()},
      {"range.getdataarray",
       Answer::of(Variant::array({row({Variant::r8(1), Variant::r8(2), Variant::r8(3)})}))},
      {"getcellrangebyposition", Answer::nothing()},
  };
  // Each pass breaks one member and restores it afterwards, so a failure is not helped along by
  // the one before. The third entry is a well-formed answer with one row where two were asked for.
  for (const auto& [member, answer] : failures) {
    auto kept = s->script[member];
    s->script[member] = {answer};
    s->used.clear();
    EXPECT_EQ(calc.GETRANGE(2, 1, 3, 3, q), -1) << member;
    s->script[member] = kept;
  }
}

// A block goes in one call, each value as it is held: a text stays a text
// whatever it holds (a tab, a number's digits), nothing is an empty text.
TEST_F(FakeCalc, WriteRangeSendsValuesAsHeld) {
  open();
  rangeAnswers();
  QUEUE q;
  // The longest record sets the width. These five values from column 2 cover indexes 1 to 5, and
  // two records from row 70000 cover 69999 to 70000.
  q.add({ANY("Гвозди\tоцинкованные"), ANY(), ANY(1234.5), ANY(7), ANY("007 ")});
  // A record shorter than the widest is filled up with empty texts, because setDataArray needs the
  // array to match the range in both directions.
  q.add({ANY("Шурупы")});
  EXPECT_EQ(calc.WRITERANGE(70000, 2, q), 0);
  EXPECT_EQ(
      s->calls(),
      (std::vector<std::string>{
          "call sheet.getCellRangeByPosition(I4 1, I4 69999, I4 5, I4 70000)",
          "call range.setDataArray(ARRAY[ARRAY[BSTR Гвозди\tоцинкованные, BSTR , R8 1234.5, I4 7, BSTR 007], "
          "ARRAY[BSTR Шурупы, BSTR , BSTR , BSTR , BSTR ]])"}));
  EXPECT_EQ(calc.IRANGE, s->named("range"));  // the block is current
  s->answer("setDataArray", Answer::fail());
  EXPECT_EQ(calc.WRITERANGE(2, 1, q), -1);
  s->script["getcellrangebyposition"] = {Answer::nothing()};
  s->used.clear();
  s->log.clear();
  // Two records from row 1048576 would end at index 1048576. The range is asked for once and not
  // given, so the data is not sent to the range that was current before.
  EXPECT_EQ(calc.WRITERANGE(1048576, 1, q), -1);  // past the sheet's last row
  EXPECT_EQ(
      s->calls(),
      (std::vector<std::string>{"call sheet.getCellRangeByPosition(I4 0, I4 1048575, I4 4, I4 1048576)"}));
}

// Each record goes out as a row of its own through the row buffer. When the rows are done, the
// range over the whole block is fetched, so that formats set next apply to all of it.
TEST_F(FakeCalc, WriteQueueFieldListsAndFinalBlock) {
  open();
  rangeAnswers();
  QUEUE q;
  // Fields: name, amount, day number, time value, code.
  q.add({ANY("Гвозди"), ANY(150000.07), ANY(75569), ANY(4320000), ANY("007")});
  q.add({ANY("Шурупы"), ANY(0), ANY(0), ANY(0), ANY("08")});
  // The four lists name fields counted from 1: those kept as text, those to write, the dates and
  // the times. An empty column list and -1 both mean every field.
  struct Case {
    int32_t row;
    std::string raw, columns, dates, times;
    std::vector<std::string> data;
    std::string block;
  };
  // Dates and times convert as in WRITECELL: 75569 becomes 39408 and 4320000 becomes 0.5. A 0 in
  // such a field means no date or time and goes out as an empty text, while the 0 in the amount
  // column stays a 0.
  const Case cases[] = {
      {2,
       "",
       "",
       "",
       "",
       {"ARRAY[ARRAY[BSTR Гвозди, R8 150000, I4 75569, I4 4320000, I4 7]]",
        "ARRAY[ARRAY[BSTR Шурупы, I4 0, I4 0, I4 0, I4 8]]"},
       "I4 0, I4 1, I4 4, I4 2"},
      {2,
       "5",
       "",
       "3",
       "4",
       {"ARRAY[ARRAY[BSTR Гвозди, R8 150000, I4 39408, R8 0.5, BSTR 007]]",
        "ARRAY[ARRAY[BSTR Шурупы, I4 0, BSTR , BSTR , BSTR 08]]"},
       "I4 0, I4 1, I4 4, I4 2"},
      {70000,
       "",
       "1, 3",
       "3",
       "",
       {"ARRAY[ARRAY[BSTR Гвозди, I4 39408]]", "ARRAY[ARRAY[BSTR Шурупы, BSTR ]]"},
       "I4 0, I4 69999, I4 1, I4 70000"},
      {2,
       "",
       "-1",
       "3,4",
       "4",
       {"ARRAY[ARRAY[BSTR Гвозди, R8 150000, I4 39408, R8 0.5, I4 7]]",
        "ARRAY[ARRAY[BSTR Шурупы, I4 0, BSTR , BSTR , I4 8]]"},
       "I4 0, I4 1, I4 4, I4 2"},
  };
  for (const auto& c : cases) {
    s->log.clear();
    EXPECT_EQ(calc.WRITEQUEUE(c.row, 1, q, c.raw, c.columns, c.dates, c.times), 0) << c.columns;
    std::vector<std::string> expected;
    for (size_t i = 0; i < c.data.size(); ++i) {
      int32_t r = c.row - 1 + int32_t(i);
      // Only the case that writes fields 1 and 3 has a whole number straight after the name, so
      // that text marks the two-column case with last index 1. The other cases write five fields
      // and end at index 4.
      int32_t last = c.data[0].find("Гвозди, I4") != std::string::npos ? 1 : 4;
      expected.push_back("call sheet.getCellRangeByPosition(I4 0, I4 " + std::to_string(r) + ", I4 " +
                         std::to_string(last) + ", I4 " + std::to_string(r) + ")");
      expected.push_back("call range.setDataArray(" + c.data[i] + ")");
    }
    // The closing call spans the block and has no write after it; it is there only to make the
    // block the current range.
    expected.push_back("call sheet.getCellRangeByPosition(" + c.block + ")");
    EXPECT_EQ(s->calls(), expected) << c.columns;
    EXPECT_TRUE(calc.CC->VTVECTOR.empty());
  }
  // One failed row does not stop the next; the last row's result is the result.
  s->script["setdataarray"] = {Answer::fail(), Answer::of(Variant())};
  s->used.clear();
  s->log.clear();
  EXPECT_EQ(calc.WRITEQUEUE(2, 1, q), 0);
  EXPECT_EQ(s->calls().size(), 5u);
}

// Each argument left out or given as -1 means leave that property alone, so a call sends only the
// properties asked for and may send none.
TEST_F(FakeCalc, FormatsOfTheCurrentRange) {
  open();
  rangeAnswers();
  ASSERT_EQ(calc.SETRANGE("A1:AK1", 0), 0);
  struct Case {
    const char* what;
    Call call;
    std::vector<std::string> calls;
  };
  // Colours arrive with red in the lowest byte and leave with it in the highest: 0x0000FF becomes
  // 0xFF0000, which is 16711680. A font colour of -1 is skipped, but a background of -1 is written
  // as white, 16777215. FREEZEPANES takes rows before columns and the office the reverse, hence
  // the swapped pairs.
  const Case cases[] = {
      {"bold",
       [](VantoCalcClassType& c) { return c.SETFONTSTYLE(150, 0, -1, -1); },
       {"put range.CharWeight = R8 150"}},
      {"nothing", [](VantoCalcClassType& c) { return c.SETFONTSTYLE(-1, 0, -1, -1); }, {}},
      {"all",
       [](VantoCalcClassType& c) { return c.SETFONTSTYLE(100, 2, 1, 0x0000FF); },
       {"put range.CharWeight = R8 100", "put range.CharPosture = I2 2", "put range.CharUnderline = I2 1",
        "put range.CharColor = I4 16711680"}},
      {"font",
       [](VantoCalcClassType& c) { return c.SETCHARFONT("Liberation Sans  ", 12); },
       {"put range.CharFontName = BSTR Liberation Sans", "put range.CharHeight = I2 12"}},
      {"no font", [](VantoCalcClassType& c) { return c.SETCHARFONT(); }, {}},
      {"red",
       [](VantoCalcClassType& c) { return c.SETRANGEBACKCOLOUR(0x0000FF); },
       {"put range.CellBackColor = I4 16711680"}},
      {"white",
       [](VantoCalcClassType& c) { return c.SETRANGEBACKCOLOUR(-1); },
       {"put range.CellBackColor = I4 16777215"}},
      {"wrap", [](VantoCalcClassType& c) { return c.SETTEXTWRAP(7); }, {"put range.IsTextWrapped = BOOL -1"}},
      {"vertical", [](VantoCalcClassType& c) { return c.SETVERTALIGN(2); }, {"put range.VertJustify = I2 2"}},
      {"horizontal",
       [](VantoCalcClassType& c) { return c.SETHORIZALIGN(3); },
       {"put range.HoriJustify = I2 3"}},
      {"merge only", [](VantoCalcClassType& c) { return c.MERGECELLS(1); }, {"call range.merge(BOOL -1)"}},
      {"merge and align",
       [](VantoCalcClassType& c) { return c.MERGECELLS(1, 2, 2, 1); },
       {"call range.merge(BOOL -1)", "put range.HoriJustify = I2 2", "put range.VertJustify = I2 2",
        "put range.IsTextWrapped = BOOL -1"}},
      {"unmerge, vertical",
       [](VantoCalcClassType& c) { return c.MERGECELLS(0, {}, 3); },
       {"call range.merge(BOOL 0)", "put range.VertJustify = I2 3"}},
      {"frozen title row",
       [](VantoCalcClassType& c) { return c.FREEZEPANES(1, 0); },
       {"call ctrl.freezeAtPosition(I4 0, I4 1)"}},
      {"frozen column",
       [](VantoCalcClassType& c) { return c.FREEZEPANES(0, 1); },
       {"call ctrl.freezeAtPosition(I4 1, I4 0)"}},
      {"both",
       [](VantoCalcClassType& c) { return c.FREEZEPANES(2, 3); },
       {"call ctrl.freezeAtPosition(I4 3, I4 2)"}},
  };
  for (const auto& c : cases) {
    s->log.clear();
    EXPECT_EQ(c.call(calc), 0) << c.what;
    EXPECT_EQ(s->calls(), c.calls) << c.what;
  }
  // A failed alignment after the merge goes unnoticed: the merge's result.
  s->answer("HoriJustify", Answer::fail());
  EXPECT_EQ(calc.MERGECELLS(1, 2), 0);
  // The merge itself is now refused, and this time the answer does change: the result follows the
  // merge, not the alignment.
  s->answer("merge", Answer::fail());
  EXPECT_EQ(calc.MERGECELLS(1), -1);
}

// The first argument is a sum of bits, one per side. 15 takes the four outer sides, 16 and 32 the
// lines inside the block. Each side gets a line struct of its own, and the finished border is put
// on the range in one step.
TEST_F(FakeCalc, BordersOfTheSidesAsked) {
  open();
  rangeAnswers();
  ASSERT_EQ(calc.SETRANGE("B2:D5", 0), 0);
  s->log.clear();
  EXPECT_EQ(calc.SETBORDERS(15, 0, 35, 0, -1), 0);
  std::vector<std::string> expected;
  const char* sides[] = {"Left", "Right", "Top", "Bottom"};
  // Each line is filled before it is put into the border, and its Valid flag follows, because the
  // office applies only the lines flagged so. No Color is expected: the last argument is -1.
  for (int i = 0; i < 4; ++i) {
    std::string line = "BorderLine" + std::to_string(i + 1);
    expected.push_back("put " + line + ".InnerLineWidth = I2 0");
    expected.push_back("put " + line + ".OuterLineWidth = I2 35");
    expected.push_back("put " + line + ".LineDistance = I2 0");
    expected.push_back("put TableBorder1." + std::string(sides[i]) + "Line = DISPATCH " + line);
    expected.push_back("put TableBorder1.Is" + std::string(sides[i]) + "LineValid = BOOL -1");
  }
  // The border goes to the range last, once its four lines are in it. Putting it earlier would
  // hand over a border without them.
  expected.push_back("put range.TableBorder = DISPATCH TableBorder1");
  EXPECT_EQ(s->calls(), expected);
  EXPECT_TRUE(s->logged("release TableBorder1"));
  // Inner lines with a colour; the outer sides are left as they are.
  clear();
  // The numbers after the sides are inner width, outer width, distance and colour. 255 is red in
  // the lowest byte and becomes 16711680, as with the other colours.
  EXPECT_EQ(calc.SETBORDERS(16 | 32, 10, 20, 5, 255), 0);
  EXPECT_EQ(puts(),
            (std::vector<std::string>{
                "put BorderLine1.Color = I4 16711680", "put BorderLine1.InnerLineWidth = I2 10",
                "put BorderLine1.OuterLineWidth = I2 20", "put BorderLine1.LineDistance = I2 5",
                "put TableBorder1.HorizontalLine = DISPATCH BorderLine1",
                "put TableBorder1.IsHorizontalLineValid = BOOL -1", "put BorderLine2.Color = I4 16711680",
                "put BorderLine2.InnerLineWidth = I2 10", "put BorderLine2.OuterLineWidth = I2 20",
                "put BorderLine2.LineDistance = I2 5", "put TableBorder1.VerticalLine = DISPATCH BorderLine2",
                "put TableBorder1.IsVerticalLineValid = BOOL -1",
                "put range.TableBorder = DISPATCH TableBorder1"}));
}

// Widths and heights belong to whole columns and rows, not to a range, so the methods read the
// range's address and set each line it spans. Without a size they ask for the optimal one.
TEST_F(FakeCalc, WidthsAndHeightsOfTheLinesSpanned) {
  open();
  rangeAnswers();
  s->answer("getRows", Answer::object("rows"));
  s->answer("getColumns", Answer::object("columns"));
  s->answer("rows.getByIndex", Answer::object("row"));
  s->answer("columns.getByIndex", Answer::object("column"));
  // These bounds differ on purpose from the address scripted in the loop. The lines touched must
  // follow what the office reports for the range, not the numbers given here.
  ASSERT_EQ(calc.SETRANGE(1, 2, 10, 4, 0), 0);
  struct Case {
    const char* what;
    Call call;
    std::vector<std::string> puts;
  };
  const Case cases[] = {
      {"widths",
       [](VantoCalcClassType& c) { return c.SETCOLUMNWIDTH(5000); },
       {"put column.width = I4 5000", "put column.width = I4 5000", "put column.width = I4 5000"}},
      {"optimal widths",
       [](VantoCalcClassType& c) { return c.SETCOLUMNWIDTH(); },
       {"put column.optimalWidth = BOOL -1", "put column.optimalWidth = BOOL -1",
        "put column.optimalWidth = BOOL -1"}},
      {"heights",
       [](VantoCalcClassType& c) { return c.SETROWHEIGHT(800); },
       {"put row.Height = I4 800", "put row.Height = I4 800"}},
      {"optimal heights",
       [](VantoCalcClassType& c) { return c.SETROWHEIGHT(); },
       {"put row.optimalHeight = BOOL -1", "put row.optimalHeight = BOOL -1"}},
  };
  for (const auto& c : cases) {
    // Indexes 1 to 2 make two rows and 1 to 3 make three columns, which is why the height cases
    // expect two writes and the width cases three.
    address(1, 1, 2, 3);  // rows 2 to 3, columns B to D
    s->log.clear();
    EXPECT_EQ(c.call(calc), 0) << c.what;
    EXPECT_EQ(puts(), c.puts) << c.what;
    auto calls = s->calls();
    // The kind of case is read from its label, so a new case about rows needs the word height in
    // it.
    bool rows = std::string(c.what).find("height") != std::string::npos;
    std::vector<std::string> gets;
    for (auto& l : calls)
      if (l.find(".getByIndex(") != std::string::npos) gets.push_back(l);
    const std::vector<std::string> rowGets = {"call rows.getByIndex(I4 1)", "call rows.getByIndex(I4 2)"};
    const std::vector<std::string> columnGets = {
        "call columns.getByIndex(I4 1)", "call columns.getByIndex(I4 2)", "call columns.getByIndex(I4 3)"};
    EXPECT_EQ(gets, rows ? rowGets : columnGets) << c.what;
  }
}

// Header and footer belong to the page style that the sheet names, so each call first finds that
// style and releases it at the end. Text goes into a content object taken from the style, which
// has to be put back to take effect.
TEST_F(FakeCalc, PageHeaderAndFooterOfTheSheetStyle) {
  open();
  s->answer("sheet.PageStyle", Answer::of(Variant::str("Default")));
  s->answer("StyleFamilies", Answer::object("families"));
  s->answer("families.getByName", Answer::object("styles"));
  s->answer("styles.getByName", Answer::object("style"));
  s->answer("style.RightPageFooterContent", Answer::object("content"));
  s->answer("style.RightPageHeaderContent", Answer::object("content"));
  s->answer("content.getLeftText", Answer::object("lefttext"));
  s->answer("content.getCenterText", Answer::object("centretext"));
  s->answer("content.getRightText", Answer::object("righttext"));
  s->answer("createTextCursor", Answer::object("cursor"));
  struct Case {
    const char* what;
    Call call;
    std::vector<std::string> puts;
  };
  // Switching the footer off writes the switch alone; the distance of 500 is sent only when the
  // part is switched on.
  const Case cases[] = {
      {"footer off",
       [](VantoCalcClassType& c) { return c.SETPAGEFOOTER(0, 500); },
       {"put style.FooterIsOn = BOOL 0"}},
      {"header on",
       [](VantoCalcClassType& c) { return c.SETPAGEHEADER(1, 500); },
       {"put style.HeaderIsOn = BOOL -1", "put style.HeaderBodyDistance = I4 500"}},
      {"centre footer",
       [](VantoCalcClassType& c) { return c.WRITEPAGEFOOTER({}, "Стр. 1"); },
       {"put style.RightPageFooterContent = DISPATCH content"}},
  };
  for (const auto& c : cases) {
    s->log.clear();
    EXPECT_EQ(c.call(calc), 0) << c.what;
    EXPECT_EQ(puts(), c.puts) << c.what;
    EXPECT_TRUE(s->logged("release style")) << c.what;
  }
  s->log.clear();
  // An empty text and an omitted one differ: the left part is written as empty, the centre is not
  // touched. The content is fetched and put back once per part, the old text is cleared through a
  // cursor before the new one goes in, and trailing blanks are dropped.
  EXPECT_EQ(calc.WRITEPAGEHEADER("", {}, "ООО «Вымпел»  "), 0);
  EXPECT_EQ(
      s->calls(),
      (std::vector<std::string>{
          "get sheet.PageStyle", "get doc.StyleFamilies", "call families.getByName(BSTR PageStyles)",
          "call styles.getByName(BSTR Default)", "get style.RightPageHeaderContent",
          "call content.getLeftText()", "call lefttext.createTextCursor()", "call cursor.setString(BSTR )",
          "call lefttext.insertString(DISPATCH cursor, BSTR , BOOL 0)",
          "put style.RightPageHeaderContent = DISPATCH content", "get style.RightPageHeaderContent",
          "call content.getRightText()", "call righttext.createTextCursor()", "call cursor.setString(BSTR )",
          "call righttext.insertString(DISPATCH cursor, BSTR ООО «Вымпел», BOOL 0)",
          "put style.RightPageHeaderContent = DISPATCH content"}));
  // A part without its text is skipped; the others are still written.
  s->script["content.getlefttext"] = {Answer::nothing()};
  s->used.clear();
  s->log.clear();
  // The left text cannot be had, yet the centre is written and the answer is 0. With the left part
  // alone, as below, the answer is -1.
  EXPECT_EQ(calc.WRITEPAGEFOOTER("слева", "в центре"), 0);
  EXPECT_TRUE(s->logged("call centretext.insertString(DISPATCH cursor, BSTR в центре, BOOL 0)"));
  s->log.clear();
  EXPECT_EQ(calc.WRITEPAGEFOOTER("слева"), -1);
  // No page style: -1.
  s->script["styles.getbyname"] = {Answer::fail()};
  // Without a style there is nothing to switch or write into, so both kinds of call answer -1.
  s->used.clear();
  EXPECT_EQ(calc.SETPAGEHEADER(1, 500), -1);
  EXPECT_EQ(calc.WRITEPAGEHEADER("a"), -1);
}

// A format code is looked up in the current locale and added only when it is missing and the
// caller allows it. SETFORMAT builds on the same lookup and puts the resulting key on the current
// range.
TEST_F(FakeCalc, NumberFormatsInTheLocale) {
  open();
  rangeAnswers();
  // GETFORMATNUM: found, added when asked, or -1.
  s->answer("queryKey(# ##0.00)", Answer::of(Variant::i4(40000)));
  // The office answers -1 for a code it does not know. The key with an argument before it covers
  // the one code that is already there.
  s->answer("queryKey", Answer::of(Variant::i4(-1)));
  s->answer("addNew", Answer::of(Variant::i4(40001)));
  EXPECT_EQ(calc.GETFORMATNUM("# ##0.00  ", 0), 40000);
  EXPECT_EQ(calc.GETFORMATNUM("# ##0.00", 1), 40000);
  EXPECT_FALSE(s->logged("call formats.addNew(BSTR # ##0.00, DISPATCH Locale2)"));
  clear();
  // With 0 as second argument a missing code is only reported: the lookup is the single call and
  // nothing is added.
  EXPECT_EQ(calc.GETFORMATNUM("DD.MM.YYYY", 0), -1);
  EXPECT_EQ(s->calls(),
            (std::vector<std::string>{"call formats.queryKey(BSTR DD.MM.YYYY, DISPATCH Locale1, BOOL 0)"}));
  clear();
  // The locale is filled into a new struct for each office call, so Language and Country are
  // written twice here, once for the lookup and once for the addition. Without a locale set, no
  // such writes are expected.
  calc.SETLOCALE("ru", "RU");
  EXPECT_EQ(calc.GETFORMATNUM("DD.MM.YYYY", 1), 40001);
  EXPECT_EQ(s->calls(),
            (std::vector<std::string>{"put Locale1.Language = BSTR ru", "put Locale1.Country = BSTR RU",
                                      "call formats.queryKey(BSTR DD.MM.YYYY, DISPATCH Locale1, BOOL 0)",
                                      "put Locale2.Language = BSTR ru", "put Locale2.Country = BSTR RU",
                                      "call formats.addNew(BSTR DD.MM.YYYY, DISPATCH Locale2)"}));
  s->answer("addNew(НЕ КОД)", Answer::fail());
  EXPECT_EQ(calc.GETFORMATNUM("НЕ КОД", 1), -1);

  // SETFORMAT by kind: the standard key, refined, added once, applied as a 32-bit key.
  calc.SETLOCALE();
  ASSERT_EQ(calc.SETCELL(1, 1, 0), 0);
  s->answer("getStandardFormat", Answer::of(Variant::i4(0)));
  s->answer("generateFormat", Answer::of(Variant::str("# ##0.00;[RED]-# ##0.00")));
  // The first lookup misses and later ones find 40001. The same SETFORMAT can then run twice,
  // adding the code the first time and finding it the second.
  s->script["querykey"] = {Answer::of(Variant::i4(-1)), Answer::of(Variant::i4(40001))};
  s->used.clear();
  clear();
  // The arguments are the kind, thousands separator, red negatives, two decimals and one leading
  // zero. Key 40001 is above 32767 and has to go out as I4. Each of the four format calls takes
  // its own locale struct, Locale1 to Locale4.
  EXPECT_EQ(calc.SETFORMAT(16, 1, 1, 2, 1), 0);
  EXPECT_EQ(s->calls(),
            (std::vector<std::string>{
                "call formats.getStandardFormat(I2 16, DISPATCH Locale1)",
                "call formats.generateFormat(I4 0, DISPATCH Locale2, BOOL -1, BOOL -1, I2 2, I2 1)",
                "call formats.queryKey(BSTR # ##0.00;[RED]-# ##0.00, DISPATCH Locale3, BOOL 0)",
                "call formats.addNew(BSTR # ##0.00;[RED]-# ##0.00, DISPATCH Locale4)",
                "put cell.NumberFormat = I4 40001"}));
  clear();
  EXPECT_EQ(calc.SETFORMAT(16, 1, 1, 2, 1), 0);  // the second time it is found
  EXPECT_FALSE(s->logged("call formats.addNew(BSTR # ##0.00;[RED]-# ##0.00, DISPATCH Locale4)"));
  EXPECT_TRUE(s->logged("put cell.NumberFormat = I4 40001"));

  // SETFORMAT by code: a kind written as a number, or a code.
  s->script["getstandardformat"] = {Answer::of(Variant::i4(36))};
  s->used.clear();
  clear();
  // A text that is a number counts as a kind: its standard key is applied as it is, with no
  // generated code and no lookup.
  EXPECT_EQ(calc.SETFORMAT("2"), 0);
  EXPECT_EQ(s->calls(), (std::vector<std::string>{"call formats.getStandardFormat(I2 2, DISPATCH Locale1)",
                                                  "put cell.NumberFormat = I4 36"}));
  s->script["getstandardformat"] = {Answer::of(Variant::i4(0))};
  s->used.clear();
  clear();
  // The standard key is 0 here. The call still answers 0, but the range keeps the format it had.
  EXPECT_EQ(calc.SETFORMAT("16"), 0);  // key 0 is never applied
  EXPECT_TRUE(puts().empty());
  s->script["querykey"] = {Answer::of(Variant::i4(50000))};
  s->used.clear();
  clear();
  // A text that is not a number is looked up as a code. The lookup finds key 50000, so nothing is
  // added before it is applied.
  EXPECT_EQ(calc.SETFORMAT("DD.MM.YYYY ЧЧ:ММ"), 0);
  EXPECT_EQ(s->calls(), (std::vector<std::string>{
                            "call formats.queryKey(BSTR DD.MM.YYYY ЧЧ:ММ, DISPATCH Locale1, BOOL 0)",
                            "put cell.NumberFormat = I4 50000"}));
  // A code the office cannot read applies nothing and answers 0.
  s->script["querykey"] = {Answer::of(Variant::i4(-1))};
  s->used.clear();
  clear();
  EXPECT_EQ(calc.SETFORMAT("НЕ КОД"), 0);
  EXPECT_TRUE(puts().empty());
}

// The Calc class against a real office; each stored .ods is read back
// without the office (tests/support/ods_reader.py).

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "tests/officedoc/office_fixture.h"
#include "tests/support/ods_reader.h"
#include "tests/support/scratch_folder.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// PutProperty is re-exported as public so that a test can set an office property directly. The two
// accessors hand out the process id and pipe of the office behind CC, and give 0 or an empty
// string while CC is null.
class TestCalc : public VantoCalcClassType {
 public:
  using VantoCalcClassType::PutProperty;
  int pid() const { return CC ? CC->dispatcher->officePid() : 0; }
  std::string pipe() const { return CC ? CC->dispatcher->officePipe() : ""; }
};

// Each test gets an office of its own with a document already open, because SetUp starts the
// office and TearDown ends it. A test writes through calc, calls save, and checks the stored file
// with the ods readers, so what it verifies is what reached the disk and not what the office still
// holds in memory.
class CalcOffice : public ::testing::Test {
 protected:
  // The order matters: the options must be set before INIT uses them, and CC's process id and pipe
  // are read only after INIT has succeeded. The office is handed to the reaper before the first
  // document call, so a failure in NEWDOCUMENT leaves it already watched. A failed ASSERT here
  // makes gtest skip the test body.
  void SetUp() override {
    VantoOOClassType::SetOptions(testOfficeOptions());
    ASSERT_EQ(calc.INIT(0), 0) << "no office could be started";
    reaper.watch(calc.pid(), calc.pipe());
    ASSERT_EQ(calc.NEWDOCUMENT(1), 0);
  }
  // gtest runs this even when SetUp stopped at a failed ASSERT, so KILL(2) can be called on an
  // object whose INIT failed.
  void TearDown() override { calc.KILL(2); }
  // SAVE is given a name without an extension and the office file appears with ".ods" added, so
  // the returned path carries it. The path comes back even when SAVE fails, since EXPECT does not
  // stop the test; the readers then work on a file that may not exist. A test may call this
  // several times under different names to compare states.
  std::string save(const std::string& name) {
    fs::path file = folder.path() / name;
    EXPECT_EQ(calc.SAVE(file.string(), 1), 0);
    return file.string() + ".ods";
  }

  // Declared before calc, so it is destroyed after it: members go in reverse order, folder first,
  // then calc, then the reaper.
  OfficeReaper reaper;
  TestCalc calc;
  ScratchFolder folder{"vantodoc-calc"};
};

// Gives the current range as first row, first column, last row, last column, so B2:D5 is {2, 2, 5,
// 4}. A failing GETCURRENTRANGE gives an empty vector, which matches no expected range and so
// shows up as an ordinary mismatch.
std::vector<int> bounds(VantoCalcClassType& c) {
  ANY a, b, d, e;
  if (c.GETCURRENTRANGE(&a, &b, &d, &e)) return {};
  return {int(a.toInteger()), int(b.toInteger()), int(d.toInteger()), int(e.toInteger())};
}

}  // namespace

// The office stores the view (active sheet, cursor, frozen panes) of a
// document it shows only, so the tests that read it back load theirs
// visibly; without a display the office still draws into nothing.
TEST_F(CalcOffice, SheetsByNumberAndNameAndInserted) {
  // Replaces the hidden document of SetUp as the one later calls work on; the argument 0 loads it
  // visibly, which the ActiveTable check at the end depends on.
  ASSERT_EQ(calc.NEWDOCUMENT(0), 0);
  EXPECT_EQ(calc.SELECTSHEET("1"), 0);
  // ISHEET is the handle of the current sheet. It is kept here to prove that a failed selection,
  // by number or by name, leaves the current sheet as it was.
  int32_t first = calc.ISHEET;
  EXPECT_EQ(calc.SELECTSHEET("4"), -1);
  EXPECT_EQ(calc.SELECTSHEET("Нет такого листа"), -1);
  EXPECT_EQ(calc.ISHEET, first);
  EXPECT_EQ(calc.WRITECELL(1, 1, ANY("первый"), 2), 0);
  // INSERTSHEET also makes the new sheet current, so the write that follows lands in it without a
  // SELECTSHEET.
  EXPECT_EQ(calc.INSERTSHEET("Конец"), 0);  // after the last sheet
  EXPECT_EQ(calc.WRITECELL(1, 1, ANY("конец"), 2), 0);
  // Position 2 pushes "Конец" from second to third place. That is why SELECTSHEET("3") below
  // reaches "Конец", and "третий" is later expected in its A2.
  EXPECT_EQ(calc.INSERTSHEET("Итоги за май", 2), 0);
  EXPECT_EQ(calc.WRITECELL(1, 1, ANY("итоги"), 2), 0);
  int32_t totals = calc.ISHEET;
  EXPECT_EQ(calc.INSERTSHEET("Конец", 1), -1);  // a taken name
  EXPECT_EQ(calc.ISHEET, totals);
  EXPECT_EQ(calc.SELECTSHEET("3"), 0);
  EXPECT_EQ(calc.WRITECELL(2, 1, ANY("третий"), 2), 0);
  // Trailing spaces in a sheet name are ignored, so a name padded to a fixed length still finds
  // its sheet.
  EXPECT_EQ(calc.SELECTSHEET("Итоги за май  "), 0);
  EXPECT_EQ(calc.WRITECELL(2, 1, ANY("по имени"), 2), 0);
  std::string file = save("листы");
  auto sheets = ods::read("sheets", file);
  // One sheet of the new document plus two inserted; the insertion refused for a taken name added
  // nothing.
  ASSERT_EQ(sheets.size(), 3u);
  EXPECT_EQ(sheets[1], "Итоги за май");
  EXPECT_EQ(sheets[2], "Конец");
  auto cells = ods::cells(file);
  EXPECT_EQ(cells[sheets[0] + "!A1"].text, "первый");
  EXPECT_EQ(cells["Итоги за май!A1"].text, "итоги");
  EXPECT_EQ(cells["Итоги за май!A2"].text, "по имени");
  EXPECT_EQ(cells["Конец!A1"].text, "конец");
  EXPECT_EQ(cells["Конец!A2"].text, "третий");
  // The sheet selected last is the one the document opens at.
  auto view = ods::keyed("view", file);
  // A keyed entry keeps its key as field 0, so the value is field 1.
  EXPECT_EQ(view["ActiveTable"].at(1), "Итоги за май");
}

// Case i is written to row i + 1 of column A, and the formulas and later checks rely on those
// positions: "=A1*2" needs the 42 of the first case to give 84, and rows 8 and 9 must be the date
// and the time. Add new cases at the end.
TEST_F(CalcOffice, WriteCellModesStoredAsTypes) {
  struct Case {
    ANY value;
    uint8_t mode;
    const char* type;
    const char* stored;  // value, or text for strings
  };
  // Mode 0 decides by content, so "007" becomes the number 7, while mode 2 keeps it as text. A day
  // number 75569 in mode 4 is stored as 2007-11-22. Mode 5 takes hundredths of a second since
  // midnight: 4320000 + 360000 = 4680000, divided by 360000 per hour, is 13:00.
  const Case cases[] = {
      {ANY(42), 0, "float", "42"},
      {ANY("007"), 0, "float", "7"},
      {ANY("=A1*2"), 0, "float", "84"},
      {ANY("Гвозди 100 мм"), 0, "string", "Гвозди 100 мм"},
      {ANY("150000.07"), 1, "float", "150000.07"},
      {ANY("007"), 2, "string", "007"},
      {ANY("=A1+1"), 3, "float", "43"},
      {ANY(75569), 4, "date", "2007-11-22"},
      {ANY(4320000 + 3600 * 100), 5, "time", "PT13H00M00S"},
      {ANY(1234567.89), 0, "float", "1234567.89"},
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(calc.WRITECELL(int32_t(i + 1), 1, cases[i].value, cases[i].mode), 0) << i;
  // Mode 1 accepts only what reads as a number. The refused text must leave the cell untouched, so
  // A20 is later expected to be absent from the file.
  EXPECT_EQ(calc.WRITECELL(20, 1, ANY("нет"), 1), -1);
  // The date and the time get formats of their kinds.
  ASSERT_EQ(calc.SETCELL(8, 1, 0), 0);
  EXPECT_EQ(calc.SETFORMAT("DD.MM.YYYY"), 0);
  ASSERT_EQ(calc.SETCELL(9, 1, 0), 0);
  EXPECT_EQ(calc.SETFORMAT("HH:MM:SS"), 0);
  std::string file = save("режимы");
  auto cells = ods::cells(file);
  auto sheet = ods::read("sheets", file).at(0);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const ods::Cell& c = cells[sheet + "!A" + std::to_string(i + 1)];
    EXPECT_EQ(c.type, cases[i].type) << i;
    // The reader puts a text cell's content in text and leaves value empty, so the field to
    // compare depends on the type.
    EXPECT_EQ(c.type == "string" ? c.text : c.value, cases[i].stored) << i;
  }
  EXPECT_EQ(cells[sheet + "!A3"].formula, "of:=[.A1]*2");
  EXPECT_EQ(cells[sheet + "!A8"].text, "22.11.2007");
  EXPECT_FALSE(cells.count(sheet + "!A20"));
}

// Covers four contents in four modes: A1 is left empty, B1 holds a number, C1 a text of digits and
// D1 a formula. Mode 0 returns the content, with a formula as its source; mode 1 a number, 0 for
// an empty or text cell; mode 2 the text of the value; mode 3 the input form. For D1 that is
// "=B1*2", 300000.14, "300000.14" and "=B1*2".
TEST_F(CalcOffice, GetCellOfEachContentInEachMode) {
  ASSERT_EQ(calc.WRITECELL(1, 2, ANY(150000.07), 1), 0);
  ASSERT_EQ(calc.WRITECELL(1, 3, ANY("007"), 2), 0);
  ASSERT_EQ(calc.WRITECELL(1, 4, ANY("=B1*2"), 3), 0);
  struct Case {
    int column;
    uint8_t mode;
    ANY value;
  };
  const Case cases[] = {
      {1, 0, ANY()},
      {1, 1, ANY(0.0)},
      {1, 2, ANY("")},
      {1, 3, ANY("")},
      {2, 0, ANY(150000.07)},
      {2, 1, ANY(150000.07)},
      {2, 2, ANY("150000.07")},
      {2, 3, ANY("150000.07")},
      // This office gives a text that reads as a number as its input form.
      {3, 0, ANY("007")},
      {3, 1, ANY(0.0)},
      {3, 2, ANY("007")},
      {3, 3, ANY("'007")},
      {4, 0, ANY("=B1*2")},
      {4, 1, ANY(300000.14)},
      {4, 2, ANY("300000.14")},
      {4, 3, ANY("=B1*2")},
  };
  for (const auto& c : cases) {
    // The old value proves that GETCELL overwrites its argument even for an empty cell, where mode
    // 0 must leave an empty ANY and not the previous text.
    ANY value("прежнее");
    EXPECT_EQ(calc.GETCELL(1, c.column, value, c.mode), 0) << c.column << "/" << int(c.mode);
    EXPECT_EQ(value, c.value) << c.column << "/" << int(c.mode);
  }
  EXPECT_EQ(bounds(calc), (std::vector<int>{1, 4, 1, 4}));  // the cell read last is current
}

TEST_F(CalcOffice, RowsFromTextsTheBufferAndQueues) {
  // The export's rows: tab-joined Russian texts, empty pieces included.
  EXPECT_EQ(calc.WRITEROW(2, 1, std::string("Гвозди строительные\t\t12,50\t007\t"), "\t", 1, 0), 0);
  // The row has five pieces, the second and the last of them empty. The trailing empty one still
  // counts, so the range ends at column 5.
  EXPECT_EQ(bounds(calc), (std::vector<int>{2, 1, 2, 5}));
  // Commas, typed; a row's text is never read as a formula.
  EXPECT_EQ(calc.WRITEROW(3, 2, std::string("1,2.5,текст,=1+1")), 0);
  // ADDROWBUFFER returns the number of values collected so far. Its second argument 1 marks the
  // value as text, so 12 is stored in C4 as a string. WRITEROW without a text writes the buffer
  // and empties it.
  EXPECT_EQ(calc.ADDROWBUFFER(ANY("Итого"), 0), 1);
  EXPECT_EQ(calc.ADDROWBUFFER(ANY(150000.07), 0), 2);
  EXPECT_EQ(calc.ADDROWBUFFER(ANY(12), 1), 3);
  EXPECT_EQ(calc.WRITEROW(4, 1), 0);
  EXPECT_EQ(calc.WRITEROW(5, 1), 0);  // the buffer is empty now: nothing

  QUEUE q;  // name, amount, day number, time value, code
  q.add({ANY("Гвозди"), ANY(150000.07), ANY(75569), ANY(4320000), ANY("007")});
  q.add({ANY("Шурупы"), ANY(0), ANY(0), ANY(0), ANY("08")});
  // The lists hold field numbers of the queue: field 5 is kept as text, 3 is a day number and 4 a
  // time. An empty list of fields to write means the whole record. Day 75569 becomes the office's
  // serial 39408, a shift of 36161, and time 4320000 of 8640000 hundredths in a day becomes 0.5.
  EXPECT_EQ(calc.WRITEQUEUE(7, 1, q, "5", "", "3", "4"), 0);
  EXPECT_EQ(bounds(calc), (std::vector<int>{7, 1, 8, 5}));
  // Only fields 1 and 3 are written, side by side in columns B and C. The date list still says 3,
  // the field's number in the queue, not its place among the chosen ones; C70000 proves it with
  // 39408.
  EXPECT_EQ(calc.WRITEQUEUE(70000, 2, q, "", "1,3", "3"), 0);  // past row 65535
  EXPECT_EQ(bounds(calc), (std::vector<int>{70000, 2, 70001, 3}));
  std::string file = save("строки");
  auto cells = ods::cells(file);
  auto sheet = ods::read("sheets", file).at(0) + "!";
  auto cell = [&](const std::string& ref) { return cells[sheet + ref]; };
  EXPECT_EQ(cell("A2"), (ods::Cell{"string", "", "Гвозди строительные", ""}));
  EXPECT_FALSE(cells.count(sheet + "B2"));
  EXPECT_EQ(cell("C2"), (ods::Cell{"string", "", "12,50", ""}));
  EXPECT_EQ(cell("D2"), (ods::Cell{"string", "", "007", ""}));
  EXPECT_EQ(cell("B3"), (ods::Cell{"float", "1", "1", ""}));
  EXPECT_EQ(cell("C3"), (ods::Cell{"float", "2.5", "2.5", ""}));
  EXPECT_EQ(cell("D3").text, "текст");
  EXPECT_EQ(cell("E3"), (ods::Cell{"string", "", "=1+1", ""}));
  EXPECT_EQ(cell("A4").text, "Итого");
  EXPECT_EQ(cell("B4").value, "150000.07");
  EXPECT_EQ(cell("C4"), (ods::Cell{"string", "", "12", ""}));
  EXPECT_FALSE(cells.count(sheet + "A5"));
  EXPECT_EQ(cell("A7").text, "Гвозди");
  EXPECT_EQ(cell("B7").value, "150000.07");
  EXPECT_EQ(cell("C7").value, "39408");  // the serial date
  EXPECT_EQ(cell("D7").value, "0.5");
  EXPECT_EQ(cell("E7"), (ods::Cell{"string", "", "007", ""}));
  // Zero stays a number in a plain field but becomes an empty cell in a date field, as C8 shows.
  EXPECT_EQ(cell("B8").value, "0");
  EXPECT_FALSE(cells.count(sheet + "C8"));  // an empty date is an empty string
  EXPECT_EQ(cell("E8").text, "08");
  EXPECT_EQ(cell("B70000").text, "Гвозди");
  EXPECT_EQ(cell("C70000").value, "39408");
  EXPECT_EQ(cell("B70001").text, "Шурупы");
  EXPECT_FALSE(cells.count(sheet + "D70000"));
}

// A block written in one call keeps every value whole in its own cell, and
// a block read in one call gives each cell as GETCELL's mode 0 gives it.
TEST_F(CalcOffice, BlocksWrittenAndReadInOneCall) {
  QUEUE q;
  q.add({ANY("Гвозди\tоцинкованные"), ANY(), ANY(1234.5), ANY(7), ANY("007"), ANY("=1+1")});
  // A record shorter than the others is allowed: the block takes the width of the longest one, six
  // columns, and the rest of this row stays empty.
  q.add({ANY("Шурупы")});
  ASSERT_EQ(calc.WRITERANGE(2, 1, q), 0);
  EXPECT_EQ(bounds(calc), (std::vector<int>{2, 1, 3, 6}));
  ASSERT_EQ(calc.WRITECELL(4, 2, ANY("=C2*2"), 3), 0);
  ASSERT_EQ(calc.WRITECELL(4, 3, ANY("=D9"), 3), 0);  // a formula whose value is empty

  QUEUE read;
  ASSERT_EQ(calc.GETRANGE(1, 1, 5, 7, read), 0);
  EXPECT_EQ(bounds(calc), (std::vector<int>{1, 1, 5, 7}));
  ASSERT_EQ(read.records(), 5u);
  // Records count from 0 and rows from 1, so record 1 is sheet row 2. Numbers come back as
  // doubles, hence 7.0 for the 7 written, and the seventh value is the empty column G beyond the
  // block.
  EXPECT_EQ(read.record(1), (QUEUE::Record{ANY("Гвозди\tоцинкованные"), ANY(), ANY(1234.5), ANY(7.0),
                                           ANY("007"), ANY("=1+1"), ANY()}));
  // The area read is larger than the block on purpose, taking in empty rows 1 and 5, column 7 and
  // the formulas of row 4. GETCELL serves as the reference for each cell, including "=D9", whose
  // value is empty.
  for (int32_t row = 1; row <= 5; ++row) {
    ASSERT_EQ(read.record(size_t(row - 1)).size(), 7u);
    for (int32_t column = 1; column <= 7; ++column) {
      ANY one("прежнее");
      ASSERT_EQ(calc.GETCELL(row, column, one, 0), 0);
      EXPECT_EQ(read.record(size_t(row - 1))[size_t(column - 1)], one) << row << "/" << column;
    }
  }

  std::string file = save("блок");
  auto cells = ods::cells(file);
  auto sheet = ods::read("sheets", file).at(0) + "!";
  EXPECT_EQ(cells[sheet + "A2"], (ods::Cell{"string", "", "Гвозди\tоцинкованные", ""}));
  EXPECT_FALSE(cells.count(sheet + "B2"));  // nothing: an empty cell, not "not available"
  EXPECT_EQ(cells[sheet + "C2"], (ods::Cell{"float", "1234.5", "1234.5", ""}));
  EXPECT_EQ(cells[sheet + "E2"], (ods::Cell{"string", "", "007", ""}));
  EXPECT_EQ(cells[sheet + "F2"], (ods::Cell{"string", "", "=1+1", ""}));
  EXPECT_EQ(cells[sheet + "A3"].text, "Шурупы");
  EXPECT_FALSE(cells.count(sheet + "B3"));
}

// Every way to choose a range is checked by the bounds it yields, with rows before columns. Column
// letters count in base 26 from A = 1, so AK is 1 * 26 + 11 = 37 and AA:AB is 27 to 28.
TEST_F(CalcOffice, RangesLinesAndTheUsedArea) {
  struct Case {
    const char* what;
    std::function<int16_t()> choose;
    std::vector<int> bounds;
  };
  // A whole column ends at the sheet's last row, 2 to the power of 20.
  const int lastRow = 1048576;
  const Case cases[] = {
      {"B2:D5", [&] { return calc.SETRANGE("B2:D5", 0); }, {2, 2, 5, 4}},
      {"by position", [&] { return calc.SETRANGE(1, 1, 1, 37, 1); }, {1, 1, 1, 37}},
      {"A1:AK1", [&] { return calc.SETRANGE("A1:AK1", 0); }, {1, 1, 1, 37}},
      {"cell", [&] { return calc.SETCELL(2, 3, 1); }, {2, 3, 2, 3}},
      {"row 5", [&] { return calc.SETROW(5, 0); }, {5, 1, 5, -1}},
      {"column B", [&] { return calc.SETCOLUMN("B", 0); }, {1, 2, lastRow, 2}},
      {"column 2", [&] { return calc.SETCOLUMN("2", 0); }, {1, 2, lastRow, 2}},
      {"columns A:C", [&] { return calc.SETCOLUMNS("A:C", 0); }, {1, 1, lastRow, 3}},
      {"columns 1:3", [&] { return calc.SETCOLUMNS("1:3", 1); }, {1, 1, lastRow, 3}},
      {"column 3", [&] { return calc.SETCOLUMNS("3", 0); }, {1, 3, lastRow, 3}},
      {"columns AA:AB", [&] { return calc.SETCOLUMNS("AA:AB", 0); }, {1, 27, lastRow, 28}},
      {"rows 2:4", [&] { return calc.SETROWS("2:4", 0); }, {2, 1, 4, -1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.choose(), 0) << c.what;
    auto b = bounds(calc);
    ASSERT_EQ(b.size(), 4u) << c.what;
    // An expected -1 stands for "not compared": the measured last column is replaced by -1 too, so
    // the vectors still match as a whole.
    if (c.bounds[3] == -1) b[3] = -1;  // the last column differs between office versions
    EXPECT_EQ(b, c.bounds) << c.what;
  }
  ASSERT_EQ(calc.SETRANGE("B2:D5", 0), 0);
  // Letters that are not Latin and a reversed pair of rows are both refused, and the range chosen
  // before them must survive.
  EXPECT_EQ(calc.SETCOLUMN("ЯЯ", 0), -1);
  EXPECT_EQ(calc.SETROWS("5:2", 0), -1);
  EXPECT_EQ(bounds(calc), (std::vector<int>{2, 2, 5, 4}));  // kept
  ANY endColumn;
  // A null pointer means that this bound is not wanted, so a caller may ask for the last column
  // alone.
  EXPECT_EQ(calc.GETCURRENTRANGE(nullptr, nullptr, nullptr, &endColumn), 0);
  EXPECT_EQ(endColumn, ANY(4));

  // The used area: with selection the whole area, without it its last cell.
  ASSERT_EQ(calc.WRITECELL(3, 2, ANY(1), 0), 0);
  // The two cells B3 and E6 span the used area, which starts at its first filled cell and not at
  // A1: {3, 2, 6, 5}.
  ASSERT_EQ(calc.WRITECELL(6, 5, ANY("x"), 0), 0);
  EXPECT_EQ(calc.SETUSEDRANGE(1), 0);
  EXPECT_EQ(bounds(calc), (std::vector<int>{3, 2, 6, 5}));
  EXPECT_EQ(calc.SETUSEDRANGE(0), 0);
  EXPECT_EQ(bounds(calc), (std::vector<int>{6, 5, 6, 5}));
}

TEST_F(CalcOffice, FormatsWidthsMergingBordersAndFrozenPanes) {
  ASSERT_EQ(calc.NEWDOCUMENT(0), 0);
  for (int c = 1; c <= 5; ++c) ASSERT_EQ(calc.WRITECELL(1, c, ANY("Заголовок " + std::to_string(c)), 2), 0);
  // The formatting methods act on the current range, and WRITECELL moves that range to the written
  // cell. The range must therefore be chosen again after each write, as is also done for A4:C4
  // below.
  ASSERT_EQ(calc.SETRANGE("A1:E1", 0), 0);
  // Colours carry red in the lowest byte, so 0x0000FF is stored as #ff0000; the 255 given to
  // SETBORDERS is the same red.
  EXPECT_EQ(calc.SETFONTSTYLE(150, 2, 1, 0x0000FF), 0);  // bold italic underlined red
  EXPECT_EQ(calc.SETCHARFONT("Liberation Serif", 14), 0);
  ASSERT_EQ(calc.SETCOLUMN("3", 0), 0);
  EXPECT_EQ(calc.SETCOLUMNWIDTH(5000), 0);
  ASSERT_EQ(calc.SETROWS("2:3", 0), 0);
  EXPECT_EQ(calc.SETROWHEIGHT(1200), 0);
  ASSERT_EQ(calc.SETRANGE("A4:C4", 0), 0);
  ASSERT_EQ(calc.WRITECELL(4, 1, ANY("Объединённые ячейки с длинным текстом"), 2), 0);
  ASSERT_EQ(calc.SETRANGE("A4:C4", 0), 0);
  // The merge also sets the alignment and wrapping of the joined cell: centred, in the middle and
  // wrapped. The file then shows A4 with a span of 3x1 and B4 as covered.
  EXPECT_EQ(calc.MERGECELLS(1, 2, 2, 1), 0);
  ASSERT_EQ(calc.SETRANGE("B6:C7", 0), 0);
  EXPECT_EQ(calc.SETRANGEBACKCOLOUR(0x00FF00), 0);
  EXPECT_EQ(calc.SETBORDERS(15, 0, 35, 0, 255), 0);
  ASSERT_EQ(calc.SETCELL(9, 1, 0), 0);
  EXPECT_EQ(calc.SETHORIZALIGN(3), 0);
  EXPECT_EQ(calc.SETVERTALIGN(1), 0);
  EXPECT_EQ(calc.SETTEXTWRAP(1), 0);
  // Rows come first in the call, columns first in the stored view: (1, 2) is read back as "2"
  // columns and then "1" row.
  EXPECT_EQ(calc.FREEZEPANES(1, 2), 0);
  std::string file = save("форматы");
  auto sheet = ods::read("sheets", file).at(0);
  auto styles = ods::styles(file);
  auto title = styles[sheet + "!B1"];
  EXPECT_EQ(title["weight"], "bold");
  EXPECT_EQ(title["italic"], "italic");
  EXPECT_EQ(title["colour"], "#ff0000");
  EXPECT_EQ(title["underline"], "solid");
  EXPECT_EQ(title["size"], "14pt");
  EXPECT_EQ(styles[sheet + "!A4"]["span"], "3x1");
  EXPECT_EQ(styles[sheet + "!A4"]["halign"], "center");
  EXPECT_EQ(styles[sheet + "!A4"]["valign"], "middle");
  EXPECT_EQ(styles[sheet + "!A4"]["wrap"], "wrap");
  EXPECT_EQ(styles[sheet + "!B4"].count("covered"), 1u);
  auto box = styles[sheet + "!B6"];
  EXPECT_EQ(box["background"], "#00ff00");
  EXPECT_NE(box["border-left"].find("#ff0000"), std::string::npos) << box["border-left"];
  EXPECT_NEAR(ods::hundredthsMm(box["border-top"]), 35, 1) << box["border-top"];
  EXPECT_NE(styles[sheet + "!C7"]["border-right"].find("#ff0000"), std::string::npos);
  auto a9 = styles[sheet + "!A9"];
  EXPECT_EQ(a9["halign"], "end");
  EXPECT_EQ(a9["valign"], "top");
  EXPECT_EQ(a9["wrap"], "wrap");
  auto columns = ods::read("columns", file);
  ASSERT_GE(columns.size(), 3u);
  auto length = [](const std::string& line) { return ods::hundredthsMm(ods::split(line).at(2)); };
  // The list counts from 0, so entry 2 is column 3. The tolerance allows for rounding between
  // length units, and the neighbour's check proves that the width was set on the chosen column
  // alone.
  EXPECT_NEAR(length(columns[2]), 5000, 2);
  EXPECT_GT(std::abs(length(columns[1]) - 5000), 100);
  auto rows = ods::read("rows", file);
  ASSERT_GE(rows.size(), 4u);
  EXPECT_NEAR(length(rows[1]), 1200, 2);
  EXPECT_NEAR(length(rows[2]), 1200, 2);
  EXPECT_GT(std::abs(length(rows[3]) - 1200), 100);
  // Frozen: two columns and one row (split mode 2 at those positions).
  auto view = ods::keyed("view", file);
  ASSERT_EQ(view[sheet].size(), 7u);
  EXPECT_EQ(std::vector<std::string>(view[sheet].begin(), view[sheet].begin() + 5),
            (std::vector<std::string>{sheet, "2", "2", "2", "1"}));
}

// Header and footer belong to a page style, not to a sheet. The second sheet gets a style of its
// own first; with a shared one, the settings of each sheet would overwrite those of the other.
TEST_F(CalcOffice, PageHeaderAndFooterOnOffAndTheirTexts) {
  ASSERT_EQ(calc.INSERTSHEET("Отчёт", 2), 0);
  // The second sheet prints with the office's other page style.
  ASSERT_EQ(calc.PutProperty(calc.ISHEET, "PageStyle", ANY("Report"), vantodoc::VT_BSTR), 0);
  ASSERT_EQ(calc.SELECTSHEET("1"), 0);
  EXPECT_EQ(calc.SETPAGEHEADER(1, 500), 0);
  EXPECT_EQ(calc.SETPAGEFOOTER(0, 500), 0);
  EXPECT_EQ(calc.WRITEPAGEHEADER("ООО «Вымпел»", {}, "Лист 1"), 0);
  // Writing to a footer that is switched off succeeds and does not switch it on; the file must
  // still say "off".
  EXPECT_EQ(calc.WRITEPAGEFOOTER({}, "не видно"), 0);
  ASSERT_EQ(calc.SELECTSHEET("Отчёт"), 0);
  EXPECT_EQ(calc.SETPAGEHEADER(0, 500), 0);
  EXPECT_EQ(calc.SETPAGEFOOTER(1, 300), 0);
  EXPECT_EQ(calc.WRITEPAGEFOOTER("слева", "в центре", "справа"), 0);
  std::string first = save("колонтитулы 1");
  // Only the centre changes; an empty part is emptied.
  EXPECT_EQ(calc.WRITEPAGEFOOTER({}, "Итог"), 0);
  EXPECT_EQ(calc.WRITEPAGEFOOTER(""), 0);
  EXPECT_EQ(calc.WRITEPAGEFOOTER(), 0);
  std::string second = save("колонтитулы 2");
  auto pages = ods::keyed("pages", first);
  auto sheet = ods::read("sheets", first).at(0);
  auto& one = pages[sheet];
  // The ten fields are the sheet, its page style, header on or off, footer on or off, then the
  // left, centre and right texts of the header and the same three of the footer.
  ASSERT_EQ(one.size(), 10u);
  EXPECT_EQ(one[2], "on");
  EXPECT_EQ(one[3], "off");
  EXPECT_EQ(one[4], "ООО «Вымпел»");
  EXPECT_EQ(one[6], "Лист 1");
  auto& report = pages["Отчёт"];
  ASSERT_EQ(report.size(), 10u);
  EXPECT_EQ(report[1], "Report");
  EXPECT_EQ(report[2], "off");
  EXPECT_EQ(report[3], "on");
  EXPECT_EQ(std::vector<std::string>(report.begin() + 7, report.end()),
            (std::vector<std::string>{"слева", "в центре", "справа"}));
  auto after = ods::keyed("pages", second)["Отчёт"];
  ASSERT_EQ(after.size(), 10u);
  EXPECT_EQ(std::vector<std::string>(after.begin() + 7, after.end()),
            (std::vector<std::string>{"", "Итог", "справа"}));
  EXPECT_EQ(ods::keyed("pages", second)[sheet][4], "ООО «Вымпел»");  // the first sheet's style is untouched
}

// GETFORMATNUM with 0 only looks a code up and gives -1 when the document lacks it; with 1 it adds
// the code, or returns the existing key.
TEST_F(CalcOffice, NumberFormatsAddedOnceWithAndWithoutLocale) {
  const std::string code = "#,##0.000;[RED]-#,##0.000";
  EXPECT_EQ(calc.GETFORMATNUM(code, 0), -1);
  int32_t key = calc.GETFORMATNUM(code, 1);
  EXPECT_GT(key, 0);
  EXPECT_EQ(calc.GETFORMATNUM(code, 1), key);  // not added twice
  EXPECT_EQ(calc.GETFORMATNUM(code, 0), key);
  EXPECT_EQ(calc.GETFORMATNUM("НЕ ФОРМАТ[[", 1), -1);

  ASSERT_EQ(calc.WRITECELL(1, 1, ANY(-1234.5), 1), 0);
  // These arguments build the code "#,##0.00;[RED]-#,##0.00". The lookup with 0 that follows finds
  // it, which proves that SETFORMAT added it to the document, and the repeated call must reuse the
  // same key.
  EXPECT_EQ(calc.SETFORMAT(16, 1, 1, 2, 1), 0);
  int32_t generated = calc.GETFORMATNUM("#,##0.00;[RED]-#,##0.00", 0);
  EXPECT_GT(generated, 0);
  EXPECT_EQ(calc.SETFORMAT(16, 1, 1, 2, 1), 0);
  EXPECT_EQ(calc.GETFORMATNUM("#,##0.00;[RED]-#,##0.00", 0), generated);
  ASSERT_EQ(calc.WRITECELL(2, 1, ANY(75569), 4), 0);
  EXPECT_EQ(calc.SETFORMAT("2"), 0);  // the standard date
  ASSERT_EQ(calc.WRITECELL(3, 1, ANY(0.25), 1), 0);
  EXPECT_EQ(calc.SETFORMAT("0.00%"), 0);
  ASSERT_EQ(calc.WRITECELL(4, 1, ANY(5), 1), 0);
  // Unlike GETFORMATNUM, which answers -1 to this code, SETFORMAT reports success and leaves the
  // cell's format as it was, so A4 is expected to have none.
  EXPECT_EQ(calc.SETFORMAT("НЕ ФОРМАТ[["), 0);  // nothing applied

  // In Russian: keys of the document's second locale.
  calc.SETLOCALE("ru", "RU");
  ASSERT_EQ(calc.WRITECELL(5, 1, ANY(75569), 4), 0);
  // The same "2" as for A2 now resolves to the standard date of the Russian locale, so day 75569
  // is shown as 22.11.07.
  EXPECT_EQ(calc.SETFORMAT("2"), 0);
  ASSERT_EQ(calc.WRITECELL(6, 1, ANY(-1234.5), 1), 0);
  EXPECT_EQ(calc.SETFORMAT(16, 1, 1, 2, 1), 0);
  int32_t russian = calc.GETFORMATNUM("ДД.ММ.ГГГГ", 1);
  EXPECT_GT(russian, 0);
  EXPECT_EQ(calc.GETFORMATNUM("ДД.ММ.ГГГГ", 1), russian);

  std::string file = save("форматы чисел");
  auto sheet = ods::read("sheets", file).at(0);
  auto styles = ods::styles(file);
  auto format = [&](const char* cell) { return styles[sheet + "!" + cell]["format"]; };
  EXPECT_NE(format("A1").find("grouping=true"), std::string::npos) << format("A1");
  EXPECT_NE(format("A1").find("decimals=2"), std::string::npos) << format("A1");
  EXPECT_NE(format("A1").find("colour=#ff0000"), std::string::npos) << format("A1");
  // rfind with position 0 tests for a prefix: the description must begin with the kind of style.
  EXPECT_EQ(format("A2").rfind("date-style", 0), 0u) << format("A2");
  EXPECT_EQ(format("A3").rfind("percentage-style", 0), 0u) << format("A3");
  EXPECT_EQ(format("A4"), "");
  EXPECT_NE(format("A5").find("lang=ru-RU"), std::string::npos) << format("A5");
  EXPECT_NE(format("A5").find("code=DD.MM.YY"), std::string::npos) << format("A5");
  EXPECT_NE(format("A6").find("lang=ru-RU"), std::string::npos) << format("A6");
  auto cells = ods::cells(file);
  EXPECT_EQ(cells[sheet + "!A5"].text, "22.11.07");  // the Russian standard date
  EXPECT_EQ(cells[sheet + "!A6"].text, "-1\u00a0234,50");
}

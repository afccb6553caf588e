// The directory exchange's road through the Calc class against a real
// office: the export of 37 columns by 200 rows read back cell for cell, the
// import reading that file and one written by python3's odf module, the
// show path on a private display, and an office that dies in the middle.

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/officedoc/office_fixture.h"
#include "tests/support/ods_reader.h"
#include "tests/support/private_display.h"
#include "tests/support/scratch_folder.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr int kColumns = 37;
constexpr int kRows = 200;

std::string heading(int column) { return "Колонка " + std::to_string(column); }

// The export value of record `r` in column `c`: names, codes with leading
// zeros, amounts with kopecks, empty values.
std::string exportValue(int r, int c) {
  switch (c % 6) {
    case 1: return "Товар № " + std::to_string(r) + " «Гвозди» " + std::to_string(c);
    case 2: return r % 5 == 0 ? "" : "00" + std::to_string(r);
    case 3: return std::to_string(150000 + r) + ".07";
    case 4: return "";
    case 5: return std::to_string(r * c);
    default: return "шт";
  }
}

std::string rowText(int r) {
  std::string text;
  for (int c = 1; c <= kColumns; ++c) text += (c > 1 ? "\t" : "") + exportValue(r, c);
  return text;
}

std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

class Exchange : public ::testing::Test {
 protected:
  void SetUp() override { VantoOOClassType::SetOptions(testOfficeOptions()); }

  // The export of the directory exchange, step by step.
  void exportTo(const fs::path& file) {
    VantoCalcClassType calc;
    ASSERT_EQ(calc.INIT(0), 0);
    reaper.watch(calc.CC->dispatcher->officePid(), calc.CC->dispatcher->officePipe());
    ASSERT_EQ(calc.NEWDOCUMENT(1), 0);
    ASSERT_EQ(calc.SELECTSHEET("1"), 0);
    EXPECT_EQ(calc.SETPAGEHEADER(0, 500), 0);
    EXPECT_EQ(calc.SETPAGEFOOTER(0, 500), 0);
    for (int c = 1; c <= kColumns; ++c) EXPECT_EQ(calc.WRITECELL(1, c, ANY(heading(c)), 2), 0);
    for (int c = 1; c <= 14; ++c) {
      EXPECT_EQ(calc.SETCOLUMN(std::to_string(c)), 0);
      EXPECT_EQ(calc.SETCOLUMNWIDTH(5000), 0);
    }
    EXPECT_EQ(calc.SETRANGE("A1:AK1"), 0);
    EXPECT_EQ(calc.SETFONTSTYLE(150, 0, -1, -1), 0);
    for (int r = 1; r <= kRows; ++r) ASSERT_EQ(calc.WRITEROW(r + 1, 1, rowText(r), "\t", 1, 0), 0) << r;
    EXPECT_EQ(calc.SETCELL(1, 1, 1), 0);
    EXPECT_EQ(calc.SAVE(file.string(), 1), 0);
    EXPECT_EQ(calc.CLOSEDOCUMENT(), 0);
    EXPECT_EQ(calc.KILL(1), 0);
  }

  OfficeReaper reaper;
  ScratchFolder folder{"vantodoc-exchange"};
};

}  // namespace

TEST_F(Exchange, ExportReadBackCellForCell) {
  fs::path file = folder.path() / "Товары на 1 мая";  // saved with ".ods" added
  exportTo(file);
  std::string stored = file.string() + ".ods";
  ASSERT_TRUE(fs::exists(stored));
  auto sheets = ods::read("sheets", stored);
  ASSERT_EQ(sheets.size(), 1u);
  const std::string sheet = sheets[0] + "!";
  auto cells = ods::cells(stored);
  auto styles = ods::styles(stored);
  auto ref = [](int row, int column) {
    std::string letters;
    for (int n = column; n > 0; n = (n - 1) / 26) letters.insert(letters.begin(), char('A' + (n - 1) % 26));
    return letters + std::to_string(row);
  };
  size_t expected = 0;
  for (int c = 1; c <= kColumns; ++c) {
    EXPECT_EQ(cells[sheet + ref(1, c)], (ods::Cell{"string", "", heading(c), ""})) << c;
    EXPECT_EQ(styles[sheet + ref(1, c)]["weight"], "bold") << c;
    ++expected;
  }
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kColumns; ++c) {
      std::string v = exportValue(r, c);
      std::string at = sheet + ref(r + 1, c);
      if (v.empty()) {
        EXPECT_FALSE(cells.count(at)) << at;
        continue;
      }
      ++expected;
      EXPECT_EQ(cells[at], (ods::Cell{"string", "", v, ""})) << at;  // every piece a text cell
      EXPECT_NE(styles[at]["weight"], "bold") << at;
    }
  }
  EXPECT_EQ(cells.size(), expected);
  auto columns = ods::read("columns", stored);
  ASSERT_GE(columns.size(), 15u);
  for (int c = 0; c < 14; ++c) EXPECT_NEAR(ods::hundredthsMm(ods::split(columns[c])[2]), 5000, 2) << c + 1;
  EXPECT_GT(std::abs(ods::hundredthsMm(ods::split(columns[14])[2]) - 5000), 100);
  auto pages = ods::read("pages", stored);
  ASSERT_EQ(pages.size(), 1u);
  auto page = ods::split(pages[0]);
  EXPECT_EQ(page[2], "off");
  EXPECT_EQ(page[3], "off");
  // Opens at A1 of the first sheet: a hidden document's view is not
  // stored, so the office opens it there; a stored view would say so.
  for (const std::string& l : ods::read("view", stored)) {
    auto f = ods::split(l);
    if (f[0] == "ActiveTable") {
      EXPECT_EQ(f[1], sheets[0]);
    } else if (f.size() == 7) {
      EXPECT_EQ(std::vector<std::string>(f.begin() + 5, f.end()), (std::vector<std::string>{"0", "0"}));
    }
  }
}

TEST_F(Exchange, ImportReadsTheExportAndAFileOfPythonsOdf) {
  fs::path exported = folder.path() / "Товары.ods";
  exportTo(exported);
  // The import: numeric columns (3 and 5) by content, the others as text,
  // up to the first empty name.
  {
    VantoCalcClassType calc;
    ASSERT_EQ(calc.INIT(0), 0);
    reaper.watch(calc.CC->dispatcher->officePid(), calc.CC->dispatcher->officePipe());
    ASSERT_EQ(calc.OPENDOCUMENT(exported.string(), "", 1), 0);
    ASSERT_EQ(calc.SELECTSHEET("1"), 0);
    int row = 2;
    for (; row <= 100000; ++row) {
      ANY name;
      ASSERT_EQ(calc.GETCELL(row, 1, name, 2), 0);
      if (name.toText().empty()) break;
      for (int c = 1; c <= kColumns; ++c) {
        ANY field(12345);  // what the record held before
        uint8_t mode = c % 6 == 3 || c % 6 == 5 ? 0 : 2;
        ASSERT_EQ(calc.GETCELL(row, c, field, mode), 0);
        std::string v = exportValue(row - 1, c);
        if (mode == 0 && v.empty()) EXPECT_TRUE(field.empty()) << row << "/" << c;
        else EXPECT_EQ(field.toText(), v) << row << "/" << c;  // texts stay texts, 007 too
      }
    }
    EXPECT_EQ(row, kRows + 2);
    EXPECT_EQ(calc.CLOSEDOCUMENT(), 0);
    EXPECT_EQ(calc.KILL(1), 0);
  }

  // A spreadsheet of python3's odf module: numbers, texts, empty cells, formulas.
  fs::path python = folder.path() / "из python.ods";
  std::string script = R"(
import sys
from odf.opendocument import OpenDocumentSpreadsheet
from odf.table import Table, TableRow, TableCell
from odf.text import P
doc = OpenDocumentSpreadsheet()
t = Table(name="Контрагенты")
rows = [
    [("string", "Наименование"), ("string", "Цена"), ("string", "Код"), ("string", "Сумма")],
    [("string", "ООО «Вымпел»"), ("float", "150000.07"), ("string", "007"), ("formula", "of:=[.B2]*2")],
    [("string", "ИП Петров"), (None, None), ("float", "42"), ("formula", "of:=[.B3]+[.C3]")],
]
for values in rows:
    tr = TableRow()
    for kind, v in values:
        if kind is None:
            tc = TableCell()
        elif kind == "formula":
            tc = TableCell(formula=v, valuetype="float", value="0")
        elif kind == "float":
            tc = TableCell(valuetype="float", value=v)
            tc.addElement(P(text=v))
        else:
            tc = TableCell(valuetype="string")
            tc.addElement(P(text=v))
        tr.addElement(tc)
    t.addElement(tr)
doc.spreadsheet.addElement(t)
doc.save(sys.argv[1])
)";
  fs::path py = folder.path() / "make.py";
  std::ofstream(py) << script;
  ASSERT_EQ(std::system(("/usr/bin/python3 " + quote(py.string()) + " " + quote(python.string())).c_str()),
            0);
  VantoCalcClassType calc;
  ASSERT_EQ(calc.INIT(0), 0);
  reaper.watch(calc.CC->dispatcher->officePid(), calc.CC->dispatcher->officePipe());
  ASSERT_EQ(calc.OPENDOCUMENT(python.string(), "", 1), 0);
  ASSERT_EQ(calc.SELECTSHEET("1"), 0);
  struct Case {
    int row, column;
    uint8_t mode;
    ANY value;
  };
  const Case cases[] = {
      {2, 1, 2, ANY("ООО «Вымпел»")},
      {2, 2, 0, ANY(150000.07)},
      {2, 3, 2, ANY("007")},
      {2, 3, 0, ANY("007")},
      {2, 4, 0, ANY("=B2*2")},
      {2, 4, 1, ANY(300000.14)},
      {3, 1, 2, ANY("ИП Петров")},
      {3, 2, 0, ANY()},
      {3, 2, 2, ANY("")},
      {3, 3, 0, ANY(42.0)},
      {3, 4, 0, ANY("=B3+C3")},
      {3, 4, 1, ANY(42.0)},
      {4, 1, 2, ANY("")},
  };
  for (const auto& c : cases) {
    ANY value("прежнее");
    EXPECT_EQ(calc.GETCELL(c.row, c.column, value, c.mode), 0) << c.row << "/" << c.column;
    EXPECT_EQ(value, c.value) << c.row << "/" << c.column << "/" << int(c.mode);
  }
  EXPECT_EQ(calc.CLOSEDOCUMENT(), 0);
  EXPECT_EQ(calc.KILL(1), 0);
}

// An office that dies in the middle of a long write or a loop of reads:
// the method fails, and the next calls answer at once.
TEST_F(Exchange, OfficeKilledInTheMiddleFailsNeverHangs) {
  OfficeOptions o = testOfficeOptions();
  o.callDeadline = 10s;
  VantoOOClassType::SetOptions(o);
  for (int kind = 0; kind < 2; ++kind) {
    VantoCalcClassType calc;
    ASSERT_EQ(calc.INIT(0), 0);
    int pid = calc.CC->dispatcher->officePid();
    reaper.watch(pid, calc.CC->dispatcher->officePipe());
    ASSERT_EQ(calc.NEWDOCUMENT(1), 0);
    QUEUE q;
    for (int i = 0; i < 20000; ++i) q.add({ANY("Товар " + std::to_string(i)), ANY(i * 1.5), ANY(75569)});
    std::atomic<bool> started{false};
    std::thread killer([&] {
      while (!started) std::this_thread::sleep_for(10ms);
      std::this_thread::sleep_for(1500ms);
      ::kill(pid, SIGKILL);
    });
    int16_t r = 0;
    if (kind == 1) {
      QUEUE some;
      for (int i = 0; i < 100; ++i) some.add(q.record(size_t(i)));
      ASSERT_EQ(calc.WRITEQUEUE(1, 1, some), 0);  // something to read
    }
    auto start = std::chrono::steady_clock::now();
    started = true;
    if (kind == 0) {
      r = calc.WRITEQUEUE(2, 1, q, "", "", "3");
    } else {
      for (int i = 0; i < 10000000 && r == 0; ++i) {
        ANY value;
        r = calc.GETCELL(1 + i % 100, 1 + i % 3, value, 0);
      }
    }
    killer.join();
    EXPECT_NE(r, 0) << kind;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 90s) << kind;  // a deadline, not a hang
    ANY value("kept");
    EXPECT_EQ(calc.GETCELL(1, 1, value, 0), -1);
    EXPECT_EQ(value, ANY("kept"));
    EXPECT_EQ(calc.WRITECELL(1, 1, ANY(1), 0), -2);
    EXPECT_EQ(calc.SAVE((folder.path() / "после").string(), 1), -2);
    EXPECT_EQ(calc.KILL(2), 0);
  }
}

// The show path: the stored export opened visibly on a private display and
// left to the user by KILL(0); a screenshot is kept for review.
TEST_F(Exchange, ShownToTheUser) {
  fs::path file = folder.path() / "Товары на 1 мая.ods";
  exportTo(file);
  PrivateDisplay display;
  ASSERT_TRUE(display.started());
  VantoCalcClassType calc;
  ASSERT_EQ(calc.INIT(0), 0);
  int pid = calc.CC->dispatcher->officePid();
  std::string pipe = calc.CC->dispatcher->officePipe();
  reaper.watch(pid, pipe);
  ASSERT_EQ(calc.OPENDOCUMENT(file.string(), "", 0), 0);
  EXPECT_EQ(calc.SELECTSHEET("1"), 0);
  EXPECT_EQ(calc.KILL(0), 0);
  EXPECT_TRUE(processRuns(pid, pipe));
  std::this_thread::sleep_for(3s);  // let the window draw
  fs::path shots = fs::current_path() / "screenshots";
  fs::create_directories(shots);
  std::string shot = (shots / "calc-export-shown.png").string();
  std::system(
      ("import -display " + display.name() + " -window root " + quote(shot) + " 2>/dev/null").c_str());
  EXPECT_TRUE(fs::exists(shot));
  std::string windows;
  if (FILE* p = popen("xdotool search --name 'Товары на 1 мая' 2>/dev/null", "r")) {
    for (int c; (c = std::fgetc(p)) != EOF;) windows += char(c);
    pclose(p);
  }
  EXPECT_FALSE(windows.empty()) << "the spreadsheet's window is not shown";
  EXPECT_TRUE(signalOffice(pid, pipe));  // the user would close it; the test ends it by its process id
}

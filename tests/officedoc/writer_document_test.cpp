// The Writer class's fonts, tables, fields, header and footer texts, search
// and mail merge against a real office, one office for the suite; each
// stored .odt is read back without that office (tests/support/odf_reader.py,
// and a conversion to plain text by an office of its own).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/runtime/date.h"
#include "tests/officedoc/office_fixture.h"
#include "tests/support/odf_reader.h"
#include "tests/support/scratch_folder.h"

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using namespace vantodoc;

namespace {

class WriterDocument : public SharedOfficeSuite<VantoWriterClassType> {
 protected:
  void SetUp() override {
    SharedOfficeSuite::SetUp();
    ASSERT_EQ(writer().NEWDOCUMENT(1), 0);
  }
  VantoWriterClassType& writer() { return *office_; }
  std::string save(const std::string& name) {
    fs::path file = folder.path() / (name + ".odt");
    EXPECT_EQ(writer().SAVE(file.string(), 1), 0);
    return file.string();
  }
  // The lines of `command` that begin with `prefix`.
  static Lines only(const Lines& lines, const std::string& prefix) {
    Lines r;
    for (auto& l : lines)
      if (l.rfind(prefix, 0) == 0) r.push_back(l);
    return r;
  }

  ScratchFolder folder{"vantodoc-writer-doc"};
};

}  // namespace

// The style set at the cursor is that of the text written there next, as a
// typist's bold; alignment belongs to the paragraph at the cursor.
TEST_F(WriterDocument, FontsColoursAndAlignmentReadBack) {
  auto& w = writer();
  EXPECT_EQ(w.WRITESTRING("Обычный текст,", 0, 0), 0);
  EXPECT_EQ(w.SETFONTSTYLE(150, 2, 1, 255), 0);  // bold, italic, underlined, red in the program's order
  EXPECT_EQ(w.WRITESTRING(" жирный красный", 0, 0), 0);
  EXPECT_EQ(w.WRITECONTROLCHAR(0, 0, 0), 0);
  EXPECT_EQ(w.MOVECURSOR(11, 0, 0), 0);
  EXPECT_EQ(w.SETFONTSTYLE(100, 0, 0, 0xFF0000), 0);  // normal, no underline, blue
  EXPECT_EQ(w.SETCHARFONT("Liberation Serif", 14), 0);
  EXPECT_EQ(w.ADJUSTTEXT(3), 0);  // centred
  EXPECT_EQ(w.WRITESTRING("Синий по центру", 0, 0), 0);
  EXPECT_EQ(w.SETFONTSTYLE(-1, 0, -1, -1), 0);  // leaves everything
  EXPECT_EQ(w.WRITESTRING(" и дальше", 0, 0), 0);
  std::string file = save("шрифты");

  Lines runs = odf::read("runs", file);
  ASSERT_EQ(runs.size(), 3u) << testing::PrintToString(runs);
  EXPECT_EQ(runs[0], "1||Обычный текст,|");
  EXPECT_EQ(runs[1], "1|| жирный красный|weight=bold,style=italic,underline=solid,color=#ff0000");
  EXPECT_EQ(runs[2].substr(0, runs[2].find('|', 2) + 1), "2|center|");
  EXPECT_NE(runs[2].find("|Синий по центру и дальше|"), std::string::npos) << runs[2];
  for (const char* p : {"weight=normal", "style=italic", "underline=none", "color=#0000ff",
                        "font=Liberation Serif", "size=14pt"})
    EXPECT_NE(runs[2].find(p), std::string::npos) << p << " in " << runs[2];
}

TEST_F(WriterDocument, TablesRangesRowsQueueAndBorders) {
  auto& w = writer();
  EXPECT_EQ(w.WRITESTRING("Перед таблицами", 0, 0), 0);
  EXPECT_EQ(w.MOVECURSOR(15, 0, 0), 0);  // the cursor elsewhere: tables still go to the end
  ASSERT_EQ(w.CREATETABLE(2, 3, "Итоги"), 0);
  EXPECT_EQ(w.WRITETABLE(1, 1, ANY("Наименование"), 0, 0), 0);
  EXPECT_EQ(w.WRITETABLE(1, 2, ANY("Кол-во"), 0, 0), 0);
  EXPECT_EQ(w.WRITETABLE(1, 3, ANY("Сумма"), 0, 0), 0);
  EXPECT_EQ(w.WRITETABLE(2, 1, ANY("Чай"), 0, 0), 0);
  EXPECT_EQ(w.WRITETABLE(2, 2, ANY(3), 0, 0), 0);
  EXPECT_EQ(w.WRITETABLE(2, 3, ANY(1234.5), 0, 0), 0);
  std::string name;
  EXPECT_EQ(w.RANGEINDEXTONAME(name, 2, 3), 0);
  EXPECT_EQ(name, "C2");
  EXPECT_EQ(w.RANGEINDEXTONAME(name, 1, 1, 2, 3), 0);
  EXPECT_EQ(name, "A1:C2");
  EXPECT_EQ(w.SETTABLERANGE("a2:c2"), 0);
  EXPECT_EQ(w.SETCELLFONTSTYLE(150, 0, -1, 0xFF0000), 0);
  EXPECT_EQ(w.SETCELLFONT("Liberation Sans", 12), 0);
  EXPECT_EQ(w.SETTABLERANGE("B2"), -1);
  EXPECT_EQ(w.GETTABLEROWSCOUNT(), 2);
  EXPECT_EQ(w.INSERTTABLEROWS(2), 0);     // appended
  EXPECT_EQ(w.INSERTTABLEROWS(1, 0), 0);  // before the first
  EXPECT_EQ(w.GETTABLEROWSCOUNT(), 5);
  EXPECT_EQ(w.WRITETABLE(1, 1, ANY("Вставлена сверху"), 0, 0), 0);
  EXPECT_EQ(w.MERGETABLECELLS("A1:C1"), 0);
  EXPECT_EQ(w.MERGETABLECELLS("A1"), -1);
  EXPECT_EQ(w.SETBORDERS(15, 0, 35, 0, 255), 0);  // the four outer lines, red

  // A second table, chosen back and forth by number and by name.
  ASSERT_EQ(w.CREATETABLE(1, 1), 0);
  EXPECT_EQ(w.GETTABLENAME(name), 0);
  std::string second = name;
  EXPECT_NE(second, "Итоги");
  EXPECT_EQ(w.SELECTTABLE("1"), 0);
  EXPECT_EQ(w.GETTABLENAME(name), 0);
  EXPECT_EQ(name, "Итоги");
  EXPECT_EQ(w.SELECTTABLE(second), 0);
  EXPECT_EQ(w.GETTABLENAME(name), 0);
  EXPECT_EQ(name, second);
  EXPECT_EQ(w.SELECTTABLE("Нет такой"), -1);
  EXPECT_EQ(w.SELECTTABLE("9"), -1);
  EXPECT_EQ(w.GETTABLENAME(name), 0);
  EXPECT_EQ(name, second) << "a failed choice keeps the current table";

  // The queue: a new table, then rows appended to it; dates and times as the
  // runtime shows them, no date as an empty cell.
  QUEUE records;
  records.add(
      {ANY("Чай"), ANY(Date::fromYmd(2024, 5, 9).number()), ANY(Time::fromHms(9, 5, 7).value()), ANY(12.5)});
  records.add({ANY("Кофе"), ANY(0), ANY(0), ANY(7)});
  EXPECT_EQ(w.WRITEQUEUE(1, records, "", "", "2", "3"), 0);
  std::string queued;
  EXPECT_EQ(w.GETTABLENAME(queued), 0);
  QUEUE more;
  more.add(
      {ANY("Сахар"), ANY(Date::fromYmd(2024, 12, 31).number()), ANY(Time::fromHms(17, 30).value()), ANY(1)});
  EXPECT_EQ(w.WRITEQUEUE(0, more, "", "1,2", "2"), 0);
  EXPECT_EQ(w.WRITEQUEUE(1, QUEUE()), 0);
  std::string file = save("таблицы");

  Lines text = odf::read("text", file);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text[0], "Перед таблицами");
  Lines tables = odf::read("tables", file);
  EXPECT_EQ(only(tables, "table "), (Lines{"table Итоги", "table " + second, "table " + queued}));
  auto from = [&](const std::string& table) {
    auto it = std::find(tables.begin(), tables.end(), "table " + table);
    Lines rows;
    if (it == tables.end()) return rows;
    for (++it; it != tables.end() && it->rfind("table ", 0) != 0; ++it) rows.push_back(*it);
    return rows;
  };
  // A row without its {properties} and [spans].
  auto texts = [](std::string row) {
    for (char open : {'{', '['}) {
      char close = open == '{' ? '}' : ']';
      for (size_t a; (a = row.find(open)) != std::string::npos;) row.erase(a, row.find(close, a) - a + 1);
    }
    return row;
  };
  Lines totals = from("Итоги");
  ASSERT_EQ(totals.size(), 5u) << testing::PrintToString(totals);
  EXPECT_EQ(totals[0].substr(0, totals[0].find('\t')).substr(0, std::string("Вставлена сверху").size()),
            "Вставлена сверху");
  EXPECT_NE(totals[0].find("[3x1]"), std::string::npos) << totals[0];
  EXPECT_NE(totals[1].find("Наименование"), std::string::npos);
  for (const char* cell : {"Чай{", "3{", "1234.5{"})
    EXPECT_NE(totals[2].find(cell), std::string::npos) << totals[2];
  for (const char* p : {"weight=bold", "color=#0000ff", "font=Liberation Sans", "size=12pt"})
    EXPECT_NE(totals[2].find(p), std::string::npos) << p << " in " << totals[2];
  EXPECT_EQ(texts(totals[3]), "\t\t");  // appended rows, formatted as the row they follow
  EXPECT_EQ(texts(totals[4]), "\t\t");
  // The office sets a new table's first row in its heading style (bold);
  // the appended record fills the two columns it selects.
  Lines queuedRows;
  for (auto& row : from(queued)) queuedRows.push_back(texts(row));
  EXPECT_EQ(queuedRows, (Lines{"Чай\t09.05.2024\t9:05:07\t12.5", "Кофе\t\t\t7", "Сахар\t31.12.2024\t\t"}));

  Lines borders = odf::read("borders", file);
  auto border = [&](const std::string& cell) {
    for (auto& l : borders)
      if (l.rfind("Итоги." + cell + "|", 0) == 0) return l.substr(l.find('|') + 1);
    return std::string("no cell");
  };
  // left|right|top|bottom: the outer lines red, 0.35 mm (about 1 pt).
  auto red = [](const std::string& line) { return line.find("#ff0000") != std::string::npos; };
  auto sides = [&](const std::string& cell) {
    Lines s;
    std::string b = border(cell);
    for (size_t start = 0;;) {
      size_t bar = b.find('|', start);
      s.push_back(b.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
    return s;
  };
  Lines a3 = sides("A3"), c5 = sides("C5"), b3 = sides("B3");
  ASSERT_EQ(a3.size(), 4u);
  ASSERT_EQ(c5.size(), 4u);
  ASSERT_EQ(b3.size(), 4u);
  EXPECT_TRUE(red(a3[0])) << a3[0];
  EXPECT_FALSE(red(a3[1])) << "an inner line stays as it was: " << a3[1];
  EXPECT_TRUE(red(c5[1]) && red(c5[3])) << border("C5");
  EXPECT_FALSE(red(b3[0]) || red(b3[1]) || red(b3[2]) || red(b3[3])) << border("B3");
}

TEST_F(WriterDocument, FieldsAndHeaderAndFooterTexts) {
  auto& w = writer();
  EXPECT_EQ(w.SETPAGEHEADER(1, 500, 3), 0);
  // Texts lose their trailing blanks on the way (the runtime's texts are
  // padded): a blank that counts stands at the start of the next piece.
  EXPECT_EQ(w.WRITEPAGEHEADER(0, "Лист"), 0);
  EXPECT_EQ(w.WRITEPAGEHEADER(1), 0);
  EXPECT_EQ(w.WRITEPAGEHEADER(0, " из "), 0);
  EXPECT_EQ(w.WRITEPAGEHEADER(2), 0);
  EXPECT_EQ(w.WRITEPAGEHEADER(7, "ничего"), 0);
  EXPECT_EQ(w.SETPAGEFOOTER(1, 300, 0), 0);
  EXPECT_EQ(w.WRITEPAGEFOOTER(0, "Подвал"), 0);
  EXPECT_EQ(w.WRITEPAGEFOOTER(3, "0"), 0);  // a paragraph break at the end of the footer
  EXPECT_EQ(w.WRITEPAGEFOOTER(0, "вторая строка"), 0);

  EXPECT_EQ(w.WRITESTRING("Итого:", 0, 0), 0);
  EXPECT_EQ(w.INSERTUSERFIELD("Итог", ANY(100)), 0);
  EXPECT_EQ(w.MOVECURSOR(16, 0, 0), 0);
  EXPECT_EQ(w.WRITESTRING(" руб., повторно:", 0, 0), 0);
  EXPECT_EQ(w.MOVECURSOR(16, 0, 0), 0);
  EXPECT_EQ(w.INSERTUSERFIELD("Итог", ANY(100)), 0);  // the same name: the same master
  EXPECT_EQ(w.CHANGEUSERFIELD("Итог", ANY(250)), 0);
  EXPECT_EQ(w.CHANGEUSERFIELD("Нет такого", ANY(1)), -1);
  EXPECT_EQ(w.MOVECURSOR(16, 0, 0), 0);
  EXPECT_EQ(w.WRITECONTROLCHAR(0, 0, 0), 0);
  EXPECT_EQ(w.INSERTDATETIMEFIELD(1, 1), 0);  // a fixed date
  EXPECT_EQ(w.INSERTDATETIMEFIELD(0, 0), 0);  // a time that follows the clock
  EXPECT_EQ(w.INSERTPAGENUMBERFIELD(), 0);
  EXPECT_EQ(w.INSERTPAGECOUNTFIELD(), 0);
  fs::path file = save("поля");

  Lines fields = odf::read("fields", file.string());
  EXPECT_EQ(only(fields, "decl|"), (Lines{"decl|Итог|250"}));
  EXPECT_EQ(only(fields, "body|user-field"), (Lines{"body|user-field|Итог|250", "body|user-field|Итог|250"}));
  Lines dates = only(fields, "body|date"), times = only(fields, "body|time");
  ASSERT_EQ(dates.size(), 1u);
  ASSERT_EQ(times.size(), 1u);
  EXPECT_EQ(dates[0].substr(0, std::string("body|date|fixed|").size()), "body|date|fixed|");
  EXPECT_EQ(times[0].substr(0, std::string("body|time|live|").size()), "body|time|live|");
  EXPECT_EQ(only(fields, "body|page-").size(), 2u);
  EXPECT_EQ(only(fields, "header|"), (Lines{"header|page-number||1", "header|page-count||1"}));

  Lines header = odf::read("headertexts", file.string());
  EXPECT_EQ(header, (Lines{"Standard|header|center|Лист<page-number> из<page-count>",
                           "Standard|footer||Подвал", "Standard|footer||вторая строка"}));

  std::string plain = convertIndependently(file, "txt:Text", "txt");
  EXPECT_NE(plain.find("Итого:250 руб., повторно:250"), std::string::npos) << plain;
}

TEST_F(WriterDocument, SearchReplaceAndPlaceholders) {
  auto& w = writer();
  EXPECT_EQ(w.WRITESTRING("Уважаемый {{Имя}}! Заказ {{Номер}} готов. {{Имя}}, ждём.", 0, 0), 0);
  EXPECT_EQ(w.WRITECONTROLCHAR(0, 0, 0), 0);
  EXPECT_EQ(w.MOVECURSOR(11, 0, 0), 0);
  EXPECT_EQ(w.WRITESTRING("Итоговая строка: итог, ИТОГ.", 0, 0), 0);

  EXPECT_EQ(w.FINDFIRST("{{Имя}}", 0, 0, 0, 1), 1);
  EXPECT_EQ(w.WRITESTRING("Иван Петрович", 1, 0), 0);  // the placeholder replaced
  EXPECT_EQ(w.FINDNEXT(0), 1);
  EXPECT_EQ(w.WRITESTRING("Иван Петрович", 1, 0), 0);
  EXPECT_EQ(w.FINDNEXT(0), 0);
  EXPECT_EQ(w.FINDNEXT(0), -2);
  EXPECT_EQ(w.REPLACEALL("{{Номер}}", "№ 15", 0, 0), 0);
  EXPECT_EQ(w.REPLACEALL("нет такого", "x", 0, 0), 0);
  EXPECT_EQ(w.FINDNEXT(0), -2);

  // Whole words and case: "итог" alone, not "Итоговая" nor "ИТОГ".
  EXPECT_EQ(w.FINDFIRST("итог", 1, 1, 0, 0), 1);
  EXPECT_EQ(w.WRITESTRING("<1>", 1, 0), 0);
  EXPECT_EQ(w.FINDNEXT(0), 0);
  // Backwards: from the end, the last "итог" in any case first.
  EXPECT_EQ(w.FINDFIRST("итог", 0, 0, 1, 0), 1);
  EXPECT_EQ(w.WRITESTRING("<2>", 1, 0), 0);
  // Forwards to the end: every "о" once.
  int hits = w.FINDFIRST("о", 0, 0, 0, 0);
  for (int guard = 0; guard < 50 && w.FINDNEXT(0) == 1; ++guard) ++hits;
  std::string file = save("поиск");

  Lines text = odf::read("text", file);
  ASSERT_EQ(text.size(), 2u);
  EXPECT_EQ(text[0], "Уважаемый Иван Петрович! Заказ № 15 готов. Иван Петрович, ждём.");
  EXPECT_EQ(text[1], "Итоговая строка: <1>, <2>.");
  size_t os = 0;
  for (const std::string& t : text)
    for (size_t at = t.find("о"); at != std::string::npos; at = t.find("о", at + 1)) ++os;
  EXPECT_EQ(size_t(hits), os);
}

TEST_F(WriterDocument, MailMergeOverACsvSourceAndDatabaseFields) {
  auto& w = writer();
  fs::path data = folder.path() / "база данных";
  fs::path letters = folder.path() / "Письма";
  fs::create_directories(data);
  fs::create_directories(letters);
  std::ofstream(data / "goods.csv") << "name,price\nЧай,12.50\nКофе,7\n";
  w.SETPARAM("Extension", ANY("csv"), VT_BSTR);
  w.SETPARAM("HeaderLine", ANY(1), VT_BOOL);
  ASSERT_EQ(w.INSERTDATASOURCE("vantodoc_letters", vantodoc::OfficeProcess::fileUrl(data.string()), "flat",
                               (data / "Товары").string(), "goods"),
            0);
  EXPECT_EQ(w.WRITESTRING("Товар:", 0, 0), 0);
  EXPECT_EQ(w.INSERTDBFIELD("vantodoc_letters", "goods", "name", 0), 0);
  EXPECT_EQ(w.MOVECURSOR(16, 0, 0), 0);
  EXPECT_EQ(w.WRITESTRING(", цена ", 0, 0), 0);
  EXPECT_EQ(w.INSERTDBFIELD("vantodoc_letters", "goods", "price", 0), 0);
  fs::path form = save("письмо");
  // A database field shows nothing until the document is merged.
  EXPECT_EQ(
      only(odf::read("fields", form.string()), "body|database"),
      (Lines{"body|database|vantodoc_letters.goods.name|", "body|database|vantodoc_letters.goods.price|"}));

  w.SETPARAM("OutputURL", ANY(letters.string()), VT_BSTR, 1);
  w.SETPARAM("FileNamePrefix", ANY("письмо"), VT_BSTR);
  EXPECT_EQ(w.MAILMERGE("vantodoc_letters", "goods", 2, 0), 0);
  EXPECT_TRUE(w.PQ->empty());
  Lines merged;
  for (auto& e : fs::directory_iterator(letters)) {
    Lines t = odf::read("text", e.path().string());
    merged.push_back(e.path().filename().string() + ": " + (t.empty() ? "" : t[0]));
  }
  std::sort(merged.begin(), merged.end());
  // The text driver reads the price column as a number with two decimals.
  EXPECT_EQ(merged, (Lines{"письмо0.odt: Товар:Чай, цена12.50", "письмо1.odt: Товар:Кофе, цена7.00"}));

  // A source the office does not know: -1, nothing written, the queue emptied.
  fs::path none = folder.path() / "Пусто";
  fs::create_directories(none);
  w.SETPARAM("OutputURL", ANY(none.string()), VT_BSTR, 1);
  EXPECT_EQ(w.MAILMERGE("нет такого источника", "goods", 2, 0), -1);
  EXPECT_TRUE(w.PQ->empty());
  EXPECT_TRUE(fs::is_empty(none));
}

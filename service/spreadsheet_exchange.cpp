#include "service/spreadsheet_exchange.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "core/tell.h"
#include "directories/bulk_run.h"
#include "officedoc/vantodoc.h"
#include "platform/ui/messages.h"
#include "service/notices.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kNoOffice = " Не удалось запустить программу OpenOffice.org Calc !";
constexpr const char* kNoSheet = " Не удалось выбрать лист в таблице OpenOffice.org Calc";
constexpr long kLastRow = 100000;
// Rows read or written in one call to the office: a call per cell or per
// row costs a round trip to the office each, which 10,000 goods made
// minutes of.
constexpr long kBlockRows = 500;

std::string notOpened(const std::string& file) {
  return " Не удалось открыть файл в OpenOffice.org Calc:| " + file;
}

std::string notRead(const std::string& file) {
  return " Не удалось прочитать файл в OpenOffice.org Calc:| " + file +
         "|| Загрузка отменена, справочник оставлен без изменений !";
}

// The office's first sheet; false (told) when there is none.
bool firstSheet(VantoCalcClassType& calc) {
  if (calc.SELECTSHEET("1") == 0) return true;
  ServiceError(kNoSheet);
  return false;
}

void viewInOffice(ExchangeFormat, const std::string& file) {
  std::error_code ec;
  if (!fs::exists(file, ec)) return ServiceError(" Отсутствует файл для просмотра !");
  VantoCalcClassType calc;
  if (calc.INIT(0) != 0) return ServiceError(kNoOffice);
  if (calc.OPENDOCUMENT(file, "", 0) != 0) ServiceError(notOpened(file));
  else calc.SELECTSHEET("1");
  calc.KILL(0);  // the office stays with the document on the screen
}

std::mutex viewerLock;
SpreadsheetViewer& viewer() {
  static SpreadsheetViewer v = viewInOffice;
  return v;
}

// The range of the heading row, whose letters the column count gives.
std::string headingRange(size_t columns) {
  std::string last;
  for (size_t n = columns; n > 0; n = (n - 1) / 26) last.insert(last.begin(), char('A' + (n - 1) % 26));
  return "A1:" + last + "1";
}

// Columns up to this one hold texts: wider, and read as texts.
int lastTextColumn(ExchangeKind kind) { return kind == ExchangeKind::Goods ? 13 : 33; }

// The formats MS Excel's users know the XLS file by: the text columns of
// the text format "@" and 30 characters wide, the columns of numbers 20
// (those of goods from N on; of counterparties the percentage and the
// code), and the heading row bold, of 10 points, in the dark red of MS
// Excel's colour index 9. A width in characters of the standard font (a
// character of Arial 10 is 1.96 mm) is given here in hundredths of a
// millimetre, as the office keeps it.
void xlsFormats(VantoCalcClassType& calc, ExchangeKind kind) {
  constexpr int32_t kWidth30 = 5885, kWidth20 = 3923;
  constexpr int32_t kColourIndex9 = 0x000080;  // 0x00BBGGRR
  const bool goods = kind == ExchangeKind::Goods;
  calc.SETCOLUMNS(goods ? "A:M" : "A:AG");
  calc.SETFORMAT("@");
  calc.SETCOLUMNWIDTH(kWidth30);
  calc.SETCOLUMNS(goods ? "N:AI" : "AN:AO");
  calc.SETCOLUMNWIDTH(kWidth20);
  calc.SETRANGE(headingRange(ExchangeHeadings(kind, ExchangeFormat::Xls).size()));
  calc.SETFONTSTYLE(150, 0, -1, kColourIndex9);
  calc.SETCHARFONT("", 10);
}

// The office keeps not every character a text field holds in a cell: an
// ODS file read back loses a tab and every other control character but the
// line feed, and an XLS cell with a line break gives its tab back as U+0001
// and a carriage return as a line feed. A control character therefore goes
// into a cell as its picture of Unicode's Control Pictures (a tab as "␉"),
// shown so in the office and read back as the character; no text of code
// page 1251 holds a picture, so reading one back is never in doubt.
constexpr std::string_view kPicture = "\xE2\x90";  // the first two bytes of U+2400 … U+243F

std::string withPictures(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c >= 0x01 && c <= 0x1F) {
      out += kPicture;
      out += char(0x80 + c);
    } else {
      out += c;
    }
  }
  return out;
}

std::string withoutPictures(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t last = i + 2 < text.size() ? uint8_t(text[i + 2]) : 0;
    if (text.substr(i, 2) == kPicture && last >= 0x81 && last <= 0x9F) {
      out += char(last - 0x80);
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// One exported value as its cell holds it. An ODS file keeps every value
// of goods as a text and the counterparty flags, percentage and code as
// numbers; an XLS file keeps texts in its text columns and what reads as a
// number in the others as a number, as MS Excel reads a pasted row.
ANY sheetCell(const ExportValue& v, bool text, ExchangeFormat format) {
  if (text) return ANY(withPictures(v.text));
  if (format == ExchangeFormat::Ods) {
    if (v.number) return ANY(v.number->toDouble());
    return ANY();
  }
  if (v.text.empty()) return ANY();  // blank when zero
  if (v.number) return ANY(v.number->toDouble());
  const ANY written(v.text);  // a flag written as a text
  if (written.isNumeric()) return ANY(written.toReal());
  return written;
}

QUEUE::Record sheetRow(ExchangeKind kind, ExchangeFormat format) {
  const std::vector<ExportValue> values = ExportRow(kind, format);
  const bool allTexts = format == ExchangeFormat::Ods && kind == ExchangeKind::Goods;
  QUEUE::Record cells;
  for (size_t i = 0; i < values.size(); ++i)
    cells.push_back(sheetCell(values[i], allTexts || int(i) < lastTextColumn(kind), format));
  return cells;
}

// The export's rows from row 2 on, a block of rows a call; false when the
// office did not take one, or a record could not be read (told).
bool writeRows(VantoCalcClassType& calc, ExchangeFormat format, ExchangeKind kind,
               const ExchangeProgress& progress) {
  const long total = DirectoryRecords(kind);
  progress.range(total);
  progress.value(0);
  QUEUE block;
  long written = 0;
  bool ok = true;
  auto flush = [&] {
    if (!ok || block.empty()) return;
    ok = calc.WRITERANGE(int32_t(written + 2), 1, block) == 0;
    written += long(block.records());
    block.clear();
    progress.value(written);
  };
  const bool walked = WalkDirectory(kind, [&] {
    if (!ok) return;
    block.add(sheetRow(kind, format));
    if (long(block.records()) == kBlockRows) flush();
  });
  flush();
  calc.SETCELL(1, 1, 1);
  progress.value(total);
  return ok && walked;
}

// One imported row's cells from the block read by content: texts as the
// sheet shows them, numbers by content. A text column holding a number or
// a formula is asked for the text it shows (a file made by hand), as is
// nothing else.
bool readRow(VantoCalcClassType& calc, ExchangeKind kind, long row, const QUEUE::Record& block,
             std::vector<ImportCell>& cells) {
  cells.assign(block.size(), ImportCell{});
  for (size_t i = 0; i < block.size(); ++i) {
    ANY v = block[i];
    const int32_t column = int32_t(i + 1);
    const bool text = column <= lastTextColumn(kind);
    if (text &&
        (v.kind() == ANY::Kind::Integer || v.kind() == ANY::Kind::Real || v.toText().rfind('=', 0) == 0) &&
        calc.GETCELL(int32_t(row), column, v, 2) != 0)
      return false;
    if (!text && (v.kind() == ANY::Kind::Integer || v.kind() == ANY::Kind::Real))
      cells[i].number = Decimal::fromDouble(v.toReal(), 8);
    else if (!v.empty()) cells[i].text = withoutPictures(v.toText());
  }
  return true;
}

// The file's rows from row 2 to the first whose name is empty, a block of
// rows a call; false when the office did not give one (it died, or failed):
// a failed read is no empty name.
bool readRows(VantoCalcClassType& calc, ExchangeKind kind, std::vector<std::vector<ImportCell>>& rows) {
  const int32_t columns = kind == ExchangeKind::Goods ? 34 : 40;
  for (long first = 2; first <= kLastRow; first += kBlockRows) {
    const long last = std::min(first + kBlockRows - 1, kLastRow);
    QUEUE block;
    if (calc.GETRANGE(int32_t(first), 1, int32_t(last), columns, block) != 0) return false;
    for (size_t i = 0; i < block.records(); ++i) {
      std::vector<ImportCell> cells;
      if (!readRow(calc, kind, first + long(i), block.record(i), cells)) return false;
      if (TrimmedName(cells[0].text).empty()) return true;
      rows.push_back(std::move(cells));
    }
  }
  return true;
}

}  // namespace

void SetSpreadsheetViewer(SpreadsheetViewer v) {
  std::lock_guard lock(viewerLock);
  viewer() = v ? std::move(v) : SpreadsheetViewer(viewInOffice);
}

void ViewSpreadsheet(ExchangeFormat format, const std::string& file) {
  SpreadsheetViewer v;
  {
    std::lock_guard lock(viewerLock);
    v = viewer();
  }
  v(format, file);
}

void ExportSpreadsheet(ExchangeFormat format, ExchangeKind kind, const std::string& file, bool rows,
                       const ExchangeProgress& progress) {
  ExchangeTablesOpen tables;
  VantoCalcClassType calc;
  if (calc.INIT(0) != 0) return ServiceError(kNoOffice);
  bool saved = false, made = false;
  if (calc.NEWDOCUMENT(1) != 0) {
    ServiceError(notOpened(file));
  } else if (firstSheet(calc)) {
    made = true;
    calc.SETPAGEHEADER(0, 500);
    calc.SETPAGEFOOTER(0, 500);
    const std::vector<std::string> headings = ExchangeHeadings(kind, format);
    for (size_t n = 1; n <= headings.size(); ++n) calc.WRITECELL(1, int32_t(n), ANY(headings[n - 1]), 2);
    if (format == ExchangeFormat::Xls) {
      xlsFormats(calc, kind);
    } else {
      const int wide = kind == ExchangeKind::Goods ? 14 : 33;
      for (int n = 1; n <= wide; ++n) {
        calc.SETCOLUMN(std::to_string(n));
        calc.SETCOLUMNWIDTH(5000);
      }
      calc.SETRANGE(headingRange(headings.size()));
      calc.SETFONTSTYLE(150, 0, -1, -1);
    }
    bool written = true;
    if (rows) {
      ui::WaitCursor busy;
      written = writeRows(calc, format, kind, progress);
    }
    // A sheet the office did not take whole is not stored as the directory.
    saved = written &&
            (format == ExchangeFormat::Xls ? calc.SAVEAS(file, "MS Excel 97") == 0 : calc.SAVE(file, 1) == 0);
    if (!saved) ServiceError(" Не удалось записать файл " + file + " !");
    calc.CLOSEDOCUMENT();
  }
  calc.KILL(1);
  // The library adds ".ods" to a name without it; the view looks for the
  // name as typed.
  if (made && saved) ViewSpreadsheet(format, file);
}

void ImportSpreadsheet(ExchangeFormat format, ExchangeKind kind, const std::string& file, bool skipDuplicates,
                       const ExchangeProgress& progress) {
  std::error_code ec;
  if (!fs::exists(file, ec)) return ServiceError(" Не удалось найти файл для загрузки данных в справочник !");
  ExchangeTablesOpen tables;
  // The whole file is read first and the office let go: the directories are
  // written only then, in a transaction no longer than the writing.
  std::vector<std::vector<ImportCell>> rows;
  {
    VantoCalcClassType calc;
    if (calc.INIT(0) != 0) return ServiceError(kNoOffice);
    // Read only: a lock file that an office ended with the file open left
    // beside it would otherwise refuse the file.
    calc.SETPARAM("ReadOnly", ANY(1), vantodoc::VT_BOOL);
    std::optional<std::string> failure;
    if (calc.OPENDOCUMENT(file, "", 1) != 0) {
      failure = notOpened(file);
    } else {
      if (!firstSheet(calc)) {
        failure = std::string();  // told already
      } else {
        progress.range(1000);
        progress.value(0);
        ui::WaitCursor busy;
        if (!readRows(calc, kind, rows)) failure = notRead(file);
      }
      calc.CLOSEDOCUMENT();
    }
    calc.KILL(1);
    if (failure) {
      if (!failure->empty()) ServiceError(*failure);
      return;
    }
  }
  std::optional<std::string> summary, failure;
  {
    ImportTables tx(kind);  // over before anything is told
    if (!tx.started()) return ServiceNotice(NoAccessText());
    ui::WaitCursor busy;
    DirectoryImport import(kind, format, skipDuplicates, file);
    long row = 2;
    for (const std::vector<ImportCell>& cells : rows) {
      if (import.add(row++, cells) == RowOutcome::Failed) {
        failure = import.failure();
        break;
      }
      progress.value(import.added());
    }
    if (!failure && import.finish() == RowOutcome::Failed) failure = import.failure();
    progress.value(1000);
    if (!failure) {
      if (tx.commit()) summary = import.summary();
      else failure = kFailed;
    }
  }
  if (failure) ServiceError(*failure);
  if (summary) ServiceInformation(*summary);
}

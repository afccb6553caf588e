#include "service/spreadsheet_exchange.h"

#include <filesystem>
#include <mutex>

#include "directories/bulk_run.h"
#include "officedoc/vantodoc.h"
#include "platform/ui/messages.h"
#include "service/notices.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kNoOffice = " Не удалось запустить программу OpenOffice.org Calc !";
constexpr const char* kNoSheet = " Не удалось выбрать лист в таблице OpenOffice.org Calc";
constexpr long kLastRow = 100000;
constexpr long kRedraw = 20;

std::string notOpened(const std::string& file) { return " Не удалось открыть файл в OpenOffice.org Calc:| " + file; }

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

// The export's rows from row 2 on.
void writeRows(VantoCalcClassType& calc, ExchangeFormat format, ExchangeKind kind, const ExchangeProgress& progress) {
  const long total = DirectoryRecords(kind);
  progress.range(total);
  progress.value(0);
  long row = 1;
  WalkDirectory(kind, [&] {
    ++row;
    const std::vector<ExportValue> values = ExportRow(kind, format);
    // Texts go as one row; the ODS counterparty flags, percentage and code
    // as numbers of their own.
    const bool numbers = format == ExchangeFormat::Ods && kind == ExchangeKind::Clients;
    const size_t asText = numbers ? size_t(lastTextColumn(kind)) : values.size();
    std::string line;
    for (size_t i = 0; i < asText; ++i) {
      if (i) line += '\t';
      line += values[i].text;
    }
    calc.WRITEROW(int32_t(row), 1, line, "\t", /*asText=*/1);
    for (size_t i = asText; i < values.size(); ++i)
      if (values[i].number) calc.WRITECELL(int32_t(row), int32_t(i + 1), ANY(values[i].number->toDouble()), 1);
    if ((row - 1) % kRedraw == 0) progress.value(row - 1);
  });
  calc.SETCELL(1, 1, 1);
  progress.value(total);
}

// One imported row's cells, texts read as texts and numbers by content.
std::vector<ImportCell> readRow(VantoCalcClassType& calc, ExchangeKind kind, long row, size_t columns) {
  std::vector<ImportCell> cells;
  for (size_t column = 1; column <= columns; ++column) {
    ANY v;
    const bool text = int(column) <= lastTextColumn(kind);
    calc.GETCELL(int32_t(row), int32_t(column), v, text ? 2 : 0);
    ImportCell cell;
    if (!text && (v.kind() == ANY::Kind::Integer || v.kind() == ANY::Kind::Real))
      cell.number = Decimal::fromDouble(v.toReal(), 8);
    else if (!v.empty())
      cell.text = v.toText();
    cells.push_back(std::move(cell));
  }
  return cells;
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
    const int wide = kind == ExchangeKind::Goods ? 14 : 33;
    for (int n = 1; n <= wide; ++n) {
      calc.SETCOLUMN(std::to_string(n));
      calc.SETCOLUMNWIDTH(5000);
    }
    calc.SETRANGE(headingRange(headings.size()));
    calc.SETFONTSTYLE(150, 0, -1, -1);
    if (rows) {
      ui::WaitCursor busy;
      writeRows(calc, format, kind, progress);
    }
    saved = format == ExchangeFormat::Xls ? calc.SAVEAS(file, "MS Excel 97") == 0 : calc.SAVE(file, 1) == 0;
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
  VantoCalcClassType calc;
  if (calc.INIT(0) != 0) return ServiceError(kNoOffice);
  std::optional<std::string> summary, failure;
  if (calc.OPENDOCUMENT(file, "", 1) != 0) {
    failure = notOpened(file);
  } else {
    if (!firstSheet(calc)) {
      failure = std::string();  // told already
    } else {
      progress.range(1000);
      progress.value(0);
      ImportTables tx(kind);
      if (!tx.started()) {
        calc.CLOSEDOCUMENT();
        calc.KILL(1);
        return ServiceNotice(kNoAccess);
      }
      ui::WaitCursor busy;
      DirectoryImport import(kind, format, skipDuplicates, file);
      const size_t columns = kind == ExchangeKind::Goods ? 34 : 40;
      for (long row = 2; row <= kLastRow; ++row) {
        ANY name;
        calc.GETCELL(int32_t(row), 1, name, 2);
        if (TrimmedName(name.toText()).empty()) break;
        const RowOutcome outcome = import.add(row, readRow(calc, kind, row, columns));
        if (outcome == RowOutcome::Failed) {
          failure = import.failure();
          break;
        }
        if (outcome == RowOutcome::Added && import.added() % kRedraw == 0) progress.value(import.added());
      }
      progress.value(1000);
      if (!failure) {
        if (tx.commit()) summary = import.summary();
        else failure = kFailed;
      }
    }
    calc.CLOSEDOCUMENT();
  }
  calc.KILL(1);
  if (failure && !failure->empty()) ServiceError(*failure);
  if (summary) ServiceInformation(*summary);
}

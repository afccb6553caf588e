#pragma once
// What every printed form of one stock document shares: the run (the
// parameter dialog unless a print set gives the copies, the document fetched
// by its number, the settings loaded), the parties by the document's
// direction, the settings' price and quantity pictures, the line band's grid
// closing around a wrapping name, the walk over the lines and the e-mail
// link to the counterparty.
//
// A form starts from cleared buffers of its own (forms of a print set share
// a thread), and reads the document, its parties and its lines in one read
// of the file, so that what it prints in figures and in words agrees while
// another copy of the program changes the document. A form with nothing to
// print (its document gone, no line to print) opens no preview and prints
// nothing; started from a list it tells the user so, in a print set it is
// left out silently.
//
//   void Report_Shet(const PrintedFormRequest& request) {
//     StockForm form(request, {.title = "Счет (юридический адрес)", …});
//     if (form.cancelled()) return;
//     … the layout, its texts from the Shet, Clients and Clients2 buffers …
//     form.run(layout, lines, {.line = [&] { … }, .mailSubject = name});
//   }

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/later_procedures.h"
#include "core/tables.h"
#include "platform/report/layout.h"
#include "platform/store/database.h"
#include "shell/report_run.h"

struct StockFormOptions {
  const char* title = "";       // the parameter dialog's name of the form
  const char* shortTitle = "";  // the progress text and the exported document's name
  const char* procedure = "";   // the error reporter's name ("Report_Shet")
  // The progress window stays hidden this long after the run starts.
  std::chrono::milliseconds hiddenFor = std::chrono::seconds(10);
};

// The party numbered `number` in a Clients or Clients2 buffer: true when
// found; else (number 0 included) the buffer is cleared.
bool FetchParty(Table<ClientsRecord>& party, Long number);

// The copies a caller gives as text: a whole number from 1 to 255 prints
// that many at once; anything else (empty, not a number, negative, larger)
// is 0, which asks, rather than a count wrapped into a byte.
Byte CopiesParameter(std::string_view text);

// Tells the user that `form` prints nothing and why ("документ склада не
// найден"), as a notice naming both.
void TellNothingToPrint(std::string_view form, std::string_view why);

// The document's parties by its direction: the buyer's side (payer,
// customer, consignee) in the Clients buffer and the seller's side (supplier,
// executor, issuer) in Clients2; the own enterprise sells on an issue and
// buys on a receipt. A party not found leaves its buffer cleared.
struct StockFormParties {
  bool buyer = false, seller = false;
};

class StockForm {
 public:
  struct Run {
    // Whether the line in the Spisok buffer is printed at all; every one
    // when not given.
    std::function<bool()> accept = {};
    std::function<void()> line = {};     // the line's values, the line in the Spisok buffer
    std::string mailSubject = {};        // the e-mail's subject, when the dialog asked for one
    std::function<void()> prepare = {};  // texts that need the settings or the parties
    // Whose address the e-mail goes to; the counterparty's when not given.
    const ClientsRecord* mailTo = nullptr;
  };

  // The document by its number, printed at once in the copies given (0:
  // the parameter dialog asks).
  StockForm(const PrintedFormRequest& request, const StockFormOptions& options);
  ~StockForm();
  StockForm(const StockForm&) = delete;
  StockForm& operator=(const StockForm&) = delete;

  bool cancelled() const { return report_.cancelled(); }
  // The document in the Shet buffer was found by its number.
  bool documentFound() const { return found_; }
  StockFormParties fetchParties();
  // The counterparty's e-mail address, whole.
  std::string mailAddress() const;
  // What the print job and the preview are called.
  void setJobName(std::string name) { report_.setJobName(std::move(name)); }

  // Prints the layout over the document's lines in their order; `lines` is
  // the line band. Without the document, or without a line printed, nothing
  // is shown or printed.
  int run(report::ReportLayout& layout, const report::Band& lines, const Run& steps);

 private:
  void nothingToPrint(std::string_view why) const;

  ReportRun report_;
  std::string title_;
  bool interactive_ = true;
  // The form's tables that opened, closed with the form; one that did not
  // has told the user, and what is read from it shows blank.
  std::vector<TableAccessBase*> opened_;
  bool found_ = false;
  std::optional<ReadSnapshot> snapshot_;
};

// The labels of the three total rows (sum, VAT, sum with VAT) of the current
// settings variant: those of prices with VAT when it prints them so.
std::array<std::string, 3> TotalLabels();

// The line price's and quantity's pictures of the current settings variant;
// `divided` for a price a form works out as the line's sum by its quantity,
// which a small quantity makes larger than the price field holds.
std::string StockPricePicture(bool divided = false);
std::string StockQuantityPicture();

// A line band's grid around its wrapping texts (the name, and any other
// that wraps): the row as high as the tallest one's lines from the row's
// top with 6 and then 10 under one or two lines, 6 a line under more,
// never lower than the row's other values, every column rule that high,
// the rule under the row at its foot, so that the grid closes.
class LineGrid {
 public:
  LineGrid(report::ReportLayout& layout, const report::Band& band, std::vector<int> wrapped,
           std::vector<int> rules, int under);
  LineGrid(report::ReportLayout& layout, const report::Band& band, int name, std::vector<int> rules,
           int under)
      : LineGrid(layout, band, std::vector<int>{name}, std::move(rules), under) {}
  // For the line now in the buffers, before its band prints.
  void fit();

 private:
  report::ReportLayout& layout_;
  int band_, under_;
  std::vector<int> wrapped_, rules_;
  report::Mil cells_ = 0;  // the foot of the row's other values
};

// Where a LineGrid row's values stand: just under the row's top, in boxes
// of one line of the 8-point type, so that a row of one line and 16 holds
// them.
inline constexpr report::Mil kGridTop = 8, kGridLine = 128;

// A number or a date through a picture, as the forms' texts print it
// ("n_10b", "d06.b").
std::string FormText(std::string_view picture, long long number);
std::string FormText(std::string_view picture, Date date);

// The forms' type: "MS Sans Serif" (the report font replaces it).
report::Font FormFont(int points, bool bold = false);

// A person's full name (a signer's) in the forms' type: in smaller type,
// then on a second line, never cut.
int WholeName(report::Band& band, Use name, report::Rect r);

// A form's table of goods: its columns' widths and headings, left to right.
class FormTable {
 public:
  struct Column {
    report::Mil width;
    std::vector<const char*> heading;  // its lines, top down
  };
  // The headings in `headingFont` (the forms' small type unless given).
  explicit FormTable(std::vector<Column> columns, std::optional<report::Font> headingFont = {})
      : columns_(std::move(columns)), headingFont_(headingFont ? *headingFont : FormFont(6)) {}

  report::Mil x(int column) const;  // 0-based
  report::Mil width(int column) const { return columns_[size_t(column)].width; }
  report::Mil right() const { return x(int(columns_.size())); }

  // The heading at `y`: each column's lines in its box `height` high and,
  // when numbered, the row of the column numbers under it; the y below.
  report::Mil heading(report::Band& band, report::Mil y, report::Mil height, bool numbered) const;
  // What every page after the first repeats over the rows that go on
  // there: the row of the column numbers, or the heading of `height` when
  // the table has none. The closing block's first band, which begins with
  // the table's totals, is kept with the last row.
  void continueOnEveryPage(report::ReportLayout& layout, report::Mil height, bool numbered) const;
  // A value in a column of the line band.
  int cell(report::Band& lines, int column, Use value, std::string picture,
           report::Align align = report::Align::Default) const;
  // A text that wraps in a column of the line band (a name), for a LineGrid
  // to fit the row to; given `minPoints`, it takes smaller type down to
  // that size before it takes more lines.
  int wrapCell(report::Band& lines, int column, Use value, int points = 8, int minPoints = 0,
               report::Align align = report::Align::Default) const;
  // A column's total in the closing band at `y`, bold, in line with the
  // column's values.
  int total(report::Band& closing, int column, report::Total total, std::string picture, report::Mil y,
            int points = 8, report::Mil height = 170) const;
  // The line band's rules at every column edge.
  std::vector<int> rules(report::Band& lines, report::Mil height) const;

 private:
  // The row of the column numbers at `y`; the y below it.
  report::Mil numbers(report::Band& band, report::Mil y) const;

  std::vector<Column> columns_;
  report::Font headingFont_;
};

// Every page of a form after the first names its document and the sheet
// at its top ("Товарная накладная № 12 от 01.02.2007 г." … "Лист 2"), so
// that a loose sheet is known; `document` is read as the pages are laid out.
void NameLaterPages(report::ReportLayout& layout, std::string* document, report::Mil width);
// The document as those pages name it: "Счет № 12 от 01.02.2007 г.", a
// document without a number "Счет от 01.02.2007 г.", one without a date
// "Счет № 12".
std::string SheetsDocument(std::string_view name, Long number, Date date);

// "head, тел.: one, факс: two": the parts that are filled, each after its
// separator; a text that would begin with a comma (no head) begins with the
// part itself.
std::string JoinContacts(std::string head, const std::vector<std::pair<const char*, std::string>>& parts);

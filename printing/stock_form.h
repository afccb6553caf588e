#pragma once
// What every printed form of one stock document shares: the run (the
// parameter dialog unless a print set gives the copies, the document fetched
// by its number, the settings loaded), the parties by the document's
// direction, the settings' price and quantity pictures, the line band's grid
// closing around a wrapping name, the walk over the lines and the e-mail
// link to the counterparty.
//
//   void Report_Shet(const ThreadParams& params) {
//     StockForm form(params, {.title = "Счет (юридический адрес)", …});
//     if (form.cancelled()) return;
//     … the layout, its texts from the Shet, Clients and Clients2 buffers …
//     form.run(layout, lines, {.line = [&] { … }, .mailSubject = name});
//   }

#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "core/tables.h"
#include "platform/report/layout.h"
#include "platform/runtime/thread.h"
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
    std::function<void()> line = {};  // the line's values, the line in the Spisok buffer
    std::string mailSubject = {};     // the e-mail's subject, when the dialog asked for one
    std::function<void()> prepare = {};  // texts that need the settings or the parties
  };

  // The parameters: the document's number first, the copies at
  // `copiesParameter` (1-based; 0 for a form without copies).
  StockForm(const ThreadParams& params, const StockFormOptions& options, int copiesParameter = 2);
  ~StockForm();
  StockForm(const StockForm&) = delete;
  StockForm& operator=(const StockForm&) = delete;

  bool cancelled() const { return report_.cancelled(); }
  // The document in the Shet buffer was found by its number.
  bool documentFound() const { return found_; }
  StockFormParties fetchParties();
  // The counterparty's e-mail address, cut to 30 characters.
  std::string mailAddress() const;
  // What the print job and the preview are called.
  void setJobName(std::string name) { report_.setJobName(std::move(name)); }

  // Prints the layout over the document's lines in their order; `lines` is
  // the line band.
  int run(report::ReportLayout& layout, const report::Band& lines, const Run& steps);

 private:
  ReportRun report_;
  bool opened_ = false, found_ = false;
};

// The labels of the three total rows (sum, VAT, sum with VAT) of the current
// settings variant: those of prices with VAT when it prints them so.
std::array<std::string, 3> TotalLabels();

// The line price's and quantity's pictures of the current settings variant.
std::string StockPricePicture();
std::string StockQuantityPicture();

// A line band's grid around its wrapping name: the row as high as the name's
// lines with a little room, every column rule that high, the rule under the
// row at its foot.
class LineGrid {
 public:
  LineGrid(report::ReportLayout& layout, const report::Band& band, int name, std::vector<int> rules, int under);
  // For the line now in the buffers, before its band prints.
  void fit();

 private:
  report::ReportLayout& layout_;
  int band_, name_, under_;
  std::vector<int> rules_;
};

// A number or a date through a picture, as the forms' texts print it
// ("n_10b", "d06.b").
std::string FormText(std::string_view picture, long long number);
std::string FormText(std::string_view picture, Date date);

// The forms' type: "MS Sans Serif" (the report font replaces it).
report::Font FormFont(int points, bool bold = false);

// A value that must stay on its one line takes type small enough for its
// box, from `points` down to 6, rather than being cut at its end.
void FitOnOneLine(report::ReportLayout& layout, int control, int points);

// A form's table of goods: its columns' widths and headings, left to right.
class FormTable {
 public:
  struct Column {
    report::Mil width;
    std::vector<const char*> heading;  // its lines, top down
  };
  explicit FormTable(std::vector<Column> columns) : columns_(std::move(columns)) {}

  report::Mil x(int column) const;  // 0-based
  report::Mil width(int column) const { return columns_[size_t(column)].width; }
  report::Mil right() const { return x(int(columns_.size())); }

  // The heading at `y`: each column's lines in its box `height` high and,
  // when numbered, the row of the column numbers under it; the y below.
  report::Mil heading(report::Band& band, report::Mil y, report::Mil height, bool numbered) const;
  // A value in a column of the line band.
  int cell(report::Band& lines, int column, Use value, std::string picture,
           report::Align align = report::Align::Default) const;
  // The line band's rules at every column edge.
  std::vector<int> rules(report::Band& lines, report::Mil height) const;

 private:
  std::vector<Column> columns_;
};

// "head, тел.: one, факс: two": the parts that are filled, each after its
// separator; a text that would begin with a comma (no head) begins with the
// part itself.
std::string JoinContacts(std::string head, const std::vector<std::pair<const char*, std::string>>& parts);

#include "printing/stock_form.h"

#include <algorithm>

#include "core/fetch_by_number.h"
#include "core/load_setup.h"
#include "core/tables.h"
#include "platform/report/table_source.h"
#include "platform/report/text_metrics.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/value_text.h"
#include "platform/ui/messages.h"
#include "platform/ui/procedure.h"
#include "shell/open_link.h"

using namespace report;

namespace {

// The row of a table's column numbers under its heading.
constexpr Mil kNumbersHeight = 140;

// The tables every form reads, open while the form lives.
std::vector<TableAccessBase*> formTables() {
  return {&Shet(), &Spisok(), &Clients(), &Clients2(), &Liza(), &SetUp()};
}

}  // namespace

void TellNothingToPrint(std::string_view form, std::string_view why) {
  ui::message(" Форма «" + std::string(form) + "» не печатается:|" + std::string(why) + " !", "Сообщение",
              ui::MessageIcon::Exclamation);
}

StockForm::StockForm(const PrintedFormRequest& request, const StockFormOptions& options)
    : report_({.title = options.title,
               .shortTitle = options.shortTitle,
               .procedure = options.procedure,
               .offerEmail = true,
               .copies = request.copies,
               .hiddenFor = options.hiddenFor}),
      title_(options.title),
      interactive_(request.copies == 0) {
  if (cancelled()) return;
  for (TableAccessBase* t : formTables())
    if (t->open() == Status::Ok) opened_.push_back(t);
  // What an earlier form of this thread left in the buffers is not this one's.
  for (TableAccessBase* t : formTables()) t->clear();
  if (Database* db = Shet().file().database()) snapshot_.emplace(*db);
  LoadSetUp();
  auto& shet = Shet();
  found_ = FetchByNumber(shet, request.number) == Status::Ok;
  if (!found_) shet.clear();
}

void StockForm::nothingToPrint(std::string_view why) const {
  if (interactive_) TellNothingToPrint(title_, why);
}

StockForm::~StockForm() {
  for (TableAccessBase* t : opened_) t->close();
}

bool FetchParty(Table<ClientsRecord>& party, Long number) {
  if (number != 0 && FetchByNumber(party, number) == Status::Ok) return true;
  party.clear();
  return false;
}

StockFormParties StockForm::fetchParties() {
  const ShetRecord& doc = Shet().rec;
  const bool issue = doc.ACTIONX == 1;
  return {.buyer = FetchParty(Clients(), issue ? doc.POTREB : doc.PAY),
          .seller = FetchParty(Clients2(), issue ? doc.PAY : doc.POTREB)};
}

std::string StockForm::mailAddress() const {
  const bool issue = Shet().rec.ACTIONX == 1;
  return (issue ? Clients() : Clients2()).rec.EMAIL_1.str();
}

int StockForm::run(ReportLayout& layout, const Band& lines, const Run& steps) {
  if (!found_) {
    snapshot_.reset();
    nothingToPrint("документ склада не найден");
    return LastResponse = ReportRunWindow::kCancelled;
  }
  auto& spisok = Spisok();
  TableFile& file = spisok.file();
  spisok.clear();
  spisok.rec.NUMBER = Shet().rec.NUMBER;
  file.setOrder(SPI::BY_NUMBER);
  file.setRange(1);
  TableSource source(file);
  source.onEnd([&] { snapshot_.reset(); });  // the file is let go before the preview
  const ShetRecord& doc = Shet().rec;
  const std::string document = "№ " + std::string(stripBlanks(FormText("n_10", doc.NOMER))) + " от " +
                               FormText("d06.b", doc.DATEX) + " г.";
  const int response = report_.run(
      layout, source,
      [&](ReportEngine& e) {
        if (steps.accept && !steps.accept()) return false;
        if (steps.line) steps.line();
        e.print(lines);
        return true;
      },
      {.prepare =
           [&](ReportRunWindow&) {
             if (steps.prepare) steps.prepare();
             // The mail program opens before the preview; the pages are not
             // attached, the user sends them as saved.
             if (report_.parameters().email) {
               const std::string address = steps.mailTo ? steps.mailTo->EMAIL_1.str() : mailAddress();
               const LinkRequest asked{ComposeMailLink(address, steps.mailSubject), kLinkMail};
               startThread([asked] { OpenLink(asked); }, kProcedureStack);
             }
             return true;
           },
       .nothingPrinted = [&] { nothingToPrint("в документе " + document + " нет строк для печати"); }});
  snapshot_.reset();
  return response;
}

std::array<std::string, 3> TotalLabels() {
  const SetUpRecord& set = SetUp().rec;
  if (set.PRINTNDS == 1) return {set.STR_11.str(), set.STR_12.str(), set.STR_13.str()};
  return {set.STR_21.str(), set.STR_22.str(), set.STR_23.str()};
}

std::string StockPricePicture(bool divided) {
  // A line's price field holds 11 figures before the point; a sum of 13
  // divided by a quantity of 0.001 gives 16.
  const std::string width = divided ? "24" : "20";
  switch (SetUp().rec.SETPRICE) {
    case 1: return "@n-_" + width + ".2b";
    case 2: return "@n-_" + width + ".3b";
    default: return "@n-_" + width + ".4b";
  }
}

std::string StockQuantityPicture() {
  // The field's 12 figures before the point and a sign, whatever the
  // places shown.
  switch (SetUp().rec.SETKOLVO) {
    case 1: return "@n_17b";
    case 2: return "@n_17.1b";
    case 3: return "@n_17.2b";
    default: return "@n_17.3b";
  }
}

LineGrid::LineGrid(ReportLayout& layout, const Band& band, std::vector<int> wrapped, std::vector<int> rules,
                   int under)
    : layout_(layout),
      band_(band.id()),
      under_(under),
      wrapped_(std::move(wrapped)),
      rules_(std::move(rules)) {
  for (int id : band.controls()) {
    const Control& c = layout_.control(id);
    if (!c.isRule() && std::find(wrapped_.begin(), wrapped_.end(), id) == wrapped_.end())
      cells_ = std::max(cells_, c.rect.bottom());
  }
}

void LineGrid::fit() {
  Mil row = cells_;
  for (int id : wrapped_) {
    const int lines = std::max(1, layout_.lineCount(id));
    row = std::max(row, lines * layout_.lineHeight(id) + 6 + (lines < 3 ? 10 : 6 * lines));
  }
  for (int rule : rules_) layout_.resize(rule, 0, row);
  layout_.move(under_, layout_.control(under_).rect.x, row);
  layout_.setBandHeight(band_, row);
}

void NameLaterPages(ReportLayout& layout, std::string* document, Mil width) {
  Band& top = layout.laterPageHeader(220);
  top.field(document, "s200", {0, 0, width - 1300, 150}, {.font = FormFont(7), .minPoints = 6});
  top.total(pageNumber(), "n~Лист ~_5", {width - 1200, 0, 1200, 150},
            {.font = FormFont(7, true), .align = Align::Right});
}

std::string SheetsDocument(std::string_view name, Long number, Date date) {
  std::string out(name);
  if (number) out += " № " + std::string(stripBlanks(FormText("n_10b", number)));
  return date ? out + " от " + FormText("d06.b", date) + " г." : out;
}

std::string JoinContacts(std::string head, const std::vector<std::pair<const char*, std::string>>& parts) {
  for (const auto& [separator, part] : parts)
    if (!part.empty()) head += separator + part;
  // Without a head the text would begin with its first separator's comma.
  size_t start = head.find_first_not_of(' ');
  if (start != std::string::npos && head[start] == ',') head.erase(0, start + 1);
  start = head.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : head.substr(start);
}

std::string FormText(std::string_view picture, long long number) {
  return displayText(picture, ValueKind::Number, std::to_string(number));
}
std::string FormText(std::string_view picture, Date date) {
  return displayText(picture, ValueKind::Date, std::to_string(date.number()));
}

Font FormFont(int points, bool bold) { return {.name = "MS Sans Serif", .size = points, .bold = bold}; }

int WholeName(Band& band, Use name, Rect r) {
  return band.wrap(name, r, {.font = FormFont(9), .minPoints = 6});
}

Mil FormTable::x(int column) const {
  Mil at = 0;
  for (int i = 0; i < column; ++i) at += columns_[size_t(i)].width;
  return at;
}

Mil FormTable::numbers(Band& band, Mil y) const {
  for (size_t c = 0; c < columns_.size(); ++c) {
    band.box({x(int(c)), y, columns_[c].width, kNumbersHeight});
    band.text(std::to_string(c + 1), {x(int(c)), y + 15, columns_[c].width, 110},
              {.font = FormFont(6), .align = Align::Center});
  }
  return y + kNumbersHeight;
}

Mil FormTable::heading(Band& band, Mil y, Mil height, bool numbered) const {
  const Mil line = fontMetrics(headingFont_).lineHeight;
  for (size_t c = 0; c < columns_.size(); ++c) {
    const Mil left = x(int(c)), w = columns_[c].width;
    band.box({left, y, w, height});
    // The column's lines in the middle of its box.
    Mil ty = y + std::max<Mil>(10, (height - line * Mil(columns_[c].heading.size())) / 2);
    for (const char* part : columns_[c].heading) {
      band.text(part, {left + 10, ty, w - 20, line}, {.font = headingFont_, .align = Align::Center});
      ty += line;
    }
  }
  return numbered ? numbers(band, y + height) : y + height;
}

void FormTable::continueOnEveryPage(ReportLayout& layout, Mil height, bool numbered) const {
  Band& top = layout.continued(0);
  layout.setBandHeight(top.id(), numbered ? numbers(top, 0) : heading(top, 0, height, false));
  if (Band* closing = layout.closingBand()) layout.keepWithPrevious(closing->id());
}

int FormTable::cell(Band& lines, int column, Use value, std::string picture, Align align) const {
  // A large sum takes smaller type rather than lose its first figures.
  return lines.field(value, std::move(picture), {x(column) + 20, kGridTop, width(column) - 40, kGridLine},
                     {.font = FormFont(8), .align = align, .minPoints = 6});
}

int FormTable::wrapCell(Band& lines, int column, Use value, int points, int minPoints, Align align) const {
  return lines.wrap(value, {x(column) + 30, kGridTop, width(column) - 60, kGridLine},
                    {.font = FormFont(points), .align = align, .minPoints = minPoints});
}

int FormTable::total(Band& closing, int column, Total total, std::string picture, Mil y, int points,
                     Mil height) const {
  // A large sum takes smaller type rather than lose its first figures.
  return closing.total(std::move(total), std::move(picture), {x(column) + 20, y, width(column) - 40, height},
                       {.font = FormFont(points, true), .align = Align::Right, .minPoints = 6});
}

std::vector<int> FormTable::rules(Band& lines, Mil height) const {
  std::vector<int> out;
  for (size_t c = 0; c <= columns_.size(); ++c) out.push_back(lines.line({x(int(c)), 0, 0, height}));
  return out;
}

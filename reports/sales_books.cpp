#include "reports/sales_books.h"

#include "core/fetch_by_number.h"
#include "core/load_setup.h"
#include "core/tables.h"
#include "reports/report_lines.h"
#include "shell/register_page.h"
#include "shell/report_run.h"

using namespace report;

namespace {

const Font kText{.name = "MS Sans Serif", .size = 8};
const Font kBold{.name = "MS Sans Serif", .size = 8, .bold = true};
constexpr Mil kWidth = 10800;
constexpr Mil kHeadTop = 950, kHeadHeight = 900, kNumbers = 140;
const char* const kAmount = "n-_15.2b";

// One column of a book: its number, its heading's lines when it has a box
// of its own from the top, and whether it stands under the VAT group.
struct Column {
  Mil width;
  const char* number;
  std::vector<const char*> heading;
};

std::vector<Mil> widths(const std::vector<Column>& columns) {
  std::vector<Mil> out;
  for (const Column& c : columns) out.push_back(c.width);
  return out;
}

const std::vector<Column> kSales = {
    {950, "( 1 )", {"Дата и", "номер", "счета -", "фактуры", "продавца"}},
    {2050, "( 2 )", {"Наименование покупателя"}},
    {1100, "( 3 )", {"ИНН", "покупателя", "КПП", "покупателя", "Дата оплаты", "с/фактуры"}},
    {1150, "( 4 )", {"Всего", "продаж,", "включая", "НДС"}},
    {1050, "( 5а )", {"стоимость", "продаж", "без НДС"}},
    {950, "( 5б )", {"сумма НДС"}},
    {1050, "( 6а )", {"стоимость", "продаж", "без НДС"}},
    {950, "( 6б )", {"сумма НДС"}},
    {500, "( 7 )", {"0 процентов"}},
    {1050, "( 9 )", {"Продажи", "освобож-", "даемые", "от налога"}},
};

const std::vector<Column> kPurchases = {
    {400, "( 1 )", {"№", "п/п"}},
    {800, "( 2 )", {"Дата и", "номер", "счета -", "фактуры", "продавца"}},
    {700, "( 3 )", {"Дата", "оплаты", "счета -", "фактуры", "продавца"}},
    {700, "( 4 )", {"Дата", "принятия", "на учет", "товаров", "(работ,", "услуг),", "имуществ.", "прав"}},
    {1350, "( 5 )", {"Наименование продавца"}},
    {1000, "( 5 а/б )", {"ИНН", "продавца", "КПП", "продавца"}},
    {400, "( 6 )", {"Стра-", "на,", "№", "ТД"}},
    {950, "( 7 )", {"Всего", "покупок,", "включая", "НДС"}},
    {850, "( 8а )", {"стоимость", "покупок", "без НДС"}},
    {800, "( 8б )", {"сумма НДС"}},
    {850, "( 9а )", {"стоимость", "покупок", "без НДС"}},
    {800, "( 9б )", {"сумма НДС"}},
    {400, "( 10 )", {"0 про-", "центов"}},
    {800, "( 12 )", {"Покупки", "освобож-", "даемые", "от налога"}},
};

// The ruled heading: the columns before the VAT group boxed from the top,
// the group's heads over its columns, and the row of column numbers.
void heading(Band& band, const RegisterGrid& grid, const std::vector<Column>& columns, int group,
             const char* taxed) {
  const Mil y = kHeadTop, level = 150;
  const int last = int(columns.size()) - 1;
  for (int c = 0; c < group; ++c) grid.head(band, c, c, y, kHeadHeight, columns[size_t(c)].heading);
  grid.head(band, group, last, y, level, {"В том числе"});
  grid.head(band, group, last - 1, y + level, level, {taxed});
  // The basic bucket holds the sums at each basic rate of the years: 18 %,
  // 20 % and, from 2026, 22 %.
  grid.head(band, group, group + 1, y + 2 * level, level, {"22, 20 или 18 процентов"});
  grid.head(band, group + 2, group + 3, y + 2 * level, level, {"10 процентов"});
  for (int c = group; c < group + 4; ++c)
    grid.head(band, c, c, y + 3 * level, kHeadHeight - 3 * level, columns[size_t(c)].heading);
  grid.head(band, last - 1, last - 1, y + 2 * level, kHeadHeight - 2 * level,
            columns[size_t(last - 1)].heading);
  grid.head(band, last, last, y + level, kHeadHeight - level, columns[size_t(last)].heading);
  for (int c = 0; c <= last; ++c)
    grid.head(band, c, c, y + kHeadHeight, kNumbers, {columns[size_t(c)].number});
}

}  // namespace

Mil SignatureBlock(Band& band, Mil y, Use certificate) {
  for (const char* who : {"Главный бухгалтер", "Индивидуальный предприниматель"}) {
    band.text(who, {0, y, 2500, 190}, {.font = kText});
    band.line({2600, y + 190, 1700, 0});
    band.text("(подпись)", {2600, y + 210, 1700, 150}, {.font = Font{.size = 6}, .align = Align::Center});
    band.line({4600, y + 190, 2600, 0});
    band.text("(Ф. И. О.)", {4600, y + 210, 2600, 150}, {.font = Font{.size = 6}, .align = Align::Center});
    y += 500;
  }
  band.text("Реквизиты свидетельства о государственной", {0, y, 4000, 190}, {.font = kText});
  band.text("регистрации индивидуального предпринимателя", {0, y + 190, 4000, 190}, {.font = kText});
  band.field(certificate, "s120", {4100, y + 190, 6600, 190}, {.name = "LOC:NSV", .font = kText});
  return y + 400;
}

SalesBook::SalesBook(Byte direction, Date start, Date end)
    : layout(RegisterPage()),
      direction_(direction),
      start_(start),
      end_(end),
      view_(std::make_unique<ViewReader>(Shet().file())),
      source_(*view_),
      grid_(widths(direction == 1 ? kSales : kPurchases)) {
  const bool sales = direction == 1;
  ShetRecord& s = Shet().rec;
  ClientsRecord& c = Clients().rec;
  // What the rows print and the filter tests: a document and a counterparty
  // read whole would cost four times the columns.
  view_->join(Clients().file(), CLI::BY_NUMBER, {SHE::POTREB})
      .fields(Shet().file(), {SHE::DATE_F, SHE::NOMER_F, SHE::SFOPLATA, SHE::DATE_N, SHE::S1, SHE::S2,
                              SHE::S3, SHE::S4, SHE::S5, SHE::S6, SHE::SPISANO, SHE::VID})
      .fields(Clients().file(), {CLI::PAY, CLI::ADRESS, CLI::INN, CLI::KPP});
  period_ = std::string(sales ? "Продажи" : "Покупки") + " за период c " + PeriodRange(start, end);

  auto& page = layout.pageHeader(220);
  page.total(pageNumber(), "n~Лист ~_10b", {kWidth - 1500, 0, 1500, 190},
             {.name = "PAGE", .align = Align::Right});

  auto& head = layout.heading(kHeadTop + kHeadHeight + kNumbers);
  head.text(sales ? "КНИГА ПРОДАЖ" : "КНИГА ПОКУПОК", {0, 0, kWidth, 320},
            {.font = Font{.size = 14, .bold = true}, .align = Align::Center});
  // A long name with its address takes more lines and moves the rest down.
  head.wrap(&enterprise_, {0, 400, kWidth, 190}, {.name = "LOC:ST1"});
  layout.flow(head.id());
  head.field(&codes_, "s200", {0, 590, kWidth, 190}, {.name = "LOC:ST2"});
  head.field(&period_, "s80", {0, 780, kWidth, 190}, {.name = "LOC:SDATE"});
  heading(head, grid_, sales ? kSales : kPurchases, sales ? 4 : 8,
          sales ? "продажи, облагаемые налогом по ставке" : "покупки, облагаемые налогом по ставке");

  auto& line = layout.detail(0);
  const int first = sales ? 3 : 7;  // the total's column; the buckets follow it
  if (sales) {
    grid_.cell(line, 0, &s.DATE_F, "d06.b", {"SHE:DATE_F", 0, Align::Center});
    grid_.cell(line, 0, &s.NOMER_F, "N~№ ~_12B", {"SHE:NOMER_F", 1, Align::Center});
    grid_.wrap(line, 1, &client_, "LOC:TCLIENT");
    grid_.cell(line, 2, &c.INN, "s15", {"CLI:INN", 0, Align::Left});
    grid_.cell(line, 2, &c.KPP, "s30", {"CLI:KPP", 1, Align::Left});
    grid_.cell(line, 2, &s.SFOPLATA, "d06.b", {"SHE:SFOPLATA", 2, Align::Left});
  } else {
    grid_.cell(line, 0, &row, "n_6b", {"LOC:NOMER", 0, Align::Center});
    grid_.cell(line, 1, &s.DATE_F, "d06.b", {"SHE:DATE_F", 0, Align::Center});
    grid_.cell(line, 1, &s.NOMER_F, "N~№ ~_12B", {"SHE:NOMER_F", 1, Align::Center});
    grid_.cell(line, 2, &s.SFOPLATA, "d06.b", {"SHE:SFOPLATA", 0, Align::Center});
    grid_.cell(line, 3, &s.DATE_N, "d06.b", {"SHE:DATE_N", 0, Align::Center});
    grid_.wrap(line, 4, &client_, "LOC:TCLIENT");
    grid_.cell(line, 5, &c.INN, "s15", {"CLI:INN", 0, Align::Left});
    grid_.cell(line, 5, &c.KPP, "s30", {"CLI:KPP", 1, Align::Left});
  }
  const Use buckets[] = {&s.S1, &s.S2, &s.S3, &s.S4, &s.S5};
  for (int i = 0; i < 5; ++i)
    grid_.cell(line, first + i, buckets[i], kAmount, {"SHE:S" + std::to_string(i + 1)});
  const int exempt = first + 6;  // past the 0 % column, which stays empty
  grid_.cell(line, exempt, &s.S6, kAmount, {"SHE:S6"});
  grid_.rules(line, 20 + (sales ? 3 : 2) * RegisterGrid::kLine + 30);
  row_ = line.id();

  auto& foot = layout.closing(2000);
  foot.box({0, 0, grid_.x(exempt + 1), 230});
  foot.text("ВСЕГО", {40, 30, grid_.x(first) - 80, 190}, {.font = kBold});
  grid_.total(foot, first, sum(&s.S1), "n-_18.2b", 30, "TOTAL:S1");
  for (int i = 1; i < 5; ++i)
    grid_.total(foot, first + i, sum(buckets[i]), kAmount, 30, "TOTAL:S" + std::to_string(i + 1));
  grid_.total(foot, exempt, sum(&s.S6), kAmount, 30, "TOTAL:S6");
  SignatureBlock(foot, 550, &certificateText_);
  // The column numbers over the rows that go on.
  layout.continueTable(head.id(), kHeadTop + kHeadHeight);
}

void SalesBook::prepare() {
  const bool sales = direction_ == 1;
  enterprise_.clear();
  codes_.clear();
  certificateText_.clear();
  auto& own = Clients2();
  if (FetchByNumber(own, SetUp().rec.PAY) == Status::Ok) {
    const ClientsRecord& e = own.rec;
    enterprise_ = std::string(sales ? "Продавец: " : "Покупатель: ") + e.PAY.str();
    if (addresses != 0 && !e.ADRESS.isBlank()) enterprise_ += ", " + e.ADRESS.str();
    codes_ = std::string("Идентификационный номер и код причины постановки на учет налогоплательщика - ") +
             (sales ? "продавца: " : "покупателя: ") + e.INN.str() + "  /  " + e.KPP.str();
    if (certificate != 0) certificateText_ = e.PASPORT.str();
  }
  ShetRecord low{}, high{};
  low.F_SALE = high.F_SALE = 1;
  low.ACTIONX = high.ACTIONX = direction_;
  low.DATE_F = start_;
  high.DATE_F = end_;
  view_->order(SHE::BY_SALE).range(2, &low, &high).filter([this] {
    const ShetRecord& s = Shet().rec;
    return s.SPISANO != 0 && kinds.passes(s.VID);
  });
}

bool SalesBook::record(ReportEngine& engine) {
  const ClientsRecord& c = Clients().rec;
  client_ = c.PAY.str();
  if (addresses != 0 && !c.ADRESS.isBlank()) client_ += ", " + c.ADRESS.str();
  grid_.fit(layout);
  engine.print(row_);
  if (direction_ == 2) ++row;
  return true;
}

namespace {

void RunSalesBook(Byte direction) {
  const bool sales = direction == 1;
  ReportRun report({.title = sales ? "Книга продаж по отгрузке" : "Книга покупок по отгрузке",
                    .shortTitle = sales ? "Книга продаж" : "Книга покупок",
                    .procedure = sales ? "Report_SaleMinus" : "Report_SalePlus",
                    .help = "MENU_VEDOM.htm",
                    .askPeriod = true});
  if (report.cancelled()) return;
  RelationsOpen partiesOpen(Clients2().relations());
  TableOpen shetOpen(Shet()), clientsOpen(Clients()), setUpOpen(SetUp()), vidOpen(Vid());
  LoadSetUp();
  SalesBook book(direction, report.parameters().start, report.parameters().end);
  report.run(book.layout, book.source(), [&](ReportEngine& e) { return book.record(e); },
             {.controls =
                  [&](ReportRunWindow& w) {
                    book.kinds.declare(w, w);
                    if (!sales) {
                      auto& first = w.row();
                      first.prompt("№ первой строки:");
                      first.spin(&book.row, {.min = "1", .max = "999999"}, "n_6b", {.name = "?LOC:NOMER"});
                    }
                    w.check("Печать адресов контрагентов", &book.addresses, {.name = "?LOC:FA"});
                    w.check("Печатать свидетельство предприятия", &book.certificate, {.name = "?LOC:FSV"});
                  },
              .prepare =
                  [&](ReportRunWindow&) {
                    book.prepare();
                    return true;
                  }});
}

}  // namespace

void Report_SaleMinus() { RunSalesBook(1); }
void Report_SalePlus() { RunSalesBook(2); }

#include "reports/payment_registers.h"

#include "core/fetch_by_number.h"
#include "core/load_setup.h"
#include "core/tables.h"
#include "directories/counterparty_filters.h"
#include "reports/register_filters.h"
#include "reports/report_lines.h"
#include "shell/register_page.h"
#include "shell/report_run.h"

using namespace report;

namespace {

const Font kBold{.name = "MS Sans Serif", .size = 8, .bold = true};
constexpr Mil kWidth = 10800;  // landscape A4 within its margins

// Column heads between two rules at `y`, each centred over its column.
struct Head {
  const char* text;
  Mil x, width;
};
void heads(Band& band, Mil y, std::initializer_list<Head> list) {
  band.line({0, y, kWidth, 0});
  for (const Head& h : list)
    band.text(h.text, {h.x, y + 60, h.width, 190}, {.font = kBold, .align = Align::Center});
  band.line({0, y + 310, kWidth, 0});
}

}  // namespace

// ---- bank statements ----------------------------------------------------------------

StatementRegister::StatementRegister(Date start, Date end)
    : layout(RegisterPage()),
      view_(std::make_unique<ViewReader>(Bank().file())),
      source_(*view_, [] { return Bank().file().records(); }) {
  BankRecord& b = Bank().rec;
  BankRecord low{}, high{};
  low.DATEX = start;
  high.DATEX = end;
  view_->order(BAN::BY_DATE)
      .join(Vid().file(), VID::BY_NUMBER, {BAN::VID})
      .join(Clients2().file(), CL2::BY_NUMBER, {BAN::PAY})
      .join(Clients().file(), CLI::BY_NUMBER, {BAN::POTREB})
      .range(0, &low, &high)
      .filter([this, &b] {
        return b.PROVODKA != 0 && (oneKind == 0 || b.VID == kind) &&
               (direction == 0 || b.ACTIONX == direction);
      });
  title_ = "Реестр выписок из банка за период с " + PeriodRange(start, end);

  constexpr Mil x1 = 500, x2 = 1400, x3 = 2300, x4 = 3500, x5 = 4700, x6 = 7000, x7 = 9300;
  auto& head = layout.heading(1050);
  head.field(&title_, "s120", {0, 0, kWidth, 280},
             {.name = "ZAGOLOVOK", .font = Font{.size = 11, .bold = true}, .align = Align::Center});
  head.text("Вид деятельности:", {0, 380, 1500, 190}, {.font = kBold});
  head.field(&kindName_, "s80", {1550, 380, 6000, 190}, {.name = "LOC:RVD"});
  heads(head, 700,
        {{"№ п/п", 0, x1},
         {"№", x1, x2 - x1},
         {"Дата", x2, x3 - x2},
         {"Приход", x3, x4 - x3},
         {"Расход", x4, x5 - x4},
         {"Контрагент", x5, x6 - x5},
         {"Предприятие", x6, x7 - x6},
         {"Вид  деятельности", x7, kWidth - x7}});

  auto& row = layout.detail(230);
  row.total(count(), "n_5", {0, 20, x1 - 60, 190}, {.name = "LOC:NPP"});
  row.field(&b.NOMER, "n_10b", {x1 + 40, 20, x2 - x1 - 80, 190}, {.name = "BAN:NOMER"});
  row.field(&b.DATEX, "d06.b", {x2 + 40, 20, x3 - x2 - 80, 190},
            {.name = "BAN:DATEX", .align = Align::Center});
  row.field(&plus_, "n18.2b", {x3 + 40, 20, x4 - x3 - 80, 190}, {.name = "LOC:PLUS"});
  row.field(&minus_, "n18.2b", {x4 + 40, 20, x5 - x4 - 80, 190}, {.name = "LOC:MINUS"});
  row.wrap(&Clients().rec.PAY, {x5 + 40, 20, x6 - x5 - 80, 190}, {.name = "CLI:PAY"});
  row.wrap(&Clients2().rec.PAY, {x6 + 40, 20, x7 - x6 - 80, 190}, {.name = "CL2:PAY"});
  row.wrap(&Vid().rec.NAME, {x7 + 40, 20, kWidth - x7 - 40, 190}, {.name = "VID:NAME"});
  detail_ = row.id();

  auto& foot = layout.closing(400);
  foot.line({0, 0, kWidth, 0});
  foot.text("ВСЕГО", {x1 + 40, 60, x3 - x1 - 80, 190}, {.font = kBold});
  foot.total(sum(&plus_), "n18.2b", {x3 + 40, 60, x4 - x3 - 80, 190}, {.name = "TOTAL:PLUS", .font = kBold});
  foot.total(sum(&minus_), "n18.2b", {x4 + 40, 60, x5 - x4 - 80, 190},
             {.name = "TOTAL:MINUS", .font = kBold});
  layout.continueTable(head.id(), 700);
}

void StatementRegister::prepare() {
  if (oneKind == 0) {
    kindName_ = "ВСЕ";
    return;
  }
  auto& vid = Vid();
  kindName_ = FetchByNumber(vid, kind) == Status::Ok ? vid.rec.NAME.str() : "???";
}

bool StatementRegister::record(ReportEngine& engine) {
  const BankRecord& b = Bank().rec;
  plus_ = b.ACTIONX != 1 ? Decimal(b.S1) : Decimal(0);
  minus_ = b.ACTIONX == 1 ? Decimal(b.S1) : Decimal(0);
  engine.print(detail_);
  return true;
}

void Report_BankAll(const StatementRegisterRequest& asked) {
  ReportRun report({.title = "Реестр выписок из банка",
                    .procedure = "Report_BankAll",
                    .askPeriod = true,
                    .start = asked.start,
                    .end = asked.end});
  if (report.cancelled()) return;
  RelationsOpen bankOpen(Bank().relations());
  TableOpen vidOpen(Vid()), clientsOpen(Clients()), ownOpen(Clients2()), setUpOpen(SetUp());
  LoadSetUp();
  StatementRegister book(report.parameters().start, report.parameters().end);
  report.run(book.layout, book.source(), [&](ReportEngine& e) { return book.record(e); },
             {.controls =
                  [&](ReportRunWindow& w) {
                    FilterChoice(w, w, "В/Д", book.oneKind, book.kind, ActivityKindItems(OpeningDay::Hidden),
                                 {.check = "?LOC:FVD", .list = "?LOC:NVD"});
                    auto& direction = w.options(" Документы ", &book.direction, {.name = "?LOC:A"});
                    direction.radio("Все", "0");
                    direction.radio("Расход", "1");
                    direction.radio("Приход", "2");
                  },
              .prepare =
                  [&](ReportRunWindow&) {
                    book.prepare();
                    return true;
                  }});
}

// ---- payment orders ----------------------------------------------------------------

PaymentOrderRegister::PaymentOrderRegister(Date start, Date end)
    : enterprise(SetUp().rec.PAY),
      layout(RegisterPage()),
      view_(std::make_unique<ViewReader>(Plat().file())),
      source_(*view_, [] { return Plat().file().records(); }) {
  PlatRecord& p = Plat().rec;
  PlatRecord low{}, high{};
  low.DATEX = start;
  high.DATEX = end;
  view_->order(PLA::BY_DATE)
      .join(Chem().file(), CHE::BY_NUMBER, {PLA::CHEM_VID})
      .join(Clients().file(), CLI::BY_NUMBER, {PLA::POTREB})
      .range(0, &low, &high)
      .filter([this, &p] {
        return !p.D_BANK.isNull() && (oneEnterprise == 0 || p.PAY == enterprise) &&
               (oneKind == 0 || p.VID == kind) && (oneRecipient == 0 || p.POTREB == recipient);
      });
  title_ = "Реестр платежных документов за период с " + PeriodRange(start, end);

  constexpr Mil x1 = 500, x2 = 1300, x3 = 2200, x4 = 3500, x5 = 3900, x6 = 7200, x7 = 8100, x8 = 9900;
  auto& head = layout.heading(700);
  head.field(&title_, "s120", {0, 0, kWidth, 280},
             {.name = "ZAGOLOVOK", .font = Font{.size = 11, .bold = true}, .align = Align::Center});
  heads(head, 350,
        {{"№ п/п", 0, x1},
         {"Номер", x1, x2 - x1},
         {"Дата", x2, x3 - x2},
         {"Сумма", x3, x4 - x3},
         {"Оч.", x4, x5 - x4},
         {"Получатель", x5, x6 - x5},
         {"Срок", x6, x7 - x6},
         {"Вид платежа", x7, x8 - x7},
         {"Выписка", x8, kWidth - x8}});

  auto& row = layout.detail(230);
  row.total(count(), "n_5", {0, 20, x1 - 60, 190}, {.name = "LOC:NPP"});
  row.field(&p.NOMER, "n_7b", {x1 + 40, 20, x2 - x1 - 80, 190}, {.name = "PLA:NOMER"});
  row.field(&p.DATEX, "d06.b", {x2 + 40, 20, x3 - x2 - 80, 190},
            {.name = "PLA:DATEX", .align = Align::Center});
  row.field(&p.S1, "n_15.2b", {x3 + 40, 20, x4 - x3 - 80, 190}, {.name = "PLA:S1"});
  row.field(&p.QU1, "n2b", {x4 + 40, 20, x5 - x4 - 80, 190}, {.name = "PLA:QU1", .align = Align::Center});
  row.wrap(&Clients().rec.PAY, {x5 + 40, 20, x6 - x5 - 80, 190}, {.name = "CLI:PAY"});
  row.field(&p.SR1, "d06.b", {x6 + 40, 20, x7 - x6 - 80, 190}, {.name = "PLA:SR1", .align = Align::Center});
  row.field(&Chem().rec.NAME, "s20", {x7 + 40, 20, x8 - x7 - 80, 190}, {.name = "CHE:NAME"});
  row.field(&p.D_BANK, "d06.b", {x8 + 40, 20, kWidth - x8 - 40, 190},
            {.name = "PLA:D_BANK", .align = Align::Center});
  detail_ = row.id();

  auto& foot = layout.closing(400);
  foot.line({0, 0, kWidth, 0});
  foot.text("ВСЕГО", {x1 + 40, 60, x3 - x1 - 80, 190}, {.font = kBold});
  foot.total(sum(&p.S1), "n_15.2b", {x3 + 40, 60, x4 - x3 - 80, 190}, {.name = "TOTAL:S1", .font = kBold});
  layout.continueTable(head.id(), 350);
}

bool PaymentOrderRegister::record(ReportEngine& engine) {
  // An order printed without its payment kind shows none here either.
  if (Plat().rec.NOCHEM != 0) Chem().rec.NAME = "";
  engine.print(detail_);
  return true;
}

void Report_PlatAll() {
  ReportRun report({.title = "Реестр платежных документов",
                    .shortTitle = "Реестр документов",
                    .procedure = "Report_PlatAll",
                    .help = "MENU_VEDOM.htm",
                    .askPeriod = true});
  if (report.cancelled()) return;
  RelationsOpen clientsOpen(Clients().relations());
  TableOpen platOpen(Plat()), chemOpen(Chem()), ownOpen(Clients2()), vidOpen(Vid()), setUpOpen(SetUp());
  LoadSetUp();
  PaymentOrderRegister book(report.parameters().start, report.parameters().end);
  std::string recipientName;
  report.run(book.layout, book.source(), [&](ReportEngine& e) { return book.record(e); },
             {.controls = [&](ReportRunWindow& w) {
               auto& filter = w.group(" Фильтр ");
               FilterChoice(w, filter, "Предприятие", book.oneEnterprise, book.enterprise,
                            OwnEnterpriseItems(), {.check = "?LOC:F1", .list = "?LOC:N1"});
               FilterPick(w, filter, "Контрагент", book.oneRecipient, book.recipient, recipientName,
                          Directory::Counterparties, {.check = "?LOC:F3", .list = "?LOC:N3"});
               FilterChoice(w, filter, "Вид  деятельности", book.oneKind, book.kind,
                            ActivityKindItems(OpeningDay::Hidden), {.check = "?LOC:F2", .list = "?LOC:N2"});
             }});
}

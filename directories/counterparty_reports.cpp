/*
 * Builds and prints the card of one counterparty and two registers of a tab's counterparties. Each
 * constructor binds its bands to the addresses of fields in the Clients record buffer or of
 * strings in the report object, so a band holds no value itself and shows what stands there when
 * it is printed. The view brings a row into the buffer, then the record method fills the computed
 * strings and prints its bands, in that order. The procedures open the tables and load the
 * settings first, then hand the layout, the source and the record method to ReportRun.
 */
#include "directories/counterparty_reports.h"

#include "core/load_setup.h"
#include "core/person_name.h"
#include "core/requisites_check.h"
#include "core/requisites_line.h"
#include "core/tables.h"
#include "directories/counterparty_filters.h"
#include "platform/ui/messages.h"
#include "shell/register_page.h"
#include "shell/report_run.h"

using namespace report;

namespace {

const Font kBold{.name = "MS Sans Serif", .size = 8, .bold = true};
const Font kTitle{.name = "MS Sans Serif", .size = 12, .bold = true};
constexpr Mil kLine = 190;  // one line of 8-point text

// A view of the counterparties of a list's tab, in full-name order.
std::unique_ptr<ViewReader> tabView(int tab, Long group) {
  auto& clients = Clients();
  auto view = std::make_unique<ViewReader>(clients.file());
  // FilterClient reads the shared Clients buffer, so it judges the row the view has just brought
  // there. The tab and group are captured by value because the view outlives this call.
  view->order(CLI::BY_NAME).filter([&clients, tab, group] { return FilterClient(clients.rec, tab, group); });
  return view;
}

// Counts the whole table without regard to tab or group, so for a filtered register it is an upper
// bound on the rows, not their number.
long long clientCount() { return Clients().file().records(); }

// The heads of a register's columns over a line; the bank's three columns
// under one head.
struct Head {
  const char* text;
  Mil x, width;
};
void registerHeads(Band& page, const char* title, std::initializer_list<Head> heads, Mil bankX,
                   Mil bankWidth) {
  page.text(title, {0, 0, 10800, 300}, {.font = kTitle, .align = Align::Center});
  const Mil y = 400;
  page.line({0, y, 10800, 0});
  page.text("Банковские реквизиты", {bankX, y + 40, bankWidth, kLine},
            {.font = kBold, .align = Align::Center});
  page.line({bankX, y + 40 + kLine + 20, bankWidth, 0});
  for (const Head& h : heads) {
    // A head belongs to the bank group when its left edge falls in the half-open span from bankX.
    // With bankX 4200 and width 4300 the span ends at 8500: heads at 4200, 6050 and 7650 go to the
    // lower line at 400 + 380 + 100 = 880, while the address at 8550 stays on the upper one at
    // 575.
    const bool underBank = h.x >= bankX && h.x < bankX + bankWidth;
    page.text(h.text, {h.x, underBank ? y + 2 * kLine + 100 : y + kLine / 2 + 80, h.width, kLine},
              {.font = kBold, .align = Align::Center});
  }
  page.line({0, y + 3 * kLine + 140, 10800, 0});
}

// The bank's name, its accounts and BIKs of one register block, from x on.
void bankColumns(Band& block, ClientsRecord& c, Mil x) {
  block.wrap(&c.BANK, {x, 40, 1800, kLine});
  block.text("р/с:", {x + 1850, 40, 300, kLine});
  block.field(&c.COUNT1, "s20", {x + 2150, 40, 1450, kLine});
  block.text("к/c:", {x + 1850, 40 + kLine, 300, kLine});
  block.field(&c.COUNT2, "s20", {x + 2150, 40 + kLine, 1450, kLine});
  block.field(&c.BIK1, "s12", {x + 3650, 40, 850, kLine});
  block.field(&c.BIK2, "s12", {x + 3650, 40 + kLine, 850, kLine});
}

}  // namespace

// ---- the card ------------------------------------------------------------------

ClientCard::ClientCard(Long number)
    : layout({.paper = kA4,
              .left = 600,
              .top = 500,
              .right = 500,
              .bottom = 500,
              .font = {.name = "MS Sans Serif", .size = 9}}),
      view_(std::make_unique<ViewReader>(Clients().file())),
      source_(*view_) {
  auto& clients = Clients();
  ClientsRecord& c = clients.rec;
  // The range on the first key component takes its value from the record buffer. The number
  // therefore goes in after the clear, which would wipe it, and before the view is read.
  clients.clear();
  c.NOMER = number;
  view_->order(CLI::BY_NUMBER).range(1);

  // The caption column and a gap of 50 leave 7168 - 1800 - 50 = 5318 for the value.
  constexpr Mil width = 7168, label = 1800, value = width - label - 50;
  const Font big{.name = "MS Sans Serif", .size = 12, .bold = true};
  auto& title = layout.detail(500);
  title.field(&title_, "s40", {0, 0, width, 300},
              {.name = "LOC:TITLE", .font = Font{.size = 14, .bold = true}, .align = Align::Center});
  // The ids are kept in the order the bands are made, and record prints them in that order, so
  // moving a band in this constructor moves it on the card.
  bands_.push_back(title.id());

  auto& names = layout.detail(1000);
  names.wrap(&c.PAY, {0, 0, 4300, 280}, {.name = "CLI:PAY", .font = big});
  int row = 0;
  for (auto [caption, field] : {std::pair<const char*, Use>{"ИНН", &c.INN},
                                {"КПП", &c.KPP},
                                {"ОКВЭД", &c.OKONH},
                                {"ОКПО", &c.OKPO}}) {
    // Rows are 230 apart, so the four captions start at 0, 230, 460 and 690 and the last ends at
    // 900, inside the band's 1000.
    names.text(caption, {4500, row * 230, 700, 210}, {.font = Font{.bold = true}});
    names.field(field, "s40", {5250, row * 230, 1900, 210});
    ++row;
  }
  bands_.push_back(names.id());

  auto& bank = layout.detail(300);
  bank.line({0, 20, width, 0});
  bank.text("Банк", {0, 80, label, 210}, {.font = Font{.bold = true}});
  bank.wrap(&c.BANK, {label + 50, 80, value, 210});
  bands_.push_back(bank.id());

  auto& accounts = layout.detail(520);
  accounts.text("Расчетный счет", {0, 20, label, 210}, {.font = Font{.bold = true}});
  accounts.field(&c.COUNT1, "s30", {label + 50, 20, 2700, 210});
  accounts.text("БИК", {4650, 20, 500, 210}, {.font = Font{.bold = true}});
  accounts.field(&c.BIK1, "s20", {5200, 20, 1950, 210});
  accounts.text("Корреспондентский счет", {0, 260, label + 50, 210}, {.font = Font{.bold = true}});
  accounts.field(&c.COUNT2, "s30", {label + 50, 260, 2700, 210});
  accounts.field(&c.BIK2, "s20", {5200, 260, 1950, 210});
  accounts.line({0, 500, width, 0});
  bands_.push_back(accounts.id());

  // The remaining requisites, a line each: a long one wraps.
  auto line = [&](const char* caption, Use use) {
    auto& b = layout.detail(260);
    b.text(caption, {0, 40, label, 210}, {.font = Font{.bold = true}});
    b.wrap(use, {label + 50, 40, value, 210});
    bands_.push_back(b.id());
  };
  line("Юрид/адрес:", &c.ADRESS);
  line("Факт/адрес:", &c.FADRESS);
  line("Г/получатель:", &c.GRUZ);
  line("Примечание:", &c.REMARK);
  line("Документ:", &c.PASPORT);
  line("Телефон:", &c.PHONE_1);
  line("Факс:", &c.PHONE_2);
  line("E-Mail:", &c.EMAIL_1);
  // Both names are still empty here: the band takes the address of the member, and record fills it
  // before printing. The card must therefore stay where it was built while the report runs.
  line("Директор:", &director_);
  line("Гл. бухгалтер:", &accountant_);
}

bool ClientCard::record(ReportEngine& engine) {
  const ClientsRecord& c = Clients().rec;
  title_ = c.HOME == 1 ? "Карточка предприятия" : "Карточка контрагента";
  // The names are looked up afresh for the record in the buffer and must be ready before the loop
  // below prints the bands that point at them.
  director_ = PersonNameByNumber(c.L0, 1, 1).str();
  accountant_ = PersonNameByNumber(c.L1, 1, 1).str();
  for (int band : bands_) engine.print(band);
  return true;
}

// ---- the register ------------------------------------------------------------------

ClientRegister::ClientRegister(int tab, Long group)
    : layout(RegisterPage()), view_(tabView(tab, group)), source_(*view_, clientCount) {
  ClientsRecord& c = Clients().rec;
  auto& page = layout.pageHeader(1100);
  registerHeads(page, "Реестр контрагентов",
                {{"Наименование", 0, 2300},
                 {"Коды учета", 2350, 1800},
                 {"Наименование банка", 4200, 1800},
                 {"Счета", 6050, 1600},
                 {"БИК", 7650, 850},
                 {"Адрес", 8550, 2250}},
                4200, 4300);
  // Four code lines set the height: 40 + 4 * 190 = 800 fits in 4 * 190 + 100 = 860.
  auto& block = layout.detail(4 * kLine + 100);
  block.line({0, 0, 10800, 0}, {.color = 0xc0c0c0});
  block.wrap(&c.PAY, {0, 40, 2300, kLine});
  int row = 0;
  // The first tuple fixes the element type of the list. Its field is wrapped in Use for that
  // reason: otherwise the type would be a pointer to INN's own type and the other rows would have
  // to convert to it.
  for (auto [caption, use, picture] : {std::tuple{"ИНН:", Use(&c.INN), "s12"},
                                       {"ОКВЭД:", Use(&c.OKONH), "s15"},
                                       {"ОКПО:", Use(&c.OKPO), "s15"},
                                       {"КПП:", Use(&c.KPP), "s30"}}) {
    block.text(caption, {2350, 40 + row * kLine, 550, kLine});
    block.field(use, picture, {2900, 40 + row * kLine, 1250, kLine});
    ++row;
  }
  bankColumns(block, c, 4200);
  block.wrap(&c.ADRESS, {8550, 40, 2250, kLine});
  block_ = block.id();
}

// No test is needed here, since the view's filter has already dropped the rows of other tabs.
bool ClientRegister::record(ReportEngine& engine) {
  engine.print(block_);
  return true;
}

// ---- the register of wrong requisites --------------------------------------------------

ClientErrorRegister::ClientErrorRegister(int tab, Long group)
    : layout(RegisterPage()), view_(tabView(tab, group)), source_(*view_, clientCount) {
  ClientsRecord& c = Clients().rec;
  auto& page = layout.pageHeader(1100);
  registerHeads(page, "Реестр контрагентов с ошибками в реквизитах",
                {{"Наименование", 0, 3000},
                 {"Наименование банка", 3050, 1800},
                 {"Счета", 4900, 1600},
                 {"БИК", 6500, 850},
                 {"Ошибка", 7400, 3400}},
                3050, 4300);
  auto& block = layout.detail(2 * kLine + 100);
  block.line({0, 0, 10800, 0}, {.color = 0xc0c0c0});
  block.wrap(&line_, {0, 40, 3000, kLine}, {.name = "LOC:CLINAME"});
  bankColumns(block, c, 3050);
  block.wrap(&fault_, {7400, 40, 3400, kLine}, {.name = "LOC:ERROR"});
  block_ = block.id();
}

bool ClientErrorRegister::record(ReportEngine& engine) {
  line_ = ClientRequisitesLine(6);
  Byte error = 0;
  CheckRequisites(error, fault_, 100, 1, 2);
  // CheckRequisites reports through error and puts the wording in fault_. A row with error 0
  // leaves before the count and the print, so printed_ counts just the rows that reached the
  // paper.
  if (error == 0) return false;
  ++printed_;
  engine.print(block_);
  return true;
}

// ---- the procedures ------------------------------------------------------------------

void Report_Client(Long counterparty) {
  // The run is set up first, so a cancelled one returns before a table is opened.
  ReportRun report({.title = "Карточка контрагента", .procedure = "Report_Client"});
  if (report.cancelled()) return;
  RelationsOpen clientsOpen(Clients().relations());
  // Opened for the director's and accountant's names, which the registers do not show.
  TableOpen personsOpen(Liza());
  LoadSetUp();
  ClientCard card(counterparty);
  report.run(card.layout, card.source(), [&](ReportEngine& e) { return card.record(e); });
}

void Report_AllClient(const CounterpartySelection& selection) {
  ReportRun report({.title = "Реестр контрагентов", .procedure = "Report_AllClient"});
  if (report.cancelled()) return;
  RelationsOpen clientsOpen(Clients().relations());
  LoadSetUp();
  // The book is declared after the table guards, so it is destroyed first and its view goes while
  // the tables are still open.
  ClientRegister book(int(selection.Par1), selection.Par2);
  report.run(book.layout, book.source(), [&](ReportEngine& e) { return book.record(e); });
}

void Report_ClientTest(const CounterpartySelection& selection) {
  ReportRun report({.title = "Реестр контрагентов с ошибками в реквизитах",
                    .shortTitle = "Ошибки в реквизитах",
                    .procedure = "Report_ClientTest"});
  if (report.cancelled()) return;
  RelationsOpen clientsOpen(Clients().relations());
  // The reference is kept because the bank directory is asked again after the run, when its record
  // count decides which message is shown. The guard below keeps it open until then.
  auto& banks = BIKCode();
  RelationsOpen banksOpen(banks.relations());
  LoadSetUp();
  ClientErrorRegister book(int(selection.Par1), selection.Par2);
  report.run(book.layout, book.source(), [&](ReportEngine& e) { return book.record(e); });
  if (book.printed() > 0) return;
  // Nothing wrong found: said so, and an empty bank directory is the
  // likely reason when nothing could be checked against it.
  if (banks.file().records() > 0)
    ui::message(" Ошибки в реквизитах контрагентов отсутствуют !", "Сообщение", ui::MessageIcon::Information);
  else
    ui::message(
        " Ошибки в реквизитах контрагентов не найдены -| рекомендуем загрузить справочник БИК и "
        "повторить проверку !",
        "Сообщение", ui::MessageIcon::Information);
}

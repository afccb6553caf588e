#include "printing/pd4_receipt.h"

#include <chrono>
#include <string>
#include <vector>

#include "core/load_setup.h"
#include "core/tables.h"
#include "platform/report/table_source.h"
#include "platform/runtime/codepage.h"
#include "printing/stock_form.h"
#include "shell/report_run.h"

using namespace report;

namespace {

constexpr const char* kTitle = "Квитанция (форма № ПД-4)";
constexpr int kExpense = 1, kReceipt = 2;

// The frame of the form, the column of the half's name at its left, the
// body where the values stand on their rules.
constexpr Mil kLeft = 365, kColumn = 2344, kRight = 6302, kHalf = 3021;
constexpr Mil kBody = 2396, kBodyEnd = 6250;
constexpr int kValuePoints = 9;

// One half of the receipt, its rows `top` down the band.
class Half {
 public:
  Half(Band& band, Mil top) : band_(band), top_(top) {}

  void text(const char* caption, Rect r, int points = 8, bool bold = false, Align align = Align::Left) {
    band_.text(caption, at(r), {.font = FormFont(points, bold), .align = align});
  }
  // A value keeps to its one line in smaller type rather than be cut.
  int value(Use use, std::string picture, Rect r, bool bold = false, Align align = Align::Left) {
    return band_.field(use, std::move(picture), at(r),
                       {.font = FormFont(kValuePoints, bold), .align = align, .minPoints = 6});
  }
  void rule(Mil x, Mil y, Mil width) { band_.line(at({x, y, width, 0})); }
  // A value across the body on its rule, its caption under the rule; `x`
  // where the value begins when a word stands before it.
  void row(Mil y, Use use, std::string picture, const char* caption, Mil x = kBody) {
    value(use, std::move(picture), {x, y, kBodyEnd - x, 165});
    underline(y, caption);
  }
  // The same for a name that prints whole: in smaller type, then on more
  // lines, which push the rows under it down.
  void wrappedRow(Mil y, std::string* name, const char* caption, Mil x = kBody) {
    band_.wrap(name, at({x, y, kBodyEnd - x, 165}), {.font = FormFont(kValuePoints), .minPoints = 6});
    underline(y, caption);
  }

  // Every row of the half over the statement and its texts.
  void declare(BankRecord& b, Pd4Texts& t) {
    // Clear of the frame's rules above it and at its right.
    text("Форма № ПД-4", {5300, 15, kBodyEnd - 5300, 140}, 8, false, Align::Right);
    wrappedRow(156, &t.payee, "(наименование получателя платежа)");
    row(417, &t.payeeNumbers, "s40", "(ИНН и КПП получателя платежа)");
    text("№", {kBody, 677, 150, 165}, 9);
    row(677, &t.account, "s30", "(№ расчетного счета получателя платежа)", 2552);
    text("в", {kBody, 938, 150, 165}, 9);
    wrappedRow(938, &t.bank, "(наименование банка и другие банковские реквизиты)", 2552);
    row(1198, &t.bankRequisites, "s60", "");
    row(1458, &b.RS2, "s40", "(Фамилия И. О., адрес, ИНН плательщика)");
    row(1719, &b.RS1, "s40", "(номер лицевого счета (код) плательщика)");
    text("Наименование платежа:", {kBody, 1979, 2000, 150});
    band_.wrap(&b.NP, at({2448, 2135, kBodyEnd - 2448, 330}), {.font = FormFont(8)});
    // The date and the amount in one line, each value on a rule of its own.
    constexpr Mil y = 2552, under = y + 170;
    text("Дата", {kBody, y, 380, 165}, 9);
    value(&b.DATEX, "d06.b", {2790, y, 850, 165}, true, Align::Center);
    rule(2790, under, 850);
    text("г.", {3660, y, 200, 165}, 9);
    text("Сумма", {3950, y, 560, 165}, 9);
    value(&t.roubles, "n_15", {4510, y, 940, 165}, true, Align::Right);
    rule(4510, under, 960);
    text("руб.", {5490, y, 330, 165}, 9);
    value(&t.kopecks, "n02", {5830, y, 200, 165}, true, Align::Center);
    rule(5830, under, 200);
    text("коп.", {6040, y, 260, 165}, 9);
    text("Плательщик (подпись)", {kBody, 2813, 1700, 165}, 9);
    rule(4150, 2813 + 170, kBodyEnd - 4150);
    text("Кассир", {469, 2760, 1700, 180}, 9, true);
  }

 private:
  // The rule under a row's value and the small caption under the rule, clear
  // of the next row's value.
  void underline(Mil y, const char* caption) {
    rule(kBody, y + 166, kBodyEnd - kBody);
    if (*caption) text(caption, {kBody, y + 168, kBodyEnd - kBody, 94}, 6, false, Align::Center);
  }
  Rect at(Rect r) const { return {r.x, top_ + r.y, r.width, r.height}; }
  Band& band_;
  Mil top_;
};

}  // namespace

Pd4Texts Pd4ReceiptTexts(const BankRecord& statement) {
  Pd4Texts t;
  const bool counterpartyFound = FetchParty(Clients(), statement.POTREB);
  const bool enterpriseFound = FetchParty(Clients2(), statement.PAY);
  const ClientsRecord* payee = nullptr;
  if (statement.ACTIONX == kExpense && counterpartyFound) payee = &Clients().rec;
  if (statement.ACTIONX == kReceipt && enterpriseFound) payee = &Clients2().rec;
  if (payee) {
    // The payee's name prints whole, however long (the form wraps it).
    t.payee = payee->PAY.str();
    t.payeeNumbers = payee->INN.str();
    if (!payee->KPP.str().empty()) t.payeeNumbers += " / " + payee->KPP.str();
    t.account = payee->COUNT1.str();
    t.bank = payee->BANK.str();
    t.bankRequisites = std::string(clipBlanks("к/c: " + payee->COUNT2.str() + "  БИК: " + payee->BIK1.str()));
  }
  // The kopecks from the amount's own units: a fraction taken times 100
  // in floating point may fall a kopeck short.
  const Decimal::Units units = statement.S1.units();
  t.roubles = Decimal::fromUnits(units / 100, 0);
  t.kopecks = Byte(units < 0 ? -(units % 100) : units % 100);
  return t;
}

void Report_PD4(const PrintedFormRequest& request) {
  ReportRun report({.title = kTitle, .procedure = "Report_PD4", .hiddenFor = std::chrono::seconds(10)});
  if (report.cancelled()) return;
  auto& bank = Bank();
  BankRecord& b = bank.rec;
  TableOpen bankOpen(bank), clientsOpen(Clients()), ownOpen(Clients2()), setUpOpen(SetUp());
  LoadSetUp();

  Pd4Texts t;
  ReportLayout layout({.paper = kA4,
                       .left = 250,
                       .top = 300,
                       .right = 250,
                       .bottom = 300,
                       .font = {.name = "MS Sans Serif", .size = 10}});
  Band& band = layout.detail(6427);
  // A long payee's or bank's name takes a second line: the rows under it,
  // the other half and the frame move down with it.
  layout.flow(band.id());
  band.line({kLeft, 0, 0, 2 * kHalf});
  band.line({kRight, 0, 0, 2 * kHalf});
  band.line({kColumn, 0, 0, 2 * kHalf});
  for (Mil y : {Mil(0), kHalf, 2 * kHalf}) band.line({kLeft, y, kRight - kLeft, 0});
  // The cutting line below the form and at its right: dashed rules of the
  // band, so that the one at the right runs on in even dashes as far as the
  // form grows and the one below moves down with the frame's foot.
  constexpr Mil cutY = 6302, cutX = 6563;
  constexpr Dash cut{120, 80};
  band.line({kLeft, cutY, cutX - kLeft, 0}, {.dash = cut});
  band.line({cutX, 0, 0, cutY}, {.dash = cut});
  band.text("ИЗВЕЩЕНИЕ", {469, 52, 1800, 220}, {.font = FormFont(11, true)});
  band.text("КВИТАНЦИЯ", {469, 5260, 1800, 220}, {.font = FormFont(11, true)});
  Half notice(band, 0), receipt(band, kHalf);
  notice.declare(b, t);
  receipt.declare(b, t);

  TableFile& file = bank.file();
  bank.clear();
  b.NUMBER = request.number;
  file.setOrder(BAN::BY_NUMBER);
  file.setRange(1);
  TableSource source(file);
  report.run(layout, source,
             [&](ReportEngine& e) {
               t = Pd4ReceiptTexts(b);
               e.print(band);
               return true;
             },
             {.nothingPrinted = [] { TellNothingToPrint(kTitle, "выписка из банка не найдена"); }});
}

#include "printing/payment_order_print.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <initializer_list>
#include <string>

#include "core/amount_in_words.h"
#include "core/calendar_words.h"
#include "core/confirm_requisites.h"
#include "core/fetch_by_number.h"
#include "core/load_setup.h"
#include "core/pay_amount.h"
#include "core/tables.h"
#include "documents/rules/payment_order_rules.h"
#include "platform/report/table_source.h"
#include "platform/runtime/codepage.h"
#include "printing/stock_form.h"
#include "shell/report_run.h"

using namespace report;

namespace {

constexpr const char* kTitle = "Платежное поручение в банк";
constexpr int kIndicatorPoints = 8;

// A text as the form prints it, left-aligned.
std::string leftAligned(const std::string& text) { return std::string(stripBlanks(text)); }

// The form as the bank's 0401060 lays it out: one band that holds it whole,
// its places in mils from the band's top left.
class OrderForm {
 public:
  explicit OrderForm(Band& band) : band_(band) {}

  // A caption in 8 points; the small ones that name a box, in 7.
  int caption(const char* text, Rect r, Align align = Align::Left, int points = 8) {
    return band_.text(text, r, {.font = FormFont(points), .align = align});
  }
  int small(const char* text, Rect r, Align align = Align::Left) { return caption(text, r, align, 7); }
  int value(Use use, std::string picture, Rect r, Align align = Align::Left) {
    return band_.field(use, std::move(picture), r, {.font = FormFont(9), .align = align});
  }
  // A name or purpose that its box does not hold takes smaller type, then
  // more lines, rather than run over the caption under the box.
  int wrap(Use use, Rect r) { return band_.wrap(use, r, {.font = FormFont(9), .minPoints = 6}); }
  // A caption of the accounts' column with its value beside it.
  void beside(const char* text, Use use, std::string picture, Mil y, Mil width) {
    caption(text, {4792, y, 521, 208});
    value(use, std::move(picture), {5365, y, width, 208});
  }
  // A party's INN and KPP on one line.
  void numbers(ClientsRecord& party, Mil y) {
    caption("ИНН", {833, y + 15, 365, 170});
    value(&party.INN, "s30", {1250, y + 15, 1458, 170});
    caption("КПП", {2813, y + 15, 365, 170});
    value(&party.KPP, "s30", {3177, y + 15, 1510, 170});
  }
  void across(Mil x, Mil y, Mil length) { band_.line({x, y, length, 0}); }
  void down(Mil x, Mil y, Mil length) { band_.line({x, y, 0, length}); }
  void box(Rect r) { band_.box(r); }

 private:
  Band& band_;
};

}  // namespace

std::string PaymentOrderTitle(Long number, Byte format) {
  if (format == 2 && number > 999) number %= 1000;
  const char* picture = format == 1 ? "n_5b" : format == 2 ? "n03b" : "n04b";
  return "ПЛАТЕЖНОЕ  ПОРУЧЕНИЕ  №  " + leftAligned(FormText(picture, number));
}

std::string PaymentOrderDate(Date date, Byte format) {
  // An order without a date prints none, rather than a day and year of 0.
  if (!date) return {};
  const std::string inWords = " " + MonthName(date, 1) + " " + FormText("n_4", date.year());
  std::string text;
  switch (format) {
    case 1: text = FormText("d6.b", date); break;
    case 2: text = FormText("d06.b", date); break;
    case 3: text = FormText("n2", date.day()) + inWords + " г."; break;
    case 4: text = leftAligned(FormText("d6.b", date)) + " года"; break;
    case 5: text = FormText("d06.b", date) + " года"; break;
    case 6: text = FormText("n2", date.day()) + inWords + " года"; break;
    case 7: text = FormText("n02", date.day()) + inWords + " г."; break;
    case 8: text = FormText("n02", date.day()) + inWords; break;
    // A format the settings do not know prints as the first: an order
    // without a date is one the bank refuses.
    default: text = FormText("d6.b", date); break;
  }
  return leftAligned(text);
}

const char* PaymentTermPicture(Byte format) { return format == 2 || format == 5 ? "d06.b" : "d6.b"; }

std::string SecondSignatureNote(Byte kind) {
  switch (kind) {
    case 1: return "С правом одной подписи";
    case 2: return "Без второй подписи";
    default: return "Вторая подпись не предусмотрена";
  }
}

PaymentOrderTexts PaymentOrderFormTexts() {
  const PlatRecord& order = Plat().rec;
  const ClientsRecord& payer = Clients2().rec;
  const SetUpRecord& set = SetUp().rec;
  PaymentOrderTexts t;
  t.title = PaymentOrderTitle(order.NOMER, set.FORMATNOMERPP);
  t.date = PaymentOrderDate(order.DATEX, set.FORMATDATE);
  t.stamp = payer.NOSTAMP == 1 ? "Без печати" : "М.П.";
  if (payer.NO2SEAL != 0) t.seal = SecondSignatureNote(set.VPLAT);
  t.amount = FormatPayAmount(order.S1, set.FORMATS);
  Decimal amount = order.S1;
  AmountInWords(amount, t.amountInWords, 255);
  const TaxIndicators tax = UnpackTaxIndicators(order.CODNU);
  t.indicators = {tax.budgetCode.str(),     tax.okato.str(),        tax.basis.str(),      tax.period.str(),
                  tax.documentNumber.str(), tax.documentDate.str(), tax.paymentType.str()};
  return t;
}

void Report_Plat(const PrintedFormRequest& request) {
  ReportRun report({.title = kTitle,
                    .procedure = "Report_Plat",
                    .hiddenFor = std::chrono::seconds(10),
                    .thickerThan = 10});
  if (report.cancelled()) return;
  auto& plat = Plat();
  PlatRecord& order = plat.rec;
  TableOpen platOpen(plat), kindsOpen(Chem()), recipientsOpen(Clients()), payersOpen(Clients2()),
      codesOpen(CodKBK()), banksOpen(BIKCode()), setUpOpen(SetUp());
  LoadSetUp();
  const SetUpRecord& set = SetUp().rec;
  ClientsRecord& payer = Clients2().rec;
  ClientsRecord& recipient = Clients().rec;

  PaymentOrderTexts t;
  ReportLayout layout({.paper = kA4,
                       .left = 150,
                       .top = 300,
                       .right = 150,
                       .bottom = 300,
                       .font = {.name = "MS Sans Serif", .size = 10}});
  Band& band = layout.detail(9000);
  OrderForm f(band);
  f.caption("Поступ. в банк плат.", {781, 216, 1406, 208});
  f.caption("Списано со сч. плат.", {3125, 228, 1406, 208});
  f.box({7135, 52, 729, 208});
  f.caption("0401060", {7188, 62, 625, 208}, Align::Center);
  f.box({7584, 499, 280, 280});
  f.value(&order.STATUS, "n02b", {7604, 540, 260, 208}, Align::Center);
  band.field(&t.title, "s50", {833, 600, 2640, 208}, {.font = FormFont(10, true)});
  f.value(&t.date, "s20", {3490, 580, 1823, 190}, Align::Center);
  f.small("Дата", {3698, 791, 1406, 156}, Align::Center);
  const int kind = f.value(&Chem().rec.NAME, "s40", {5365, 580, 1719, 190}, Align::Center);
  f.small("Вид платежа", {5469, 791, 1458, 156}, Align::Center);
  f.caption("Сумма", {833, 1042, 604, 240});
  f.caption("прописью", {833, 1198, 781, 260});
  f.wrap(&t.amountInWords, {1667, 1042, 6146, 469});

  // The payer's side: its numbers, the amount and its accounts.
  f.numbers(payer, 1583);
  f.beside("Сумма", &t.amount, "s30", 1719, 2292);
  f.wrap(&payer.PAY, {833, 1823, 3542, 781});
  f.beside("Сч. №", &payer.COUNT1, "s30", 2292, 2448);
  f.small("Плательщик", {833, 2604, 1094, 156});
  f.beside("БИК", &payer.BIK1, "s20", 2760, 1198);
  f.value(&payer.BIK2, "s20", {6604, 2771, 1200, 198});
  f.wrap(&payer.BANK, {833, 2813, 3542, 417});
  f.beside("Сч. №", &payer.COUNT2, "s30", 3073, 2500);
  f.small("Банк плательщика", {844, 3184, 1438, 156});

  // The recipient's side.
  f.wrap(&recipient.BANK, {833, 3385, 3542, 417});
  f.beside("БИК", &recipient.BIK1, "s20", 3385, 1146);
  f.value(&recipient.BIK2, "s20", {6510, 3385, 1300, 208});
  f.beside("Сч. №", &recipient.COUNT2, "s30", 3646, 2448);
  f.small("Банк получателя", {844, 3768, 1521, 156});
  f.numbers(recipient, 3933);
  f.beside("Сч. №", &recipient.COUNT1, "s30", 4063, 2448);
  f.wrap(&recipient.PAY, {833, 4167, 3542, 760});
  f.small("Вид оп.", {4792, 4551, 469, 156});
  f.caption("01", {5365, 4540, 677, 170});
  f.small("Срок плат.", {6146, 4551, 729, 156});
  f.value(&order.SR1, PaymentTermPicture(set.FORMATDATE), {6979, 4531, 833, 190});
  f.small("Наз. пл.", {4792, 4745, 469, 156});
  f.small("Очер. плат.", {6146, 4745, 677, 156});
  f.value(&order.QU1, "n2b", {6979, 4725, 573, 190});
  f.small("Получатель", {844, 4940, 917, 156});
  f.small("Код", {4792, 4940, 469, 156});
  f.value(&order.CODPLAT, "s20", {5365, 4920, 729, 190});
  f.small("Рез. поле", {6146, 4940, 729, 156});

  // The seven tax indicators in their cells.
  const Mil cells[] = {781, 2552, 3750, 4140, 5129, 6510, 7500, 7885};
  for (size_t i = 0; i < t.indicators.size(); ++i)
    band.field(&t.indicators[i], "s40", {cells[i] + 10, 5117, cells[i + 1] - cells[i] - 20, 170},
               {.font = FormFont(kIndicatorPoints), .align = Align::Center, .minPoints = 6});
  f.wrap(&order.NP, {833, 5345, 6719, 938});
  f.small("Назначение платежа", {833, 6302, 1240, 156});
  f.caption("Подписи", {2760, 6563, 2396, 208}, Align::Center);
  f.caption("Отметки банка", {6250, 6563, 1615, 208}, Align::Center);
  f.value(&t.stamp, "s20", {781, 7083, 1719, 208}, Align::Center);
  f.value(&t.seal, "s40", {2448, 7448, 3073, 208}, Align::Center);

  // The rules, each as where it starts and how long it is.
  for (const Rect& r : std::initializer_list<Rect>{
           {781, 196, 1396},  {3125, 208, 1396},  {3698, 781, 1396}, {5521, 781, 1396},  {781, 1573, 7104},
           {781, 1761, 3938}, {4719, 2160, 3156}, {781, 2751, 4535}, {4719, 2979, 600},  {781, 3340, 7104},
           {4719, 3573, 600}, {781, 3934, 4535},  {781, 4122, 3938}, {4719, 4520, 3156}, {4719, 4715, 600},
           {6096, 4715, 802}, {4719, 4910, 600},  {6096, 4910, 802}, {781, 5107, 7104},  {781, 5295, 7104},
           {781, 6475, 7104}, {2760, 7063, 2396}, {2760, 7656, 2396}})
    f.across(r.x, r.y, r.width);
  for (const Rect& r : std::initializer_list<Rect>{{1574, 979, 594},
                                                   {2760, 1573, 188},
                                                   {4719, 1573, 3534},
                                                   {5313, 1573, 3534},
                                                   {2760, 3934, 188},
                                                   {6096, 4520, 587},
                                                   {6900, 4520, 587}})
    f.down(r.x, r.y, r.width);
  for (Mil x : {2552, 3750, 4140, 5129, 6510, 7500}) f.down(x, 5107, 188);

  TableFile& file = plat.file();
  plat.clear();
  order.NUMBER = request.number;
  file.setOrder(PLA::KEY_1);
  file.setRange(1);
  TableSource source(file);
  // Declined at the requisites' check, the order is not printed and not told of.
  bool read = false;
  const ReportSteps steps{.nothingPrinted = [&] {
    if (!read) TellNothingToPrint(kTitle, "платежное поручение не найдено");
  }};
  report.run(
      layout, source,
      [&](ReportEngine& e) {
        read = true;
        FetchParty(Clients2(), order.PAY);
        FetchParty(Clients(), order.POTREB);
        auto& kinds = Chem();
        if (order.CHEM_VID == 0 || FetchByNumber(kinds, order.CHEM_VID) != Status::Ok) kinds.clear();
        t = PaymentOrderFormTexts();
        layout.show(kind, order.NOCHEM == 0);
        if (!ConfirmRequisites(set.CHECKBANK, payer.NOMER, recipient.NOMER, t.indicators[0])) return false;
        for (int copy = 0; copy < std::max<int>(1, order.KE); ++copy) e.print(band);
        return true;
      },
      steps);
}

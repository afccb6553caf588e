#include "printing/cash_order_forms.h"

#include <optional>
#include <string>

#include "core/amount_in_words.h"
#include "core/calendar_words.h"
#include "core/load_setup.h"
#include "core/pay_amount.h"
#include "core/person_name.h"
#include "core/requisites_line.h"
#include "core/tables.h"
#include "documents/rules/payment_vat.h"
#include "platform/report/table_source.h"
#include "platform/runtime/value_text.h"
#include "printing/stock_form.h"
#include "shell/report_run.h"

using namespace report;

namespace {

constexpr int kExpense = 1, kReceipt = 2;
constexpr Mil kWidth = 7168;  // the page within its margins

using OrderValues = CashOrderTexts;

// One side of a unified form: captions, values, rules and the small notes
// under the rules, in mils within its band. The form is one band of a fixed
// drawing: a value that would outgrow its place takes smaller type, down to
// 6 points, then more lines within the place given to it, which holds the
// longest value its field can hold.
class FormPen {
 public:
  explicit FormPen(Band& band) : band_(band) {}

  int caption(std::string text, Rect r, int points = 8, bool bold = false, Align align = Align::Left) {
    return band_.text(std::move(text), r, {.font = font(points, bold), .align = align});
  }
  void value(Use use, std::string picture, Rect r, int points = 9, Align align = Align::Left) {
    band_.field(use, std::move(picture), r, {.font = font(points, false), .align = align, .minPoints = 6});
  }
  void wrap(std::string* text, Rect r, int points = 9, Align align = Align::Left) {
    band_.wrap(text, r, {.font = font(points, false), .align = align, .minPoints = 6});
  }
  // A line to write on, with its note under it.
  void rule(Mil x, Mil y, Mil width, std::string note = {}) {
    band_.line({x, y, width, 0});
    if (!note.empty()) caption(std::move(note), {x, y + 10, width, 110}, 6, false, Align::Center);
  }
  // A ruled cell with a centred caption or value.
  void cell(Rect r, std::string text, int points = 7) {
    band_.box(r);
    if (!text.empty())
      band_.wrapText(std::move(text), {r.x + 20, r.y + 15, r.width - 40, r.height - 30},
                     {.font = font(points, false), .align = Align::Center, .minPoints = 6});
  }
  void cellValue(Rect r, Use use, std::string picture, int points = 9) {
    band_.box(r);
    value(use, std::move(picture), {r.x + 30, r.y + 40, r.width - 60, r.height - 60}, points, Align::Center);
  }
  // A signature: its title, the lines for the signature and for its
  // transcript, the transcript given, on up to `nameHeight` above its rule.
  void signature(Mil x, Mil y, Mil width, std::string title, std::string* name, Mil titleWidth = 0,
                 Mil nameHeight = 190) {
    if (!titleWidth) titleWidth = width * 3 / 10;
    const Mil signWidth = (width - titleWidth) * 2 / 5, gap = 60, foot = y + nameHeight;
    caption(std::move(title), {x, foot - 190, titleWidth, 180});
    rule(x + titleWidth + gap, foot, signWidth, "подпись");
    const Mil nameX = x + titleWidth + signWidth + 2 * gap;
    wrap(name, {nameX, y, x + width - nameX, nameHeight - 10}, 8, Align::Center);
    rule(nameX, foot, x + width - nameX, "расшифровка подписи");
  }

 private:
  static Font font(int points, bool bold) { return {.name = "MS Sans Serif", .size = points, .bold = bold}; }
  Band& band_;
};

// The number of the document and the date it was drawn up, as the unified
// forms head them.
void numberAndDate(FormPen& pen, Mil x, Mil y, Long* number, Date* date, const char* numberPicture) {
  pen.cell({x, y, 900, 220}, "Номер документа", 6);
  pen.cell({x + 900, y, 900, 220}, "Дата составления", 6);
  pen.cellValue({x, y + 220, 900, 230}, number, numberPicture);
  pen.cellValue({x + 900, y + 220, 900, 230}, date, "d06.b");
}

// "Код", "Форма по ОКУД" and "по ОКПО" at the form's right top.
void codes(FormPen& pen, Mil right, Mil y, const char* form, std::string* okpo) {
  const Mil box = 800, x = right - box;
  pen.cell({x, y, box, 170}, "Код", 7);
  pen.caption("Форма по ОКУД", {x - 1300, y + 190, 1250, 180}, 7, false, Align::Right);
  pen.cell({x, y + 170, box, 210}, form, 8);
  pen.caption("по ОКПО", {x - 1300, y + 400, 1250, 180}, 7, false, Align::Right);
  pen.cellValue({x, y + 380, box, 210}, okpo, "s40", 8);
}

// The account table of the unified forms: the cash account's single column
// ("Дебет" of a receipt, "Кредит" of an expense, where the receipt prints
// "50") beside the group of the other side's codes, then the amount and the
// purpose code; the heads and one row of values.
void accounts(FormPen& pen, Mil y, OrderValues& v, bool receipt) {
  constexpr Mil single = 450, unit = 700, corr = 800, analytic = 800, sum = 1100, purpose = 800;
  constexpr Mil group = 180, head = 520, row = 240;
  const Mil cash = receipt ? 0 : unit + corr + analytic;  // the single column's place
  const Mil codes = receipt ? single : 0;
  static const std::string fifty = "50";
  pen.cell({cash, y, single, head}, receipt ? "Дебет" : "Кредит", 6);
  pen.cell({codes, y, unit + corr + analytic, group}, receipt ? "Кредит" : "Дебет", 6);
  pen.cell({codes, y + group, unit, head - group}, "код структурного подразделения", 6);
  pen.cell({codes + unit, y + group, corr, head - group}, "корреспондирующий счет, субсчет", 6);
  pen.cell({codes + unit + corr, y + group, analytic, head - group}, "код аналитического учета", 6);
  const Mil after = single + unit + corr + analytic;
  pen.cell({after, y, sum, head}, receipt ? "Сумма, руб. коп." : "Сумма, руб.-коп.", 6);
  pen.cell({after + sum, y, purpose, head}, "Код целевого назначения", 6);
  pen.cell({cash, y + head, single, row}, receipt ? fifty : std::string(), 8);
  pen.cell({codes, y + head, unit, row}, {});
  pen.cellValue({codes + unit, y + head, corr, row}, &v.account, "s40", 8);
  pen.cellValue({codes + unit + corr, y + head, analytic, row}, &v.analytic, "s40", 8);
  pen.cellValue({after, y + head, sum, row}, &v.amount, "s30", 8);
  pen.cellValue({after + sum, y + head, purpose, row}, &v.purpose, "s40", 8);
}

// KO-1: the order at the left, the receipt at the right of a cut line.
Band& receiptOrder(ReportLayout& layout, OrderValues& v, KassRecord& k, int* vatCaption) {
  auto& band = layout.detail(5800);
  FormPen pen(band);
  constexpr Mil order = 4650, cut = 4800, slip = 4900, slipWidth = kWidth - slip;
  pen.caption("Унифицированная форма № КО-1", {0, 0, order, 130}, 7, false, Align::Right);
  pen.caption("Утверждена постановлением Госкомстата России от 18.08.98 г. № 88", {0, 130, order, 120}, 6,
              false, Align::Right);
  codes(pen, order, 300, "0310001", &v.okpo);
  pen.caption("Организация:", {0, 920, 1000, 170});
  pen.wrap(&v.enterprise, {1050, 920, order - 1050, 400}, 7);
  pen.rule(1050, 1330, order - 1050);
  pen.caption("Структурное подразделение", {0, 1380, 2000, 170});
  pen.rule(2050, 1550, order - 2050);
  pen.caption("ПРИХОДНЫЙ КАССОВЫЙ ОРДЕР №", {0, 1860, 2700, 220}, 10, true);
  numberAndDate(pen, 2800, 1680, &k.NOMER, &k.DATEX, "n_6b");
  accounts(pen, 2230, v, true);
  pen.caption("Принято от", {0, 3080, 900, 200});
  pen.wrap(&v.person, {950, 3080, order - 950, 200});
  pen.wrap(&v.counterparty, {950, 3290, order - 950, 400}, 8);
  pen.rule(950, 3700, order - 950);
  pen.caption("Основание", {0, 3750, 900, 200});
  pen.wrap(&v.basis, {950, 3750, order - 950, 300}, 8);
  pen.caption("Сумма прописью", {0, 4080, 1300, 200});
  pen.wrap(&v.amountInWords, {1350, 4080, order - 1350, 380}, 8);
  pen.rule(1350, 4470, order - 1350);
  pen.caption("В том числе", {0, 4530, 900, 200});
  pen.value(&v.vat, "s80", {950, 4530, order - 950, 200}, 8);
  pen.caption("Приложение", {0, 4780, 900, 200});
  pen.wrap(&v.attachment, {950, 4780, order - 950, 300}, 8);
  pen.signature(0, 5130, order, "Главный бухгалтер", &v.chiefAccountant);
  pen.signature(0, 5480, order, "Получил кассир", &v.cashier);

  // The cut line and the receipt.
  band.line({cut, 0, 0, 5800});
  pen.wrap(&v.enterprise, {slip, 0, slipWidth, 620}, 7);
  pen.rule(slip, 640, slipWidth, "организация");
  pen.caption("КВИТАНЦИЯ", {slip, 800, slipWidth, 220}, 10, true, Align::Center);
  pen.caption("к приходному КО №", {slip, 1060, 1400, 200}, 8);
  pen.value(&k.NOMER, "n_6b", {slip + 1450, 1060, slipWidth - 1450, 200}, 9);
  pen.value(&v.fromDateInWords, "s60", {slip, 1280, slipWidth, 200}, 8);
  pen.caption("Принято от", {slip, 1510, 900, 200}, 8);
  pen.value(&v.counterpartyInn, "s60", {slip + 950, 1510, slipWidth - 950, 200}, 8);
  pen.wrap(&v.counterparty, {slip, 1710, slipWidth, 500}, 7);
  pen.wrap(&v.person, {slip, 2220, slipWidth, 200}, 8);
  pen.rule(slip, 2430, slipWidth);
  pen.caption("Основание", {slip, 2480, slipWidth, 200}, 8);
  pen.wrap(&v.basis, {slip, 2680, slipWidth, 450}, 7);
  pen.caption("Сумма", {slip, 3190, 600, 200}, 8);
  pen.value(&v.amount, "s30", {slip + 650, 3190, slipWidth - 650, 200}, 9);
  pen.rule(slip + 650, 3400, slipWidth - 650, "цифрами");
  pen.wrap(&v.amountInWords, {slip, 3560, slipWidth, 450}, 8);
  pen.rule(slip, 4020, slipWidth, "прописью");
  *vatCaption = pen.caption("В том числе", {slip, 4170, 900, 200}, 8);
  pen.value(&v.vat, "s80", {slip, 4370, slipWidth, 200}, 8);
  pen.value(&v.dateInWords, "s60", {slip, 4600, slipWidth, 200}, 8);
  pen.caption("М. П.", {slip, 4820, 500, 180}, 7);
  pen.caption("(штампа)", {slip + 550, 4820, 800, 180}, 7);
  pen.signature(slip, 4990, slipWidth, "Гл. бухгалтер", &v.chiefAccountant, 650, 290);
  pen.signature(slip, 5440, slipWidth, "Кассир", &v.cashier, 650, 290);
  return band;
}

// KO-2 across the page.
Band& expenseOrder(ReportLayout& layout, OrderValues& v, KassRecord& k) {
  auto& band = layout.detail(6900);
  FormPen pen(band);
  pen.caption("Унифицированная форма № КО-2", {0, 0, kWidth, 130}, 7, false, Align::Right);
  pen.caption("Утверждена постановлением Госкомстата", {0, 130, kWidth, 120}, 6, false, Align::Right);
  pen.caption("России от 18.08.98 г. № 88", {0, 250, kWidth, 120}, 6, false, Align::Right);
  codes(pen, kWidth, 420, "0310002", &v.okpo);
  pen.wrap(&v.enterprise, {0, 520, kWidth - 2400, 420}, 8);
  pen.rule(0, 950, kWidth - 1000, "организация");
  pen.rule(0, 1250, kWidth - 1000, "структурное подразделение");
  pen.caption("РАСХОДНЫЙ КАССОВЫЙ ОРДЕР №", {0, 1600, 3200, 220}, 10, true);
  numberAndDate(pen, 3300, 1470, &k.NOMER, &k.DATEX, "n_5b");
  accounts(pen, 2100, v, false);
  pen.caption("Выдать", {0, 2950, 900, 200});
  pen.wrap(&v.person, {950, 2950, kWidth - 950, 200});
  pen.rule(950, 3150, kWidth - 950);
  pen.wrap(&v.counterparty, {950, 3200, kWidth - 950, 300}, 8);
  pen.caption("Основание", {0, 3550, 900, 200});
  pen.wrap(&v.basis, {950, 3550, kWidth - 950, 400}, 8);
  pen.rule(950, 3960, kWidth - 950);
  pen.caption("Сумма", {0, 4050, 900, 200});
  pen.wrap(&v.amountInWords, {950, 4050, kWidth - 950, 380}, 8);
  pen.rule(950, 4440, kWidth - 950, "(сумма прописью)");
  pen.caption("Приложение", {0, 4600, 900, 200});
  pen.wrap(&v.attachment, {950, 4600, kWidth - 950, 200}, 8);
  pen.rule(950, 4800, kWidth - 950);
  pen.caption("Руководитель организации", {0, 4900, 2000, 200});
  pen.rule(2050, 5090, 1400, "должность");
  pen.rule(3550, 5090, 1200, "подпись");
  pen.wrap(&v.head, {4850, 4900, kWidth - 4850, 180}, 8, Align::Center);
  pen.rule(4850, 5090, kWidth - 4850, "расшифровка подписи");
  pen.signature(0, 5250, kWidth, "Главный бухгалтер", &v.chiefAccountant);
  pen.caption("Получил", {0, 5560, 900, 200});
  pen.rule(950, 5750, kWidth - 950, "(сумма прописью)");
  // The day it was received, to be written in: «  » ______ 20  г.
  pen.caption("<<", {0, 5930, 200, 180}, 8);
  pen.rule(200, 6100, 300);
  pen.caption(">>", {520, 5930, 200, 180}, 8);
  pen.rule(750, 6100, 1200);
  pen.caption("20", {1980, 5930, 300, 180}, 8);
  pen.rule(2300, 6100, 250);
  pen.caption("г.", {2580, 5930, 200, 180}, 8);
  pen.caption("Подпись", {3000, 5930, 700, 180}, 8);
  pen.rule(3750, 6100, 1200);
  pen.wrap(&v.personName, {5000, 5930, kWidth - 5000, 160}, 8, Align::Center);
  // "По" heads the identity document's line on the unified form.
  pen.caption("По", {0, 6180, 300, 170}, 8);
  pen.wrap(&v.passport, {350, 6180, kWidth - 350, 160}, 7);
  pen.rule(350, 6350, kWidth - 350,
           "наименование, номер, дата и место выдачи документа, удостоверяющего личность получателя");
  pen.signature(0, 6540, kWidth, "Выдал кассир", &v.cashier);
  return band;
}

// One form's run: the orders of `direction` by their number, or every one
// of the stock document given.
void runForm(const PrintedFormRequest& request, int direction) {
  const Long number = request.number;
  const Long document = request.document;
  const Byte copies = request.copies;
  const bool receipt = direction == kReceipt;
  const std::string title = receipt ? "Приходный кассовый ордер" : "Расходный кассовый ордер";
  ReportRun report({.title = title,
                    .procedure = receipt ? "Report_KIn" : "Report_KOut",
                    .copies = copies,
                    .hiddenFor = std::chrono::seconds(10)});
  if (report.cancelled()) return;

  auto& kass = Kass();
  RelationsOpen kassOpen(kass.relations());
  TableOpen clientsOpen(Clients()), ownOpen(Clients2()), personsOpen(Liza()), setUpOpen(SetUp());
  LoadSetUp();

  OrderValues v;
  ReportLayout layout({.paper = kA4,
                       .left = 600,
                       .top = 500,
                       .right = 500,
                       .bottom = 500,
                       .font = {.name = "MS Sans Serif", .size = 8}});
  int vatCaption = 0;
  Band& page = receipt ? receiptOrder(layout, v, kass.rec, &vatCaption) : expenseOrder(layout, v, kass.rec);

  TableFile& file = kass.file();
  kass.clear();
  if (document != 0) {
    kass.rec.SHET = document;
    file.setOrder(KAS::BY_SHET);
  } else {
    kass.rec.NUMBER = number;
    file.setOrder(KAS::BY_NUMBER);
  }
  file.setRange(1);
  TableSource source(file, [&] { return kass.rec.ACTIONX == direction; });
  report.run(layout, source,
             [&](ReportEngine& e) {
               v = CashOrderFormTexts(receipt);
               if (vatCaption) layout.show(vatCaption, !Decimal(kass.rec.SUMMANDS).isZero());
               e.print(page);
               return true;
             },
             {.nothingPrinted = [&] {
               // A print set names only orders that are there; a list's order
               // may be gone since it was shown.
               if (copies == 0) TellNothingToPrint(title, "кассовый ордер не найден");
             }});
}

}  // namespace

CashOrderTexts CashOrderFormTexts(bool receipt) {
  CashOrderTexts v;
  const KassRecord& k = Kass().rec;
  const SetUpRecord& set = SetUp().rec;
  FetchParty(Clients(), k.POTREB);
  FetchParty(Clients2(), k.PAY);
  const ClientsRecord& party = Clients().rec;
  const ClientsRecord& enterprise = Clients2().rec;

  auto name = [](Long person) { return PersonNameByNumber(person, 1, 1).str(); };
  v.okpo = enterprise.OKPO.str();
  v.chiefAccountant = name(k.L_GB);
  v.cashier = name(k.L_KA);
  v.basis = k.OSNOVA_1.str();
  v.attachment = k.PRIL_1.str();
  v.account = k.KS.str();
  v.analytic = k.SHIFRAN.str();
  v.purpose = k.SHIFRZN.str();
  v.amount = FormatPayAmount(k.SUMMA, set.FORMATS);
  Decimal words = k.SUMMA;
  AmountInWords(words, v.amountInWords, 250);
  if (receipt) {
    v.person = PersonNameByNumber(k.LIZ, 3, 1).str();
    v.dateInWords = DateInWords(k.DATEX);
    v.fromDateInWords = "от " + v.dateInWords;
    v.counterpartyInn = party.INN.str().empty() ? "" : "ИНН " + party.INN.str();
    v.enterprise =
        (enterprise.INN.str().empty() ? "" : "ИНН " + enterprise.INN.str() + " ") + enterprise.PAY.str();
    v.counterparty = party.PAY.str();
    const Decimal vat = k.SUMMANDS;
    // An order paying a stock document is at that document's rate, and at
    // none when the document's VAT is at two.
    // Lines that could not be read (told) print the stored VAT without a rate.
    std::optional<Decimal> rate(set.NDS);
    if (k.SHET != 0) {
      const std::optional<DocumentVat> lines = ReadDocumentVat(k.SHET);
      rate = lines ? lines->soleRate() : std::nullopt;
    }
    const std::string amount = DisplayFormat("n_15.2~ руб.~b", ValueKind::Number).text(vat.rounded(2));
    v.vat = vat.isZero() ? "НДС не облагается"
            : rate ? "НДС  " + DisplayFormat("n_7.0~ %~b", ValueKind::Number).text(*rate) + " : " + amount
                   : "НДС : " + amount;
  } else {
    v.head = name(k.CHIF);
    v.personName = name(k.LIZ);
    // The buffer holds the person just read: the name to pay to, and the
    // identity document, without reading again.
    v.person = PersonNameByNumber(k.LIZ, 2, 0).str();
    v.passport = Liza().rec.PASPORT.str();
    v.counterparty = ClientRequisitesLine(party, 2);
    v.enterprise = Client2RequisitesLine(enterprise, 2);
  }
  return v;
}

void Report_KIn(const PrintedFormRequest& request) { runForm(request, kReceipt); }
void Report_KOut(const PrintedFormRequest& request) { runForm(request, kExpense); }

void PrintCashOrder(Byte kind, Long& order, Long document, Byte copies) {
  if (kind != kExpense && kind != kReceipt) return;
  StartPrintedForm(kind == kExpense ? Report_KOut : Report_KIn,
                   {.number = order, .copies = copies, .document = document});
}

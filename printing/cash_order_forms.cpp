#include "printing/cash_order_forms.h"

#include <string>

#include "core/amount_in_words.h"
#include "core/calendar_words.h"
#include "core/load_setup.h"
#include "core/pay_amount.h"
#include "core/person_name.h"
#include "core/requisites_line.h"
#include "core/tables.h"
#include "platform/runtime/value_text.h"
#include "printing/stock_form.h"
#include "shell/report_run.h"

using namespace report;

namespace {

constexpr int kExpense = 1, kReceipt = 2;
constexpr Mil kWidth = 7168;  // the page within its margins

using OrderValues = CashOrderTexts;

// One side of a unified form: captions, values, rules and the small notes
// under the rules, in mils within its band.
class FormPen {
 public:
  explicit FormPen(Band& band) : band_(band) {}

  int caption(std::string text, Rect r, int points = 8, bool bold = false, Align align = Align::Left) {
    return band_.text(std::move(text), r, {.font = font(points, bold), .align = align});
  }
  void value(Use use, std::string picture, Rect r, int points = 9, Align align = Align::Left) {
    band_.field(use, std::move(picture), r, {.font = font(points, false), .align = align});
  }
  void wrap(std::string* text, Rect r, int points = 9) { band_.wrap(text, r, {.font = font(points, false)}); }
  // A line to write on, with its note under it.
  void rule(Mil x, Mil y, Mil width, std::string note = {}) {
    band_.line({x, y, width, 0});
    if (!note.empty()) caption(std::move(note), {x, y + 10, width, 110}, 6, false, Align::Center);
  }
  // A ruled cell with a centred caption or value.
  void cell(Rect r, std::string text, int points = 7) {
    band_.box(r);
    if (!text.empty()) band_.wrapText(std::move(text), {r.x + 20, r.y + 15, r.width - 40, r.height - 30},
                                      {.font = font(points, false), .align = Align::Center});
  }
  void cellValue(Rect r, Use use, std::string picture, int points = 9) {
    band_.box(r);
    value(use, std::move(picture), {r.x + 30, r.y + 40, r.width - 60, r.height - 60}, points, Align::Center);
  }
  // A signature: its title, the lines for the signature and for its
  // transcript, the transcript given.
  void signature(Mil x, Mil y, Mil width, std::string title, std::string* name, Mil titleWidth = 0) {
    if (!titleWidth) titleWidth = width * 3 / 10;
    const Mil signWidth = (width - titleWidth) * 2 / 5, gap = 60;
    caption(std::move(title), {x, y, titleWidth, 200});
    rule(x + titleWidth + gap, y + 190, signWidth, "подпись");
    const Mil nameX = x + titleWidth + signWidth + 2 * gap;
    value(name, "s40", {nameX, y, x + width - nameX, 190}, 8, Align::Center);
    rule(nameX, y + 190, x + width - nameX, "расшифровка подписи");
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
  auto& band = layout.detail(5400);
  FormPen pen(band);
  constexpr Mil order = 4650, cut = 4800, slip = 4900, slipWidth = kWidth - slip;
  pen.caption("Унифицированная форма № КО-1", {0, 0, order, 130}, 7, false, Align::Right);
  pen.caption("Утверждена постановлением Госкомстата России от 18.08.98 г. № 88", {0, 130, order, 120}, 6,
              false, Align::Right);
  codes(pen, order, 300, "0310001", &v.okpo);
  pen.wrap(&v.enterprise, {0, 430, order - 2200, 300}, 8);
  pen.rule(0, 740, order - 1000, "организация");
  pen.rule(0, 1020, order - 1000, "структурное подразделение");
  pen.caption("ПРИХОДНЫЙ КАССОВЫЙ ОРДЕР", {0, 1330, 2700, 220}, 10, true);
  numberAndDate(pen, 2800, 1200, &k.NOMER, &k.DATEX, "n_6b");
  accounts(pen, 1800, v, true);
  pen.caption("Принято от", {0, 2600, 900, 200});
  pen.value(&v.person, "s40", {950, 2600, order - 950, 200});
  pen.wrap(&v.counterparty, {950, 2800, order - 950, 200}, 8);
  pen.rule(950, 3000, order - 950);
  pen.caption("Основание:", {0, 3100, 900, 200});
  pen.wrap(&v.basis, {950, 3100, order - 950, 400}, 8);
  pen.caption("Сумма", {0, 3550, 900, 200});
  pen.wrap(&v.amountInWords, {950, 3550, order - 950, 380}, 8);
  pen.rule(950, 3940, order - 950, "прописью");
  pen.caption("В том числе", {0, 4100, 900, 200});
  pen.value(&v.vat, "s80", {950, 4100, order - 950, 200}, 8);
  pen.caption("Приложение", {0, 4350, 900, 200});
  pen.wrap(&v.attachment, {950, 4350, order - 950, 200}, 8);
  pen.signature(0, 4700, order, "Главный бухгалтер", &v.chiefAccountant);
  pen.signature(0, 5050, order, "Получил кассир", &v.cashier);

  // The cut line and the receipt.
  band.line({cut, 0, 0, 5350});
  pen.wrap(&v.enterprise, {slip, 0, slipWidth, 480}, 7);
  pen.rule(slip, 500, slipWidth, "организация");
  pen.caption("КВИТАНЦИЯ", {slip, 700, slipWidth, 220}, 10, true, Align::Center);
  pen.caption("к приходному кассовому ордеру №", {slip, 950, slipWidth - 600, 200}, 8);
  pen.value(&k.NOMER, "n_6b", {kWidth - 600, 950, 600, 200}, 9, Align::Left);
  pen.value(&v.fromDateInWords, "s60", {slip, 1170, slipWidth, 200}, 8);
  pen.caption("Принято от", {slip, 1420, 900, 200}, 8);
  pen.value(&v.counterpartyInn, "s60", {slip + 950, 1420, slipWidth - 950, 200}, 8);
  pen.wrap(&v.counterparty, {slip, 1620, slipWidth, 300}, 8);
  pen.value(&v.person, "s40", {slip, 1930, slipWidth, 200}, 8);
  pen.rule(slip, 2130, slipWidth);
  pen.caption("Основание:", {slip, 2200, slipWidth, 200}, 8);
  pen.wrap(&v.basis, {slip, 2400, slipWidth, 400}, 8);
  pen.caption("Сумма", {slip, 2850, 600, 200}, 8);
  pen.value(&v.amount, "s30", {slip + 650, 2850, slipWidth - 650, 200}, 9);
  pen.rule(slip + 650, 3050, slipWidth - 650, "цифрами");
  pen.wrap(&v.amountInWords, {slip, 3200, slipWidth, 500}, 8);
  pen.rule(slip, 3710, slipWidth, "прописью");
  *vatCaption = pen.caption("В том числе", {slip, 3870, 900, 200}, 8);
  pen.value(&v.vat, "s80", {slip, 4070, slipWidth, 200}, 8);
  pen.value(&v.dateInWords, "s60", {slip, 4300, slipWidth, 200}, 8);
  pen.caption("М. П. (штампа)", {slip, 4520, slipWidth, 180}, 7);
  pen.signature(slip, 4750, slipWidth, "Гл. бухгалтер", &v.chiefAccountant, 650);
  pen.signature(slip, 5100, slipWidth, "Кассир", &v.cashier, 650);
  return band;
}

// KO-2 across the page.
Band& expenseOrder(ReportLayout& layout, OrderValues& v, KassRecord& k) {
  auto& band = layout.detail(6300);
  FormPen pen(band);
  pen.caption("Унифицированная форма № КО-2", {0, 0, kWidth, 130}, 7, false, Align::Right);
  pen.caption("Утверждена постановлением Госкомстата", {0, 130, kWidth, 120}, 6, false, Align::Right);
  pen.caption("России от 18.08.98 г. № 88", {0, 250, kWidth, 120}, 6, false, Align::Right);
  codes(pen, kWidth, 420, "0310002", &v.okpo);
  pen.wrap(&v.enterprise, {0, 520, kWidth - 2400, 420}, 8);
  pen.rule(0, 950, kWidth - 1000, "организация");
  pen.rule(0, 1250, kWidth - 1000, "структурное подразделение");
  pen.caption("РАСХОДНЫЙ КАССОВЫЙ ОРДЕР", {0, 1600, 3000, 220}, 10, true);
  numberAndDate(pen, 3300, 1470, &k.NOMER, &k.DATEX, "n_5b");
  accounts(pen, 2100, v, false);
  pen.caption("Выдать", {0, 2950, 900, 200});
  pen.value(&v.person, "s40", {950, 2950, kWidth - 950, 200});
  pen.rule(950, 3150, kWidth - 950);
  pen.wrap(&v.counterparty, {950, 3200, kWidth - 950, 300}, 8);
  pen.caption("Основание:", {0, 3550, 900, 200});
  pen.wrap(&v.basis, {950, 3550, kWidth - 950, 400}, 8);
  pen.rule(950, 3960, kWidth - 950);
  pen.caption("Сумма", {0, 4050, 900, 200});
  pen.wrap(&v.amountInWords, {950, 4050, kWidth - 950, 380}, 8);
  pen.rule(950, 4440, kWidth - 950, "сумма прописью");
  pen.caption("Приложение", {0, 4600, 900, 200});
  pen.wrap(&v.attachment, {950, 4600, kWidth - 950, 200}, 8);
  pen.rule(950, 4800, kWidth - 950);
  pen.caption("Руководитель организации", {0, 4900, 2000, 200});
  pen.rule(2050, 5090, 1400, "должность");
  pen.rule(3550, 5090, 1200, "подпись");
  pen.value(&v.head, "s40", {4850, 4900, kWidth - 4850, 190}, 8, Align::Center);
  pen.rule(4850, 5090, kWidth - 4850, "расшифровка подписи");
  pen.signature(0, 5250, kWidth, "Главный бухгалтер", &v.chiefAccountant);
  pen.caption("Получил", {0, 5560, 900, 200});
  pen.rule(950, 5750, kWidth - 950, "сумма прописью");
  pen.caption("\"     \"  _______________  200    г.", {0, 5900, 2800, 200}, 8);
  pen.caption("Подпись", {3000, 5900, 700, 200}, 8);
  pen.rule(3750, 6090, 1200);
  pen.value(&v.personName, "s40", {5000, 5900, kWidth - 5000, 190}, 8, Align::Center);
  pen.caption("По", {0, 6130, 300, 170}, 8);
  pen.value(&v.passport, "s120", {350, 6100, kWidth - 350, 170}, 7);
  return band;
}

// One form's run: the orders of `direction` by their number, or every one
// of the stock document given.
void runForm(const ThreadParams& params, int direction) {
  const Long number = std::atol(params.p1.c_str());
  const Long document = std::atol(params.p2.c_str());
  const Byte copies = Byte(std::atoi(params.p3.c_str()));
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
  ReportLayout layout({.paper = kA4, .left = 600, .top = 500, .right = 500, .bottom = 500,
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
  FunctionSource source([&] {
    while (file.next() == Status::Ok)
      if (kass.rec.ACTIONX == direction) return true;
    return false;
  });
  report.run(layout, source, [&](ReportEngine& e) {
    v = CashOrderFormTexts(receipt);
    if (vatCaption) layout.show(vatCaption, !Decimal(kass.rec.SUMMANDS).isZero());
    e.print(page);
    return true;
  });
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
    v.enterprise = (enterprise.INN.str().empty() ? "" : "ИНН " + enterprise.INN.str() + " ") + enterprise.PAY.str();
    v.counterparty = party.PAY.str();
    const Decimal vat = k.SUMMANDS;
    v.vat = vat.isZero() ? "НДС не облагается"
                         : "НДС  " + DisplayFormat("n_7.0~ %~b", ValueKind::Number).text(Decimal(set.NDS)) + " : " +
                               DisplayFormat("n_15.2~ руб.~b", ValueKind::Number).text(vat.rounded(2));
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

void Report_KIn(const ThreadParams& params) { runForm(params, kReceipt); }
void Report_KOut(const ThreadParams& params) { runForm(params, kExpense); }

void PrintCashOrder(Byte kind, Long& order, Long document, Byte copies) {
  if (kind != kExpense && kind != kReceipt) return;
  std::string linked = std::to_string(document);
  linked.resize(10, ' ');
  startThread(kind == kExpense ? Report_KOut : Report_KIn, kProcedureStack, std::to_string(order), linked,
              std::to_string(copies));
}

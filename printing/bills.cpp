#include "printing/bills.h"

#include "core/amount_in_words.h"
#include "core/person_name.h"
#include "core/requisites_line.h"
#include "core/tables.h"
#include "platform/runtime/value_text.h"
#include "printing/stock_form.h"

using namespace report;

namespace {

constexpr Mil kWidth = 7700;

const FormTable kTable({{400, {"№"}},
                        {3900, {"Наименование товара или услуги"}},
                        {800, {"Кол-во"}},
                        {450, {"Ед."}},
                        {1000, {"Цена"}},
                        {1150, {"Сумма"}}},
                       FormFont(8, true));

void billForm(const PrintedFormRequest& request, bool actualAddress) {
  StockForm form(request, {.title = actualAddress ? "Счет (фактический адрес)" : "Счет (юридический адрес)",
                           .shortTitle = "Счет на оплату",
                           .procedure = actualAddress ? "Report_Shet2" : "Report_Shet"});
  if (form.cancelled()) return;
  const ShetRecord& doc = Shet().rec;
  const SpisokRecord& line = Spisok().rec;
  const ClientsRecord& supplier = Clients2().rec;
  const SetUpRecord& set = SetUp().rec;

  std::string payer, address, phones;
  if (form.documentFound()) {
    const StockFormParties found = form.fetchParties();
    if (found.buyer) payer = ClientRequisitesLine(Clients().rec, 8);
    if (found.seller) {
      if (actualAddress) {
        address = supplier.FADRESS.str();
        phones = JoinContacts("", {{"тел.: ", supplier.PHONE_1.str()},
                                   {", факс: ", supplier.PHONE_2.str()},
                                   {", e-mail: ", supplier.EMAIL_1.str()}});
      } else {
        address = JoinContacts(supplier.ADRESS.str(),
                               {{", тел.: ", supplier.PHONE_1.str()}, {", факс: ", supplier.PHONE_2.str()}});
      }
    }
  }
  const std::string number = doc.NOMER ? FormText("n_10b", doc.NOMER) : "_______";
  const std::string date = FormText("d06.b", doc.DATEX);
  std::string title = "СЧЕТ №  " + number + "  от  " + date + " г.";
  form.setJobName("Счет  № " + (doc.NOMER ? number : std::string()) + " от " + date + " г.");
  std::string sheetOf = SheetsDocument("Счет", doc.NOMER, doc.DATEX);
  const bool withVat = set.PRINTNDS == 1;
  std::array<std::string, 3> labels = TotalLabels();
  std::string total = "Позиций: " + FormText("n_6b", doc.CALCREC) + " на сумму: " +
                      DisplayFormat("n_20.2~ руб.~b", ValueKind::Number).text(Decimal(doc.S1));
  std::string inWords;
  Decimal s1 = doc.S1;
  AmountInWords(s1, inWords, 255);
  std::string head = PersonNameByNumber(doc.L0, 1, 1).str();
  std::string accountant = PersonNameByNumber(doc.L1, 1, 1).str();
  Decimal price = 0, sum = 0;

  ReportLayout layout({.paper = kA4,
                       .left = 220,
                       .top = 300,
                       .right = 300,
                       .bottom = 300,
                       .font = {.name = "MS Sans Serif", .size = 10}});
  // The heading flows: the supplier's name and bank and the payer's
  // requisites take the lines they need and push what follows them down.
  Band& heading = layout.heading(0);
  layout.flow(heading.id());
  const char* notices[] = {
      "Внимание ! Оплата данного счета означает согласие с условиями поставки товаров или оказания услуг.",
      "Уведомление об оплате обязательно, в противном случае не гарантируется наличие товара на складе.",
      "Товар отпускается (оказание услуг производится) по факту прихода денег на р/с, при наличии "
      "доверенности и "
      "паспорта."};
  for (int i = 0; i < 3; ++i)
    heading.wrapText(notices[i], {0, Mil(i) * 140, kWidth, 130}, {.font = FormFont(7)});
  heading.wrap(&Shet().rec.DOPOLN, {0, 440, kWidth, 130}, {.font = FormFont(7)});
  // The sample of the payment order: the receiver, then its bank, the
  // accounts at the right.
  heading.text("Образец заполнения платежного поручения", {0, 680, kWidth, 180}, {.font = FormFont(8, true)});
  constexpr Mil top = 880, split = 1500, bottom = 2000, codes = 4900, values = 5600;
  heading.box({0, top, kWidth, bottom - top});
  heading.line({0, top + 200, codes, 0});
  heading.line({0, split, kWidth, 0});
  heading.line({2450, top, 0, 200});
  heading.line({codes, top, 0, bottom - top});
  heading.line({values, top, 0, bottom - top});
  heading.line({codes, split + 200, kWidth - codes, 0});
  heading.text("ИНН", {40, top + 30, 300, 150}, {.font = FormFont(8)});
  heading.field(&Clients2().rec.INN, "s30", {350, top + 30, 2050, 150}, {.font = FormFont(8)});
  heading.text("КПП", {2490, top + 30, 300, 150}, {.font = FormFont(8)});
  heading.field(&Clients2().rec.KPP, "s30", {2800, top + 30, 2050, 150}, {.font = FormFont(8)});
  heading.wrap(&Clients2().rec.PAY, {40, top + 230, codes - 80, 200}, {.font = FormFont(8)});
  heading.text("Получатель", {40, split - 170, 1500, 150}, {.font = FormFont(7)});
  heading.text("Сч. №", {codes + 40, top + 30, values - codes - 80, 150}, {.font = FormFont(8)});
  heading.field(&Clients2().rec.COUNT1, "s30", {values + 40, top + 30, kWidth - values - 80, 150},
                {.font = FormFont(8)});
  heading.wrap(&Clients2().rec.BANK, {40, split + 30, codes - 80, 300}, {.font = FormFont(8)});
  heading.text("Банк получателя", {40, bottom - 170, 1500, 150}, {.font = FormFont(7)});
  heading.text("БИК", {codes + 40, split + 30, values - codes - 80, 150}, {.font = FormFont(8)});
  heading.field(&Clients2().rec.BIK1, "s20", {values + 40, split + 30, kWidth - values - 80, 150},
                {.font = FormFont(8)});
  heading.text("Сч. №", {codes + 40, split + 230, values - codes - 80, 150}, {.font = FormFont(8)});
  heading.field(&Clients2().rec.COUNT2, "s30", {values + 40, split + 230, kWidth - values - 80, 150},
                {.font = FormFont(8)});

  heading.field(&title, "s80", {0, 2130, kWidth, 300},
                {.font = FormFont(14, true), .align = Align::Center, .minPoints = 10});
  heading.text("Поставщик:", {0, 2550, 1100, 180}, {.font = FormFont(9)});
  heading.wrap(&Clients2().rec.PAY, {1150, 2550, kWidth - 1150, 180}, {.font = FormFont(9, true)});
  heading.wrap(&address, {1150, 2760, kWidth - 1150, 180}, {.font = FormFont(8)});
  if (actualAddress) heading.wrap(&phones, {1150, 2960, kWidth - 1150, 160}, {.font = FormFont(8)});
  heading.text("Плательщик:", {0, 3170, 1100, 180}, {.font = FormFont(9)});
  heading.wrap(&payer, {1150, 3170, kWidth - 1150, 300}, {.font = FormFont(9)});
  layout.setBandHeight(heading.id(), kTable.heading(heading, 3560, 260, false));

  Band& lines = layout.detail(0);
  kTable.cell(lines, 0, &Spisok().rec.NPP, "n_5b", Align::Center);
  const int name = kTable.wrapCell(lines, 1, &Spisok().rec.NAME);
  kTable.cell(lines, 2, &Spisok().rec.KOLVO, StockQuantityPicture(), Align::Right);
  kTable.cell(lines, 3, &Spisok().rec.EDINIZA, "s3", Align::Center);
  kTable.cell(lines, 4, &price, StockPricePicture(), Align::Right);
  // As wide as a line's sum holds (13 figures before the point, in groups):
  // a narrower picture prints a row of '#' where the amount should be.
  kTable.cell(lines, 5, &sum, "n-21.2b", Align::Right);
  LineGrid grid(layout, lines, name, kTable.rules(lines, 0), lines.line({0, 0, kWidth, 0}));

  Band& closing = layout.closing(1500);
  layout.flow(closing.id());
  const Mil sumX = kTable.x(5);
  closing.wrap(&total, {0, 60, 4200, 170}, {.font = FormFont(8)});
  const Use totals[] = {&sum, &Spisok().rec.SUM_NDS, &Spisok().rec.VSEGONDS};
  for (int i = 0; i < 3; ++i) {
    const Mil y = 60 + Mil(i) * 200;
    closing.field(&labels[i], "s40", {4300, y, sumX - 4300 - 40, 170},
                  {.font = FormFont(8, true), .align = Align::Right, .minPoints = 6});
    kTable.total(closing, 5, report::sum(totals[i]), "n-21.2b", y);
  }
  closing.wrap(&inWords, {0, 700, kWidth, 200}, {.font = FormFont(9, true)});
  closing.text("Руководитель", {0, 1200, 1100, 180}, {.font = FormFont(9)});
  closing.line({1150, 1380, 1000, 0});
  WholeName(closing, &head, {2200, 1200, 1650, 180});
  closing.text("Главный бухгалтер", {3950, 1200, 1500, 180}, {.font = FormFont(9)});
  closing.line({5450, 1380, 700, 0});
  WholeName(closing, &accountant, {6200, 1200, kWidth - 6200, 180});
  kTable.continueOnEveryPage(layout, 260, false);
  NameLaterPages(layout, &sheetOf, kWidth);

  form.run(layout, lines,
           {.line =
                [&] {
                  price = withVat ? Decimal(line.PRICE) : Decimal(line.PR_WO);
                  sum = withVat ? Decimal(line.SUMMA) : Decimal(line.SUMMA_WO);
                  grid.fit();
                },
            .mailSubject = title});
}

}  // namespace

void Report_Shet(const PrintedFormRequest& request) { billForm(request, false); }
void Report_Shet2(const PrintedFormRequest& request) { billForm(request, true); }

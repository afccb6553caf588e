#include "printing/waybills.h"

#include "core/amount_in_words.h"
#include "core/fetch_by_number.h"
#include "core/person_name.h"
#include "core/requisites_line.h"
#include "core/tables.h"
#include "platform/runtime/codepage.h"
#include "printing/stock_form.h"

using namespace report;

namespace {

constexpr Mil kWidth = 7700;

PageSetup portraitPage() {
  return {.paper = kA4,
          .left = 220,
          .top = 300,
          .right = 300,
          .bottom = 300,
          .font = {.name = "MS Sans Serif", .size = 10}};
}

// "NAME №  12  от  15.03.2024 г."; a document without a number prints
// `blank` in its place.
std::string documentName(const char* name, const char* blank) {
  const ShetRecord& doc = Shet().rec;
  const std::string number = doc.NOMER_N ? FormText("n_10b", doc.NOMER_N) : blank;
  return std::string(name) + "  " + number + "  от  " + FormText("d06.b", doc.DATE_N) + " г.";
}
// "Накладная  № 12 от 15.03.2024 г.", as the job is named.
std::string jobName(const std::string& name) {
  const ShetRecord& doc = Shet().rec;
  return name + " № " + (doc.NOMER_N ? FormText("n_9b", doc.NOMER_N) : "") + " от " +
         FormText("d06.b", doc.DATE_N) + " г.";
}

// The issuer's address with its telephone and fax.
std::string issuerAddress(const char* fax) {
  const ClientsRecord& issuer = Clients2().rec;
  return JoinContacts(issuer.ADRESS.str(), {{", тел. ", issuer.PHONE_1.str()}, {fax, issuer.PHONE_2.str()}});
}

// The issuer's requisites, its address and the document's name at the top.
Mil issuerAndTitle(Band& heading, std::string* issuer, std::string* address, std::string* title,
                   int titlePoints) {
  heading.wrap(issuer, {0, 0, kWidth, 170}, {.font = FormFont(9, true)});
  heading.wrap(address, {0, 360, kWidth, 140}, {.font = FormFont(8)});
  heading.field(title, "s80", {0, 700, kWidth, 300},
                {.font = FormFont(titlePoints, true), .align = Align::Center, .minPoints = 10});
  return 1100;
}

// A caption with its value on a ruled line; a long value takes more lines.
void labelled(Band& band, Mil y, const char* label, Use value, Mil labelWidth = 1400) {
  band.text(label, {0, y, labelWidth, 170}, {.font = FormFont(9)});
  band.wrap(value, {labelWidth + 50, y, kWidth - labelWidth - 50, 170}, {.font = FormFont(9)});
  band.line({labelWidth + 50, y + 185, kWidth - labelWidth - 50, 0});
}

// A signature: the caption, the line to sign on, the name after it, whole.
int signature(Band& band, Mil x, Mil y, const char* caption, Use name, Mil width = 3700) {
  band.text(caption, {x, y, 1100, 170}, {.font = FormFont(9, true)});
  band.line({x + 1150, y + 185, 900, 0});
  if (!name.bound()) return 0;
  return WholeName(band, name, {x + 2100, y, width - 2100, 170});
}

const FormTable kPricedTable({{400, {"№"}},
                              {3700, {"Наименование и сорт товара"}},
                              {450, {"Ед."}},
                              {900, {"Кол-во"}},
                              {1050, {"Цена"}},
                              {1200, {"Сумма"}}});

// The line band of a priced table: the name wrapping, the rules closing
// round it.
struct PricedLines {
  Band& band;
  LineGrid grid;
};
PricedLines pricedLines(ReportLayout& layout, Use price, Use sum, bool dividedPrice) {
  Band& lines = layout.detail(0);
  SpisokRecord& l = Spisok().rec;
  kPricedTable.cell(lines, 0, &l.NPP, "n_5b", Align::Center);
  const int name = kPricedTable.wrapCell(lines, 1, &l.NAME);
  kPricedTable.cell(lines, 2, &l.EDINIZA, "s3", Align::Center);
  kPricedTable.cell(lines, 3, &l.KOLVO, StockQuantityPicture(), Align::Right);
  kPricedTable.cell(lines, 4, price, StockPricePicture(dividedPrice), Align::Right);
  kPricedTable.cell(lines, 5, sum, "n-_17.2b", Align::Right);
  return {lines, LineGrid(layout, lines, name, kPricedTable.rules(lines, 0), lines.line({0, 0, kWidth, 0}))};
}

}  // namespace

void Report_Nakl(const PrintedFormRequest& request) {
  const int variant = request.variant;
  const char* kind = variant == 1 ? "Накладная" : variant == 2 ? "Транспортная накладная" : "Товарный чек";
  StockForm form(request, {.title = kind, .shortTitle = "Товарный документ", .procedure = "Report_Nakl"});
  if (form.cancelled()) return;
  const ShetRecord& doc = Shet().rec;
  const SpisokRecord& line = Spisok().rec;
  const SetUpRecord& set = SetUp().rec;

  form.fetchParties();
  std::string issuer = Client2RequisitesLine(Clients2().rec, 2);
  std::string recipient = ClientRequisitesLine(Clients().rec, 2);
  std::string address = issuerAddress(", факс. ");
  // On a receipt the goods are released by the counterparty's person.
  std::string storekeeper = PersonNameByNumber(doc.L3, 1, 1).str(), counterpartyPerson = doc.L2S.str();
  const bool receipt = doc.ACTIONX == 2;
  // Every name prints whole, the counterparty's person too.
  std::string released = receipt ? counterpartyPerson : storekeeper;
  std::string received = receipt ? storekeeper : counterpartyPerson;
  const bool withVat = set.PRINTNDS == 1;
  std::array<std::string, 3> labels = TotalLabels();
  std::string inWords;
  Decimal total = doc.S1;
  AmountInWords(total, inWords, 255);
  std::string attorneyDate = doc.DOV_D ? FormText("d6b", doc.DOV_D) + " г." : "";
  const char* heading = variant == 1   ? "НАКЛАДНАЯ №"
                        : variant == 2 ? "ТРАНСПОРТНАЯ НАКЛАДНАЯ №"
                                       : "ТОВАРНЫЙ ЧЕК №";
  std::string title = documentName(heading, "_____");
  form.setJobName(jobName(variant == 1 ? "Накладная " : kind));
  std::string sheetOf = SheetsDocument(kind, doc.NOMER_N, doc.DATE_N);
  Decimal price = 0, sum = 0;

  ReportLayout layout(portraitPage());
  // The heading and the closing flow: the parties' requisites and the
  // names that take two lines push what follows them down.
  Band& head = layout.heading(0);
  layout.flow(head.id());
  Mil y = issuerAndTitle(head, &issuer, &address, &title, 14);
  labelled(head, y, "Получатель", &recipient);
  labelled(head, y + 250, "Через кого", &Shet().rec.CH_KOGO);
  head.text("Доверенность №", {0, y + 500, 1400, 170}, {.font = FormFont(9)});
  head.field(&Shet().rec.DOV_N, "n_10b", {1450, y + 500, 1100, 170}, {.font = FormFont(9)});
  head.text("от", {2600, y + 500, 300, 170}, {.font = FormFont(9)});
  head.field(&attorneyDate, "s20", {2950, y + 500, 1500, 170}, {.font = FormFont(9)});
  labelled(head, y + 750, "Основание", &Shet().rec.OSNOVA);
  layout.setBandHeight(head.id(), kPricedTable.heading(head, y + 1050, 260, false));

  PricedLines lines = pricedLines(layout, &price, &sum, false);

  Band& closing = layout.closing(1500);
  layout.flow(closing.id());
  const Use totals[] = {&sum, &Spisok().rec.SUM_NDS, &Spisok().rec.VSEGONDS};
  for (int i = 0; i < 3; ++i) {
    const Mil at = 60 + Mil(i) * 200;
    const int label = closing.field(&labels[i], "s40", {2500, at, kPricedTable.x(5) - 2550, 170},
                                    {.font = FormFont(9, true), .align = Align::Right, .minPoints = 6});
    const int value = kPricedTable.total(closing, 5, report::sum(totals[i]), "n-_17.2b", at, 9);
    // A total without its label is not printed.
    if (labels[i].empty())
      for (int c : {label, value}) layout.hide(c);
  }
  closing.text("Сумма прописью", {0, 720, 1400, 170}, {.font = FormFont(9)});
  closing.wrap(&inWords, {1450, 720, kWidth - 1450, 300}, {.font = FormFont(9)});
  signature(closing, 0, 1200, "ОТПУСТИЛ", &released, 3850);
  const int receivedName = signature(closing, 3900, 1200, "ПРИНЯЛ", &received, kWidth - 3900);
  // The storekeeper never printed: neither side shows that name.
  if (set.LNOPRINT != 0 && set.LNOPRINT == doc.L3) {
    if (receipt) layout.hide(receivedName);
    else released.clear();
  }

  kPricedTable.continueOnEveryPage(layout, 260, false);
  NameLaterPages(layout, &sheetOf, kWidth);
  form.run(layout, lines.band,
           {.line =
                [&] {
                  price = withVat ? Decimal(line.PRICE) : Decimal(line.PR_WO);
                  sum = withVat ? Decimal(line.SUMMA) : Decimal(line.SUMMA_WO);
                  lines.grid.fit();
                },
            .mailSubject = title});
}

void Report_Nakl2(const PrintedFormRequest& request) {
  StockForm form(
      request,
      {.title = "Накладная на отпуск", .shortTitle = "Накладная на отпуск", .procedure = "Report_Nakl2"});
  if (form.cancelled()) return;
  TableOpen goodsOpen(Tovar());
  const ShetRecord& doc = Shet().rec;
  const SpisokRecord& line = Spisok().rec;

  const StockFormParties found = form.fetchParties();
  // The parties' requisites whole: a name cut at 120 characters loses its end.
  std::string issuer = found.seller ? Client2RequisitesLine(Clients2().rec, 2) : "";
  std::string recipient = found.buyer ? ClientRequisitesLine(Clients().rec, 2) : "";
  std::string address = issuerAddress(", факс ");
  std::string released = doc.ACTIONX == 2 ? doc.L2S.str() : PersonNameByNumber(doc.L3, 1, 1).str();
  std::string title = documentName("НАКЛАДНАЯ №", "_______");
  form.setJobName(jobName("Накладная на отпуск "));
  std::string sheetOf = SheetsDocument("Накладная", doc.NOMER_N, doc.DATE_N);
  std::string article;

  ReportLayout layout(portraitPage());
  Band& head = layout.heading(0);
  layout.flow(head.id());
  Mil y = issuerAndTitle(head, &issuer, &address, &title, 12);
  labelled(head, y, "Получатель:", &recipient);
  labelled(head, y + 250, "Через кого:", &Shet().rec.CH_KOGO);
  labelled(head, y + 500, "Основание:", &Shet().rec.OSNOVA);
  const FormTable table({{400, {"№"}},
                         {3500, {"Наименование и сорт товара"}},
                         {1150, {"Артикул"}},
                         {450, {"Ед."}},
                         {900, {"Кол-во"}},
                         {1300, {"Примечание"}}});
  layout.setBandHeight(head.id(), table.heading(head, y + 800, 260, false));

  // The name wraps as in the other forms: one line of fixed height would
  // cut a long name at the column's edge.
  Band& lines = layout.detail(0);
  table.cell(lines, 0, &Spisok().rec.NPP, "n_5b", Align::Center);
  const int name = table.wrapCell(lines, 1, &Spisok().rec.NAME);
  // The article whole too: its 40 characters are wider than its column.
  const int articleBox = table.wrapCell(lines, 2, &article, 8, 6, Align::Left);
  table.cell(lines, 3, &Spisok().rec.EDINIZA, "s3", Align::Center);
  table.cell(lines, 4, &Spisok().rec.KOLVO, StockQuantityPicture(), Align::Right);
  LineGrid grid(layout, lines, {name, articleBox}, table.rules(lines, 0), lines.line({0, 0, kWidth, 0}));

  Band& closing = layout.closing(900);
  layout.flow(closing.id());
  closing.text("Всего позиций", {0, 80, 1400, 170}, {.font = FormFont(9, true)});
  closing.total(count(), "n_12b", {1450, 80, 1000, 170}, {.font = FormFont(9, true), .align = Align::Left});
  signature(closing, 0, 500, "Отпустил:", &released, 3850);
  signature(closing, 3900, 500, "Принял:", {});
  table.continueOnEveryPage(layout, 260, false);
  NameLaterPages(layout, &sheetOf, kWidth);

  auto& goods = Tovar();
  form.run(layout, lines,
           {.line =
                [&] {
                  article.clear();
                  grid.fit();
                  if (line.TOVAR == 0) return;
                  if (FetchByNumber(goods, line.TOVAR) == Status::Ok) article = goods.rec.ARTICUL.str();
                },
            .mailSubject = title});
}

void Report_TCheck(const PrintedFormRequest& request) {
  StockForm form(request,
                 {.title = "Товарный чек", .shortTitle = "Товарный чек", .procedure = "Report_TCheck"});
  if (form.cancelled()) return;
  const ShetRecord& doc = Shet().rec;
  const SpisokRecord& line = Spisok().rec;

  form.fetchParties();
  std::string issuer = Client2RequisitesLine(Clients2().rec, 2);
  // Whole: cut at a count of characters, the address loses the telephone.
  std::string address = issuerAddress(", факс ");
  std::string seller = doc.ACTIONX == 2 ? doc.L2S.str() : PersonNameByNumber(doc.L3, 1, 1).str();
  std::string inWords;
  Decimal total = doc.S1;
  AmountInWords(total, inWords, 255);
  std::string title = documentName("ТОВАРНЫЙ ЧЕК №", "_______");
  form.setJobName("Товарный чек  № " + FormText("n_10", doc.NOMER_N) + " от " +
                  FormText("d06.b", doc.DATE_N) + " г.");
  std::string sheetOf = SheetsDocument("Товарный чек", doc.NOMER_N, doc.DATE_N);
  Decimal price = 0;

  ReportLayout layout(portraitPage());
  Band& head = layout.heading(0);
  layout.flow(head.id());
  Mil y = issuerAndTitle(head, &issuer, &address, &title, 12);
  layout.setBandHeight(head.id(), kPricedTable.heading(head, y, 260, false));

  PricedLines lines = pricedLines(layout, &price, &Spisok().rec.VSEGONDS, true);

  Band& closing = layout.closing(1500);
  layout.flow(closing.id());
  closing.text("ВСЕГО", {kPricedTable.x(4), 60, kPricedTable.width(4) - 40, 170},
               {.font = FormFont(9, true), .align = Align::Right});
  kPricedTable.total(closing, 5, report::sum(&Spisok().rec.VSEGONDS), "n-_17.2b", 60, 9);
  closing.wrap(&inWords, {0, 330, kWidth, 300}, {.font = FormFont(9)});
  closing.text("Гарантия:", {0, 750, 1100, 170}, {.font = FormFont(9, true)});
  closing.line({1150, 935, kWidth - 1150, 0});
  signature(closing, 0, 1150, "Продавец:", &seller, 3850);
  signature(closing, 3900, 1150, "Покупатель:", {});
  kPricedTable.continueOnEveryPage(layout, 260, false);
  NameLaterPages(layout, &sheetOf, kWidth);

  form.run(layout, lines.band,
           {.line =
                [&] {
                  // The price with VAT, from the line's total; none without a quantity.
                  const Decimal quantity = line.KOLVO;
                  price =
                      quantity.isZero() ? Decimal(0) : Decimal::divide(Decimal(line.VSEGONDS), quantity, 4);
                  lines.grid.fit();
                },
            .mailSubject = title});
}

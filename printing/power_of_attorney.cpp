#include "printing/power_of_attorney.h"

#include <optional>
#include <string>

#include "core/calendar_words.h"
#include "core/person_name.h"
#include "core/requisites_line.h"
#include "core/tables.h"
#include "platform/runtime/codepage.h"
#include "documents/rules/quantity_text.h"
#include "platform/store/walk_end.h"
#include "printing/number_in_words.h"
#include "printing/stock_form.h"

using namespace report;

namespace {

constexpr Mil kWidth = 7700;
// A power of attorney holds this many days from its issue.
constexpr int kValidDays = 10;

// The quantity in figures and in words of the same number, as the figures
// round it to the places the settings print: "5 (Пять)", "2.5 (Две целых
// пять десятых)". Neither is cut: a cut number in words states another one.
std::string quantityInWords(const Decimal& quantity) {
  if (quantity.isZero()) return {};
  const std::string figures(stripBlanks(FormatKolvo(1, quantity)));
  const std::string words = QuantityInWords(quantity.rounded(QuantityPlaces(SetUp().rec.SETKOLVO)));
  if (figures.empty() || words.empty()) return figures;
  return figures + " (" + words + ")";
}

// The number of the first line that asks to receive less than nothing; 0
// when there is none, nothing when the lines could not all be read (told).
std::optional<Long> negativeLine(Long document) {
  auto& lines = Spisok();
  lines.clear();
  lines.rec.NUMBER = document;
  lines.file().setOrder(SPI::BY_NUMBER);
  lines.file().setRange(1);
  Status s;
  while ((s = lines.file().next()) == Status::Ok)
    if (Decimal(lines.rec.KOLVO) < Decimal(0)) return lines.rec.NPP;
  if (!walkEnded(lines.file(), s)) return std::nullopt;
  return 0;
}

void caption(Band& band, const char* text, Rect r, int points = 8, bool bold = false) {
  band.text(text, r, {.font = FormFont(points, bold)});
}

}  // namespace

void Report_Dover(const PrintedFormRequest& request) {
  // A form without copies: the dialog always asks.
  StockForm form({.number = request.number},
                 {.title = "Доверенность", .shortTitle = "Доверенность", .procedure = "Report_Dover"});
  if (form.cancelled()) return;
  const ShetRecord& doc = Shet().rec;
  const SpisokRecord& line = Spisok().rec;

  // The own enterprise issues it, whatever the direction; the counterparty
  // supplies.
  std::string issuer, address, supplier, supplierName;
  if (FetchParty(Clients2(), doc.PAY)) {
    const ClientsRecord& own = Clients2().rec;
    issuer = own.PAY.str();
    address =
        JoinContacts(own.ADRESS.str(), {{", тел. ", own.PHONE_1.str()}, {", факс ", own.PHONE_2.str()}});
  }
  if (FetchParty(Clients(), doc.POTREB)) {
    supplier = ClientRequisitesLine(Clients().rec, 2);
    supplierName = Clients().rec.PAY.str();
  }
  Date validUntil;
  std::string issued, valid;
  if (doc.DOV_D) {
    validUntil = doc.DOV_D + kValidDays;
    issued = DateInWords(doc.DOV_D);
    valid = DateInWords(validUntil);
  }
  std::string head = PersonNameByNumber(doc.L0, 1, 1).str();
  std::string accountant = PersonNameByNumber(doc.L1, 1, 1).str();
  std::string receiver = PersonNameByNumber(doc.L3, 2, 1).str();
  std::string passport = Liza().rec.PASPORT.str();
  // Every number the field holds, in figures: the form's six places would
  // print a seventh digit's number as "######".
  const std::string number(stripBlanks(FormText("n_11", doc.DOV_N)));
  std::string title = "Доверенность № " + (doc.DOV_N ? number : std::string("_______"));
  form.setJobName("Доверенность  № " + number + " от " +
                  std::string(stripBlanks(FormText("d6.", doc.DOV_D))) + " г.");
  std::string sheetOf = SheetsDocument("Доверенность", doc.DOV_N, doc.DOV_D);
  std::string quantity;
  // A power of attorney gives the right to receive goods, never to hand
  // them back.
  if (form.documentFound()) {
    const std::optional<Long> npp = negativeLine(doc.NUMBER);
    if (!npp) return;
    if (*npp) {
      TellNothingToPrint("Доверенность", "в строке № " + std::to_string(*npp) + " количество меньше нуля");
      return;
    }
  }

  ReportLayout layout({.paper = kA4,
                       .left = 220,
                       .top = 300,
                       .right = 300,
                       .bottom = 300,
                       .font = {.name = "MS Sans Serif", .size = 10}});
  // The heading flows: the enterprise's and the supplier's names and the
  // receiver's document take the lines they need.
  Band& heading = layout.heading(5300);
  layout.flow(heading.id());
  // The counterfoil.
  const struct {
    const char* caption;
    Use value;
    const char* picture;
  } counterfoil[] = {{"Номер", &Shet().rec.DOV_N, "n_11b"},
                     {"Дата выдачи", &Shet().rec.DOV_D, "d06.b"},
                     {"Срок действия", &validUntil, "d06.b"}};
  Mil x = 0;
  for (const auto& c : counterfoil) {
    heading.box({x, 0, 1300, 200});
    heading.text(c.caption, {x, 20, 1300, 160}, {.font = FormFont(7), .align = Align::Center});
    heading.box({x, 200, 1300, 250});
    heading.field(c.value, c.picture, {x, 240, 1300, 170}, {.font = FormFont(8), .align = Align::Center});
    x += 1300;
  }
  heading.box({x, 0, 1900, 200});
  heading.text("Подпись лица, получившего доверенность", {x + 20, 20, 1860, 160},
               {.font = FormFont(6), .align = Align::Center});
  heading.box({x, 200, 1900, 250});
  caption(heading, "На получение от", {0, 520, 1300, 160});
  // Whole, as the texts below: smaller type, then more lines.
  heading.wrap(&supplierName, {1350, 520, kWidth - 1350, 160}, {.font = FormFont(8), .minPoints = 6});
  caption(heading, "Отметка о получении товара", {0, 730, 2500, 160});
  heading.box({2550, 700, 2000, 230});
  heading.line({0, 1020, kWidth, 0});  // the cut under the counterfoil

  heading.text("Типовая межотраслевая форма № M-2", {3500, 1100, kWidth - 3500, 120},
               {.font = FormFont(6), .align = Align::Right});
  heading.text("Утверждена постановлением Госкомстата России от 30.10.1997 г. № 71а",
               {3500, 1220, kWidth - 3500, 120}, {.font = FormFont(6), .align = Align::Right});
  // The codes are a column of their own: their boxes keep their size and
  // place beside a name that takes more lines.
  const ControlOptions code{.font = FormFont(7), .align = Align::Center, .keepPlace = true};
  heading.box({kWidth - 1200, 1380, 1200, 170}, {.keepPlace = true});
  heading.text("Коды", {kWidth - 1200, 1395, 1200, 140}, code);
  heading.text("Форма по ОКУД", {kWidth - 2500, 1570, 1250, 140}, {.font = FormFont(7), .keepPlace = true});
  heading.box({kWidth - 1200, 1550, 1200, 170}, {.keepPlace = true});
  heading.text("0315001", {kWidth - 1200, 1565, 1200, 140}, code);
  heading.text("по ОКПО", {kWidth - 2500, 1740, 1250, 140}, {.font = FormFont(7), .keepPlace = true});
  heading.box({kWidth - 1200, 1720, 1200, 170}, {.keepPlace = true});
  // The issuing enterprise's own code, as its card holds it.
  ControlOptions okpo = code;
  okpo.minPoints = 6;
  heading.field(&Clients2().rec.OKPO, "s40", {kWidth - 1180, 1735, 1160, 140}, okpo);
  caption(heading, "Организация:", {0, 1550, 1100, 160});
  // The enterprise's name whole, beside the codes' column.
  heading.wrap(&issuer, {1150, 1550, kWidth - 3750, 130}, {.font = FormFont(8, true)});
  heading.wrap(&address, {1150, 1730, kWidth - 3750, 130}, {.font = FormFont(8)});

  heading.field(&title, "s80", {0, 2000, kWidth, 280}, {.font = FormFont(14, true), .align = Align::Center});
  caption(heading, "Дата выдачи", {0, 2400, 1100, 160});
  heading.field(&issued, "s40", {1150, 2400, 2300, 160}, {.font = FormFont(8, true)});
  caption(heading, "Доверенность действительна по:", {3600, 2400, 2100, 160});
  heading.field(&valid, "s40", {5750, 2400, kWidth - 5750, 160}, {.font = FormFont(8, true)});
  caption(heading, "ИНН:", {0, 2650, 400, 160});
  // The codes as their fields hold them, in smaller type when longer than
  // the usual; the bank's name on more lines.
  heading.field(&Clients2().rec.INN, "s30", {450, 2650, 1300, 160}, {.font = FormFont(8), .minPoints = 6});
  caption(heading, "Р/c", {1800, 2650, 300, 160});
  heading.field(&Clients2().rec.COUNT1, "s30", {2150, 2650, 1900, 160},
                {.font = FormFont(8), .minPoints = 6});
  caption(heading, "К/c", {4100, 2650, 300, 160});
  heading.field(&Clients2().rec.COUNT2, "s30", {4450, 2650, 1900, 160},
                {.font = FormFont(8), .minPoints = 6});
  caption(heading, "БИК", {6400, 2650, 300, 160});
  heading.field(&Clients2().rec.BIK1, "s20", {6750, 2650, kWidth - 6750, 160},
                {.font = FormFont(8), .minPoints = 6});
  caption(heading, "Банк", {0, 2880, 400, 160});
  heading.wrap(&Clients2().rec.BANK, {450, 2880, kWidth - 450, 160}, {.font = FormFont(8)});
  caption(heading, "Доверенность выдана", {0, 3200, 1700, 160});
  heading.wrap(&receiver, {1750, 3200, kWidth - 1750, 160}, {.font = FormFont(8, true)});
  heading.line({1750, 3370, kWidth - 1750, 0});
  caption(heading, "Документ", {0, 3450, 1700, 160});
  heading.wrap(&passport, {1750, 3450, kWidth - 1750, 160}, {.font = FormFont(8)});
  heading.line({1750, 3620, kWidth - 1750, 0});
  caption(heading, "На получение от", {0, 3750, 1700, 160});
  heading.wrap(&supplier, {1750, 3750, kWidth - 1750, 160}, {.font = FormFont(8)});
  heading.line({1750, 3920, kWidth - 1750, 0});
  caption(heading, "материальных ценностей по", {0, 4000, 2200, 160});
  heading.wrap(&Shet().rec.DOPOLN, {2250, 4000, kWidth - 2250, 160}, {.font = FormFont(8), .minPoints = 6});
  heading.line({2250, 4170, kWidth - 2250, 0});
  heading.text("Перечень материальных ценностей, подлежащих получению", {0, 4330, kWidth, 180},
               {.font = FormFont(9, true), .align = Align::Center});
  const FormTable table({{500, {"№", "п/п"}},
                         {3900, {"Материальные ценности"}},
                         {1000, {"Единица", "измерения"}},
                         {2300, {"Кол-во (прописью)"}}});
  layout.setBandHeight(heading.id(), table.heading(heading, 4580, 260, true));

  Band& lines = layout.detail(0);
  table.cell(lines, 0, &Spisok().rec.NPP, "n_5b", Align::Center);
  const int name = table.wrapCell(lines, 1, &Spisok().rec.NAME);
  table.cell(lines, 2, &Spisok().rec.EDINIZA, "s3", Align::Center);
  const int quantityBox = table.wrapCell(lines, 3, &quantity, 7);
  LineGrid grid(layout, lines, {name, quantityBox}, table.rules(lines, 0), lines.line({0, 0, kWidth, 0}));

  Band& closing = layout.closing(1300);
  layout.flow(closing.id());
  caption(closing, "Подпись лица, получившего", {0, 150, 2500, 160});
  caption(closing, "доверенность удостоверяем", {0, 320, 2500, 160});
  closing.line({2600, 480, 1800, 0});
  caption(closing, "Руководитель", {0, 750, 1500, 160}, 9, true);
  closing.line({1550, 920, 1500, 0});
  WholeName(closing, &head, {3150, 750, kWidth - 3150, 160});
  caption(closing, "Главный бухгалтер", {0, 1050, 1500, 160}, 9, true);
  closing.line({1550, 1220, 1500, 0});
  WholeName(closing, &accountant, {3150, 1050, kWidth - 3150, 160});
  table.continueOnEveryPage(layout, 260, true);
  NameLaterPages(layout, &sheetOf, kWidth);

  form.run(layout, lines,
           {.line =
                [&] {
                  quantity = quantityInWords(line.KOLVO);
                  grid.fit();
                },
            .mailSubject = title,
            .mailTo = &Clients().rec});
}

#include "printing/vat_invoice.h"

#include <array>

#include "core/calendar_words.h"
#include "core/person_name.h"
#include "core/tables.h"
#include "platform/runtime/codepage.h"
#include "printing/stock_form.h"

using namespace report;

namespace {

constexpr Mil kWidth = 11200;
constexpr const char* kDashes = "---------";

// The characters of a code, one per box; boxes past its end stay blank. A
// letter typed into a code is one character, however many bytes it takes.
template <size_t N>
void splitIntoBoxes(const std::string& code, std::array<std::string, N>& boxes) {
  for (size_t i = 0; i < N; ++i) boxes[i] = std::string(utf8Mid(code, i, 1));
}

// The goods' origin as the invoice prints it: dashes for domestic goods and
// for what was not stated (the line buffer is changed for printing only).
void originForPrinting(SpisokRecord& line) {
  const std::string country = line.COUNTRY.str();
  const std::string trimmed = country.substr(std::min(country.size(), country.find_first_not_of(' ')));
  if (line.TD.isBlank() || trimmed.rfind("---", 0) == 0) line.TD = kDashes;
  if (trimmed.empty() || upperRu(trimmed) == "РОССИЯ") line.COUNTRY = kDashes;
}

// The table's eleven columns, left to right.
const FormTable kTable({
    {2600, {"Наименование товара (описание", "выполненных работ, оказанных услуг),", "имущественного права"}},
    {400, {"Ед.", "изм"}},
    {750, {"Количество"}},
    {950, {"Цена (тариф)", "за единицу", "измерения"}},
    {1150, {"Стоимость товаров", "(работ, услуг), иму-", "щественных прав,", "всего без налога"}},
    {300, {"А", "к", "ц"}},
    {550, {"Налоговая", "ставка"}},
    {950, {"Сумма", "налога"}},
    {1150, {"Стоимость товаров", "(работ, услуг), иму-", "ществ. прав, всего", "с учетом налога"}},
    {1000, {"Страна про-", "исхождения"}},
    {1400, {"Номер таможенной", "декларации"}},
});

}  // namespace

void Report_SF(const PrintedFormRequest& request) {
  StockForm form(request, {.title = "Счет - фактура",
                           .shortTitle = "Счет - фактура",
                           .procedure = "Report_SF",
                           .hiddenFor = std::chrono::seconds(30)});
  if (form.cancelled()) return;
  const ShetRecord& doc = Shet().rec;
  SpisokRecord& line = Spisok().rec;
  const ClientsRecord& seller = Clients2().rec;
  const ClientsRecord& buyer = Clients().rec;

  form.fetchParties();
  std::string head = PersonNameByNumber(doc.L0, 1, 1).str();
  std::string accountant = PersonNameByNumber(doc.L1, 1, 1).str();
  std::string paymentDate = DateInWords(doc.DOC_D);
  const std::string number = doc.NOMER_F ? FormText("n_10b", doc.NOMER_F) : "_______";
  std::string title = "СЧЕТ - ФАКТУРА  №  " + number + "  от  " + DateInWords(doc.DATE_F);
  form.setJobName("Счет - фактура  № " + (doc.NOMER_F ? number : std::string()) + " от " +
                  FormText("d06.b", doc.DATE_F) + " г.");
  std::array<std::string, 12> sellerInn, buyerInn;
  std::array<std::string, 9> sellerKpp, buyerKpp;
  splitIntoBoxes(seller.INN.str(), sellerInn);
  splitIntoBoxes(seller.KPP.str(), sellerKpp);
  splitIntoBoxes(buyer.INN.str(), buyerInn);
  splitIntoBoxes(buyer.KPP.str(), buyerKpp);
  // The registration of an individual entrepreneur, under the signatures.
  const bool registration = !seller.PASPORT.isBlank() && (seller.INN.str().size() > 11 || seller.FIZIK != 0);

  ReportLayout layout({.paper = kA4,
                       .landscape = true,
                       .left = 220,
                       .top = 250,
                       .right = 250,
                       .bottom = 250,
                       .font = {.name = "MS Sans Serif", .size = 10}});
  // The heading flows: a long name or address takes the lines it needs and
  // pushes the rows under it down.
  Band& heading = layout.heading(0);
  layout.flow(heading.id());
  heading.text(
      "Приложение № 1. К Правилам ведения журналов учета полученных и выставленных счетов фактур, "
      "книг покупок и книг продаж при расчетах",
      {0, 0, kWidth, 110}, {.font = FormFont(6), .align = Align::Right});
  heading.text(
      "по налогу на добавленную стоимость, утвержденным Постановлением Правительства РФ от 02.12.2000 "
      "№ 914 (в ред. № 283 от 11.05.2006)",
      {0, 110, kWidth, 110}, {.font = FormFont(6), .align = Align::Right});
  heading.field(&title, "s100", {0, 300, kWidth, 250},
                {.font = FormFont(12, true), .align = Align::Center, .minPoints = 8});
  constexpr Mil labels = 2600, values = 2650, step = 190;
  Mil y = 620;
  auto row = [&](const char* label, Use value) {
    heading.text(label, {0, y, labels, 170}, {.font = FormFont(8)});
    heading.wrap(value, {values, y + 20, kWidth - values, 130}, {.font = FormFont(8)});
    heading.line({values, y + 175, kWidth - values, 0});
    y += step;
  };
  auto boxes = [&](const char* label, std::array<std::string, 12>& inn, std::array<std::string, 9>& kpp) {
    heading.text(label, {0, y, labels, 170}, {.font = FormFont(8)});
    Mil x = values;
    for (auto& c : inn) {
      heading.box({x, y, 160, 175});
      heading.field(&c, "s1", {x, y + 10, 160, 160}, {.font = FormFont(8), .align = Align::Center});
      x += 160;
    }
    heading.text("/", {x, y, 160, 170}, {.font = FormFont(8), .align = Align::Center});
    x += 160;
    for (auto& c : kpp) {
      heading.box({x, y, 160, 175});
      heading.field(&c, "s1", {x, y + 10, 160, 160}, {.font = FormFont(8), .align = Align::Center});
      x += 160;
    }
    y += step + 20;
  };
  row("Продавец", &Clients2().rec.PAY);
  row("Адрес", &Clients2().rec.ADRESS);
  boxes("ИНН  /  КПП продавца", sellerInn, sellerKpp);
  row("Грузоотправитель и его адрес", &Clients2().rec.GRUZ);
  row("Грузополучатель и его адрес", &Clients().rec.GRUZ);
  heading.text("К платежно-расчетному документу №", {0, y, labels, 170}, {.font = FormFont(8)});
  // Every number the field holds: nine places print a tenth digit's as '#'.
  heading.field(&Shet().rec.DOC_N, "n_11b", {values, y, 900, 170}, {.font = FormFont(8), .minPoints = 6});
  heading.text("от", {values + 950, y, 250, 170}, {.font = FormFont(8)});
  heading.field(&paymentDate, "s60", {values + 1250, y, 3500, 170}, {.font = FormFont(8), .minPoints = 6});
  heading.line({values, y + 175, kWidth - values, 0});
  y += step;
  row("Покупатель", &Clients().rec.PAY);
  row("Адрес", &Clients().rec.ADRESS);
  boxes("ИНН  /  КПП покупателя", buyerInn, buyerKpp);
  layout.setBandHeight(heading.id(), kTable.heading(heading, y + 60, 540, true));

  Band& lines = layout.detail(0);
  const int name = kTable.wrapCell(lines, 0, &line.NAME);
  kTable.cell(lines, 1, &line.EDINIZA, "s3", Align::Center);
  kTable.cell(lines, 2, &line.KOLVO, StockQuantityPicture(), Align::Right);
  kTable.cell(lines, 3, &line.PR_WO, StockPricePicture(), Align::Right);
  kTable.cell(lines, 4, &line.SUMMA_WO, "n-_18.2", Align::Right);
  lines.text("-", {kTable.x(5), kGridTop, kTable.width(5), kGridLine},
             {.font = FormFont(8), .align = Align::Center});
  kTable.cell(lines, 6, &line.NDS, "n_7~ %~b", Align::Center);
  kTable.cell(lines, 7, &line.SUM_NDS, "n-_18.2", Align::Right);
  kTable.cell(lines, 8, &line.VSEGONDS, "n-_18.2", Align::Right);
  // The country and the declaration whole, as the goods' name: smaller
  // type, then more lines.
  const int country = kTable.wrapCell(lines, 9, &line.COUNTRY, 8, 6, Align::Center);
  const int declaration = kTable.wrapCell(lines, 10, &line.TD, 8, 6, Align::Center);
  LineGrid grid(layout, lines, {name, country, declaration}, kTable.rules(lines, 0),
                lines.line({0, 0, kWidth, 0}));

  Band& closing = layout.closing(1550);
  layout.flow(closing.id());
  const Mil totals = kTable.x(4);
  closing.box({0, 0, kWidth - kTable.width(9) - kTable.width(10), 220});
  for (int c : {4, 5, 6, 7, 8}) closing.line({kTable.x(c), 0, 0, 220});
  closing.text("Всего к оплате", {30, 30, totals - 60, 170}, {.font = FormFont(8, true)});
  kTable.total(closing, 4, sum(&line.SUMMA_WO), "n-_18.2", 30);
  closing.text("-", {kTable.x(5), 30, kTable.width(5), 170}, {.font = FormFont(8), .align = Align::Center});
  kTable.total(closing, 7, sum(&line.SUM_NDS), "n-_18.2", 30);
  kTable.total(closing, 8, sum(&line.VSEGONDS), "n-_18.2", 30);
  auto signature = [&](Mil x, std::vector<const char*> title, std::string* name) {
    Mil ty = 420;
    for (const char* part : title) {
      closing.text(part, {x, ty, 2000, 150}, {.font = FormFont(8)});
      ty += 150;
    }
    closing.line({x + 2050, 600, 1200, 0});
    closing.text("(подпись)", {x + 2050, 610, 1200, 110}, {.font = FormFont(6), .align = Align::Center});
    closing.wrap(name, {x + 3300, 430, 1900, 160},
                 {.font = FormFont(8), .align = Align::Center, .minPoints = 6});
    closing.line({x + 3300, 600, 1900, 0});
    closing.text("(Ф. И. О.)", {x + 3300, 610, 1900, 110}, {.font = FormFont(6), .align = Align::Center});
  };
  signature(0, {"Руководитель организации", "индивидуальный предприниматель"}, &head);
  signature(5700, {"Главный бухгалтер"}, &accountant);
  const int passport = closing.wrap(&Clients2().rec.PASPORT, {0, 900, 7000, 160}, {.font = FormFont(8)});
  const int passportRule = closing.line({0, 1070, 7000, 0});
  const int passportNote =
      closing.text("(реквизиты свидетельства о государственной регистрации индивидуального предпринимателя)",
                   {0, 1080, 7000, 110}, {.font = FormFont(6), .align = Align::Center});
  for (int c : {passport, passportRule, passportNote}) layout.show(c, registration);
  closing.text("Примечание. Первый экземпляр - покупателю, второй экземпляр - продавцу.",
               {0, 1330, kWidth, 150}, {.font = FormFont(7)});

  kTable.continueOnEveryPage(layout, 540, true);
  std::string sheetOf = "Счет - фактура № " + std::string(stripBlanks(FormText("n_10b", doc.NOMER_F))) +
                        " от " + FormText("d06.b", doc.DATE_F) + " г.";
  NameLaterPages(layout, &sheetOf, kWidth);

  form.run(layout, lines,
           {.line =
                [&] {
                  originForPrinting(line);
                  grid.fit();
                },
            .mailSubject = title});
}

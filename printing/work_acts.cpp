#include "printing/work_acts.h"

#include "core/amount_in_words.h"
#include "core/calendar_words.h"
#include "core/fetch_by_number.h"
#include "core/person_name.h"
#include "core/requisites_line.h"
#include "core/tables.h"
#include "printing/stock_form.h"

using namespace report;

namespace {

// The customer's side of a direction: the counterparty buys on an issue, the
// own enterprise on a receipt; another direction names no party.
void customerOnly(Table<ClientsRecord>& party, bool seller) {
  const ShetRecord& doc = Shet().rec;
  const bool known = doc.ACTIONX == 1 || doc.ACTIONX == 2, issue = doc.ACTIONX == 1;
  FetchParty(party, !known ? 0 : issue != seller ? doc.POTREB : doc.PAY);
}

std::string numberAndDateInWords(const char* blank) {
  const ShetRecord& doc = Shet().rec;
  return (doc.NOMER_N ? FormText("n_10b", doc.NOMER_N) : blank) + std::string(" от ") +
         DateInWords(doc.DATE_N);
}
std::string jobName(const char* name) {
  const ShetRecord& doc = Shet().rec;
  return name + (doc.NOMER_N ? FormText("n_10b", doc.NOMER_N) : "") + " от " + FormText("d06.b", doc.DATE_N) +
         " г.";
}

PageSetup page(bool landscape) {
  return {.paper = kA4,
          .landscape = landscape,
          .left = 220,
          .top = 300,
          .right = 300,
          .bottom = 300,
          .font = {.name = "MS Sans Serif", .size = 10}};
}

void caption(Band& band, const char* text, Rect r, int points = 9, bool bold = false) {
  band.text(text, r, {.font = FormFont(points, bold)});
}

// "ОТПУСТИЛ" and "ПРИНЯЛ" with their names over the signature lines; the
// ids of the two names.
std::pair<int, int> releaseAndReceipt(Band& band, Mil y, std::string* released, std::string* received) {
  caption(band, "ОТПУСТИЛ", {0, y, 1100, 170}, 9, true);
  band.line({1150, y + 185, 1000, 0});
  const int a = WholeName(band, released, {2200, y, 2400, 170});
  caption(band, "ПРИНЯЛ", {4800, y, 1000, 170}, 9, true);
  band.line({5850, y + 185, 1000, 0});
  const int b = WholeName(band, received, {6900, y, 3400, 170});
  return {a, b};
}

}  // namespace

void Report_AktWork(const PrintedFormRequest& request) {
  StockForm form(request, {.title = "Акт приема - сдачи работы",
                           .shortTitle = "Акт приема - сдачи работы",
                           .procedure = "Report_AktWork"});
  if (form.cancelled()) return;
  constexpr Mil kWidth = 7700;
  const ShetRecord& doc = Shet().rec;
  const SpisokRecord& line = Spisok().rec;

  const StockFormParties found = form.fetchParties();
  customerOnly(Clients(), false);
  std::string customer = ClientRequisitesLine(Clients().rec, 2);
  std::string executor, address;
  if (found.seller) {
    executor = Client2RequisitesLine(Clients2().rec, 2);
    const ClientsRecord& e = Clients2().rec;
    address = JoinContacts(e.ADRESS.str(), {{", тел. ", e.PHONE_1.str()}, {", факс. ", e.PHONE_2.str()}});
  }
  std::string inWords;
  Decimal total = doc.S1;
  AmountInWords(total, inWords, 255);
  // The executor's representative is the own director on either direction.
  std::string executorPerson = PersonNameByNumber(doc.L0, 1, 1).str(), customerPerson = doc.L2S.str();
  std::string name = "№ " + numberAndDateInWords("_____");
  form.setJobName(jobName("Акт приема-сдачи работы № "));
  std::string sheetOf = SheetsDocument("Акт приема-сдачи работы", doc.NOMER_N, doc.DATE_N);
  Decimal price = 0;

  ReportLayout layout(page(false));
  // The heading and the closing flow: names and requisites take the lines
  // they need and push what follows them down.
  Band& heading = layout.heading(3000);
  layout.flow(heading.id());
  heading.text("Акт приема - сдачи работы", {0, 0, kWidth, 280},
               {.font = FormFont(14, true), .align = Align::Center});
  heading.field(&name, "s80", {0, 300, kWidth, 280},
                {.font = FormFont(14, true), .align = Align::Center, .minPoints = 10});
  caption(heading, "Мы, нижеподписавшиеся, ИСПОЛНИТЕЛЬ:", {0, 700, 3200, 170});
  heading.wrap(&executor, {3250, 700, kWidth - 3250, 340}, {.font = FormFont(9, true)});
  heading.wrap(&address, {3250, 1060, kWidth - 3250, 170}, {.font = FormFont(8)});
  caption(heading, "в лице:", {0, 1260, 3200, 170});
  WholeName(heading, &executorPerson, {3250, 1260, kWidth - 3250, 170});
  caption(heading, "с одной стороны, и ЗАКАЗЧИК:", {0, 1500, 3200, 170});
  heading.wrap(&customer, {3250, 1500, kWidth - 3250, 340}, {.font = FormFont(9, true)});
  caption(heading, "в лице:", {0, 1860, 3200, 170});
  WholeName(heading, &customerPerson, {3250, 1860, kWidth - 3250, 170});
  caption(heading, "с другой стороны, составили настоящий акт о том, что ИСПОЛНИТЕЛЕМ выполнена,",
          {0, 2100, kWidth, 170});
  caption(heading, "а ЗАКАЗЧИКОМ принята работа:", {0, 2290, kWidth, 170});
  const FormTable table({{400, {"№"}},
                         {3700, {"Наименование работы (услуги)"}},
                         {900, {"Кол-во"}},
                         {450, {"Ед."}},
                         {1050, {"Цена"}},
                         {1200, {"Сумма"}}});
  layout.setBandHeight(heading.id(), table.heading(heading, 2550, 260, false));

  Band& lines = layout.detail(0);
  table.cell(lines, 0, &Spisok().rec.NPP, "n_5b", Align::Center);
  const int nameBox = table.wrapCell(lines, 1, &Spisok().rec.NAME);
  table.cell(lines, 2, &Spisok().rec.KOLVO, StockQuantityPicture(), Align::Right);
  table.cell(lines, 3, &Spisok().rec.EDINIZA, "s3", Align::Center);
  table.cell(lines, 4, &price, StockPricePicture(true), Align::Right);
  // As wide as a line's sum holds (13 figures before the point, in groups):
  // a narrower picture prints a row of '#' where the amount should be.
  table.cell(lines, 5, &Spisok().rec.VSEGONDS, "n21.2b", Align::Right);
  LineGrid grid(layout, lines, nameBox, table.rules(lines, 0), lines.line({0, 0, kWidth, 0}));

  Band& closing = layout.closing(2100);
  layout.flow(closing.id());
  caption(closing, "ВСЕГО", {table.x(4), 40, table.width(4) - 40, 170}, 9, true);
  table.total(closing, 5, sum(&Spisok().rec.VSEGONDS), "n21.2b", 40, 9);
  caption(closing, "Всего выполнено работ (оказано услуг) на сумму:", {0, 300, 4000, 170});
  // The VAT row, framed, only for a document with VAT.
  const bool vat = !Decimal(doc.S3).isZero() || !Decimal(doc.S5).isZero();
  const std::vector<int> vatRow = {
      closing.text("В т.ч. НДС", {table.x(4) + 20, 300, table.width(4) - 40, 170},
                   {.font = FormFont(9, true), .align = Align::Right}),
      closing.line({table.x(4), 270, kWidth - table.x(4), 0}),
      closing.line({table.x(4), 490, kWidth - table.x(4), 0}), closing.line({table.x(4), 270, 0, 220}),
      closing.line({kWidth, 270, 0, 220})};
  table.total(closing, 5, sum(&Spisok().rec.SUM_NDS), "n21.2b", 300, 9);
  if (!vat)
    for (int c : vatRow) layout.hide(c);
  closing.wrap(&inWords, {0, 560, kWidth, 300}, {.font = FormFont(9, true)});
  const char* terms[] = {
      "Вышеперечисленные работы (услуги) выполнены полностью и в срок.",
      "Заказчик претензий по объему, качеству и срокам выполнения работ (оказания услуг) не имеет.",
      "Настоящий акт свидетельствует о приемке выполненных работы (оказанных услуг) и служит основанием для "
      "окончательных расчетов."};
  for (int i = 0; i < 3; ++i)
    closing.wrapText(terms[i], {0, 950 + Mil(i) * 140, kWidth, 130}, {.font = FormFont(7)});
  // The basis whole: smaller type, then more lines that push the signatures down.
  closing.wrap(&Shet().rec.OSNOVA, {0, 1420, kWidth, 170}, {.font = FormFont(8), .minPoints = 6});
  caption(closing, "Исполнитель", {0, 1800, 1100, 170}, 9, true);
  closing.line({1150, 1985, 900, 0});
  WholeName(closing, &executorPerson, {2100, 1800, 1750, 170});
  caption(closing, "Заказчик", {3950, 1800, 900, 170}, 9, true);
  closing.line({4900, 1985, 900, 0});
  WholeName(closing, &customerPerson, {5850, 1800, kWidth - 5850, 170});
  table.continueOnEveryPage(layout, 260, false);
  NameLaterPages(layout, &sheetOf, kWidth);

  form.run(layout, lines,
           {.line =
                [&] {
                  const Decimal quantity = line.KOLVO;
                  price =
                      quantity.isZero() ? Decimal(0) : Decimal::divide(Decimal(line.VSEGONDS), quantity, 4);
                  grid.fit();
                },
            .mailSubject = "Акт " + name});
}

void Report_Garant(const PrintedFormRequest& request) {
  StockForm form(
      request,
      {.title = "Гарантийный талон", .shortTitle = "Гарантийный талон", .procedure = "Report_Garant"});
  if (form.cancelled()) return;
  constexpr Mil kWidth = 11200, half = 5400;
  TableOpen goodsOpen(Tovar()), warrantyOpen(Garant());
  const ShetRecord& doc = Shet().rec;
  const SpisokRecord& line = Spisok().rec;
  const SetUpRecord& set = SetUp().rec;

  customerOnly(Clients(), false);
  customerOnly(Clients2(), true);
  std::string storekeeper = PersonNameByNumber(doc.L3, 1, 1).str(), counterpartyPerson = doc.L2S.str();
  const bool receipt = doc.ACTIONX == 2;
  // Every name prints whole, the counterparty's person too.
  std::string released = receipt ? counterpartyPerson : storekeeper;
  std::string received = receipt ? storekeeper : counterpartyPerson;
  std::string inWords;
  Decimal total = doc.S1;
  AmountInWords(total, inWords, 255);
  std::string attorneyDate = DateInWords(doc.DOV_D);
  std::string title = "Гарантийный талон № " + numberAndDateInWords(" _____");
  form.setJobName(jobName("Гарантийный талон  № "));
  std::string sheetOf = SheetsDocument("Гарантийный талон", doc.NOMER_N, doc.DATE_N);
  Date until;

  ReportLayout layout(page(true));
  Band& heading = layout.heading(3400);
  layout.flow(heading.id());
  heading.field(&title, "s100", {0, 0, kWidth, 280},
                {.font = FormFont(14, true), .align = Align::Center, .minPoints = 10});
  auto labelled = [&](Mil y, const char* label, Use value, bool bold) {
    caption(heading, label, {0, y, 1500, 170}, 8);
    heading.wrap(value, {1550, y, half - 1550, 170}, {.font = FormFont(8, bold)});
    heading.line({1550, y + 185, half - 1550, 0});
  };
  labelled(400, "Кому отпущено", &Clients().rec.PAY, true);
  labelled(650, "От кого принято", &Clients2().rec.PAY, true);
  labelled(900, "Через кого", &Shet().rec.CH_KOGO, false);
  caption(heading, "Доверенность №", {0, 1150, 1500, 170}, 8);
  // A number of the field's whole width, never "#####" for one of six figures.
  heading.field(&Shet().rec.DOV_N, "n_10b", {1550, 1150, 700, 170},
                {.font = FormFont(8), .align = Align::Left});
  caption(heading, "от", {2300, 1150, 250, 170}, 8);
  heading.field(&attorneyDate, "s40", {2600, 1150, half - 2600, 170}, {.font = FormFont(8)});
  labelled(1400, "Основание", &Shet().rec.OSNOVA, false);
  // The conditions of the warranty at the right.
  const struct {
    const char* text;
    bool bold;
  } conditions[] = {
      {"ВНИМАНИЕ:", true},
      {"Настоящая гарантия выдается на указанный срок с даты приобретения товара.", false},
      {"Дефекты, которые могут проявиться в течении гарантийного срока, будут устранены", false},
      {"бесплатно при соблюдении следующих условий:", false},
      {"1. Правильное и четкое заполнение гарантийного талона;", false},
      {"2. Предъявление неисправного товара в полной комплектности и в оригинальной", false},
      {"упаковке с гарантийным талоном, накладной или кассовым чеком;", false},
      {"3. Целостность гарантийных пломб;", false},
      {"4. Гарантийный ремонт производится на территории сервисного центра", false},
      {"в согласованное время;", false},
      {"Настоящая гарантия не распостраняется:", true},
      {"1. На товар, имеющий повреждения, вызванные попаданием внутрь посторонних предметов,", false},
      {"веществ, жидкостей, насекомых, животных:", false},
      {"2. При действии непреодолимой силы (перепад напряжения или пульсации в электрической", false},
      {"или телефонной сети, стихийное бедствие и т. д.)", false},
      {"3. На расходные материалы, входящие в комплект поставки товара;", false},
  };
  Mil y = 400;
  // The conditions are a column of their own: the parties' lines at the
  // left do not move them.
  for (const auto& c : conditions) {
    heading.text(c.text, {half + 200, y, kWidth - half - 200, 120},
                 {.font = FormFont(6, c.bold), .keepPlace = true});
    y += 125;
  }
  heading.text(
      "Притензии к внешнему виду товара принимаются только в момент продажи или отпуска товара "
      "потребителю со склада.",
      {0, 2500, kWidth, 150}, {.font = FormFont(8, true), .align = Align::Center});
  const FormTable table({{400, {"№"}},
                         {3800, {"Наименование и сорт товара"}},
                         {450, {"Ед."}},
                         {900, {"Количество"}},
                         {1100, {"Цена"}},
                         {1200, {"Гарантийный", "срок"}},
                         {1100, {"Действует", "до даты"}},
                         {2250, {"Серийные номера товара"}}});
  layout.setBandHeight(heading.id(), table.heading(heading, 2750, 260, false));

  Band& lines = layout.detail(0);
  table.cell(lines, 0, &Spisok().rec.NPP, "n_5b", Align::Center);
  const int nameBox = table.wrapCell(lines, 1, &Spisok().rec.NAME);
  table.cell(lines, 2, &Spisok().rec.EDINIZA, "s3", Align::Center);
  table.cell(lines, 3, &Spisok().rec.KOLVO, StockQuantityPicture(), Align::Right);
  table.cell(lines, 4, &Spisok().rec.PRICE, StockPricePicture(), Align::Right);
  table.cell(lines, 5, &Garant().rec.NAME, "s40", Align::Center);
  table.cell(lines, 6, &until, "d06.b", Align::Center);
  LineGrid grid(layout, lines, nameBox, table.rules(lines, 0), lines.line({0, 0, kWidth, 0}));

  Band& closing = layout.closing(900);
  layout.flow(closing.id());
  caption(closing, "Сумма прописью", {0, 80, 1500, 170});
  closing.wrap(&inWords, {1550, 80, kWidth - 1550, 300}, {.font = FormFont(9)});
  const auto [releasedName, receivedName] = releaseAndReceipt(closing, 600, &released, &received);
  table.continueOnEveryPage(layout, 260, false);
  NameLaterPages(layout, &sheetOf, kWidth);
  // The storekeeper never printed: that side's name is left out.
  if (set.LNOPRINT != 0 && set.LNOPRINT == doc.L3) layout.hide(receipt ? receivedName : releasedName);

  auto& goods = Tovar();
  auto& warranty = Garant();
  form.run(layout, lines,
           {// Only goods that carry a warranty of some days.
            .accept =
                [&] {
                  goods.clear();
                  warranty.clear();
                  if (line.TOVAR == 0 || FetchByNumber(goods, line.TOVAR) != Status::Ok) return false;
                  warranty.rec.NUMBER = goods.rec.GARANT;
                  if (goods.rec.GARANT == 0 || warranty.tryFetch(GAR::BY_NUMBER) != Status::Ok) return false;
                  return warranty.rec.DAYS != 0;
                },
            .line =
                [&] {
                  // Without the waybill's date the warranty has no day to run from.
                  until = warranty.rec.NAME.isBlank() || !doc.DATE_N ? Date()
                                                                     : doc.DATE_N + int(warranty.rec.DAYS);
                  grid.fit();
                },
            .mailSubject = title});
}

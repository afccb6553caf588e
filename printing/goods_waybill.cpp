#include "printing/goods_waybill.h"

#include "core/amount_in_words.h"
#include "core/person_name.h"
#include "core/requisites_line.h"
#include "core/tables.h"
#include "printing/number_in_words.h"
#include "printing/stock_form.h"

using namespace report;

namespace {

constexpr Mil kWidth = 11200;

const FormTable kTable({
    {350, {"№", "п/п"}},
    {2000, {"Товар", "наименование, артикул, сорт"}},
    {450, {"код"}},
    {500, {"Ед. изм.", "наи."}},
    {400, {"Код"}},
    {450, {"Вид", "уп."}},
    {650, {"Количество", "в 1 м."}},
    {450, {"мест"}},
    {800, {"Масса", "брутто"}},
    {850, {"Количество", "(мас. нетто)"}},
    {900, {"Цена", "руб. коп."}},
    {1050, {"Сумма без", "учета НДС"}},
    {450, {"НДС", "%"}},
    {900, {"НДС", "cумма"}},
    {1000, {"Сумма с", "учетом НДС"}},
});

// A person's name and position as the signature block prints them.
struct Signer {
  std::string name, position;
};
Signer signer(Long person) {
  Signer s{PersonNameByNumber(person, 1, 1).str(), {}};
  // The buffer holds the person read, or nothing for one not printed.
  s.position = Liza().rec.DOLG.str();
  return s;
}

constexpr const char* kDateLine = "«  ______  »  __________________________  20  _______  г.";

}  // namespace

void Report_TNakl(const ThreadParams& params) {
  StockForm form(params, {.title = "Товарная накладная", .shortTitle = "Товарная накладная",
                          .procedure = "Report_TNakl"});
  if (form.cancelled()) return;
  TableOpen goodsOpen(Tovar());
  const ShetRecord& doc = Shet().rec;
  const SpisokRecord& line = Spisok().rec;
  const ClientsRecord& supplier = Clients2().rec;

  std::string items;
  NumberInWords(doc.CALCREC, items, 100);
  form.fetchParties();
  std::string payer = ClientRequisitesLine(Clients().rec, 7);
  std::string issuer = Client2RequisitesLine(supplier, 6);
  // No comma before the telephone: the address reads on without one.
  std::string address = JoinContacts(supplier.ADRESS.str(), {{" тел. ", supplier.PHONE_1.str()},
                                                             {", факс ", supplier.PHONE_2.str()}});
  Signer allowed = signer(doc.L0), accountant = signer(doc.L1), released = signer(doc.L3);
  std::string attorney = doc.CH_KOGO.str().substr(0, 60);
  std::string inWords;
  Decimal total = doc.S1;
  AmountInWords(total, inWords, 255);
  Decimal netto = 0, brutto = 0, unitBrutto = 0;
  form.setJobName("Товарная накладная  № " +
                  (doc.NOMER_N ? FormText("n_9b", doc.NOMER_N) : std::string()) +
                  " от " + FormText("d06.b", doc.DATE_N) + " г.");

  ReportLayout layout({.paper = kA4, .landscape = true, .left = 220, .top = 250, .right = 250, .bottom = 250,
                       .font = {.name = "MS Sans Serif", .size = 10}});
  Band& heading = layout.heading(3700);
  heading.text("Унифицированная форма №ТОРГ-12. Утверждена постановлением", {6000, 0, kWidth - 6000, 110},
               {.font = FormFont(6), .align = Align::Right});
  heading.text("Государственного комитета РФ по статистике от 25.12.1998 г. № 132", {6000, 110, kWidth - 6000, 110},
               {.font = FormFont(6), .align = Align::Right});
  // The code column at the right.
  constexpr Mil codes = 9700, codesWidth = kWidth - 9700, row = 165;
  const struct {
    const char* label;
    Use value;
  } codeRows[] = {{"Форма по ОКУД", {}}, {"по ОКПО", &Clients2().rec.OKPO}, {"Вид деятельности по ОКДП", {}},
                  {"по ОКПО", &Clients2().rec.OKPO}, {"по ОКПО", &Clients2().rec.OKPO},
                  {"по ОКПО", &Clients().rec.OKPO}, {"номер", {}}, {"дата", {}},
                  {"Транспортная накладная   номер", {}}, {"дата", {}}, {"Вид операции", {}}};
  heading.box({codes, 250, codesWidth, row});
  heading.text("Код", {codes, 265, codesWidth, 130}, {.font = FormFont(7), .align = Align::Center});
  Mil y = 250 + row;
  for (const auto& c : codeRows) {
    heading.text(c.label, {7600, y + 20, codes - 7650, 130}, {.font = FormFont(7), .align = Align::Right});
    heading.box({codes, y, codesWidth, row});
    if (c.value.bound()) heading.field(c.value, "s15", {codes + 20, y + 20, codesWidth - 40, 130},
                               {.font = FormFont(7), .align = Align::Center});
    y += row;
  }
  heading.text("0330212", {codes, 250 + row + 20, codesWidth, 130}, {.font = FormFont(7), .align = Align::Center});

  // The parties at the left.
  constexpr Mil labels = 1500, values = 1550, left = 7500;
  heading.wrap(&issuer, {0, 250, left, 340}, {.font = FormFont(8)});
  heading.field(&address, "s120", {0, 600, left, 150}, {.font = FormFont(8)});
  heading.line({0, 760, left, 0});
  heading.text("организация, адрес, телефон и банковские реквизиты", {0, 770, left, 110},
               {.font = FormFont(6), .align = Align::Center});
  auto party = [&](Mil at, const char* label, std::string* text, Use field, Mil height) {
    heading.text(label, {0, at, labels, 150}, {.font = FormFont(8)});
    if (text) heading.wrap(text, {values, at, left - values, height}, {.font = FormFont(8)});
    else heading.field(field, "s120", {values, at, left - values, 150}, {.font = FormFont(8)});
    heading.line({values, at + height + 10, left - values, 0});
  };
  party(930, "Грузоотправитель", nullptr, &Clients2().rec.GRUZ, 150);
  party(1130, "Грузополучатель", nullptr, &Clients().rec.GRUZ, 150);
  party(1330, "Поставщик", &issuer, {}, 320);
  party(1700, "Плательщик", &payer, {}, 320);
  heading.text("Основание", {0, 2070, labels, 150}, {.font = FormFont(8)});
  heading.field(&Shet().rec.OSNOVA, "s60", {values, 2070, left - values, 150}, {.font = FormFont(8)});
  heading.line({values, 2230, left - values, 0});
  heading.text("наименование документа (договор, контракт, заказ-наряд)", {values, 2240, left - values, 110},
               {.font = FormFont(6), .align = Align::Center});

  // The title beside the document's number and date.
  heading.text("ТОВАРНАЯ НАКЛАДНАЯ", {1500, 2620, 3500, 260}, {.font = FormFont(14, true), .align = Align::Right});
  heading.box({5200, 2440, 1300, 170});
  heading.text("Номер документа", {5200, 2460, 1300, 130}, {.font = FormFont(6), .align = Align::Center});
  heading.box({6500, 2440, 1300, 170});
  heading.text("Дата составления", {6500, 2460, 1300, 130}, {.font = FormFont(6), .align = Align::Center});
  heading.box({5200, 2610, 1300, 300});
  heading.field(&Shet().rec.NOMER_N, "n_10b", {5220, 2630, 1260, 260}, {.font = FormFont(14, true), .align = Align::Center});
  heading.box({6500, 2610, 1300, 300});
  heading.field(&Shet().rec.DATE_N, "d06.b", {6520, 2630, 1260, 260}, {.font = FormFont(14, true), .align = Align::Center});
  layout.setBandHeight(heading.id(), kTable.heading(heading, 3050, 420, true));

  Band& lines = layout.detail(220);
  kTable.cell(lines, 0, &Spisok().rec.NPP, "n_5b", Align::Center);
  const int name = lines.wrap(&Spisok().rec.NAME, {kTable.x(1) + 30, 25, kTable.width(1) - 60, 170}, {.font = FormFont(8)});
  kTable.cell(lines, 3, &Spisok().rec.EDINIZA, "s3", Align::Center);
  kTable.cell(lines, 8, &unitBrutto, "n_12.3b", Align::Right);
  kTable.cell(lines, 9, &Spisok().rec.KOLVO, StockQuantityPicture(), Align::Right);
  kTable.cell(lines, 10, &Spisok().rec.PR_WO, StockPricePicture(), Align::Right);
  kTable.cell(lines, 11, &Spisok().rec.SUMMA_WO, "n-_13.2b", Align::Right);
  kTable.cell(lines, 12, &Spisok().rec.NDS, "n_3b", Align::Center);
  kTable.cell(lines, 13, &Spisok().rec.SUM_NDS, "n-_14.2b", Align::Right);
  kTable.cell(lines, 14, &Spisok().rec.VSEGONDS, "n-_14.2b", Align::Right);
  LineGrid grid(layout, lines, name, kTable.rules(lines, 220), lines.line({0, 220, kWidth, 0}));

  Band& closing = layout.closing(3350);
  closing.text("Всего по накладной", {0, 30, kTable.x(7) - 60, 170}, {.font = FormFont(8, true), .align = Align::Right});
  closing.box({kTable.x(7), 0, kWidth - kTable.x(7), 220});
  for (int c = 8; c < 15; ++c) closing.line({kTable.x(c), 0, 0, 220});
  for (int c : {7, 8, 10, 12})
    closing.text("X", {kTable.x(c), 30, kTable.width(c), 170}, {.font = FormFont(8), .align = Align::Center});
  const struct {
    int column;
    Use value;
    const char* picture;
  } totals[] = {{11, &Spisok().rec.SUMMA_WO, "n-_13.2b"}, {13, &Spisok().rec.SUM_NDS, "n-_14.2b"},
                {14, &Spisok().rec.VSEGONDS, "n-_14.2b"}};
  for (const auto& t : totals)
    closing.total(sum(t.value), t.picture, {kTable.x(t.column) + 20, 30, kTable.width(t.column) - 40, 170},
                  {.font = FormFont(8, true), .align = Align::Right});
  auto caption = [&](const char* text, Rect r) { closing.text(text, r, {.font = FormFont(8)}); };
  auto note = [&](const char* text, Mil x, Mil at, Mil w) {
    closing.line({x, at, w, 0});
    closing.text(text, {x, at + 10, w, 110}, {.font = FormFont(6), .align = Align::Center});
  };
  caption("Товарная накладная имеет приложение на", {0, 330, 2700, 150});
  closing.line({2750, 480, 2000, 0});
  caption("и содержит", {4850, 330, 800, 150});
  closing.field(&items, "s100", {5700, 330, 3300, 150}, {.font = FormFont(8), .align = Align::Center});
  note("прописью", 5700, 480, 3300);
  caption("порядковых номеров записей", {9050, 330, kWidth - 9050, 150});
  closing.text("ВСЕГО К ОПЛАТЕ:", {0, 680, 2000, 170}, {.font = FormFont(9, true)});
  closing.field(&Shet().rec.S1, "n-_22.2~ руб.~b", {2050, 680, 2500, 170}, {.font = FormFont(9, true)});
  caption("Масса груза (нетто)", {0, 930, 1900, 150});
  closing.field(&netto, "n_17.3~ кг.~b", {1950, 930, 2200, 150}, {.font = FormFont(8), .align = Align::Center});
  note("прописью", 1950, 1080, 2200);
  caption("Всего мест", {4400, 930, 900, 150});
  closing.field(&Shet().rec.CH_MEST, "s10", {5350, 930, 1200, 150}, {.font = FormFont(8), .align = Align::Center});
  note("прописью", 5350, 1080, 1200);
  caption("Масса груза (брутто)", {0, 1180, 1900, 150});
  closing.field(&brutto, "n_17.3~ кг.~b", {1950, 1180, 2200, 150}, {.font = FormFont(8), .align = Align::Center});
  note("прописью", 1950, 1330, 2200);
  caption("Приложение (паспорта, сертификаты и.т.п.) на", {0, 1450, 3000, 150});
  closing.line({3050, 1600, 1000, 0});
  caption("листах", {4100, 1450, 600, 150});
  caption("Всего отпущено на сумму", {0, 1700, 1900, 150});
  closing.wrap(&inWords, {1950, 1700, 3600, 300}, {.font = FormFont(8)});
  note("прописью", 1950, 2010, 3600);

  // The power of attorney at the right.
  constexpr Mil right = 5900;
  caption("По доверенности №", {right, 1450, 1300, 150});
  closing.field(&Shet().rec.DOV_N, "n_10b", {right + 1350, 1450, 900, 150}, {.font = FormFont(8), .align = Align::Center});
  caption("от", {right + 2300, 1450, 250, 150});
  closing.field(&Shet().rec.DOV_D, "d06.b", {right + 2600, 1450, 1100, 150}, {.font = FormFont(8), .align = Align::Center});
  caption("г.", {right + 3750, 1450, 250, 150});
  caption("выданной", {right, 1700, 800, 150});
  closing.field(&attorney, "s60", {right + 850, 1700, kWidth - right - 850, 150}, {.font = FormFont(8)});
  note("кем, кому (организация, должность, фамилия, и., о. )", right + 850, 1860, kWidth - right - 850);

  // The signatures of release at the left, of receipt at the right.
  auto signature = [&](Mil x, Mil at, const char* label, std::string* position, std::string* name, Mil width) {
    const Mil labelWidth = 1300, part = (width - labelWidth) / 3;
    if (label) caption(label, {x, at, labelWidth, 150});
    if (position) closing.field(position, "s40", {x + labelWidth, at, part - 50, 150}, {.font = FormFont(7), .align = Align::Center});
    note("должность", x + labelWidth, at + 160, part - 50);
    note("подпись", x + labelWidth + part, at + 160, part - 50);
    if (name) closing.field(name, "s40", {x + labelWidth + 2 * part, at, part, 150}, {.font = FormFont(7), .align = Align::Center});
    note("расшифровка подписи", x + labelWidth + 2 * part, at + 160, part);
  };
  signature(0, 2200, "Отпуск разрешил", &allowed.position, &allowed.name, 5500);
  signature(0, 2500, nullptr, &accountant.position, &accountant.name, 5500);
  signature(0, 2800, "Отпуск произвел", &released.position, &released.name, 5500);
  caption("М.П.", {0, 3120, 500, 150});
  caption(kDateLine, {900, 3120, 4000, 150});
  std::string receiver = doc.L2S.str();  // the counterparty's person, as the document holds it
  signature(right, 2200, "Груз принял", nullptr, &receiver, kWidth - right);
  signature(right, 2500, "Груз получил", nullptr, nullptr, kWidth - right);
  closing.text("грузополучатель", {right, 2650, 1300, 110}, {.font = FormFont(6)});
  caption("М.П.", {right, 3120, 500, 150});
  caption(kDateLine, {right + 900, 3120, 4000, 150});

  auto& goods = Tovar();
  form.run(layout, lines,
           {.line = [&] {
              grid.fit();
              unitBrutto = 0;
              if (line.TOVAR == 0) return;
              goods.clear();
              goods.rec.NUMBER = line.TOVAR;
              if (goods.tryFetch(TOV::BY_NUMBER) != Status::Ok) return;
              const Decimal quantity = line.KOLVO;
              netto += (Decimal(goods.rec.NETTO) * quantity).rounded(3);
              brutto += (Decimal(goods.rec.BRUTTO) * quantity).rounded(3);
              unitBrutto = goods.rec.BRUTTO;
            },
            .mailSubject = "Товарная накладная"});
}

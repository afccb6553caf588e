#include "printing/goods_waybill.h"

#include "core/amount_in_words.h"
#include "core/fetch_by_number.h"
#include "core/person_name.h"
#include "core/requisites_line.h"
#include "core/tables.h"
#include "platform/runtime/codepage.h"
#include "printing/number_in_words.h"
#include "printing/stock_form.h"

using namespace report;

namespace {

constexpr Mil kWidth = 11200;
// A line's sum and a column's total, without digit groups as the form has them.
constexpr const char* kLineSum = "n-_17.2b";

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

// The heading's places: the parties' rows at the left, the code column at
// the right.
constexpr Mil kCodes = 9700, kCodesWidth = kWidth - kCodes, kLabels = 1500, kValues = 1550, kLeft = 7500;
constexpr Mil kRow = 165, kText = 15;  // a row of the form, and its text's place in it

// The heading's rows of parties and the code boxes opposite them.
class HeadingRows {
 public:
  explicit HeadingRows(Band& band) : band_(band) {}

  // A code box of the right column from `top` to `bottom`, with its label
  // at its left and its value.
  void code(Mil top, Mil bottom, const char* label, Use value, const char* fixed = nullptr) {
    if (*label)
      band_.text(label, {kLeft + 100, top + kText, kCodes - kLeft - 150, 130},
                 {.font = FormFont(7), .align = Align::Right});
    band_.box({kCodes, top, kCodesWidth, bottom - top});
    if (value.bound())
      band_.field(value, "s15", {kCodes + 20, top + kText, kCodesWidth - 40, 130},
                  {.font = FormFont(7), .align = Align::Center, .minPoints = 6});
    if (fixed)
      band_.text(fixed, {kCodes, top + kText, kCodesWidth, 130},
                 {.font = FormFont(7), .align = Align::Center});
  }
  // A party's row at `y`: its label, its value wrapping over as many lines
  // as it takes, the rule under it; the code opposite it. Gives the next
  // row's top.
  Mil party(Mil y, const char* label, Use value, const char* codeLabel, Use codeValue) {
    band_.text(label, {0, y + kText, kLabels, 130}, {.font = FormFont(8)});
    band_.wrap(value, {kValues, y + kText, kLeft - kValues, 130}, {.font = FormFont(8)});
    band_.line({kValues, y + kRow - 5, kLeft - kValues, 0});
    code(y, y + kRow, codeLabel, codeValue);
    return y + kRow;
  }

 private:
  Band& band_;
};

// What is signed under the table: captions, the notes under the rules, and
// the signatures.
class SignedPart {
 public:
  explicit SignedPart(Band& band) : band_(band) {}

  void caption(const char* text, Rect r) { band_.text(text, r, {.font = FormFont(8)}); }
  // A rule with its note under it.
  void note(const char* text, Mil x, Mil at, Mil w) {
    band_.line({x, at, w, 0});
    band_.text(text, {x, at + 5, w, 110}, {.font = FormFont(6), .align = Align::Center});
  }
  // A signature: a position and a name take smaller type, and a second
  // line, rather than lose a word.
  void signature(Mil x, Mil at, const char* label, std::string* position, std::string* name, Mil width) {
    const Mil labelWidth = 1300, part = (width - labelWidth) / 3;
    if (label) caption(label, {x, at, labelWidth, 150});
    if (position)
      band_.wrap(position, {x + labelWidth, at, part - 50, 150},
                 {.font = FormFont(7), .align = Align::Center, .minPoints = 6});
    note("должность", x + labelWidth, at + 155, part - 50);
    note("подпись", x + labelWidth + part, at + 155, part - 50);
    if (name)
      band_.wrap(name, {x + labelWidth + 2 * part, at, part, 150},
                 {.font = FormFont(7), .align = Align::Center, .minPoints = 6});
    note("расшифровка подписи", x + labelWidth + 2 * part, at + 155, part);
  }

 private:
  Band& band_;
};

// The goods item of a line, or null for a line without one or whose item
// is gone.
const TovarRecord* lineGoods(Long number) {
  auto& goods = Tovar();
  if (number == 0 || FetchByNumber(goods, number) != Status::Ok) return nullptr;
  return &goods.rec;
}

}  // namespace

void WaybillMasses::addLine(const TovarRecord* goods, const Decimal& quantity) {
  lineBrutto = 0;
  if (!goods) return;
  netto += (Decimal(goods->NETTO) * quantity).rounded(3);
  lineBrutto = (Decimal(goods->BRUTTO) * quantity).rounded(3);
  brutto += lineBrutto;
}

void Report_TNakl(const PrintedFormRequest& request) {
  StockForm form(
      request,
      {.title = "Товарная накладная", .shortTitle = "Товарная накладная", .procedure = "Report_TNakl"});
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
  std::string address = JoinContacts(
      supplier.ADRESS.str(), {{" тел. ", supplier.PHONE_1.str()}, {", факс ", supplier.PHONE_2.str()}});
  Signer allowed = signer(doc.L0), accountant = signer(doc.L1), released = signer(doc.L3);
  // Whom the power of attorney was issued to, whole: cut, it loses the
  // person's name that follows the company's.
  std::string attorney = doc.CH_KOGO.str();
  std::string inWords;
  Decimal total = doc.S1;
  AmountInWords(total, inWords, 255);
  WaybillMasses masses;
  form.setJobName("Товарная накладная  № " + (doc.NOMER_N ? FormText("n_9b", doc.NOMER_N) : std::string()) +
                  " от " + FormText("d06.b", doc.DATE_N) + " г.");
  std::string sheetOf = "Товарная накладная № " + std::string(stripBlanks(FormText("n_10b", doc.NOMER_N))) +
                        " от " + FormText("d06.b", doc.DATE_N) + " г.";

  ReportLayout layout({.paper = kA4,
                       .landscape = true,
                       .left = 220,
                       .top = 250,
                       .right = 250,
                       .bottom = 250,
                       .font = {.name = "MS Sans Serif", .size = 10}});
  // The heading flows: a party's requisites that take more lines push the
  // rows under them down, and the code column's boxes grow with the rows
  // they stand opposite.
  Band& heading = layout.heading(0);
  layout.flow(heading.id());
  heading.text("Унифицированная форма №ТОРГ-12. Утверждена постановлением", {6000, 0, kWidth - 6000, 110},
               {.font = FormFont(6), .align = Align::Right});
  heading.text("Государственного комитета РФ по статистике от 25.12.1998 г. № 132",
               {6000, 110, kWidth - 6000, 110}, {.font = FormFont(6), .align = Align::Right});
  HeadingRows rows(heading);
  Mil y = 250;
  rows.code(y, y + kRow, "", {});
  heading.text("Код", {kCodes, y + kText, kCodesWidth, 130}, {.font = FormFont(7), .align = Align::Center});
  y += kRow;
  // The supplier as consignor: requisites, address, and the note under them.
  rows.code(y, y + kRow, "Форма по ОКУД", {}, "0330212");
  heading.wrap(&issuer, {0, y + kText, kLeft, 130}, {.font = FormFont(8)});
  y += kRow;
  heading.wrap(&address, {0, y + kText, kLeft, 130}, {.font = FormFont(8)});
  rows.code(y, y + kRow + 10, "по ОКПО", &Clients2().rec.OKPO);
  y += kRow + 10;
  heading.line({0, y, kLeft, 0});
  heading.text("организация, адрес, телефон и банковские реквизиты", {0, y + 5, kLeft, 110},
               {.font = FormFont(6), .align = Align::Center});
  rows.code(y, y + kRow, "Вид деятельности по ОКДП", {});
  y += kRow;
  y = rows.party(y, "Грузоотправитель", &Clients2().rec.GRUZ, "", {});
  // The consignee's code is the buyer's, whose consignee requisites it is.
  y = rows.party(y, "Грузополучатель", &Clients().rec.GRUZ, "по ОКПО", &Clients().rec.OKPO);
  y = rows.party(y, "Поставщик", &issuer, "по ОКПО", &Clients2().rec.OKPO);
  y = rows.party(y, "Плательщик", &payer, "по ОКПО", &Clients().rec.OKPO);
  heading.text("Основание", {0, y + kText, kLabels, 130}, {.font = FormFont(8)});
  heading.wrap(&Shet().rec.OSNOVA, {kValues, y + kText, kLeft - kValues, 130}, {.font = FormFont(8)});
  heading.line({kValues, y + kRow - 5, kLeft - kValues, 0});
  heading.text("наименование документа (договор, контракт, заказ-наряд)",
               {kValues, y + kRow, kLeft - kValues, 110}, {.font = FormFont(6), .align = Align::Center});
  rows.code(y, y + kRow, "номер", {});
  rows.code(y + kRow, y + 2 * kRow, "дата", {});
  y += 2 * kRow;
  rows.code(y, y + kRow, "Транспортная накладная   номер", {});
  rows.code(y + kRow, y + 2 * kRow, "дата", {});
  rows.code(y + 2 * kRow, y + 3 * kRow, "Вид операции", {});

  // The title beside the document's number and date.
  const Mil title = y + 120;
  heading.text("ТОВАРНАЯ НАКЛАДНАЯ", {1500, title + 170, 3500, 260},
               {.font = FormFont(14, true), .align = Align::Right});
  heading.box({5200, title, 1300, 170});
  heading.text("Номер документа", {5200, title + 20, 1300, 130},
               {.font = FormFont(6), .align = Align::Center});
  heading.box({6500, title, 1300, 170});
  heading.text("Дата составления", {6500, title + 20, 1300, 130},
               {.font = FormFont(6), .align = Align::Center});
  heading.box({5200, title + 170, 1300, 300});
  heading.field(&Shet().rec.NOMER_N, "n_10b", {5220, title + 190, 1260, 260},
                {.font = FormFont(14, true), .align = Align::Center, .minPoints = 8});
  heading.box({6500, title + 170, 1300, 300});
  heading.field(&Shet().rec.DATE_N, "d06.b", {6520, title + 190, 1260, 260},
                {.font = FormFont(14, true), .align = Align::Center, .minPoints = 8});
  layout.setBandHeight(heading.id(),
                       kTable.heading(heading, std::max(title + 600, y + 3 * kRow + 100), 420, true));

  Band& lines = layout.detail(0);
  kTable.cell(lines, 0, &Spisok().rec.NPP, "n_5b", Align::Center);
  const int name = kTable.wrapCell(lines, 1, &Spisok().rec.NAME);
  kTable.cell(lines, 3, &Spisok().rec.EDINIZA, "s3", Align::Center);
  kTable.cell(lines, 8, &masses.lineBrutto, "n_14.3b", Align::Right);
  kTable.cell(lines, 9, &Spisok().rec.KOLVO, StockQuantityPicture(), Align::Right);
  kTable.cell(lines, 10, &Spisok().rec.PR_WO, StockPricePicture(), Align::Right);
  // Sums as wide as their fields hold (13 figures before the point): a
  // narrower picture prints a row of '#' where the amount should be.
  kTable.cell(lines, 11, &Spisok().rec.SUMMA_WO, kLineSum, Align::Right);
  kTable.cell(lines, 12, &Spisok().rec.NDS, "n_3b", Align::Center);
  kTable.cell(lines, 13, &Spisok().rec.SUM_NDS, kLineSum, Align::Right);
  kTable.cell(lines, 14, &Spisok().rec.VSEGONDS, kLineSum, Align::Right);
  LineGrid grid(layout, lines, name, kTable.rules(lines, 0), lines.line({0, 0, kWidth, 0}));

  // The closing block in two bands: the totals row, which stays with the
  // last row, and what is signed under the table, which may go on to a page
  // of its own.
  Band& totalsRow = layout.closing(200);
  totalsRow.text("Всего по накладной", {0, 30, kTable.x(7) - 60, 150},
                 {.font = FormFont(8, true), .align = Align::Right});
  totalsRow.box({kTable.x(7), 0, kWidth - kTable.x(7), 200});
  for (int c = 8; c < 15; ++c) totalsRow.line({kTable.x(c), 0, 0, 200});
  for (int c : {7, 10, 12})
    totalsRow.text("X", {kTable.x(c), 30, kTable.width(c), 150},
                   {.font = FormFont(8), .align = Align::Center});
  const struct {
    int column;
    Use value;
    const char* picture;
  } totals[] = {{11, &Spisok().rec.SUMMA_WO, kLineSum},
                {13, &Spisok().rec.SUM_NDS, kLineSum},
                {14, &Spisok().rec.VSEGONDS, kLineSum}};
  for (const auto& t : totals) kTable.total(totalsRow, t.column, sum(t.value), t.picture, 30, 8, 150);
  kTable.total(totalsRow, 8, sum(&masses.lineBrutto), "n_14.3b", 30, 8, 150);

  Band& closing = layout.closing(0);
  layout.flow(closing.id());
  SignedPart under(closing);
  under.caption("Товарная накладная имеет приложение на", {0, 30, 2700, 150});
  closing.line({2750, 180, 2000, 0});
  under.caption("и содержит", {4850, 30, 800, 150});
  closing.field(&items, "s100", {5700, 30, 3300, 150},
                {.font = FormFont(8), .align = Align::Center, .minPoints = 6});
  under.note("прописью", 5700, 180, 3300);
  under.caption("порядковых номеров записей", {9050, 30, kWidth - 9050, 150});
  closing.text("ВСЕГО К ОПЛАТЕ:", {0, 380, 2000, 170}, {.font = FormFont(9, true)});
  closing.field(&Shet().rec.S1, "n-_22.2~ руб.~b", {2050, 380, 2500, 170}, {.font = FormFont(9, true)});
  under.caption("Масса груза (нетто)", {0, 630, 1900, 150});
  closing.field(&masses.netto, "n_17.3~ кг.~b", {1950, 630, 2200, 150},
                {.font = FormFont(8), .align = Align::Center});
  under.note("прописью", 1950, 780, 2200);
  under.caption("Всего мест", {4400, 630, 900, 150});
  // The places as typed, in words as often as not: on more lines rather than cut.
  closing.wrap(&Shet().rec.CH_MEST, {5350, 630, 1200, 150}, {.font = FormFont(8), .align = Align::Center});
  under.note("прописью", 5350, 780, 1200);
  under.caption("Масса груза (брутто)", {0, 880, 1900, 150});
  closing.field(&masses.brutto, "n_17.3~ кг.~b", {1950, 880, 2200, 150},
                {.font = FormFont(8), .align = Align::Center});
  under.note("прописью", 1950, 1030, 2200);
  under.caption("Приложение (паспорта, сертификаты и.т.п.) на", {0, 1150, 3000, 150});
  closing.line({3050, 1300, 1000, 0});
  under.caption("листах", {4100, 1150, 600, 150});

  // The power of attorney at the right.
  constexpr Mil right = 5900;
  under.caption("По доверенности №", {right, 1150, 1300, 150});
  closing.field(&Shet().rec.DOV_N, "n_10b", {right + 1350, 1150, 900, 150},
                {.font = FormFont(8), .align = Align::Center});
  under.caption("от", {right + 2300, 1150, 250, 150});
  closing.field(&Shet().rec.DOV_D, "d06.b", {right + 2600, 1150, 1100, 150},
                {.font = FormFont(8), .align = Align::Center});
  under.caption("г.", {right + 3750, 1150, 250, 150});
  under.caption("выданной", {right, 1350, 800, 150});
  closing.wrap(&attorney, {right + 850, 1350, kWidth - right - 850, 150}, {.font = FormFont(8)});
  under.note("кем, кому (организация, должность, фамилия, и., о. )", right + 850, 1505, kWidth - right - 850);

  under.caption("Всего отпущено на сумму", {0, 1350, 1900, 150});
  closing.wrap(&inWords, {1950, 1350, 3800, 300}, {.font = FormFont(8)});
  under.note("прописью", 1950, 1655, 3800);

  // The signatures of release at the left, of receipt at the right.
  under.signature(0, 1850, "Отпуск разрешил", &allowed.position, &allowed.name, 5600);
  under.signature(0, 2150, nullptr, &accountant.position, &accountant.name, 5600);
  under.signature(0, 2450, "Отпуск произвел", &released.position, &released.name, 5600);
  under.caption("М.П.", {0, 2770, 500, 150});
  under.caption(kDateLine, {900, 2770, 4000, 150});
  std::string receiver = doc.L2S.str();  // the counterparty's person, as the document holds it
  under.signature(right, 1850, "Груз принял", nullptr, &receiver, kWidth - right);
  under.signature(right, 2150, "Груз получил", nullptr, nullptr, kWidth - right);
  closing.text("грузополучатель", {right, 2300, 1300, 110}, {.font = FormFont(6)});
  under.caption("М.П.", {right, 2770, 500, 150});
  under.caption(kDateLine, {right + 900, 2770, 4000, 150});
  layout.setBandHeight(closing.id(), 2950);
  kTable.continueOnEveryPage(layout, 420, true);
  NameLaterPages(layout, &sheetOf, kWidth);

  form.run(layout, lines,
           {.line =
                [&] {
                  grid.fit();
                  masses.addLine(lineGoods(line.TOVAR), line.KOLVO);
                },
            .mailSubject = "Товарная накладная"});
}

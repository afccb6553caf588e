#include "printing/print_sets.h"

#include <cstdlib>
#include <optional>
#include <vector>

#include "core/fetch_by_number.h"
#include "core/load_setup.h"
#include "core/tables.h"
#include "core/later_procedures.h"
#include "core/tell.h"
#include "platform/report/printing.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/value_text.h"
#include "platform/store/transaction.h"
#include "platform/store/walk_end.h"
#include "platform/ui/browse_list.h"
#include "platform/ui/header_sorter.h"
#include "platform/ui/messages.h"
#include "platform/ui/procedure.h"
#include "platform/ui/record_form.h"
#include "platform/ui/table_items.h"
#include "printing/stock_form.h"

namespace {

constexpr const char* kIcon = "document-print";
constexpr const char* kHelp = "Browse_PrintNabor.htm";
// A form's position in its set: a byte the form keeps from 1 to 250.
constexpr Byte kLastPosition = 250;

// What a kind prints: a stock document's form with its variant, a cash
// order's form (kind of order), or nothing.
struct Kind {
  Byte kind;
  const char* name;
  std::optional<PrintedForm> report = {};
  int variant = 0;                // Report_Nakl's heading
  Byte cashOrders = 0;            // 1 expense, 2 receipt
};
const Kind kKinds[] = {
    {1, "Счет-фактура", PrintedForm::SF},
    {2, "Накладная на отпуск", PrintedForm::Nakl2},
    {3, "Счет", PrintedForm::Shet},
    {4, "Накладная", PrintedForm::Nakl, 1},
    {6, "Товарная накладная", PrintedForm::TNakl},
    {9, "Товарный чек", PrintedForm::TCheck},
    {10, "Гарантийный талон", PrintedForm::Garant},
    {11, "Транспортная накладная", PrintedForm::Nakl, 2},
    {12, "Расходные КО на оплату", {}, 0, 1},
    {13, "Приходные КО на оплату", {}, 0, 2},
    {15, "Акт приема-сдачи работы", PrintedForm::AktWork},
};

const Kind* kindOf(Byte kind) {
  for (const Kind& k : kKinds)
    if (k.kind == kind) return &k;
  return nullptr;
}

std::string trimmed(std::string_view text) { return std::string(clipBlanks(text)); }

// The forms of set `set`, each by its key; false when they could not all
// be read (told).
bool formsOf(Long set, std::vector<PrintNaborRecord>& rows) {
  auto& forms = PrintNabor();
  forms.clear();
  forms.rec.NUMBER = set;
  forms.file().setOrder(PNB::BYNUMBER);
  forms.file().setRange(1);
  Status s;
  while ((s = forms.file().next()) == Status::Ok) rows.push_back(forms.rec);
  return walkEnded(forms.file(), s);
}

// A new set given up takes the forms added to it along, all or none: the
// next new set is given its number again and would show them as its own.
void dropFormsOf(Long set) {
  auto& forms = PrintNabor();
  const PrintNaborRecord kept = forms.rec;
  std::vector<PrintNaborRecord> rows;
  if (formsOf(set, rows) && !rows.empty()) {
    Transaction tx({&forms.file()}, std::chrono::seconds(1));
    bool ok = tx.started();
    for (const PrintNaborRecord& row : rows) {
      if (!ok) break;
      forms.rec = row;
      ok = forms.file().get(PNB::BYNUMBER) == Status::Ok && forms.file().erase() == Status::Ok;
    }
    if (!ok || tx.commit() != Status::Ok) {
      tx.rollback();
      Tell(NoAccessText());
    }
  }
  forms.rec = kept;
}

// The first position of set `set` that no form holds, 0 when all are taken;
// nothing when the forms could not all be read (told).
std::optional<Byte> freePosition(Long set) {
  std::vector<bool> taken(kLastPosition + 1);
  std::vector<PrintNaborRecord> rows;
  if (!formsOf(set, rows)) return std::nullopt;
  for (const PrintNaborRecord& row : rows)
    if (row.PRIORITET >= 1 && row.PRIORITET <= kLastPosition) taken[row.PRIORITET] = true;
  for (int p = 1; p <= kLastPosition; ++p)
    if (!taken[size_t(p)]) return Byte(p);
  return 0;
}

// The first cash order of `direction` paying `document`; 0 for none.
Long firstCashOrder(Long document, Byte direction) {
  auto& kass = Kass();
  TableOpen open(kass);
  kass.clear();
  kass.rec.SHET = document;
  kass.file().setOrder(KAS::BY_SHET);
  kass.file().setRange(1);
  Status s;
  while ((s = kass.file().next()) == Status::Ok)
    if (kass.rec.ACTIONX == direction) return kass.rec.NUMBER;
  // One that could not be read is told, and not printed as missing.
  walkEnded(kass.file(), s);
  return 0;
}

// The numbers of the marked-documents text: "ZX", the count in 8, then a
// number in 10 characters each; at most 99, ended by the first 0.
std::vector<Long> markedDocuments(const std::string& marks) {
  std::vector<Long> out;
  if (marks.rfind("ZX", 0) != 0) return out;
  for (size_t i = 1; i <= 99 && i * 10 < marks.size(); ++i) {
    const Long n = std::atol(marks.substr(i * 10, 10).c_str());
    if (n == 0) break;
    out.push_back(n);
  }
  return out;
}

}  // namespace

std::string PrintReportKindName(Byte kind) {
  if (const Kind* k = kindOf(kind)) return k->name;
  return "??? - " + FormText("n03", kind);
}

void RunPrintSet(Long set, Long document) {
  const LaterProcedures& later = Later();
  // A set printed in part would pass for the whole one.
  std::vector<PrintNaborRecord> rows;
  if (!formsOf(set, rows)) return;
  for (const PrintNaborRecord& row : rows) {
    if (row.KOLVO == 0 || row.REPORTNAME == 0) continue;
    if (row.REPORTNAME > 16) {
      ui::message(" Нет отчета с №: " + trimmed(FormText("n_6b", row.REPORTNAME)), "Сообщение",
                  ui::MessageIcon::Exclamation);
      continue;
    }
    const Kind* kind = kindOf(row.REPORTNAME);
    if (!kind) continue;
    if (kind->cashOrders) {
      Long order = firstCashOrder(document, kind->cashOrders);
      if (order != 0 && later.PrintCashOrder)
        later.PrintCashOrder(kind->cashOrders, order, document, row.KOLVO);
      continue;
    }
    auto form = kind->report ? later.reports.find(*kind->report) : later.reports.end();
    if (form == later.reports.end()) continue;
    // Each form runs to its end here, printed at once with the copies.
    form->second({.number = document, .copies = row.KOLVO, .variant = kind->variant});
  }
}

void AskRunPrintSet(const PrintSetRun& run) {
  const auto& [set, document, marks, name, description, ask] = run;
  const std::string printer = trimmed(report::currentPrinterName());
  if (printer.empty()) {
    // Every form of the set would fail at the printer, one notice each.
    Tell(" Набор отчетов: " + name + "|" + " " + description + "|" +
         " не напечатать: принтер не установлен !");
    return;
  }
  if (ask &&
      ui::message(" Отправить набор отчетов: " + name + "| " + description + "| на принтер: " + printer + "?",
                  "Вопрос", ui::MessageIcon::Question, ui::button::Yes | ui::button::No,
                  ui::button::Yes) != ui::button::Yes)
    return;
  TableOpen formsOpen(PrintNabor()), setUpOpen(SetUp());
  LoadSetUp();
  if (marks.empty()) {
    RunPrintSet(set, document);
    return;
  }
  for (Long marked : markedDocuments(marks)) RunPrintSet(set, marked);
}

void Browse_PrintNabor(Long document, const std::string& marks, Byte& reset) {
  const int request = ui::takeRequest();
  auto& sets = Nabor();
  auto& shet = Shet();
  RelationsOpen setsOpen(sets.relations());
  TableOpen shetOpen(shet), clientsOpen(Clients()), setUpOpen(SetUp());
  LoadSetUp();
  if (document == 0 || FetchByNumber(shet, document) != Status::Ok) {
    ui::message(" Неопределен документ склада по которому будет печататься набор отчетов !", "Сообщение",
                ui::MessageIcon::Information);
    return;
  }
  const ShetRecord& d = shet.rec;
  FetchParty(Clients(), d.POTREB);
  std::string counterparty = std::string(utf8Left(Clients().rec.PAY.str(), 60));
  const std::string described = "№ " + trimmed(FormText("n_8", d.NOMER)) + " от " +
                                FormText("d6.b", d.DATEX) + " г. сумма " +
                                DisplayFormat("n22.2~ руб.~b", ValueKind::Number).text(Decimal(d.S1));
  const std::vector<Long> marked = markedDocuments(marks);
  std::string group = "Количество отмеченных в списке документов -> " + FormText("n_8", Long(marked.size()));
  Byte resetMarks = marked.empty() ? 0 : 1;

  ui::WindowController w("Наборы для печати", {.procedure = "Browse_PrintNabor",
                                               .icon = kIcon,
                                               .help = kHelp,
                                               .minSize = {220, 150},
                                               .dialog = true});
  ui::BrowseListManager list(
      w, sets, &sets.relations(),
      {{.title = "№", .field = NAB::PRIORITET, .picture = "n_6b", .width = 30, .align = ui::Align::Right},
       {.title = "Наименование", .field = NAB::NAME, .picture = "s40", .width = 160}},
      {{.key = NAB::BYPRIORITET}}, {.name = "?BROWSE:1", .height = 80});
  ui::HeaderSorter sorter(list, {.key = "Browse_PrintNabor"});
  auto& tabs = w.sheet({}, {.name = "?SHEET1"});
  auto& single = tabs.tab("&1. Документ").group(" Документ склада ");
  auto& line = single.row();
  line.text(&shet.rec.NOMER, "n_7b", {.name = "?SHE:NOMER"});
  line.text(&shet.rec.DATEX, "d6.b", {.name = "?SHE:DATEX"});
  line.prompt("г.   на сумму");
  line.text(&shet.rec.S1, "n22.2~ руб.~b", {.name = "?SHE:S1"});
  line.stretch();
  auto& party = single.row();
  party.prompt("Контрагент:");
  party.text(&counterparty, "s60", {.name = "?LOC:NCLIENT"});
  auto& groupTab = tabs.tab("&2. Группа документов", {.disabled = marked.empty()});
  auto& groupBox = groupTab.group(" Группа отмеченных документов ");
  groupBox.text(&group, "s60", {.name = "?LOC:GRUPPA"});
  groupBox.check("Сбросить отметку документов в списке после печати", &resetMarks, {.name = "?LOC:RESET"});
  if (!marked.empty()) tabs.select(2);

  auto& buttons = w.row();
  auto& select = buttons.button("Выбрать", {.name = "?SELECT", .icon = "select"});
  buttons.stretch();
  ui::addListButtons(list).copy.hide();
  list.selectButton(select, request);
  list.setForm(Form_Nabor);
  w.run();

  if (list.response() != ui::response::Completed) return;
  PrintSetRun run{.set = sets.rec.NUMBER,
                  .document = document,
                  .marks = {},
                  .name = sets.rec.NAME.str(),
                  .description = "для документа " + described,
                  .ask = true};
  if (tabs.selected() == 2 && !marked.empty()) {
    run.marks = marks;
    run.description =
        "для группы отмеченных документов ( " + trimmed(FormText("n_8", Long(marked.size()))) + " )";
    reset = resetMarks;
  }
  startThread([run] { AskRunPrintSet(run); }, kProcedureStack);
}

void Form_Nabor() {
  auto& sets = Nabor();
  NaborRecord& s = sets.rec;
  ui::RecordForm form(
      sets, &sets.relations(),
      {.procedure = "Form_Nabor", .icon = kIcon, .help = kHelp, .dialog = true, .focusHighlighter = true});
  form.setTitle("Набор для печати");
  form.setTitles({.insert = "Добавить набор ?", .change = "Изменить набор ?", .view = "Просмотр набора"});
  TableOpen formsOpen(PrintNabor());
  // A new set comes numbered: its forms are written under that number at once.
  const bool fresh = form.inserting();
  const Long number = s.NUMBER;
  auto& general = form.sheet({}, {.name = "?SHEET"}).tab("&Общие");
  auto& fields = general.grid();
  fields.field("&Наименование:", &s.NAME, "s40", {.name = "?NAB:NAME"});
  fields.spin("&№:", &s.PRIORITET, {.min = "1", .max = "999999"}, "n_5b", {.name = "?NAB:PRIORITET"});
  auto& reports = general.group(" Отчеты ");
  ui::BrowseListManager list(
      form, PrintNabor(), &PrintNabor().relations(),
      {{.title = "№", .field = PNB::PRIORITET, .picture = "n_5b", .width = 24, .align = ui::Align::Right},
       {.title = "Наименование отчета",
        .width = 150,
        .text = [] { return PrintReportKindName(PrintNabor().rec.REPORTNAME); }},
       {.title = "Кол-во", .field = PNB::KOLVO, .picture = "n_3b", .width = 30, .align = ui::Align::Right}},
      {{.key = PNB::BYNUMBER, .fixed = 1, .range = [&] { PrintNabor().rec.NUMBER = s.NUMBER; }}},
      {.name = "?LIST", .height = 70}, &reports);
  auto& listButtons = reports.row();
  auto& insert = listButtons.button("Добавить", {.name = "?INSERT", .icon = "insert"});
  auto& change = listButtons.button("Изменить", {.name = "?CHANGE", .icon = "change"});
  auto& remove = listButtons.button("Удалить", {.name = "?DELETE", .icon = "delete"});
  list.updateButtons(&insert, &change, &remove, {.viewOnly = form.viewing()});
  if (!form.viewing()) list.setForm(Form_PrintN);
  form.buttons({.saveTip = "Выполнить операцию", .cancelTip = "Отменить операцию"});
  if (form.run() != ui::response::Completed && fresh) dropFormsOf(number);
}

void Form_PrintN() {
  auto& forms = PrintNabor();
  PrintNaborRecord& f = forms.rec;
  ui::RecordForm form(
      forms, &forms.relations(),
      {.procedure = "Form_PrintN", .icon = kIcon, .help = kHelp, .dialog = true, .focusHighlighter = true});
  form.setTitle("Отчет в наборе для печати");
  form.setTitles({.insert = "Добавить отчет в набор ?",
                  .change = "Изменить отчет в наборе ?",
                  .view = "Просмотр отчета в наборе"});
  TableOpen setsOpen(Nabor());
  if (form.inserting()) {
    f.NUMBER = Nabor().rec.NUMBER;
    f.REPORTNAME = 1;
    f.KOLVO = 1;
    // Past the last position the set's next number would leave the form's
    // own range (or wrap round to 0): the first free one is taken instead.
    if (f.PRIORITET == 0 || f.PRIORITET > kLastPosition) {
      const std::optional<Byte> free = freePosition(f.NUMBER);
      if (!free) {
        LastResponse = ui::response::Cancelled;
        return;
      }
      f.PRIORITET = *free;
      if (f.PRIORITET == 0) {
        Tell(" В наборе «" + trimmed(Nabor().rec.NAME.str()) + "» уже " + std::to_string(kLastPosition) +
             " отчетов:|новому отчету нет номера !");
        LastResponse = ui::response::Cancelled;
        return;
      }
    }
  }
  std::vector<ui::Item> kinds;
  for (const Kind& k : kKinds) kinds.push_back({.text = k.name, .value = std::to_string(k.kind)});
  auto& fields = form.sheet({}, {.name = "?SHEET"}).tab("&Общие").grid();
  auto& set = fields.dropList(
      "&Набор:", &f.NUMBER,
      ui::tableItems(Nabor(), {.key = NAB::BYPRIORITET, .text = NAB::NAME, .value = NAB::NUMBER}),
      {.name = "?LOC:NAME", .width = 160});
  auto& kind = fields.dropList("О&тчет:", &f.REPORTNAME, kinds, {.name = "?PNB:REPORTNAME", .width = 160});
  fields.spin("&№ в наборе:", &f.PRIORITET, {.min = "1", .max = "250"}, "n_3b", {.name = "?PNB:PRIORITET"});
  fields.spin("&Кол-во экземляров:", &f.KOLVO, {.min = "1", .max = "250"}, "n_3b", {.name = "?PNB:KOLVO"});
  form.lockWhenViewing(set);
  form.lockWhenViewing(kind);
  form.buttons({.saveTip = "Выполнить операцию", .cancelTip = "Отменить операцию"});
  form.run();
}

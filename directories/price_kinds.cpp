#include "directories/price_kinds.h"

#include <string>
#include <vector>

#include "core/load_setup.h"
#include "core/program_state.h"
#include "core/tables.h"
#include "directories/price_calc.h"
#include "platform/runtime/codepage.h"
#include "platform/ui/browse_list.h"
#include "platform/ui/column_auto_sizer.h"
#include "platform/ui/column_layout_manager.h"
#include "platform/ui/control_resizer.h"
#include "platform/ui/header_sorter.h"
#include "platform/ui/messages.h"
#include "platform/ui/record_form.h"

namespace {

constexpr const char* kHelp = "Browse_VidPrice.htm";
constexpr const char* kIcon = "starred";
constexpr const char* kClosedIcon = "emblem-unreadable";

// The values a formula is tried on, as the card starts them.
struct Sample {
  Decimal P = *Decimal::parse("10.00");
  Decimal N = *Decimal::parse("5.00");
  Decimal S = *Decimal::parse("2.00");
  Decimal K = *Decimal::parse("100.000");
  Decimal R = *Decimal::parse("15.000");
  Decimal A = *Decimal::parse("20.00");
  Byte U = 0;
  Long Z = 1;

  PriceFormulaValues values() const { return {P, N, S, K, R, A, U, Z}; }
};

struct Function {
  const char* label;
  const char* description;
  std::vector<const char*> examples;
};

const Function kFunctions[] = {
    {"Int(Число)", "Только целая часть (без копеек) от числа.", {"Пример:  Int(12.64) = 12;"}},
    {"Round(Число , Точность)",
     "Округление числа до заданной точности.",
     {"Примеры:  Round(12.64 , 0.1) = 12.6;     Round(12.64 , 1) = 13;"}},
    {"Choose(Условие , если ИСТИНА , если ЛОЖЬ)",
     "Выбор варианта расчета в зависимости от условия.",
     {"Пример:  Choose(100 > 90, 20, 30) = 20;"}},
    {"Choose(Параметр , Вариант1 , Вариант2, ... ВариантN)",
     "Выбор варианта по номеру параметра.",
     {"Пример:  Choose(3, 1, 50, 100, 2000, 3000, 8500) = 100;",
      "Пример:  Choose(5, 1, 50, 100, 2000, 3000, 8500) = 3000;"}},
    {"InRange(Число , Нижняя граница , Верхняя граница)",
     "Проверить попадание числа в указанный диапазон",
     {"Пример:  InRange(100, 90, 110) = ИСТИНА;"}},
    {"ToDay() ", "Текущая дата", {"Пример:  InRange(ToDay() % 7,1,5) = ИСТИНА, если день рабочий;"}},
};

struct Example {
  const char* formula;
  std::vector<const char*> explanation;
};

const Example kExamples[] = {
    {"Choose(InRange(ToDay() % 7,1,5), P * 1.2 , P - S)",
     {"В рабочий день наценка 20 %, в выходные скидка указанная в карточке товара;"}},
    {"Choose((K - R) < 100, P * 1.2 , P * 1.1)",
     {"Если остаток товара без учета резерва меньше 100 ед., то наценка 20 %, иначе 10 %."}},
    {"Choose(Int(P) = 0 , P * 1.1 , Round( P * 1.07 , 0.1))",
     {"Если цена на товар меньше 1 рубля, то наценка 10 %,",
      "иначе наценка 7 %, и округлить цену до 10 копеек."}},
    {"Choose(((P - Int(P)) <> 0) and (P > 1), Round(P , 1) , P)",
     {"Если цена на товар с копейками и больше рубля, то округлить до целых рублей;"}},
    {"Choose(((P * 1.1) < 10) Or ((P * 1.1) > 1000),(P * 1.1) - S,P * 1.1)",
     {"Если цена на товар с 10 % наценкой меньше 10 или больше",
      "1000 рублей, то применить скидку по карточке товара"}},
    {"Choose(U = 1 , 0 , Round( P + N , 0.01))",
     {"Если услуга - то без цены, иначе для товара - цена на складе плюс наценка"}},
    {"P * (1 + Choose(Z,0.01,0.02,0.05,0.07,0.09,0.1,0.12,0.15,0.17,0.2))",
     {"Наценка в зависимости от номера ценовой категории товара (от 1 до 10)"}},
};

const char* const kVariables[][2] = {
    {"P", "- цена на складе (руб.)"},    {"N", "- наценка на товар (руб.)"},
    {"S", "- скидка на товар (руб.)"},   {"K", "- текущий остаток"},
    {"R", "- резерв (количество)"},      {"A", "- ставка НДС  ( % )"},
    {"U", "- признак услуги ( 0 / 1 )"}, {"Z", "- № ценовой категории"},
};

Long formulaLength(const VidPriceRecord& r) { return Long(utf8Length(clipBlanks(r.FORMULA.str()))); }

void functionsTab(ui::Container& tab) {
  for (const Function& f : kFunctions) {
    auto& item = tab.column();
    item.prompt(f.label, {.font = {.bold = true}});
    item.prompt(std::string("    ") + f.description);
    for (const char* example : f.examples) item.prompt(std::string("    ") + example);
  }
  tab.stretch();
}

void examplesTab(ui::Container& tab, std::vector<Text<80>>& samples) {
  for (size_t i = 0; i < std::size(kExamples); ++i) {
    auto& item = tab.column();
    item.entry(&samples[i], "s80",
               {.name = "?LOC:S" + std::to_string(i + 1),
                .tip = "Образец формулы: его можно скопировать\nв поле формулы на первой закладке",
                .readOnly = true});
    for (const char* line : kExamples[i].explanation) item.prompt(line);
  }
  tab.stretch();
}

}  // namespace

void Form_VidPrice() {
  auto& vid = VidPrice();
  VidPriceRecord& r = vid.rec;
  ui::RecordForm form(
      vid, &vid.relations(),
      {.procedure = "Form_VidPrice", .icon = kIcon, .help = kHelp, .dialog = true, .focusHighlighter = true});
  form.setTitle("Карточка вида торговли");
  form.setTitles(
      {.insert = "Добавить вид цены ?", .change = "Изменить вид цены ?", .view = "Просмотр вида цены"});

  Long length = formulaLength(r);
  Sample sample;
  Decimal result;
  std::vector<Text<80>> samples;
  for (const Example& e : kExamples) samples.emplace_back(e.formula);

  auto& sheet = form.sheet({}, {.name = "?SHEET"});
  auto& general = sheet.tab("&1. Общие");
  auto& fields = general.grid();
  fields.field("&Наименование", &r.NAME, "s40", {.name = "?VPR:NAME"});
  fields.field("Приоритет:", &r.PRIORITET, "n_7b", {.name = "?VPR:PRIORITET"});
  auto& formulaCaption = general.row();
  formulaCaption.prompt("Формула для расчета:");
  formulaCaption.stretch();
  formulaCaption.prompt("Длина:");
  formulaCaption.text(&length, "n_3", {.name = "?LOC:CR", .tip = "Знаков в формуле (из 120)"});
  auto& formula = general.entry(&r.FORMULA, "s120", {.name = "?VPR:FORMULA", .immediate = true});
  general.check("Вид цены закрыт для работы", &r.CLOSE, {.name = "?VPR:CLOSE"});

  auto& lower = general.row();
  auto& names = lower.group(" Переменные ");
  for (auto [name, meaning] : kVariables) names.prompt(std::string(name) + "  " + meaning);
  names.stretch();
  auto& check = lower.group(" Проверить формулу расчета ");
  auto& test = check.grid();
  std::vector<ui::Control*> testEntries = {&test.field("P =", &sample.P, "n-18.2", {.name = "?LOC:PRICE1"}),
                                           &test.field("N =", &sample.N, "n-18.2", {.name = "?LOC:PRICE2"}),
                                           &test.field("S =", &sample.S, "n-18.2", {.name = "?LOC:PRICE3"}),
                                           &test.field("K =", &sample.K, "n-15.3", {.name = "?LOC:PRICE4"}),
                                           &test.field("R =", &sample.R, "n-15.3", {.name = "?LOC:PRICE5"}),
                                           &test.field("A =", &sample.A, "n-10.2", {.name = "?LOC:PRICE6"})};
  test.check("Услуга", &sample.U, {.name = "?LOC:U"});
  testEntries.push_back(&test.field("Z =", &sample.Z, "n_10", {.name = "?LOC:ZK"}));
  auto& run = check.row();
  auto& calculate = run.button("Расчет", {.name = "?CALC",
                                          .tip = "Рассчитать цену по формуле\nдля этих значений",
                                          .icon = "accessories-calculator"});
  run.prompt("Результат:");
  run.text(&result, "n-22.2~ руб.~", {.name = "?LOC:SUMMA"});
  general.stretch();

  functionsTab(sheet.tab("&2. Функции для формул"));
  examplesTab(sheet.tab("&3. Примеры формул"), samples);

  auto buttons = form.buttons({.saveTip = "Сохранить вид цены"});

  auto showLength = [&] { length = formulaLength(r); };
  form.onAccepted(formula, showLength);
  form.onNewSelection(formula, showLength);
  // The formula as it stands on the card, saved or not.
  auto tryFormula = [&] { return EvaluatePriceFormula(r.FORMULA.str(), sample.values()); };
  form.onAccepted(calculate, [&] {
    formula::Result res = tryFormula();
    if (!res.ok()) {
      ui::message(clipBlanks(res.error), "Ошибка расчета !", ui::MessageIcon::Exclamation);
      return;
    }
    result = res.value.withScale(2);
  });
  // A kind whose formula does not work out is never stored working.
  auto closeIfBroken = [&] {
    if (tryFormula().ok()) return;
    if (!form.viewing()) r.CLOSE = 1;
    ui::message("Ошибка в формуле расчета - вид цены закрыт !", "Предупреждение !",
                ui::MessageIcon::Exclamation);
  };
  form.onSave([&] {
    closeIfBroken();
    return true;
  });
  form.onAccepted(buttons.save, [&] {
    if (form.viewing()) closeIfBroken();
  });
  // A kind only viewed may still be tried on other values.
  form.onOpen([&] {
    if (form.viewing())
      for (ui::Control* c : testEntries) c->setReadOnly(false);
  });
  form.run();
}

void Browse_VidPrice() {
  const int request = ui::takeRequest();
  auto& vid = VidPrice();
  TableOpen vidOpen(vid);
  LoadSetUp();

  ui::WindowController w(
      "Виды цен товары",
      {.procedure = "Browse_VidPrice", .icon = kIcon, .help = kHelp, .minSize = {400, 140}});
  ui::BrowseListManager list(
      w, vid, &vid.relations(),
      {{.title = "Приоритет",
        .field = VPR::PRIORITET,
        .picture = "n_7b",
        .width = 54,
        .align = ui::Align::Right},
       {.title = "Наименование", .field = VPR::NAME, .picture = "s40", .width = 110},
       {.title = "Формула для расчета цены", .field = VPR::FORMULA, .picture = "s120", .width = 220}},
      {{.tab = "&1. Все", .key = VPR::BY_PRIORITET, .locator = VPR::PRIORITET},
       {.tab = "&2. Только рабочие", .key = VPR::BY_WORK, .fixed = 1, .range = [&vid] {
          vid.rec.CLOSE = 0;
        }}});
  list.onRow([&vid](ui::Row& row) {
    if (vid.rec.CLOSE != 0) row.cells[0].icon = kClosedIcon;
  });
  ui::ControlResizer resizer(w);
  ui::ColumnAutoSizer sizer(list);
  ui::HeaderSorter sorter(list, {.key = "Browse_VidPrice"});
  ui::ColumnLayoutManager layouts(list, {.procedure = "Browse_VidPrice"});

  auto buttons = ui::addListButtons(list, {.viewOnly = request == ui::request::View});
  auto& copy = buttons.copy;
  w.helpButton(buttons.row);
  list.setForm(Form_VidPrice);
  list.popupSeparator();
  list.popupItem("Копия", copy);
  list.afterReload([&] { copy.enable(!list.empty()); });
  // A copy starts as the selected kind, formula and closed mark included;
  // the access object gives it the next priority.
  w.onAccepted(copy, [&] {
    if (!list.empty()) list.insert(/*keepBuffer=*/true);
  });
  w.run();
  LastResponse = Byte(list.response());
}

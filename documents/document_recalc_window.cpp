#include "documents/document_recalc_window.h"

#include <algorithm>

#include "core/fetch_by_number.h"
#include "core/load_setup.h"
#include "core/tables.h"
#include "core/tell.h"
#include "core/toggle_flag.h"
#include "directories/rates.h"
#include "documents/document_recalc.h"
#include "documents/rules/price_kind.h"
#include "platform/runtime/codepage.h"
#include "platform/ui/messages.h"
#include "platform/ui/procedure.h"
#include "platform/ui/table_items.h"
#include "platform/ui/window_controller.h"

void AskReCalcShet(Byte& reload, Decimal& percent, Byte& option) {
  ui::takeRequest();
  ShetRecord& d = Shet().rec;
  if (d.SPISANO != 0) {
    Tell(" Перед изменением документа необходимо отменить проводку по складу !");
    return;
  }
  LoadSetUp();
  GetCursUE(0);
  const CuueRecord current = Cuue().rec;

  auto& clients = Clients();
  clients.clear();
  Text<60> client;
  if (d.POTREB != 0 && FetchByNumber(clients, d.POTREB) == Status::Ok)
    client = std::string(utf8Left(clients.rec.PAY.str(), 60));

  Byte changeSign = 0, mode = 1;
  Long priceKind = 0;
  Dec<13, 6> percentShown = percent;
  Dec<15, 2> sum, expectedBySum, oldTotal, newTotal, expectedByRate;
  Dec<11, 2> oldRate = current.KURS_UE, newRate = current.KURS_UE;
  Dec<5, 2> oldPercent = current.PROC_UE, newPercent = current.PROC_UE;
  if (!d.KURS_UE.isZero()) oldRate = Decimal(d.KURS_UE);
  if (!d.PROC_UE.isZero()) oldPercent = Decimal(d.PROC_UE);

  ui::WindowController w(
      "Выполнить перерасчет документа ?",
      {.procedure = "AskReCalcShet", .help = "BrowseSclad.htm", .dialog = true, .resizable = false});
  auto& head = w.group(" Документ ", {.name = "?GROUP2"});
  auto& number = head.row();
  number.prompt("Документ №", {.name = "?STRING1"});
  number.text(&d.NOMER, "n_10b", {.name = "?SHE:NOMER"});
  number.prompt("от", {.name = "?STRING6"});
  number.text(&d.DATEX, "d6.b", {.name = "?SHE:DATEX"});
  number.prompt("г.   на сумму", {.name = "?STRING3"});
  number.text(&d.S1, "n22.2~ руб.~b", {.name = "?SHE:S1"});
  number.stretch();
  auto& party = head.row();
  party.prompt("Контрагент:", {.name = "?PROMPT1"});
  party.text(&client, "s60", {.name = "?LOC:NCLIENT"});
  party.stretch();

  auto& sheet = w.sheet({}, {.name = "?SHEET"});
  auto& byKind = sheet.tab("&1. Вид цены", {.name = "?TAB1"});
  std::vector<ui::Item> kinds = [] {
    auto& vid = VidPrice();
    vid.clear();
    vid.rec.CLOSE = 0;
    return ui::tableItems(vid, {.key = VPR::BY_WORK, .fixed = 1, .text = VPR::NAME, .value = VPR::PRIORITET});
  }();
  auto& kindGrid = byKind.grid();
  auto& kindList = kindGrid.dropList("Вид цены:", &priceKind, kinds,
                                     {.name = "?LOC:VPNAME", .tip = "Наименование вида цены", .width = 160});
  byKind.stretch();

  auto& byPercent = sheet.tab("&2. Процент или сумма", {.name = "?TAB2"});
  // Each entry right under the choice it belongs to.
  auto& modes = byPercent.options(" Изменить сумму документа на: ", &mode, {.name = "?TYPECALC"});
  modes.radio("Процент", "1", {.name = "?TYPECALC:RADIO1"});
  auto& percentEntry = modes.entry(&percentShown, "n-15.6~ %~b", {.name = "?PROCENT_", .width = 90});
  modes.radio("Сумму", "2", {.name = "?TYPECALC:RADIO2"});
  auto& sumEntry = modes.entry(&sum, "n-22.2~ руб.~b", {.name = "?SUMMA_", .width = 90});
  auto& bySum = byPercent.grid();
  bySum.value("Ожидаемая сумма:", &expectedBySum, "n-24.2~ руб.~b", {.name = "?LOC:SO"});
  byPercent.stretch();

  auto& byRate = sheet.tab("&3. Курс УЕ расчета", {.name = "?TAB3"});
  auto& rates = byRate.row();
  auto& was = rates.group(" Выписан по (старый курс) ", {.name = "?GU1"}).grid();
  auto& oldRateEntry = was.field("Курс УЕ", &oldRate, "n19.2~ руб.~b", {.name = "?LOC:K1", .width = 80});
  was.field("Процент", &oldPercent, "n-8.2~ %~b", {.name = "?LOC:P1", .width = 80});
  was.value("Итого", &oldTotal, "n20.2~ руб.~b", {.name = "?I1"});
  auto& becomes = rates.group(" Пересчитать на (новый курс) ", {.name = "?GU2"}).grid();
  auto& newRateEntry = becomes.field("Курс УЕ", &newRate, "n19.2~ руб.~b", {.name = "?LOC:K2", .width = 80});
  becomes.field("Процент", &newPercent, "n-8.2~ %~b", {.name = "?LOC:P2", .width = 80});
  becomes.value("Итого", &newTotal, "n20.2~ руб.~b", {.name = "?I2"});
  auto& byRateTotal = byRate.grid();
  byRateTotal.value("Ожидаемая сумма:", &expectedByRate, "n-24.2~ руб.~b", {.name = "?SO"});
  byRate.stretch();

  auto& run = w.group(" Выполнение операции ", {.name = "?GROUP1"});
  auto& thermometer = run.progress({.name = "?THERMOMETER"});
  run.check(d.ACTIONX == 2 ? "Переоформить документ как расходный ?" : "Переоформить документ как приходный",
            &changeSign, {.name = "?LOC:ZNAK"});
  auto& buttons = w.row();
  buttons.stretch();
  auto& yes =
      buttons.button("Да", {.name = "?OKBUTTON", .tip = "Выполнить пересчет документа", .isDefault = true});
  auto& no = buttons.button(
      "Нет", {.name = "?CANCELBUTTON", .tip = "Отменить пересчет документа", .isCancel = true});
  w.helpButton(buttons, {.name = "?HELP"});

  // The expected totals follow whatever was typed last.
  auto recompute = [&] {
    const Decimal total = d.S1;
    if (mode == 2) percentShown = PercentOfSum(total, sum);
    else sum = SumOfPercent(total, percentShown);
    expectedBySum = ExpectedTotalByPercent(total, percentShown, sum);
    oldTotal = RateWithPercent(oldRate, oldPercent);
    newTotal = RateWithPercent(newRate, newPercent);
    expectedByRate = Decimal(oldTotal).isZero() ? Decimal(0) : TotalAtRate(total, oldTotal, newTotal);
  };
  auto modeRule = [&](bool moveFocus) {
    percentEntry.enable(mode != 2);
    sumEntry.enable(mode == 2);
    if (moveFocus) (mode == 2 ? sumEntry : percentEntry).focus();
  };
  if (option == 2 || option == 3) sheet.select(option);
  modeRule(false);
  recompute();
  w.onIdle(recompute);
  w.onAccepted(modes, [&] { modeRule(true); });
  w.onNewSelection(modes, [&] { modeRule(true); });

  w.onAccepted(no, [&] { w.close(); });
  w.onAccepted(yes, [&] {
    recompute();
    const int tab = std::clamp(sheet.selected(), 1, 3);
    RecalcOptions o{.way = tab,
                    .percent = percentShown,
                    .oldRate = oldRate,
                    .oldPercent = oldPercent,
                    .newRate = newRate,
                    .newPercent = newPercent,
                    .changeDirection = changeSign != 0};
    o.formula = PriceKindFormula(priceKind);
    const long lines = std::max<long>(d.CALCREC, 1);
    long done = 0;
    int shown = 0;
    thermometer.setPercent(0);
    o.step = [&] {
      const int now = int(std::min<long>(100, ++done * 100 / lines));
      if (now == shown) return;
      shown = now;
      thermometer.setPercent(now);
      w.flush();
    };
    RecalcResult r;
    {
      ui::WaitCursor busy;
      r = RecalcDocument(o);
    }
    if (r.outcome == RecalcOutcome::Refused) {
      // Nothing was tried: the user corrects what was refused.
      Tell(r.notice);
      if (tab == 1) kindList.focus();
      else (Decimal(oldTotal).sign() <= 0 ? oldRateEntry : newRateEntry).focus();
      return;
    }
    if (!r.notice.empty()) Tell(r.notice);
    ToggleFlag(reload);
    option = Byte(tab);
    w.close();
  });
  w.run();
}

#include "documents/stock_posting_windows.h"

#include <filesystem>

#include "core/fetch_by_number.h"
#include "core/load_setup.h"
#include "core/program_state.h"
#include "core/tables.h"
#include "core/tell.h"
#include "core/toggle_flag.h"
#include "core/work_files.h"
#include "core/later_procedures.h"
#include "documents/rules/quantity_text.h"
#include "documents/rules/stock_posting.h"
#include "documents/help_pages.h"
#include "platform/runtime/error_reporter.h"
#include "platform/ui/browse_list.h"
#include "platform/ui/column_auto_sizer.h"
#include "platform/ui/header_sorter.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_controller.h"

namespace {

// The document line the posting windows head with.
void documentLine(ui::Container& where) {
  ShetRecord& d = Shet().rec;
  auto& row = where.row();
  row.prompt("№");
  row.text(&d.NOMER_N, "n_10b", {.name = "?SHE:NOMER_N"});
  row.prompt("от");
  row.text(&d.DATE_N, "d6.b", {.name = "?SHE:DATE_N"});
  row.prompt("г.   на сумму");
  row.text(&d.S1, "n22.2~ руб.~b", {.name = "?SHE:S1"});
  row.stretch();
}

// Writes the shortage into a work file of this thread's own and shows it.
void showShortage(const std::vector<ShortageRow>& rows) {
  auto& work = WorkFile();
  const bool opened = !work.isOpen();
  if (opened) {
    NewWorkFileName();
    if (work.open() != Status::Ok) return;
  }
  TableFile& file = work.file();
  bool ok = file.empty() == Status::Ok && file.stream() == Status::Ok;
  for (const ShortageRow& r : rows) {
    if (!ok) break;
    work.clear();
    work.rec.NUMBER = r.goods;
    work.rec.RKOLVO = r.wanted;
    ok = file.add() == Status::Ok;
  }
  if (file.flush() == Status::Ok && ok) Browse_ETovar();
  if (opened) {
    const std::string name = WorkFileName;
    work.close();
    std::error_code ec;
    std::filesystem::remove(name, ec);
  }
}

}  // namespace

void CheckMove(Byte& reload) {
  const ShetRecord& d = Shet().rec;
  const bool posted = d.SPISANO != 0;
  if (!posted && (!d.DATE_N || d.POTREB == 0 || d.PAY == 0)) {
    Tell(" Документ еще не сформирован !| Отсутствует дата накладной, предприятие или контрагент");
    return;
  }
  if (!posted && d.CALCREC == 0) {
    Tell(" Нет выписанных позиций для проводки по складу !");
    return;
  }
  Ask_Move(reload);
}

void Ask_Move(Byte& reload) {
  ui::takeRequest();
  LoadSetUp();
  ShetRecord& d = Shet().rec;
  const bool posted = d.SPISANO != 0;
  const bool issue = d.ACTIONX == 1;
  const DocumentPayments current = CurrentPayments();
  if (!current.read) return;
  Decimal bank = current.bank, cash = current.cash;
  Byte payment = !posted && d.CASSATION != 0 && !current.exist ? 2 : 1;
  Byte tidy = 0;
  int response = ui::response::Cancelled;

  const char* title =
      posted ? (issue ? "Отменить списание товаров со склада ?" : "Отменить зачисление товаров на склад ?")
             : (issue ? "Списать товары со склада ?" : "Зачислить товары на склад ?");
  // Fixed to what its controls ask: the options hidden for an undo leave no
  // room behind, whatever size the window had the last time.
  ui::WindowController w(title,
                         {.procedure = "Ask_Move", .help = kStockHelp, .dialog = true, .resizable = false});
  documentLine(w.group(" Документ ", {.name = "?GROUP2"}));
  auto& paid = w.group(" Текущая оплата документа ", {.name = "?GROUP3"});
  auto& paidRow = paid.row();
  paidRow.prompt("Банк:");
  paidRow.text(&bank, "n-22.2~ руб.~", {.name = "?LOC:SB"});
  paidRow.prompt("Касса:");
  paidRow.text(&cash, "n-22.2~ руб.~", {.name = "?LOC:SK"});
  auto& options =
      w.options(" Сформировать документ на оплату ? ", &payment, {.name = "?LOC:OPLATA", .hidden = posted});
  options.radio("&1 - Нет", "1");
  options.radio("&2 - Кассовый ордер", "2");
  options.radio("&3 - Выписка из банка", "3");
  const char* tidyText = posted ? "Отменить проводку и удалить все документы на оплату накладной [ &4 ]"
                                : "Удалить не выписанные позиции, сортировать по наименованию и "
                                  "пронумеровать [ &4 ]";
  w.check(tidyText, &tidy, {.name = "?LOC:FLAG", .hidden = posted && !current.exist});
  auto& progressGroup = w.group(posted ? "Откат" : " Выполнение операции ", {.name = "?GROUP1"});
  auto& thermometer = progressGroup.progress({.name = "?THERMOMETER"});
  auto& buttons = w.row();
  buttons.stretch();
  auto& yes = buttons.button("Да", {.name = "?OKBUTTON", .tip = "Выполнить операцию", .isDefault = true});
  auto& no = buttons.button("Нет", {.name = "?CANCELBUTTON", .tip = "Отменить операцию", .isCancel = true});
  w.helpButton(buttons, {.name = "?HELP"});

  w.onAccepted(no, [&] { w.close(); });
  w.onAccepted(yes, [&] {
    response = ui::response::Completed;
    {
      ui::WaitCursor busy;
      const long lines = std::max<long>(d.CALCREC, 1);
      long done = 0;
      int shown = 0;
      thermometer.setPercent(0);
      std::vector<ShortageRow> shortage;
      const PostingOutcome outcome = MoveDocument({.payment = payment,
                                                   .tidy = tidy != 0,
                                                   .step =
                                                       [&] {
                                                         const int percent =
                                                             int(std::min<long>(100, ++done * 100 / lines));
                                                         if (percent == shown) return;
                                                         shown = percent;
                                                         thermometer.setPercent(percent);
                                                         w.flush();
                                                       }},
                                                  &shortage);
      if (outcome == PostingOutcome::Short) showShortage(shortage);
      else if (outcome == PostingOutcome::NoAccess) Tell(NoAccessText());
      else if (outcome == PostingOutcome::Failed) Tell(" Не удалось изменить проводку документа склада !");
    }
    ToggleFlag(reload);
    w.close();
  });
  w.run();
  LastResponse = Byte(response);
}

void Browse_ETovar() {
  ui::takeRequest();
  LoadSetUp();
  auto& work = WorkFile();
  auto& tovar = Tovar();
  auto& units = Ediniza();
  const WorkFileRecord& row = work.rec;
  const TovarRecord& t = tovar.rec;
  const auto free = [&] { return Decimal(t.KOLVO) - Decimal(t.REZERV); };

  ui::WindowController w("Перерасход товаров при попытке списании со склада !",
                         {.procedure = "Browse_ETovar", .help = kStockHelp, .minSize = {300, 120}});
  documentLine(w);
  const ui::Join goods{.table = &tovar, .key = TOV::BY_NUMBER, .links = {WOR::NUMBER}};
  const auto quantity = [](std::function<Decimal()> value) {
    return [value] { return FormatKolvo(1, value()); };
  };
  ui::BrowseListManager list(
      w, work, nullptr,
      {{.title = "Наименование товара", .field = TOV::NAME, .picture = "s80", .width = 120, .join = goods},
       {.title = "Ед",
        .width = 20,
        .text =
            [&] {
              return t.ED != 0 && FetchByNumber(units, t.ED) == Status::Ok ? units.rec.NAME.str()
                                                                           : std::string();
            }},
       {.title = "Остаток", .width = 42, .align = ui::Align::Right, .text = quantity([&] {
                                                                      return t.KOLVO;
                                                                    })},
       {.title = "Резерв", .width = 42, .align = ui::Align::Right, .text = quantity([&] {
                                                                     return t.REZERV;
                                                                   })},
       {.title = "Доступно", .width = 42, .align = ui::Align::Right, .text = quantity(free)},
       {.title = "Выписано", .width = 42, .align = ui::Align::Right, .text = quantity([&] {
                                                                       return row.RKOLVO;
                                                                     })},
       {.title = "Дефицит", .width = 42, .align = ui::Align::Right, .text = quantity([&] {
                                                                      return free() - Decimal(row.RKOLVO);
                                                                    })}},
      {{.tab = "По &наименованию товара", .key = -1}});
  list.updateButtons(nullptr, nullptr, nullptr, {.viewOnly = true});
  ui::HeaderSorter sorter(list, {.key = "Browse_ETovar"});
  ui::ColumnAutoSizer sizer(list);
  auto& buttons = w.row();
  buttons.stretch();
  auto& view =
      buttons.button("Товар", {.name = "?VIEW", .tip = "Карточка товара", .disabled = !Later().Form_Tovar});
  w.helpButton(buttons, {.name = "?HELP"});
  w.onAccepted(view, [&] {
    if (list.empty() || !Later().Form_Tovar) return;
    if (FetchByNumber(tovar, row.NUMBER) != Status::Ok) return;
    ui::callProcedure(Later().Form_Tovar, ui::request::View);
    list.reload();
  });
  w.run();
}

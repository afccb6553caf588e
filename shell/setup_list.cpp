#include "shell/setup_list.h"

#include "core/fetch_by_number.h"
#include "core/later_procedures.h"

#include <chrono>
#include <string>
#include <utility>

#include "core/later_procedures.h"
#include "core/load_setup.h"
#include "core/program_state.h"
#include "core/tables.h"
#include "core/tell.h"
#include "core/toggle_flag.h"
#include "platform/store/transaction.h"
#include "platform/ui/browse_list.h"
#include "platform/ui/column_auto_sizer.h"
#include "platform/ui/control_resizer.h"
#include "platform/ui/header_sorter.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "shell/setup_form.h"

namespace {

// How long moving the current mark waits for another writer.
constexpr std::chrono::seconds kCurrentWait{2};

void failed(const std::string& text) { ui::message(text, "Ошибка", ui::MessageIcon::Exclamation); }

// Makes the variant in the buffer the current one: every other variant
// loses the mark and this one gets it, all in one transaction, so that no
// one ever finds none or two. False, with the user told, when it could not
// be done; then nothing changed.
bool makeCurrent(TableObject& setupTable, SetUpRecord& s) {
  const Long chosen = s.NUMBER;
  Transaction tx({&setupTable.file()}, kCurrentWait);
  if (!tx.started()) {
    failed(NoAccessText());
    return false;
  }
  bool done = true;
  // Normally one variant carries the mark; whatever number of them do
  // (a file written by an older copy of the program), all lose it.
  for (;;) {
    setupTable.clear();
    s.CURRENTX = 1;
    // A read that failed is not the last marked one: that variant would stay
    // current beside the chosen one.
    const Status marked = setupTable.fetch(SET::BY_CURRENT);
    if (marked == Status::NotFound) break;
    if (marked != Status::Ok) {
      done = false;
      break;
    }
    s.CURRENTX = 0;
    if (setupTable.tryUpdate() != Status::Ok) {
      done = false;
      break;
    }
  }
  if (done) {
    setupTable.clear();
    s.NUMBER = chosen;
    done = setupTable.tryFetch(SET::BY_AUTO) == Status::Ok;
  }
  if (done) {
    s.CURRENTX = 1;
    done = setupTable.tryUpdate() == Status::Ok;
  }
  if (done) done = tx.commit() == Status::Ok;
  if (!done) {
    tx.rollback();
    failed(" Не удалось выполнить операцию !");
  } else {
    RetitleFrame();  // the frame names the new current variant's enterprise
  }
  return done;
}

}  // namespace

void Browse_Setup() {
  const int request = ui::takeRequest();
  auto& clients = Clients();
  RelationsOpen clientsOpen(clients.relations());
  auto& setup = SetUp();
  // A file that does not open has told the user; the list then shows nothing.
  (void)setup.useFile();
  LoadSetUp();
  SetUpRecord& s = setup.rec;
  Byte reloadTrigger = 0;

  ui::WindowController w("Настройки программы", {.procedure = "Browse_Setup",
                                                 .icon = "preferences-system",
                                                 .help = "BrowseSetup.htm",
                                                 .minSize = {300, 120}});
  ui::BrowseListManager list(
      w, setup, &setup.relations(),
      {{.title = "Наименование настройки", .field = SET::NAME, .picture = "s40", .width = 120},
       {.title = "Предприятие",
        .field = CL2::PAY,
        .picture = "s250",
        .width = 110,
        .join = {.table = &Clients2(), .key = CL2::BY_NUMBER, .links = {SET::PAY}}},
       {.title = "Вид деятельности",
        .field = VID::NAME,
        .picture = "s80",
        .width = 320,
        .join = {.table = &Vid(), .key = VID::BY_NUMBER, .links = {SET::VID}}}},
      {{.tab = "По &наименованию", .key = SET::BY_AUTO}});
  list.onRow([&](ui::Row& row) {
    if (s.CURRENTX != 0) row.cells[0].icon = "mark";
  });
  list.watch(&reloadTrigger);
  ui::ControlResizer resizer(w);
  ui::ColumnAutoSizer sizer(list);
  ui::HeaderSorter sorter(list, {.key = "Browse_Setup"});

  auto& top = w.row();
  auto& current =
      top.button("Текущая", {.name = "?CURRENT", .tip = "Установить настройку\nкак текущую", .icon = "mark"});
  auto& view = top.button(
      "Настройка",
      {.name = "?VIEW", .tip = "Просмотр карточки\nнастройки программы", .icon = "preferences-system"});
  auto& enterprise = top.button(
      "Предприятие", {.name = "?ENTERPRISE", .tip = "Просмотр карточки\nпредприятия", .icon = "information"});
  w.helpButton(top);
  auto& copy = ui::addListButtons(list, {.viewOnly = request == ui::request::View}).copy;
  // Deleting goes through the form too, which refuses the current variant.
  list.setForm(Form_Setup);
  list.popupSeparator();
  list.popupItem("Копия", copy);
  list.popupSeparator();
  list.popupItem("Текущая", current);
  list.popupSeparator();
  list.popupItem("Предприятие", enterprise);
  // The enterprise's card is the counterparty form's: until the program
  // has one, the button stands greyed rather than doing nothing.
  const bool cardInstalled = bool(Later().Form_Client);
  list.afterReload([&] {
    for (ui::Control* c : {&view, &copy, &current}) c->enable(!list.empty());
    enterprise.enable(!list.empty() && cardInstalled);
  });

  w.onAccepted(copy, [&] {
    if (list.empty()) return;
    // The copy is in the file from the moment it is numbered: unmarked at
    // once, so that no one finds two current variants meanwhile.
    s.CURRENTX = 0;
    list.insert(/*keepBuffer=*/true);
  });
  w.onAccepted(current, [&] {
    if (list.empty() || s.CURRENTX == 1) return;
    makeCurrent(setup, s);
    ToggleFlag(reloadTrigger);
    list.list().focus();
  });
  w.onAccepted(view, [&] {
    if (list.empty()) return;
    ui::callProcedure(Form_Setup, ui::request::View);
    list.reload();
  });
  w.onAccepted(enterprise, [&] {
    if (list.empty()) return;
    if (FetchByNumber(clients, s.PAY) != Status::Ok) return;
    if (const auto& form = Later().Form_Client) {
      ui::callProcedure(form, ui::request::View);
      list.reload();
    }
  });
  w.run();

  LastResponse = Byte(list.response());
}

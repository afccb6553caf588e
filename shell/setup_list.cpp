#include "shell/setup_list.h"

#include <chrono>
#include <mutex>
#include <string>
#include <utility>

#include "core/load_setup.h"
#include "core/program_state.h"
#include "core/tables.h"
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

constexpr const char* kHelp = "BrowseSetup.htm";
// How long moving the current mark waits for another writer.
constexpr std::chrono::seconds kCurrentWait{2};

std::mutex cardMutex;
std::function<void()> enterpriseCard;

std::function<void()> card() {
  std::lock_guard lock(cardMutex);
  return enterpriseCard;
}

int callForm(int request) {
  PendingRequest = Byte(request);
  Form_Setup();
  return LastResponse;
}

// The own enterprise's full name and the activity kind's name of the
// variant in the buffer, as the list's joined columns show them.
std::string enterpriseOf(const SetUpRecord& s) {
  auto& own = Clients2();
  own.clear();
  own.rec.NOMER = s.PAY;
  return s.PAY && own.tryFetch(CL2::BY_NUMBER) == Status::Ok ? own.rec.PAY.str() : std::string();
}

std::string activityKindOf(const SetUpRecord& s) {
  auto& vid = Vid();
  vid.clear();
  vid.rec.NUMBER = s.VID;
  return s.VID && vid.tryFetch(VID::BY_NUMBER) == Status::Ok ? vid.rec.NAME.str() : std::string();
}

void failed(const char* text) { ui::message(text, "Ошибка", ui::MessageIcon::Exclamation); }

// Makes the variant in the buffer the current one: every other variant
// loses the mark and this one gets it, all in one transaction, so that no
// one ever finds none or two. False, with the user told, when it could not
// be done; then nothing changed.
bool makeCurrent(TableObject& setupTable, SetUpRecord& s) {
  const Long chosen = s.NUMBER;
  Transaction tx({&setupTable.file()}, kCurrentWait);
  if (!tx.started()) {
    failed(" Нет доступа к данным для выполнения операции !");
    return false;
  }
  bool done = true;
  // Normally one variant carries the mark; whatever number of them do
  // (a file written by an older copy of the program), all lose it.
  for (;;) {
    setupTable.clear();
    s.CURRENTX = 1;
    if (setupTable.tryFetch(SET::BY_CURRENT) != Status::Ok) break;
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
  }
  return done;
}

}  // namespace

void SetEnterpriseCardProcedure(std::function<void()> form) {
  std::lock_guard lock(cardMutex);
  enterpriseCard = std::move(form);
}

void Browse_Setup() {
  const int request = TakeRequest();
  auto& clients = Clients();
  clients.relations().setForceOpen(true);
  clients.relations().open();
  auto& setup = SetUp();
  setup.useFile();
  LoadSetUp();
  SetUpRecord& s = setup.rec;
  Byte reloadTrigger = 0;

  ui::WindowController w("Настройки программы",
                         {.procedure = "Browse_Setup", .icon = "preferences-system-symbolic",
                          .help = kHelp, .minSize = {300, 120}});
  ui::BrowseListManager list(
      w, setup, &setup.relations(),
      {{.title = "Наименование настройки", .field = SET::NAME, .picture = "s40", .width = 120},
       {.title = "Предприятие", .picture = "s250", .width = 110,
        .text = [&] { return enterpriseOf(s); }},
       {.title = "Вид деятельности", .picture = "s80", .width = 320,
        .text = [&] { return activityKindOf(s); }}},
      {{.tab = "По &наименованию", .key = SET::BY_AUTO}});
  list.onRow([&](ui::Row& row) {
    if (s.CURRENTX != 0) row.cells[0].icon = "mark";
  });
  list.watch(&reloadTrigger);
  ui::ControlResizer resizer(w);
  ui::ColumnAutoSizer sizer(list);
  ui::HeaderSorter sorter(list, {.key = "Browse_Setup"});

  auto& top = w.row();
  auto& current = top.button("Текущая", {.name = "?CURRENT",
                                         .tip = "Установить настройку\nкак текущую",
                                         .icon = "mark"});
  auto& view = top.button("Настройка", {.name = "?VIEW",
                                        .tip = "Просмотр карточки\nнастройки программы",
                                        .icon = "preferences-system-symbolic"});
  auto& enterprise = top.button("Предприятие", {.name = "?ENTERPRISE",
                                                .tip = "Просмотр карточки\nпредприятия",
                                                .icon = "information"});
  auto& help = top.button("Справка", {.name = "?HELP", .icon = "help"});
  const bool viewOnly = request == ui::request::View;
  auto& copy = ui::addListButtons(list, {.viewOnly = viewOnly}).copy;
  // Deleting goes through the form too, which refuses the current variant.
  list.setForm([&](int formRequest) {
    if (viewOnly) return int(ui::response::Cancelled);
    return callForm(formRequest);
  });
  list.popupSeparator();
  list.popupItem("Копия", copy);
  list.popupSeparator();
  list.popupItem("Текущая", current);
  list.popupSeparator();
  list.popupItem("Предприятие", enterprise);
  list.afterReload([&] {
    for (ui::Control* c : {&view, &enterprise, &copy, &current}) c->enable(!list.empty());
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
    callForm(ui::request::View);
    list.reload();
  });
  w.onAccepted(enterprise, [&] {
    if (list.empty()) return;
    clients.clear();
    clients.rec.NOMER = s.PAY;
    if (clients.tryFetch(CLI::BY_NUMBER) != Status::Ok) return;
    if (auto form = card()) {
      PendingRequest = ui::request::View;
      form();
      list.reload();
    }
  });
  w.onAccepted(help, [&] { ui::showHelp(kHelp); });
  w.onAlertKey(key::F1, [&] { ui::showHelp(kHelp); });
  w.run();

  clients.relations().close();
  LastResponse = Byte(list.response());
}

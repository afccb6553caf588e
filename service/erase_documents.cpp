#include "service/erase_documents.h"

#include <tuple>
#include <vector>

#include "core/load_setup.h"
#include "core/tables.h"
#include "core/work_date.h"
#include "directories/bulk_run.h"
#include "service/notices.h"
#include "platform/runtime/error_reporter.h"
#include "platform/ui/messages.h"
#include "platform/ui/procedure.h"
#include "shell/calendar.h"

namespace {

// Typed to confirm: the window shows it beside its entry.
constexpr const char* kPassword = "Rk4H9WQ6Xn";

constexpr const char* kWarning =
    " Выполнение данной операции приведет к безвозвратному| удалению указнных видов документов из БД "
    "программы !|| Рекомендуем отменить выполнение операции и создать| резервную копию БД или выполнить "
    "выгрузку данных.|| Выполнить удаление документов ?|";

class Erase {
 public:
  Erase(BulkRun& run, Date from, Date to) : run_(run), from_(from), to_(to) {}

  // The records of `table` dated within the period, the table read in file
  // order; each in one pass that commits at its end.
  template <class R>
  void dated(Table<R>& table) {
    TableFile& file = table.file();
    std::vector<int64_t> doomed;
    table.clear();
    file.setOrder(-1);
    while (file.next() == Status::Ok) {
      run_.step();
      if (within(table.rec.DATEX)) doomed.push_back(file.heldId());
    }
    pass(file, [&] {
      for (int64_t id : doomed) failed_ |= file.eraseId(id) != Status::Ok;
    });
  }

  // The stock documents of the period with their lines, then every line
  // whose document is gone, whatever its date.
  void stock() {
    auto& shet = Shet();
    auto& spisok = Spisok();
    std::vector<int64_t> documents, lines;
    shet.clear();
    shet.file().setOrder(-1);
    while (shet.file().next() == Status::Ok) {
      run_.step();
      if (!within(shet.rec.DATEX)) continue;
      documents.push_back(shet.file().heldId());
      spisok.clear();
      spisok.rec.NUMBER = shet.rec.NUMBER;
      spisok.file().setOrder(SPI::BY_NUMBER);
      spisok.file().setRange(1);
      while (spisok.file().next() == Status::Ok) lines.push_back(spisok.file().heldId());
    }
    pass(shet.file(), [&] {
      for (int64_t id : lines) failed_ |= spisok.file().eraseId(id) != Status::Ok;
      for (int64_t id : documents) failed_ |= shet.file().eraseId(id) != Status::Ok;
    });
    lines.clear();
    spisok.clear();
    spisok.file().setOrder(-1);
    while (spisok.file().next() == Status::Ok) {
      run_.step();
      const Long document = spisok.rec.NUMBER;
      shet.clear();
      shet.rec.NUMBER = document;
      if (shet.tryFetch(SHE::BY_NUMBER) != Status::Ok) lines.push_back(spisok.file().heldId());
    }
    pass(spisok.file(), [&] {
      for (int64_t id : lines) failed_ |= spisok.file().eraseId(id) != Status::Ok;
    });
  }

  // Whether a record could not be deleted; whether a pass could not begin,
  // another writer holding the file.
  bool failed() const { return failed_; }
  bool busy() const { return busy_; }

 private:
  bool within(Date d) const { return from_ <= d && d <= to_; }

  // Deletions of one pass: one write for the pass instead of one each.
  template <class F>
  void pass(TableFile& file, F&& erase) {
    if (file.stream() != Status::Ok) {
      busy_ = true;
      return;
    }
    erase();
    failed_ |= file.flush() != Status::Ok;
  }

  BulkRun& run_;
  Date from_, to_;
  bool failed_ = false, busy_ = false;
};

}  // namespace

void Erase_Document() {
  ui::takeRequest();
  ProcedureName procedure("Erase_Document");
  RelationsOpen bankOpen(Bank().relations());
  TableOpen platOpen(Plat()), kassOpen(Kass()), shetOpen(Shet()), spisokOpen(Spisok()), fallOpen(Fall()),
      setUpOpen(SetUp());
  LoadSetUp();

  Date from = Date::fromYmd(2000, 1, 1);
  Date to = Date::fromYmd(GetWorkDate().year() - 1, 12, 31);
  Byte plat = 0, kass = 0, shet = 0, bank = 0, fall = 0;
  Text<10> password;

  // The position is not kept: the window opens where the platform puts it.
  ui::WindowController w("Выполнить удаление документов ?",
                         {.icon = "edit-delete", .help = "Erase_Document.htm", .dialog = true,
                          .resizable = false});
  w.prompt("Внимание !!!", {.font = {.family = "Arial"}});
  w.prompt("При выполнении операции будут удалены");
  w.prompt("выбранные виды документов за период с:");
  auto& period = w.row();
  auto& fromEntry = period.entry(&from, "d6.b", {.name = "?LOC:DATE_S", .width = 50});
  auto& fromCalendar = period.button("", {.name = "?BCALEND1", .tip = "Календарь", .icon = "calendar"});
  period.prompt("по");
  auto& toEntry = period.entry(&to, "d6.b", {.name = "?LOC:DATE_E", .width = 50});
  auto& toCalendar = period.button("", {.name = "?BCALEND2", .tip = "Календарь", .icon = "calendar"});
  period.stretch();
  w.check("Платежные документы в банк", &plat, {.name = "?LOC:PLAT"});
  w.check("Кассовые ордера", &kass, {.name = "?LOC:KASS"});
  w.check("Документы склада (счета, накладные)", &shet, {.name = "?LOC:SHET"});
  w.check("Выписки из банка", &bank, {.name = "?LOC:BANK"});
  w.check("Долги", &fall, {.name = "?LOC:FALL"});
  auto& passwordLine = w.row();
  passwordLine.prompt(std::string("Пароль  ") + kPassword);
  passwordLine.entry(&password, "s10", {.name = "?LOC:PASSWORD", .width = 60});
  passwordLine.stretch();
  BulkRun run(w, {.no = "Отказаться от выполнения\nоперации", .help = "Справка"});

  for (auto [button, date, entry] : {std::tuple{&fromCalendar, &from, &fromEntry}, std::tuple{&toCalendar, &to, &toEntry}})
    w.onAccepted(*button, [&w, date, entry] {
      if (!Calendar(*date)) return;
      w.display();
      entry->focus();
    });

  w.onAccepted(run.yes(), [&] {
    if (password.str() != kPassword) {
      ServiceNotice(" Неправильный пароль - операция отменена !");
    } else if (ui::message(kWarning, "Предупреждение", ui::MessageIcon::Exclamation,
                           ui::button::Yes | ui::button::No, ui::button::Yes) == ui::button::Yes) {
      long long total = 0;
      if (plat) total += Plat().file().records();
      if (kass) total += Kass().file().records();
      if (bank) total += Bank().file().records();
      if (fall) total += Fall().file().records();
      if (shet) total += Shet().file().records() + Spisok().file().records();
      run.start(total);
      ui::WaitCursor busy;
      Erase erase(run, from, to);
      if (plat) erase.dated(Plat());
      if (kass) erase.dated(Kass());
      if (bank) erase.dated(Bank());
      if (fall) erase.dated(Fall());
      if (shet) erase.stock();
      // Passes that went through stay done: the notice says the rest did not.
      if (erase.busy()) ServiceNotice(kNoAccess);
      else if (erase.failed()) ServiceNotice(kFailed);
    }
    w.close();
  });
  w.run();
}

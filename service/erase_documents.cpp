#include "service/erase_documents.h"

#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "core/load_setup.h"
#include "core/tables.h"
#include "core/tell.h"
#include "core/work_date.h"
#include "directories/bulk_run.h"
#include "service/notices.h"
#include "platform/runtime/error_reporter.h"
#include "platform/store/transaction.h"
#include "platform/ui/messages.h"
#include "platform/ui/period_fields.h"
#include "platform/ui/procedure.h"
#include "shell/calendar.h"

namespace {

// Typed to confirm: the window shows it beside its entry.
constexpr const char* kPassword = "Rk4H9WQ6Xn";

constexpr const char* kWarning =
    " Выполнение данной операции приведет к безвозвратному| удалению указнных видов документов из БД "
    "программы !|| Рекомендуем отменить выполнение операции и создать| резервную копию БД или выполнить "
    "выгрузку данных.|| Выполнить удаление документов ?|";

// The records of the chosen kinds dated within the period, erased in one
// transaction: every chosen kind or, should anything fail, none. Each table
// is read in file order for the fields that decide alone, and what goes is
// deleted a read ahead's worth at a time, many records a statement.
class Erase {
 public:
  Erase(BulkRun& run, Date from, Date to) : run_(run), from_(from), to_(to) {}

  // The records of `table` dated within the period.
  template <class R>
  bool dated(Table<R>& table, int dateField, const char* name) {
    Walk walk(*this, table.file(), {dateField});
    while (walk.next())
      if (within(table.rec.DATEX)) walk.doom();
    return walk.done(name);
  }

  // The stock documents of the period, then every line whose document is
  // gone (theirs, and any left without one before), whatever its date.
  bool stock(const char* name) {
    auto& shet = Shet();
    auto& spisok = Spisok();
    std::unordered_set<Long> kept;
    Walk documents(*this, shet.file(), {SHE::NUMBER, SHE::DATEX});
    while (documents.next()) {
      if (within(shet.rec.DATEX)) documents.doom();
      else if (shet.rec.NUMBER != 0) kept.insert(shet.rec.NUMBER);  // 0 is no document's number
    }
    if (!documents.done(name)) return false;
    Walk lines(*this, spisok.file(), {SPI::NUMBER});
    while (lines.next())
      if (!kept.count(spisok.rec.NUMBER)) lines.doom();
    return lines.done(name);
  }

  // " Не удалось выполнить операцию:| не удалось удалить …|| Данные оставлены
  // без изменений !" for the kind that failed.
  const std::string& notice() const { return notice_; }

 private:
  // One table read in file order, for `fields` alone, its doomed records
  // deleted as the walk goes.
  class Walk {
   public:
    Walk(Erase& erase, TableFile& file, std::vector<int> fields)
        : erase_(erase), file_(file), fields_(file, std::move(fields)) {
      file_.setOrder(-1);
    }

    // A read that fails ends the walk as failed: what it did not read
    // would stay.
    bool next() {
      if (!ok_) return false;
      const Status s = file_.next();
      if (s != Status::Ok) {
        ok_ = s == Status::EndOfFile;
        return false;
      }
      erase_.run_.step();
      return true;
    }
    void doom() {
      doomed_.push_back(file_.heldId());
      if (doomed_.size() >= kAtOnce) ok_ = eraseDoomed();
    }
    // Whether every doomed record went; the notice names `kind` when not.
    bool done(const char* kind) {
      ok_ = ok_ && eraseDoomed();
      if (!ok_)
        erase_.notice_ = std::string(" Не удалось выполнить операцию:| не удалось удалить ") + kind +
                         "|| Данные оставлены без изменений !";
      return ok_;
    }

   private:
    // As many as a read ahead holds: a server deletes them in a round trip.
    static constexpr size_t kAtOnce = 512;
    bool eraseDoomed() {
      const bool erased = file_.eraseEach(doomed_) == Status::Ok;
      doomed_.clear();
      return erased;
    }

    Erase& erase_;
    TableFile& file_;
    FieldsRead fields_;
    std::vector<int64_t> doomed_;
    bool ok_ = true;
  };

  bool within(Date d) const { return from_ <= d && d <= to_; }

  BulkRun& run_;
  Date from_, to_;
  std::string notice_;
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
  ui::WindowController w(
      "Выполнить удаление документов ?",
      {.icon = "edit-delete", .help = "Erase_Document.htm", .dialog = true, .resizable = false});
  w.prompt("Внимание !!!", {.font = {.family = "Arial"}});
  w.prompt("При выполнении операции будут удалены");
  w.prompt("выбранные виды документов за период с:");
  auto& period = w.row();
  auto& fromHalf = period.row();
  auto& toHalf = period.row();
  const ui::PeriodControls dates =
      ui::periodFields(fromHalf, toHalf,
                       {.date = &from,
                        .entry = {.name = "?LOC:DATE_S", .width = 50},
                        .calendar = {.name = "?BCALEND1", .tip = "Календарь", .icon = "calendar"}},
                       {.date = &to,
                        .prompt = "по",
                        .entry = {.name = "?LOC:DATE_E", .width = 50},
                        .calendar = {.name = "?BCALEND2", .tip = "Календарь", .icon = "calendar"}});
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

  for (auto [button, date, entry] :
       {std::tuple{dates.startCalendar, &from, dates.start}, std::tuple{dates.endCalendar, &to, dates.end}})
    w.onAccepted(*button, [&w, date, entry] {
      if (!Calendar(*date)) return;
      w.display();
      entry->focus();
    });

  w.onAccepted(run.yes(), [&] {
    if (password.str() != kPassword) {
      ServiceNotice(" Неправильный пароль - операция отменена !");
    } else if (ServiceWarningAccepted(kWarning)) {
      long long total = 0;
      if (plat) total += Plat().file().records();
      if (kass) total += Kass().file().records();
      if (bank) total += Bank().file().records();
      if (fall) total += Fall().file().records();
      if (shet) total += Shet().file().records() + Spisok().file().records();
      run.start(total);
      ui::WaitCursor busy;
      // Every chosen kind or none: a pass that fails, or a copy killed in
      // the middle, leaves all of them as they were.
      Transaction tx(
          {&Plat().file(), &Kass().file(), &Bank().file(), &Fall().file(), &Shet().file(), &Spisok().file()},
          kWriteWait, "удаление документов");
      if (!tx.started()) {
        ServiceNotice(NoAccessText());
      } else {
        Erase erase(run, from, to);
        const bool erased = (!plat || erase.dated(Plat(), PLA::DATEX, "платежные документы в банк")) &&
                            (!kass || erase.dated(Kass(), KAS::DATEX, "кассовые ордера")) &&
                            (!bank || erase.dated(Bank(), BAN::DATEX, "выписки из банка")) &&
                            (!fall || erase.dated(Fall(), FAL::DATEX, "долги")) &&
                            (!shet || erase.stock("документы склада (счета, накладные)"));
        if (!erased) {
          tx.rollback();
          ServiceNotice(erase.notice());
        } else if (tx.commit() != Status::Ok) {
          ServiceNotice(kFailed);
        }
      }
    }
    w.close();
  });
  w.run();
}

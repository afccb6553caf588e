#include "service/erase_documents.h"

#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/fetch_by_number.h"
#include "core/load_setup.h"
#include "core/tables.h"
#include "core/work_date.h"
#include "directories/bulk_run.h"
#include "service/notices.h"
#include "platform/runtime/error_reporter.h"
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

// What became of one kind of documents.
struct KindOutcome {
  const char* name;         // as the notice lists it
  long chosen = 0;          // documents of the period
  long erased = 0;          // of them erased for good (their pass committed)
  bool incomplete = false;  // a line, or a line without its document, stayed
  bool done() const { return erased == chosen && !incomplete; }
};

class Erase {
 public:
  Erase(BulkRun& run, Date from, Date to) : run_(run), from_(from), to_(to) {}

  // The records of `table` dated within the period, the table read in file
  // order; each in one pass that commits at its end.
  template <class R>
  void dated(Table<R>& table, const char* name) {
    KindOutcome& kind = outcomes_.emplace_back(KindOutcome{name});
    TableFile& file = table.file();
    std::vector<int64_t> doomed;
    table.clear();
    file.setOrder(-1);
    while (file.next() == Status::Ok) {
      run_.step();
      if (within(table.rec.DATEX)) doomed.push_back(file.heldId());
    }
    kind.chosen = long(doomed.size());
    kind.erased = pass(file, [&] {
      long erased = 0;
      for (int64_t id : doomed) erased += file.eraseId(id) == Status::Ok;
      return erased;
    });
  }

  // The stock documents of the period with their lines, then every line
  // whose document is gone, whatever its date. A document's lines go only
  // once the document went: a document never stays without its lines.
  void stock(const char* name) {
    KindOutcome& kind = outcomes_.emplace_back(KindOutcome{name});
    auto& shet = Shet();
    auto& spisok = Spisok();
    std::vector<std::pair<int64_t, std::vector<int64_t>>> documents;  // with their lines
    shet.clear();
    shet.file().setOrder(-1);
    while (shet.file().next() == Status::Ok) {
      run_.step();
      if (!within(shet.rec.DATEX)) continue;
      std::vector<int64_t>& lines =
          documents.emplace_back(shet.file().heldId(), std::vector<int64_t>{}).second;
      spisok.clear();
      spisok.rec.NUMBER = shet.rec.NUMBER;
      spisok.file().setOrder(SPI::BY_NUMBER);
      spisok.file().setRange(1);
      while (spisok.file().next() == Status::Ok) lines.push_back(spisok.file().heldId());
    }
    kind.chosen = long(documents.size());
    kind.erased = pass(shet.file(), [&] {
      long erased = 0;
      for (const auto& [document, lines] : documents) {
        if (shet.file().eraseId(document) != Status::Ok) continue;
        ++erased;
        for (int64_t id : lines) kind.incomplete |= spisok.file().eraseId(id) != Status::Ok;
      }
      return erased;
    });
    std::vector<int64_t> orphans;
    spisok.clear();
    spisok.file().setOrder(-1);
    while (spisok.file().next() == Status::Ok) {
      run_.step();
      const Long document = spisok.rec.NUMBER;
      if (FetchByNumber(shet, document) != Status::Ok) orphans.push_back(spisok.file().heldId());
    }
    const long erased = pass(spisok.file(), [&] {
      long n = 0;
      for (int64_t id : orphans) n += spisok.file().eraseId(id) == Status::Ok;
      return n;
    });
    kind.incomplete |= erased != long(orphans.size());
  }

  // Nothing when every chosen kind was erased whole; else which kinds went
  // and which did not, and why.
  std::optional<std::string> notice() const {
    std::string done, partly, none;
    auto add = [](std::string& list, const char* name) {
      list += (list.empty() ? "" : ", ") + std::string(name);
    };
    for (const KindOutcome& k : outcomes_) {
      if (k.done()) add(done, k.name);
      else if (k.erased == 0 && k.chosen > 0) add(none, k.name);
      else add(partly, k.name);
    }
    if (partly.empty() && none.empty()) return std::nullopt;
    std::string s;
    if (!done.empty()) s += "| Удалены: " + done + ".";
    if (!partly.empty()) s += "| Удалены не все: " + partly + ".";
    if (!none.empty()) s += "| Не удалены: " + none + ".";
    return s.substr(1) + "||" + (busy_ ? kNoAccess : kFailed);
  }

 private:
  bool within(Date d) const { return from_ <= d && d <= to_; }

  // Deletions of one pass: one write for the pass instead of one each. How
  // many of them stay done: none when the pass could not begin, another
  // writer holding the file, or could not be committed.
  template <class F>
  long pass(TableFile& file, F&& erase) {
    if (file.stream() != Status::Ok) {
      busy_ = true;
      return 0;
    }
    const long erased = erase();
    return file.flush() == Status::Ok ? erased : 0;
  }

  BulkRun& run_;
  Date from_, to_;
  std::vector<KindOutcome> outcomes_;
  bool busy_ = false;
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
      Erase erase(run, from, to);
      if (plat) erase.dated(Plat(), "платежные документы в банк");
      if (kass) erase.dated(Kass(), "кассовые ордера");
      if (bank) erase.dated(Bank(), "выписки из банка");
      if (fall) erase.dated(Fall(), "долги");
      if (shet) erase.stock("документы склада (счета, накладные)");
      // Passes that went through stay done: the notice says which did not.
      if (auto notice = erase.notice()) ServiceNotice(*notice);
    }
    w.close();
  });
  w.run();
}

#include "documents/bank_passage_mark.h"

#include <chrono>

#include "core/load_setup.h"
#include "core/tables.h"
#include "core/tell.h"
#include "core/toggle_flag.h"
#include "core/work_date.h"
#include "documents/rules/payment_order_rules.h"
#include "platform/store/transaction.h"
#include "platform/store/view_reader.h"
#include "platform/ui/hooks.h"
#include "platform/ui/messages.h"
#include "platform/ui/procedure.h"
#include "platform/ui/window_controller.h"

namespace {

constexpr auto kLockWait = std::chrono::seconds(1);

// Whether a statement made from `order` at an earlier mark is still there:
// an expense of its parties and amount naming it.
bool statementExists(const PlatRecord& order) {
  auto& bank = Bank();
  const BankRecord kept = bank.rec;
  const std::string basis = StatementBasis(order);
  bank.clear();
  bank.rec.POTREB = order.POTREB;
  ViewReader view(bank.file());
  view.order(BAN::BY_POTREB).range(1).filter([&] {
    return bank.rec.ACTIONX == 1 && bank.rec.PAY == order.PAY && bank.rec.S1.value() == order.S1.value() &&
           bank.rec.REMARK.str() == basis;
  });
  const bool found = view.open() == Status::Ok && view.next();
  bank.rec = kept;
  return found;
}

}  // namespace

void Ask_Plat(Byte& refresh) {
  auto& plat = Plat();
  auto& bank = Bank();
  PlatRecord& p = plat.rec;
  TableOpen bankOpen(bank), platOpen(plat), setUpOpen(SetUp());
  LoadSetUp();
  LastResponse = ui::response::Cancelled;
  const Date before = p.D_BANK;
  const bool removal = bool(p.D_BANK);
  if (!removal) p.D_BANK = GetWorkDate();
  Byte makeStatement = 0;

  ui::WindowController w("Вопрос", {.procedure = "Ask_Plat",
                                    .icon = "mail-send-receive",
                                    .help = "Browse_Plat.htm",
                                    .dialog = true,
                                    .resizable = false});
  auto& top = w.row();
  top.image("dialog-question");
  top.prompt("Изменить отметку прохождения банка ?", {.font = {.bold = true}});
  top.stretch();
  auto& dateLine = w.row();
  dateLine.prompt("Дата по выписке:");
  auto& dateEntry = dateLine.entry(&p.D_BANK, "d6.b",
                                   {.name = "?PLA:D_BANK",
                                    .tip = "Дата прохождения платежного документа по выписке из банка",
                                    .disabled = removal,
                                    .width = 60});
  auto& calendar =
      dateLine.button("", {.name = "?BCALEND1", .tip = "Календарь", .icon = "calendar", .hidden = removal});
  dateLine.stretch();
  w.check("Сформировать документ в список ВЫПИСКИ ИЗ БАНКА", &makeStatement,
          {.name = "?LOC:FB", .hidden = removal});
  auto& buttons = w.row();
  buttons.stretch();
  auto& ok = buttons.button("Изменить отметку", {.name = "?OK", .icon = "ok", .isDefault = true});
  auto& cancel = buttons.button("Нет", {.name = "?CANCEL", .icon = "cancel", .isCancel = true});
  w.helpButton(buttons);

  w.onAccepted(calendar, [&] {
    auto pick = ui::datePicker();
    if (pick && pick(p.D_BANK)) dateEntry.focus();
  });
  w.onAccepted(cancel, [&] { w.close(); });
  w.onAccepted(ok, [&] {
    w.close();
    const Date passed = removal ? Date() : p.D_BANK;
    // A second statement of one payment is asked for before anything is
    // locked: the question may wait for the user as long as it likes.
    bool statement = !removal && makeStatement != 0;
    if (statement && statementExists(p))
      statement = ui::message(" По этому документу уже сформирована выписка из банка (" + StatementBasis(p) +
                                  ") !| Сформировать еще одну выписку ?",
                              "Вопрос", ui::MessageIcon::Question, ui::button::Yes | ui::button::No,
                              ui::button::No) == ui::button::Yes;
    Transaction tx({&plat.file(), &bank.file()}, kLockWait);
    if (!tx.started()) {
      Tell(NoAccessText());
      return;
    }
    p.D_BANK = passed;
    if (statement) {
      bank.rec = StatementOfOrder(p, passed);
      if (bank.addNumbered() != Status::Ok) return;
    }
    if (plat.update() != Status::Ok || tx.commit() != Status::Ok) return;
    ToggleFlag(refresh);
    LastResponse = ui::response::Completed;
  });
  w.run();
  // Whatever was not written is not left in the buffer either.
  if (LastResponse != ui::response::Completed) p.D_BANK = before;
}

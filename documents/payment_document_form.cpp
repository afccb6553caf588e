#include "documents/payment_document_form.h"

#include <string>

#include "core/fetch_by_number.h"
#include "core/tables.h"
#include "core/tell.h"
#include "directories/counterparty_list.h"
#include "platform/ui/messages.h"
#include "platform/ui/procedure.h"

namespace {

// The counterparty list as a picker; true with the choice in the Clients
// buffer. The picker's response is not the form's.
bool pickClient(int mode, const std::string& text) {
  const bool chosen = ui::callProcedure([&] { Browse_Client({.mode = mode, .text = text}); },
                                        ui::request::Select) == ui::response::Completed;
  LastResponse = ui::response::Cancelled;
  return chosen;
}

}  // namespace

void ShowPostedOnly(ui::RecordForm& form, bool posted, const char* refusal) {
  if (!posted || form.viewing()) return;
  if (form.deleting()) Tell(refusal);
  form.setRequest(ui::request::View);
}

void DocumentParties::fetch() const {
  auto& own = Clients2();
  if (own_ == 0 || FetchByNumber(own, own_) != Status::Ok) own.clear();
  auto& other = Clients();
  if (partner_ == 0 || FetchByNumber(other, partner_) != Status::Ok) other.clear();
}

void DocumentParties::refuseBlacklisted() {
  fetch();
  if (partner_ == 0 || Clients().rec.BLACKLIS == 0) return;
  Tell(o_.blacklisted);
  partner_ = 0;
  fetch();
}

bool DocumentParties::choosePartner() {
  if (o_.locked) return false;
  auto& clients = Clients();
  clients.clear();
  clients.rec.NOMER = partner_;
  const bool chosen = pickClient(2, "");
  if (chosen) partner_ = clients.rec.NOMER;
  refuseBlacklisted();
  return chosen;
}

// The list opens at the enterprise's name.
bool DocumentParties::chooseOwn() {
  if (o_.locked) return false;
  const std::string name = Clients2().rec.PAY.str();
  auto& clients = Clients();
  clients.clear();
  clients.rec.PAY = name;
  clients.rec.NOMER = own_;
  const bool chosen = pickClient(1, name);
  if (chosen) takeOwn(clients.rec.NOMER);
  fetch();
  return chosen;
}

void DocumentParties::takeOwn(Long number) {
  if (o_.ownChosen) o_.ownChosen(number);
  else own_ = number;
  fetch();
}

bool DocumentParties::takeDefaultOwn(Long number) {
  if (ui::message(" Установить предприятие по умолчанию из настройки программы ?", "Вопрос",
                  ui::MessageIcon::Question, ui::button::Yes | ui::button::No,
                  ui::button::No) != ui::button::Yes)
    return false;
  takeOwn(number);
  return true;
}

void DocumentParties::typed(bool ownParty, ui::Control& entry) {
  Long& field = ownParty ? own_ : partner_;
  if (field != 0) {
    auto& clients = Clients();
    if (FetchByNumber(clients, field) != Status::Ok && !(ownParty ? chooseOwn() : choosePartner()))
      entry.focus();
  }
  if (!ownParty) refuseBlacklisted();
  fetch();
}

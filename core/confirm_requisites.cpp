#include "core/confirm_requisites.h"

#include <string>

#include "core/requisites_check.h"
#include "core/tables.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/error_reporter.h"

namespace {

constexpr const char* kGoOn = " Продолжить подготовку документа к печати ?|";

bool askGoOn(std::string text) {
  ErrorReporter::Box box;
  box.title = "Сообщение";
  box.text = std::move(text);
  box.icon = ErrorReporter::Icon::Question;
  box.buttons = ErrorReporter::Yes | ErrorReporter::No;
  box.defaultButton = ErrorReporter::No;
  return AppErrorReporter().ask(std::move(box)) == ErrorReporter::Yes;
}

// True to go on: the party's requisites are sound or the user goes on anyway.
bool partyAccepted(Byte kind, const char* heading, const ClientsRecord& party) {
  Byte error = 0;
  std::string fault;
  CheckRequisites(error, fault, 100, 0, kind);
  if (!error) return true;
  return askGoOn(heading + std::string(clipBlanks(utf8Left(party.PAY.str(), 60))) + "||" +
                 " Обнаружена ошибка:| " + fault + "||" + kGoOn);
}

bool budgetCodeAccepted(std::string_view budgetCode) {
  const std::string code(stripBlanks(budgetCode));
  if (code.empty()) return true;
  auto& codes = CodKBK();
  if (codes.useFile() != Status::Ok || codes.file().records() == 0) return true;
  codes.clear();
  codes.rec.NUMBER = code;
  const Status found = codes.fetch(KBK::BYNUMBER);
  if (found == Status::Ok) return true;
  // A code that could not be read (told) is not known to be wrong: the user
  // would be asked to go on past a fault the question does not name.
  if (found != Status::NotFound) return false;
  return askGoOn(" Указанный в документе код КБК: " + code + "|" +
                 " ошибочен или отсутствует в справочнике кодов бюджета !" + "||" + kGoOn);
}

}  // namespace

Byte ConfirmRequisites(Byte check, Long ownNumber, Long counterpartyNumber, std::string_view budgetCode) {
  if (check == 0) return 1;
  if (ownNumber != 0 && !partyAccepted(1, " В банковских реквизитах предприятия:| ", Clients2().rec))
    return 0;
  if (counterpartyNumber != 0 && !partyAccepted(2, " В банковских реквизитах контрагента:| ", Clients().rec))
    return 0;
  if (!budgetCodeAccepted(budgetCode)) return 0;
  return 1;
}

#pragma once
// "Контрагенты": every counterparty and own enterprise, with their wrong
// requisites marked, the search, the forms, the card, the registers and the
// reconciliation act.

#include <string>

// Mode 1 opens among the own enterprises at the full name `text`; any other
// mode on the first tab. With request 4 in the thread's request code the list
// is a picker: "Выбрать" leaves the chosen counterparty in the Clients buffer
// with response 1 and shows its message when it has one; request 6 only
// shows.
struct CounterpartyListRequest {
  int mode = 0;
  std::string text = {};
};
void Browse_Client(const CounterpartyListRequest& asked = {});

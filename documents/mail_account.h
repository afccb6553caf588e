#pragma once
// The mail account documents are sent from: the user's own SMTP server,
// port, sender address, login and password, kept in the settings store and
// asked for in a small dialog.

#include <string>

#include "platform/store/schema.h"

struct MailAccount {
  std::string server;
  Long port = 25;
  std::string sender;  // the sender's address
  std::string login;   // blank: the server asks for none
  std::string password;

  // Enough to send: a server and a sender address.
  bool complete() const;
};

MailAccount LoadMailAccount();
bool SaveMailAccount(const MailAccount& account);

// The dialog "Параметры отправки почты": true when the user confirmed (the
// account is then saved), false when cancelled (it is left as it was).
bool Ask_MailAccount(MailAccount& account);

#pragma once
// What a window tells when a write cannot begin for another writer of the
// test's process keeping the data: on a server, with the server's word that
// another window of this copy holds it (NoAccessText, core/tell.h). Lines
// are parted by `newLine`, as the message's reader gives them.

#include <string>

#include "platform/store/database.h"
#include "platform/store/store_status.h"

inline std::string noAccessTold(const std::string& newLine = "\n") {
  std::string told = " Нет доступа к данным для выполнения операции !";
  if (serverStore()) told += newLine + newLine + " " + errorCodeText(error_code::BusyHere) + ".";
  return told;
}

#include "platform/store/store_messages.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/store/database.h"
#include "platform/store/store_status.h"
#include "platform/store/table_file.h"
#include "platform/store/transaction.h"
#include "platform/store/walk_end.h"

namespace {

thread_local std::vector<ErrorReporter::Box> tlsKept;

bool show(FrameworkMessage id, std::string_view file, std::string_view errorText, std::string_view message,
          bool server) {
  // A write cut off with the server's connection saved nothing, and a server
  // holds no file: told so, in place of the file's words.
  const bool write = id == FrameworkMessage::AddFailed || id == FrameworkMessage::PutFailed ||
                     id == FrameworkMessage::AbortTransaction;
  if (write && errorText == errorCodeText(error_code::ConnectionLost)) id = FrameworkMessage::ConnectionLost;
  ErrorState& state = ThreadErrorState();
  state.file = std::string(file);
  state.text = std::string(errorText);
  state.detail = std::string(message);
  state.server = server;
  // A question cannot wait: its answer decides what is written. Asked under
  // the lock, it is a fault of its caller, which the window layer finds.
  bool yes = false;
  if (ErrorReporter::entry(id).kind == ErrorReporter::Kind::Notice && holdsWriteLock())
    tlsKept.push_back(AppErrorReporter().prepare(id));
  else
    yes = AppErrorReporter().show(id) == ErrorReporter::Yes;
  state.server = false;
  return yes;
}

}  // namespace

bool storeMessage(FrameworkMessage id, std::string_view file, std::string_view errorText,
                  std::string_view message) {
  return show(id, file, errorText, message, false);
}

bool storeMessage(FrameworkMessage id, const TableFile& table, std::string_view errorText,
                  std::string_view message) {
  // A work file is the copy's own file wherever the main data lies.
  return show(id, table.displayName(), errorText, message, !table.desc().file.empty() && serverStore());
}

bool walkEnded(const TableFile& table, Status last) {
  switch (last) {
    case Status::Ok:
    case Status::EndOfFile: return true;
    case Status::NotOpen: return false;  // told by the open
    default:
      storeMessage(FrameworkMessage::ReadFailed, table,
                   table.errorText().empty() ? statusText(last) : table.errorText());
      return false;
  }
}

void tellKeptStoreMessages() {
  if (tlsKept.empty() || holdsWriteLock()) return;
  for (ErrorReporter::Box& b : std::exchange(tlsKept, {})) AppErrorReporter().ask(std::move(b));
}

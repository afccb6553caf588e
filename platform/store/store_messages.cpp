#include "platform/store/store_messages.h"

#include <string>

#include "platform/store/database.h"
#include "platform/store/store_status.h"
#include "platform/store/table_file.h"

namespace {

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
  const bool yes = AppErrorReporter().show(id) == ErrorReporter::Yes;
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

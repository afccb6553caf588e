#include "platform/store/store_messages.h"

#include <string>

#include "platform/store/store_status.h"

bool storeMessage(FrameworkMessage id, std::string_view file, std::string_view errorText,
                  std::string_view message) {
  // A write cut off with the server's connection saved nothing, and a server
  // holds no file: told so, in place of the file's words.
  const bool write = id == FrameworkMessage::AddFailed || id == FrameworkMessage::PutFailed ||
                     id == FrameworkMessage::AbortTransaction;
  if (write && errorText == errorCodeText(error_code::ConnectionLost)) id = FrameworkMessage::ConnectionLost;
  ErrorState& state = ThreadErrorState();
  state.file = std::string(file);
  state.text = std::string(errorText);
  state.detail = std::string(message);
  return AppErrorReporter().show(id) == ErrorReporter::Yes;
}

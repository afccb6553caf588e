#include "platform/store/store_messages.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/store/store_status.h"
#include "platform/store/transaction.h"

namespace {

thread_local std::vector<ErrorReporter::Box> tlsKept;

}  // namespace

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
  // A question cannot wait: its answer decides what is written. Asked under
  // the lock, it is a fault of its caller, which the window layer finds.
  if (ErrorReporter::entry(id).kind == ErrorReporter::Kind::Notice && holdsWriteLock()) {
    tlsKept.push_back(AppErrorReporter().prepare(id));
    return false;
  }
  return AppErrorReporter().show(id) == ErrorReporter::Yes;
}

void tellKeptStoreMessages() {
  if (tlsKept.empty() || holdsWriteLock()) return;
  for (ErrorReporter::Box& b : std::exchange(tlsKept, {})) AppErrorReporter().ask(std::move(b));
}

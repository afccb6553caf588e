#include "platform/store/store_messages.h"

#include <string>

bool storeMessage(FrameworkMessage id, std::string_view file, std::string_view errorText,
                  std::string_view message) {
  ErrorState& state = ThreadErrorState();
  state.file = std::string(file);
  state.text = std::string(errorText);
  state.detail = std::string(message);
  return AppErrorReporter().show(id) == ErrorReporter::Yes;
}

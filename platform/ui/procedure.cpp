#include "platform/ui/procedure.h"

thread_local Byte PendingRequest = 0;
thread_local Byte LastResponse = 0;
thread_local Long PendingVcrRequest = 0;

namespace ui {

int takeRequest() {
  int request = PendingRequest;
  PendingRequest = 0;
  LastResponse = 0;
  return request;
}

int callProcedure(const WindowProcedure& procedure, int request) {
  PendingRequest = Byte(request);
  procedure();
  return LastResponse;
}

}  // namespace ui

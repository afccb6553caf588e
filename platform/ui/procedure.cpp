#include "platform/ui/procedure.h"

#include <map>
#include <mutex>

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

namespace {

std::mutex registryMutex;
std::map<std::string, WindowProcedure, std::less<>>& registry() {
  static std::map<std::string, WindowProcedure, std::less<>> procedures;
  return procedures;
}

WindowProcedure registered(std::string_view name) {
  std::lock_guard lock(registryMutex);
  auto it = registry().find(name);
  return it == registry().end() ? WindowProcedure() : it->second;
}

}  // namespace

void registerProcedure(std::string name, WindowProcedure procedure) {
  std::lock_guard lock(registryMutex);
  registry()[std::move(name)] = std::move(procedure);
}

bool hasProcedure(std::string_view name) { return bool(registered(name)); }

int callProcedure(std::string_view name, int request) {
  WindowProcedure procedure = registered(name);
  if (!procedure) return LastResponse = response::Cancelled;
  return callProcedure(procedure, request);
}

}  // namespace ui

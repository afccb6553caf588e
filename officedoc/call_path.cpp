// The call path: every property write, property read and method call of the
// library goes through InvokeByName, which looks the member up, invokes it
// and hands the outcome to CheckResult.

#include <cstdio>
#include <map>
#include <mutex>

#include "officedoc/call_path.h"
#include "officedoc/dispatcher.h"
#include "officedoc/values.h"
#include "officedoc/vantodoc.h"

using namespace vantodoc;

namespace {

// Carries the library's calls to the instance's dispatcher and turns the HRESULTs that come back
// into small return codes. The property wrappers pass on CheckResult's 0 or 254, while the method
// wrappers turn a failure into -1; LASTHR holds the precise code until the next call overwrites
// it. Object results reach the caller as handles, which it gives back through Release. The message
// hook, options and dispatcher factory are shared by all instances, so they are read and written
// under one mutex.
std::mutex settingsMutex;
VantoOOClassType::MessageHook messageHook;
OfficeOptions officeOptions;
DispatcherFactory dispatcherFactory;

// The system's texts of the HRESULTs the bridges give, as the Russian
// system words them.
const std::map<int32_t, const char*>& systemTexts() {
  static const std::map<int32_t, const char*> texts = {
      {hr::MemberNotFound, "Элемент не найден."},
      {hr::TypeMismatch, "Несоответствие типа."},
      {hr::UnknownName, "Неизвестное имя."},
      {hr::Exception, "Исключение."},
      {hr::BadParamCount, "Недопустимое число параметров."},
      {hr::Disconnected, "Вызванный объект был отключен от клиентов."},
      {hr::Timeout, "Операция возвратила результат, так как истек период ожидания."},
      {hr::ServerUnavailable, "Сервер RPC недоступен."},
      {hr::ClassNotRegistered, "Класс не зарегистрирован"},
      {hr::ServerExecFailure, "Сбой при выполнении сервера"},
      {hr::OutOfMemory, "Недостаточно памяти для завершения операции."},
  };
  return texts;
}

}  // namespace

namespace vantodoc {

void showMessage(const std::string& caption, const std::string& text) {
  VantoOOClassType::MessageHook hook;
  {
    // The hook is copied under the lock and called after it is let go: the mutex is not recursive,
    // so a hook that sets a new hook or new options would otherwise lock up.
    std::lock_guard lock(settingsMutex);
    hook = messageHook;
  }
  if (hook) hook(caption, text);
  else std::fprintf(stderr, "vantodoc: %s: %s\n", caption.c_str(), text.c_str());
}

std::string errorText(int32_t hresult, const Dispatcher* dispatcher) {
  // A code in the table is answered from it even when the dispatcher has a description, which is
  // asked for only with codes outside the table.
  auto it = systemTexts().find(hresult);
  if (it != systemTexts().end()) return it->second;
  if (dispatcher) {
    std::string description = dispatcher->lastErrorText();
    if (!description.empty()) return ClipBlanks(description);
  }
  // The cast keeps the bit pattern of a failure code, which is negative as int32_t.
  return "Unknown Error! ErrorCode=" + DecToHex(uint32_t(hresult), 8);
}

OfficeOptions currentOptions() {
  std::lock_guard lock(settingsMutex);
  return officeOptions;
}

void setDispatcherFactory(DispatcherFactory factory) {
  std::lock_guard lock(settingsMutex);
  dispatcherFactory = std::move(factory);
}

std::unique_ptr<Dispatcher> makeDispatcher() {
  DispatcherFactory factory;
  {
    // The lock must end before the return below, since currentOptions takes the same mutex.
    std::lock_guard lock(settingsMutex);
    factory = dispatcherFactory;
  }
  return factory ? factory() : makeOfficeDispatcher(currentOptions());
}

}  // namespace vantodoc

OleDispatchClassType::~OleDispatchClassType() = default;

void VantoOOClassType::SetMessageHook(MessageHook hook) {
  std::lock_guard lock(settingsMutex);
  messageHook = std::move(hook);
}

// makeDispatcher takes a copy of the options when INIT runs, so a change here serves the next INIT
// and not a connection already made.
void VantoOOClassType::SetOptions(const OfficeOptions& options) {
  std::lock_guard lock(settingsMutex);
  officeOptions = options;
}

OfficeOptions VantoOOClassType::Options() { return currentOptions(); }

int16_t VantoOOClassType::CheckResult(int32_t hresult, const std::string& description) {
  // A success is recorded too, so a caller that needs a failure's code after further calls has to
  // save it first, as INSERTDATASOURCE does around its closing.
  if (CC) CC->LASTHR = hresult;
  if (!hr::failed(hresult)) return 0;
  if (CC && CC->DEBUG == 1)
    showMessage(ClipBlanks(description), ClipBlanks(errorText(hresult, CC->dispatcher.get())));
  return 254;
}

static bool allDigits(std::string_view s) {
  // An empty name is no number: it goes to lookup and never to std::stol.
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

int16_t VantoOOClassType::InvokeByName(Handle object, std::string_view name, std::vector<Variant> args,
                                       uint16_t kind, Variant& result) {
  // Cleared before anything can fail, so a failed call leaves a void value and not the result of
  // an earlier one.
  result = Variant();
  if (!CC || !CC->dispatcher) return CheckResult(hr::ServerUnavailable, "Invoke (" + std::string(name) + ")");
  Dispatcher& d = *CC->dispatcher;
  int32_t dispid = 0;
  // A name made of digits is itself the dispatch id and skips the lookup: "12" invokes member 12,
  // while "getValue" is looked up first.
  if (allDigits(name)) {
    dispid = int32_t(std::stol(std::string(name)));
  } else if (int16_t r =
                 CheckResult(d.lookup(object, name, dispid), "GetIdsOfNames (" + std::string(name) + ")")) {
    return r;
  }
  return CheckResult(d.invoke(object, dispid, kind, args, result), "Invoke (" + std::string(name) + ")");
}

int16_t VantoOOClassType::PutProperty(Handle object, std::string_view name, const ANY& value, uint16_t type) {
  return PutProperty(object, name, MakeArgument(value, type));
}

// A write has no result to give, so whatever comes back is dropped and only the code counts.
int16_t VantoOOClassType::PutProperty(Handle object, std::string_view name, const Variant& value) {
  Variant result;
  return InvokeByName(object, name, {value}, PropertyPut, result);
}

// The target goes straight to InvokeByName, so unlike in GetProperty its old value is lost even
// when the read fails.
int16_t VantoOOClassType::GetPropertyVariant(Handle object, std::string_view name, Variant& target) {
  return InvokeByName(object, name, {}, PropertyGet, target);
}

int16_t VantoOOClassType::GetProperty(Handle object, std::string_view name, ANY& target) {
  Variant result;
  int16_t r = InvokeByName(object, name, {}, PropertyGet, result);
  // Stored on success only, so a default the caller put into the target survives a failed read.
  if (r == 0) StoreResult(result, target);
  return r;
}

// An object result; anything else read as no object (and let go).
static Handle objectOf(const Variant& v) { return v.vt == VT_DISPATCH ? v.lVal : 0; }

int16_t VantoOOClassType::GetPropertyObject(Handle object, std::string_view name, Handle& target) {
  Variant result;
  int16_t r = InvokeByName(object, name, {}, PropertyGet, result);
  // A successful read of something that is no object gives handle 0 with return code 0, so callers
  // test the handle as well as the code.
  if (r == 0) target = objectOf(result);
  return r;
}

int16_t VantoOOClassType::CallMethod(Handle object, std::string_view name, std::vector<Variant> args) {
  Variant result;
  int16_t r = InvokeByName(object, name, std::move(args), Method, result);
  if (r) return -1;
  // A result nobody takes must not stay in the table.
  if (Handle h = objectOf(result)) Release(h);
  return 0;
}

// On failure the target keeps its value; SAVE relies on this for its preset answers.
int16_t VantoOOClassType::CallMethod(Handle object, std::string_view name, std::vector<Variant> args,
                                     ANY& target) {
  Variant result;
  if (InvokeByName(object, name, std::move(args), Method, result)) return -1;
  StoreResult(result, target);
  return 0;
}

int16_t VantoOOClassType::CallMethodObject(Handle object, std::string_view name, std::vector<Variant> args,
                                           Handle& target) {
  Variant result;
  if (InvokeByName(object, name, std::move(args), Method, result)) return -1;
  target = objectOf(result);
  return 0;
}

int16_t VantoOOClassType::CallMethodVariant(Handle object, std::string_view name, std::vector<Variant> args,
                                            Variant& target) {
  if (InvokeByName(object, name, std::move(args), Method, target)) return -1;
  return 0;
}

// Takes the handle by reference and zeroes it, so a second Release of the same variable does
// nothing. It is zeroed even without a connection, when there is no dispatcher to tell.
void VantoOOClassType::Release(Handle& h) {
  if (h && CC && CC->dispatcher) CC->dispatcher->release(h);
  h = 0;
}

bool VantoOOClassType::IsLive(Handle h) const {
  return h && CC && CC->dispatcher && CC->dispatcher->alive(h);
}

bool VantoOOClassType::HasDocument() const { return IsLive(IDOCUMENT); }

#pragma once
// The one road from the library's methods to an office: look a member up by
// name, invoke it (method, property read, property write), make a struct,
// open and close the connection. Built twice: over a private office through
// the UNO module (office_dispatcher.cpp), and as a recording fake in tests.
//
// Results are the automation bridge's HRESULTs, so that LASTHR and the debug
// box tell the same story whichever road a call took.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "officedoc/variant.h"

namespace vantodoc {

namespace hr {
constexpr int32_t Ok = 0;
constexpr int32_t MemberNotFound = int32_t(0x80020003);      // DISP_E_MEMBERNOTFOUND
constexpr int32_t TypeMismatch = int32_t(0x80020005);        // DISP_E_TYPEMISMATCH
constexpr int32_t UnknownName = int32_t(0x80020006);         // DISP_E_UNKNOWNNAME
constexpr int32_t Exception = int32_t(0x80020009);           // DISP_E_EXCEPTION
constexpr int32_t BadParamCount = int32_t(0x8002000E);       // DISP_E_BADPARAMCOUNT
constexpr int32_t Disconnected = int32_t(0x80010108);        // RPC_E_DISCONNECTED: no such object
constexpr int32_t Timeout = int32_t(0x8001011F);             // RPC_E_TIMEOUT: the office hung
constexpr int32_t ServerUnavailable = int32_t(0x800706BA);   // RPC_S_SERVER_UNAVAILABLE: it died
constexpr int32_t ClassNotRegistered = int32_t(0x80040154);  // REGDB_E_CLASSNOTREG: no office
constexpr int32_t ServerExecFailure = int32_t(0x80080005);   // CO_E_SERVER_EXEC_FAILURE
constexpr int32_t OutOfMemory = int32_t(0x8007000E);         // E_OUTOFMEMORY
inline bool failed(int32_t h) { return h < 0; }
}  // namespace hr

// Invoke kinds, as IDispatch numbers them.
enum InvokeKind : uint16_t { Method = 1, PropertyGet = 2, PropertyPut = 4 };

// How the connection ends.
enum class CloseMode {
  HandOver,   // the office keeps running for its user; our references go
  Terminate,  // it was asked to end: give it a moment, then end it
  Kill,       // end it now
};

class Dispatcher {
 public:
  virtual ~Dispatcher() = default;

  // Starts or reaches the office; the service manager's handle on success.
  virtual int32_t open(Handle& serviceManager) = 0;
  // Ends the connection (and the office, unless handed over); every handle
  // goes. Safe to call on a connection that failed or died.
  virtual void close(CloseMode mode) = 0;
  // True when the office can show a window to a user (not headless).
  virtual bool canShow() const = 0;

  virtual int32_t lookup(Handle object, std::string_view name, int32_t& dispid) = 0;
  // `args` in call order, first argument first.
  virtual int32_t invoke(Handle object, int32_t dispid, uint16_t kind, std::span<const Variant> args,
                         Variant& result) = 0;
  virtual int32_t makeStruct(std::string_view type, Handle& out) = 0;
  // True for a handle of a live object of this connection.
  virtual bool alive(Handle object) const = 0;
  virtual void release(Handle object) = 0;
  // An absolute path as the office's file URL.
  virtual std::string fileUrl(std::string_view absolutePath) = 0;
  // Description of the last failure (the automation error object), if any.
  virtual std::string lastErrorText() const = 0;

  // The office this connection started, for tests that check it is gone:
  // its process, profile folder and pipe name (none for other dispatchers).
  virtual int officePid() const { return 0; }
  virtual std::string officeFolder() const { return {}; }
  virtual std::string officePipe() const { return {}; }
};

// Makes the dispatcher of each INIT; the office one unless a test put its own.
using DispatcherFactory = std::function<std::unique_ptr<Dispatcher>()>;
void setDispatcherFactory(DispatcherFactory factory);  // empty: the office one
std::unique_ptr<Dispatcher> makeDispatcher();

}  // namespace vantodoc

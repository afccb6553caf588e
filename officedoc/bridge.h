#pragma once
// The UNO side of a connection, in the module libvantodoc_uno.so that the
// library loads at run time (dlopen): only that module links LibreOffice's
// UNO libraries, so the library and the program start where no office is
// installed. The office process itself is the library's (office_process.h).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "officedoc/variant.h"

namespace vantodoc {

class Bridge {
 public:
  virtual ~Bridge() = default;

  // Connects to an office listening on the pipe; the service manager's
  // handle on success, else an HRESULT. `programFolder` is the office's
  // program folder, whose type libraries the bridge reads.
  virtual int32_t connect(const std::string& pipe, Handle& serviceManager) = 0;
  // Drops every handle and the bridge itself.
  virtual void disconnect() = 0;

  virtual int32_t lookup(Handle object, std::string_view name, int32_t& dispid) = 0;
  virtual int32_t invoke(Handle object, int32_t dispid, uint16_t kind, std::span<const Variant> args,
                         Variant& result) = 0;
  virtual int32_t makeStruct(std::string_view type, Handle& out) = 0;
  virtual bool alive(Handle object) const = 0;
  virtual void release(Handle object) = 0;
  virtual std::string fileUrl(std::string_view absolutePath) = 0;
  virtual std::string lastErrorText() const = 0;
};

// The module's one entry point: a new bridge over the office whose program
// folder is given, or null when the UNO runtime cannot start there.
using MakeBridge = Bridge* (*)(const char* programFolder);
constexpr const char* kMakeBridgeSymbol = "vantodoc_make_bridge";
constexpr const char* kBridgeModule = "libvantodoc_uno.so";

}  // namespace vantodoc

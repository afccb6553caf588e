#pragma once
// The library's inner services beside the call path: the message hook, the
// texts of failures, the options, and the office dispatcher.

#include <cstdint>
#include <memory>
#include <string>

#include "officedoc/dispatcher.h"
#include "officedoc/vantodoc.h"

namespace vantodoc {

// Shows a box through the program's hook (stderr when none is set).
void showMessage(const std::string& caption, const std::string& text);
// The debug box's text for a failed call: the system's text of the
// HRESULT, else the error object's description, else its number.
std::string errorText(int32_t hresult, const Dispatcher* dispatcher);
OfficeOptions currentOptions();
// The dispatcher over a private office (office_dispatcher.cpp).
std::unique_ptr<Dispatcher> makeOfficeDispatcher(const OfficeOptions& options);

}  // namespace vantodoc

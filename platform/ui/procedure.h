#pragma once
// How window procedures call one another on one thread: the caller leaves
// a request in the thread's PendingRequest, the procedure takes it first
// thing and leaves its answer in LastResponse.
//
//   int response = ui::callProcedure(Form_Setup, ui::request::Change);
//
// Request codes: 1 insert, 2 change, 3 delete, 4 select, 6 view;
// responses: 1 completed, 2 cancelled.

#include <functional>
#include <string>
#include <string_view>

#include "platform/runtime/text.h"

// The request for the next window procedure called on this thread and the
// response of the last one; cleared when the thread starts.
extern thread_local Byte PendingRequest;
extern thread_local Byte LastResponse;
// The navigation request shared by a list and the form it calls.
extern thread_local Long PendingVcrRequest;

namespace ui {

namespace request {
constexpr int Insert = 1, Change = 2, Delete = 3, Select = 4, View = 6;
}
namespace response {
constexpr int Completed = 1, Cancelled = 2;
}

// A window procedure, or anything that stands for one.
using WindowProcedure = std::function<void()>;

// What a window procedure does first: takes the request it was called with,
// so that the windows it calls in turn start without one, and clears the
// last response.
int takeRequest();

// Calls `procedure` on this thread with `request`; its response.
int callProcedure(const WindowProcedure& procedure, int request);

}  // namespace ui

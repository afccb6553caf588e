#pragma once
// The frame that the tests of its first showing build on either back end: a
// menu "&Файл" with the one item "&Открыть", started on a thread of its own.
// Both handlers run on the frame's thread: `shown` at each event::Shown,
// `opened` at each choice of the item.

#include <functional>
#include <string>

#include "platform/runtime/thread.h"

int startShownFrame(const std::string& title, const std::string& procedure, int openCommand,
                    std::function<void()> shown, std::function<void(const Event&)> opened);

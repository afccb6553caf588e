#pragma once
// The application frame `Main`: prepares the process for every other window,
// shows the product, storage kind and own enterprise in its title and starts
// every command of its menus and toolbar on a thread of its own.

#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/thread.h"
#include "app/frame/commands.h"

// Runs the frame on the calling thread (thread 1) until it closes, on the
// data of the current folder or of the server the program's `arguments`
// name (argv without the program's name, core/data_server.h).
void Main(std::vector<std::string> arguments = {});

// Tests: a Start command goes to `starter` instead of a thread of its own,
// and every Start command is offered, built or not. Empty: back to threads.
using CommandStarter = std::function<void(const Command&, const CommandCall&)>;
void SetCommandStarter(CommandStarter starter);

#pragma once
// The program module: what the process sets up before its first thread, and
// the entry procedure that runs on that thread.

#include <string>
#include <vector>

// Process start: the hooks through which the window layer and the error
// reporter reach the program (closing flag, procedure names, messages, the
// calendar and calculator of entries, the enterprise card of the settings
// list) and the per-thread table objects of every thread but the first. Call before the first thread starts; a second
// call sets the same hooks again.
void InstallProgramHooks();

// The program's entry procedure, on thread 1: the error reporter, the
// settings store on the program's key, thread 1's table objects, then the
// frame until it closes; the settings store is written out at the end.
// `arguments`: the program's, without its name, which may name a server.
void ProgramMain(std::vector<std::string> arguments = {});

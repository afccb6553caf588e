#pragma once
// What the program module keeps besides the tables: each thread's request
// and response codes and file names, and the few values shared by every
// thread.

#include <atomic>
#include <string>

#include "platform/store/schema.h"

// ---- each thread's own (cleared when the thread starts) --------------------

// The file name of this thread's WorkFile and Save tables; the tables read
// it whenever they open, so a new name takes effect on the next open.
extern thread_local std::string WorkFileName;
extern thread_local std::string SaveFileName;
// The request for the next window procedure called on this thread (1
// insert, 2 change, 3 delete, 4 select, 6 view) and the result of the last
// one (1 completed, 2 cancelled).
extern thread_local Byte PendingRequest;
extern thread_local Byte LastResponse;
// What a window procedure does first: takes the request it was called with,
// so that the windows it calls in turn start without one, and clears the
// last response.
int TakeRequest();
// The navigation request shared by a list and the form it calls.
extern thread_local Long PendingVcrRequest;

// Clears the thread's variables (the thread start does this).
void ResetThreadState();

// The name hooks of the two tables whose file is named at run time: the
// calling thread's WorkFileName and SaveFileName.
std::string ResolveWorkFileName();
std::string ResolveSaveFileName();

// ---- shared by every thread ----------------------------------------------------

// 1 once CloseProgram has run: from then on every window closes without its
// cancel question when the close-down event arrives. Never goes back to 0.
extern std::atomic<Byte> ClosingFlag;
// The frame's thread number, stored by the frame when it starts.
extern std::atomic<Long> FrameThread;
// The file name of the column-layout store; empty until the frame names it.
std::string FormatsFileName();
void SetFormatsFileName(std::string name);

// Asks the frame to close the program: sets ClosingFlag, then sends the
// frame's thread the close-down event (514).
void CloseProgram();

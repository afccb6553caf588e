#pragma once
// What the program module keeps besides the tables: each thread's file
// names (its request and response codes are the window layer's, see
// platform/ui/procedure.h), and the few values shared by every thread.

#include <atomic>
#include <string>

#include "platform/runtime/thread.h"
#include "platform/store/schema.h"
#include "platform/ui/procedure.h"

// ---- each thread's own (cleared when the thread starts) --------------------

// The file name of this thread's WorkFile and Save tables; the tables read
// it whenever they open, so a new name takes effect on the next open.
extern thread_local std::string WorkFileName;
extern thread_local std::string SaveFileName;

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

// The frame's title names the own enterprise: its card, the settings'
// choice of it, the current variant or a restore may change that name, and
// the one that changed it sends the frame this event (RetitleFrame), on
// which the frame reads the name again.
constexpr int kRetitleFrame = event::User + 100;
void RetitleFrame();

// 1 once the desktop session ends or the program is told to terminate
// (SIGTERM): the frame does not open, or closes down. Never goes back to 0.
extern std::atomic<Byte> SessionEnding;
// The end of the session: sets SessionEnding, then sends the frame's thread
// the close-down event, without ClosingFlag, so that forms with changes
// still ask. Whatever holds the frame's thread at that moment (a message at
// start-up, the new database's window) closes too; the frame, when it sets
// FrameThread, finds the flag if the event found no thread.
void EndSession();

#pragma once
// The frame's command table: every menu item and toolbar button, with its
// text, hot key, icon and what it does. This is the one place a procedure is
// registered with the frame: a command whose procedure is not built yet has
// a null `start` and shows disabled, and naming the procedure there makes it
// live.

#include <span>
#include <string>
#include <type_traits>

#include "platform/runtime/date.h"
#include "platform/runtime/thread.h"

// Where a command sits: a menu of the menu bar, or the toolbar.
enum class Place {
  File,
  Edit,
  Documents,
  Operations,
  Registers,
  Directories,
  Service,
  Window,
  Help,
  Toolbar
};

// What a command does.
enum class Action {
  Start,         // starts `procedure` on a new thread with `params`
  PrinterSetup,  // the rest on the frame's own thread
  Exit,
  Undo,
  Cut,
  Copy,
  Paste,
  ResetInterface,
  ToggleToolbar,
  ToggleFlat,
  ToggleTray,
  Tile,
  Cascade,
  ArrangeIcons,
  HelpContents,
  HelpIndex,
  Forward,  // a standard button: to the active child window's thread
};

// What a Start command hands its procedure: the command's own mode and
// link, and the frame's state when the command is chosen.
struct CommandCall {
  int mode = 0;           // a list's direction, save or restore, a link's kind
  std::string link = {};  // a link's address
  int storageKind = 0;
  Date build = {};
  bool operator==(const CommandCall&) const = default;
};

// A procedure as the table starts it, on the thread it is started on.
using StartProcedure = void (*)(const CommandCall&);

// A procedure that is handed nothing, or its own request as it stands.
template <auto F>
void run(const CommandCall&) {
  if constexpr (std::is_invocable_v<decltype(F)>) F();
  else F({});
}

struct Command {
  int id;  // the command's number; the standard buttons 3001-3004
  Place place;
  const char* text;  // the item's caption, or the button's tip
  int key = 0;       // hot key
  const char* icon = "";
  Action action = Action::Start;
  const char* procedure = "";      // Start: the procedure's name
  StartProcedure start = nullptr;  // null while the procedure is not built
  const char* source = "";         // Start: the file that defines the procedure
  int mode = 0;                    // Start: the call's mode
  const char* link = "";           // Start: the call's link
  int sameAs = 0;  // a button that repeats a menu command: its number
  bool separatorBefore = false;
  bool check = false;  // a check item
};

// Every command, menus in menu-bar order, then the toolbar left to right.
std::span<const Command> Commands();
const Command* FindCommand(int id);
// The command that does the work of `c`: the menu command a button repeats.
const Command& Effective(const Command& c);

// The call of a Start command for the frame's state now.
CommandCall CommandCallOf(const Command& c, int storageKind, Date build);

// The menus of the menu bar, in order, with their captions.
struct MenuTitle {
  Place place;
  const char* text;
};
std::span<const MenuTitle> MenuTitles();

// Command numbers the frame itself needs.
namespace command {
constexpr int Reindex = 705;  // shown for the dBase storage kind alone
constexpr int ToggleToolbar = 802;
constexpr int ToggleFlat = 803;
constexpr int ToggleTray = 804;
constexpr int Insert = 3001, Change = 3002, Delete = 3003, Select = 3004;
constexpr int TrayOpen = 9001, TrayExit = 9002;
}  // namespace command

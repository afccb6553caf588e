#pragma once
// What the application frame is made of, as its procedure declares it and
// the GUI side (Qt or headless) builds it: plain data, copied between
// threads, like the windows' declarations in spec.h.
//
// Every menu item and toolbar button carries a command number. Choosing it,
// pressing its hot key or its button sends the frame's thread an accepted
// event whose control is that number; what the command does is the
// procedure's business.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/spec.h"

namespace ui {

struct MenuEntry {
  enum class Kind {
    Item,
    Check,  // an item with a check mark
    Separator,
    Submenu,     // a menu of the menu bar, or a menu inside one
    WindowList,  // where the open child windows are listed
  };
  Kind kind = Kind::Item;
  int id = 0;             // the command
  std::string text = {};  // '&' marks the hot letter
  int key = 0;            // hot key (keys.h), active anywhere in the frame
  std::string icon = {};
  bool checked = false, hidden = false, disabled = false;
  std::vector<MenuEntry> items = {};  // Submenu
};

struct ToolButton {
  int id = 0;  // the command
  std::string tip = {};
  std::string icon = {};
  bool separatorBefore = false;  // starts a new group of buttons
  bool flat = true;
  bool hidden = false, disabled = false;
  // Acts on the active child window: the accepted event carries the thread of
  // that window in Event::param (0 when no child window is active).
  bool forwarded = false;
};

struct FrameSpec {
  int id = 0;     // a window number (newWindowId), never reused
  int owner = 0;  // thread that receives its events
  std::string title = {};
  std::string icon = {};
  std::string procedure = {};         // window position key; empty = not kept
  Size minSize = {};                  // dialog units
  std::vector<MenuEntry> menus = {};  // the menu bar: submenus
  std::vector<ToolButton> toolbar = {};
  bool toolbarShown = true;
};

// A change of the frame (command 0: the frame itself).
enum class FrameProp {
  Title,         // text
  Disabled,      // number: 1 disabled
  Hidden,        // number: 1 hidden
  Checked,       // number: 1 checked
  Flat,          // number: 1 flat (toolbar buttons)
  ToolbarShown,  // number: 1 shown
};

struct FrameChange {
  int command = 0;
  FrameProp prop = FrameProp::Title;
  std::string text = {};
  int64_t number = 0;
};

// What the frame window shows on the desktop.
enum class FrameState { Normal, Minimized, Hidden };

// Requests the frame's procedure makes of the GUI side that change no
// declared state.
enum class FrameRequest {
  Restore,  // shows and activates the window (out of the tray too)
  Tile,
  Cascade,
  ArrangeIcons,  // the child windows
  PrinterSetup,  // the printer set-up dialog
  Undo,
  Cut,
  Copy,
  Paste,  // on the control that has the focus
};

// The notification-area icon: shown while the frame hides into the tray.
struct TraySpec {
  std::string icon = {};
  std::string tip = {};
  std::vector<MenuEntry> menu = {};  // its popup menu
};

}  // namespace ui

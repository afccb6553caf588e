#pragma once
// The keyboard-layout switch guard of the program's process-wide objects.
//
// It exists for older Windows versions (major version 5 or below), where it
// patched the import tables of the program and its modules to watch every
// window and control the runtime made: in a control it let only the first
// of a run of repeated input-language change requests through, it closed a
// window at the end of the session and it added an About item to the
// window's system menu. On every other system it does nothing, and on Linux
// none of it has a counterpart: there are no import tables to patch, the
// desktop switches the keyboard layout without asking the program (Qt only
// reports the change after it happened), and the end of the session reaches
// the program through its tray icon. So the guard here is the inert object
// of those other systems.

#include <optional>

namespace theme {

class LayoutSwitchGuard {
 public:
  // `windowsMajorVersion`: the running Windows version, none elsewhere.
  explicit LayoutSwitchGuard(std::optional<int> windowsMajorVersion = std::nullopt);
  // True only on Windows 5 or older.
  bool active() const { return active_; }

 private:
  bool active_ = false;
};

// The process-wide guard.
LayoutSwitchGuard& AppLayoutSwitchGuard();

}  // namespace theme

#pragma once
// The frame's tray icon: when the frame is minimised it may hide into the
// desktop's notification area, where an icon with a tip stands for it; clicks
// on the icon reach the frame as the virtual operations below, and restoring
// or closing brings the window back and removes the icon. It also turns the
// end of the desktop session into the program's close-down.
//
// The object lives on the frame's thread; the frame hands it every event
// first (TakeTrayEvent).

#include <string>
#include <vector>

#include "platform/runtime/thread.h"
#include "platform/ui/frame_window.h"

class TrayIconClass {
 public:
  TrayIconClass() = default;
  virtual ~TrayIconClass() = default;
  TrayIconClass(const TrayIconClass&) = delete;
  TrayIconClass& operator=(const TrayIconClass&) = delete;

  // `allowShutdown`: the end of the session closes the program; without it
  // the session's end is not taken as a close-down.
  void TrayInit(ui::FrameWindow& window, bool allowShutdown, bool allowTray, bool keepTip, std::string icon,
                std::string tip);
  // An icon named with its file's extension (".ico") is the icon of that name.
  void SetTrayIcon(std::string name);
  void SetTrayToolTip(std::string text);  // at most 63 characters
  // Ignored while the window is on the tray.
  void SetAllowTrayIcon(bool allow);
  // Hides the window into the tray when allowed and the desktop has a tray;
  // true when it is there.
  bool HideToTray();
  void RestoreFromTray();
  // Takes the frame's current event: true when it was the tray's alone.
  bool TakeTrayEvent(const Event& e);
  void TrayKill();

  bool OnTray() const { return onTray_; }
  bool AllowTrayIcon() const { return allowTray_; }
  const std::string& IconName() const { return icon_; }
  const std::string& ToolTip() const { return tip_; }

  // The icon's popup menu; its items come back as the frame's commands.
  std::vector<ui::MenuEntry> menu;

 protected:
  virtual void OnLeftClick() {}
  virtual void OnRightClick() {}
  virtual void OnLeftDoubleClick() {}
  virtual void OnRightDoubleClick() {}

 private:
  void show();

  ui::FrameWindow* window_ = nullptr;
  bool allowTray_ = false, allowShutdown_ = false, toTrayOnLoseFocus_ = false;
  bool onTray_ = false;
  std::string icon_, tip_;
};

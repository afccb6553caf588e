#include "shell/tray_icon.h"

#include "platform/runtime/codepage.h"
#include "platform/ui/events.h"

namespace {

constexpr int kTipChars = 63;

}  // namespace

void TrayIconClass::TrayInit(ui::FrameWindow& window, bool allowShutdown, bool allowTray, bool keepTip,
                             std::string icon, std::string tip) {
  window_ = &window;
  allowTray_ = allowTray;
  allowShutdown_ = allowShutdown;
  toTrayOnLoseFocus_ = false;
  SetTrayIcon(std::move(icon));
  if (!keepTip) SetTrayToolTip(std::move(tip));
}

void TrayIconClass::SetTrayIcon(std::string name) {
  if (name.size() >= 4 && name[name.size() - 4] == '.') name.resize(name.size() - 4);
  icon_ = std::move(name);
  if (onTray_) show();
}

void TrayIconClass::SetTrayToolTip(std::string text) {
  tip_ = std::string(utf8Left(text, kTipChars));
  if (onTray_) show();
}

void TrayIconClass::SetAllowTrayIcon(bool allow) {
  if (!onTray_) allowTray_ = allow;
}

void TrayIconClass::show() {
  if (window_) window_->setTray(ui::TraySpec{icon_, tip_, menu});
}

bool TrayIconClass::HideToTray() {
  if (!window_ || !allowTray_ || onTray_) return onTray_;
  // Where the desktop has no tray the window stays an ordinary minimised
  // window: nothing hides it and nothing restores it behind the user's back.
  if (window_->trayAvailable()) {
    show();
    onTray_ = true;
  }
  return onTray_;
}

void TrayIconClass::RestoreFromTray() {
  if (!onTray_) return;
  onTray_ = false;
  window_->setTray(std::nullopt);
  window_->request(ui::FrameRequest::Restore);
}

bool TrayIconClass::TakeTrayEvent(const Event& e) {
  if (!window_) return false;
  switch (e.code) {
    case event::CloseWindow:
      // Closing from the tray leaves no icon behind.
      RestoreFromTray();
      return false;
    case event::Notify: {
      if (e.notifyCode == event::CloseDown) {
        // The session's end comes from the GUI side (sender 0); any other
        // sender is the program's own close-down.
        if (e.sender == 0 && !allowShutdown_) return true;
        window_->post(event::CloseDown);
        return true;
      }
      bool own = e.sender == 0 || e.sender == currentThread();
      if (!own) return false;
      if (onTray_) {
        switch (e.notifyCode) {
          case tray::LeftClick: OnLeftClick(); return true;
          case tray::RightClick: OnRightClick(); return true;
          case tray::LeftDoubleClick: OnLeftDoubleClick(); return true;
          case tray::RightDoubleClick: OnRightDoubleClick(); return true;
        }
      } else if (e.notifyCode == tray::FocusLost) {
        if (toTrayOnLoseFocus_) HideToTray();
        return true;
      }
      return false;
    }
    case event::Minimizing: HideToTray(); return true;
    case event::Restore: RestoreFromTray(); return true;
  }
  return false;
}

void TrayIconClass::TrayKill() {
  if (onTray_ && window_) window_->setTray(std::nullopt);
  onTray_ = false;
  window_ = nullptr;
}

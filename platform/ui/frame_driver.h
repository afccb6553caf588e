#pragma once
// The test driver of the application frame: does to the frame what a user
// does, on either back end, beside ui::Driver for the windows.
//
// Commands are found by their menu item's caption without hot-key marks, or
// by their toolbar button's tip. Actions fail with a DriverError when they
// cannot be done (no frame, no such command, the command hidden or
// disabled); waits fail with one when their time is up.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "platform/ui/driver.h"
#include "platform/ui/frame_backend.h"

namespace ui {

class FrameDriver {
 public:
  // The windows' driver's patience: a frame that waits for its data (a
  // move to a server) under a sanitizer and a loaded machine takes more
  // than ten seconds.
  explicit FrameDriver(FrameBackend& frame = frameBackend(), Backend& windows = backend(),
                       std::chrono::milliseconds timeout = std::chrono::seconds(30));

  // Waits until the frame is open; its window number.
  int waitFrame();
  void waitClosed();
  bool isOpen() const;
  std::string title() const;
  void waitTitle(std::string_view title);
  bool waitUntil(const std::function<bool()>& condition);

  // The command of a menu item (caption) or a toolbar button (tip).
  int command(std::string_view which) const;
  MenuEntry item(std::string_view which) const;   // a menu item
  ToolButton button(std::string_view tip) const;  // a toolbar button

  void choose(std::string_view item);  // a menu item
  void press(std::string_view tip);    // a toolbar button
  void key(int code);                  // a hot key
  void closeBox();
  void minimize();
  void trayClick(int code);
  void trayChoose(std::string_view item);  // an item of the tray's menu

 private:
  FrameSpec spec() const;
  void require(bool done, const std::string& what) const;

  FrameBackend& frame_;
  Driver windows_;
};

}  // namespace ui

#include "platform/ui/frame_driver.h"

#include "platform/ui/display.h"

namespace ui {
namespace {

bool captionIs(const std::string& text, std::string_view which) {
  return text == which || plainCaption(text) == which;
}

const MenuEntry* byCaption(const std::vector<MenuEntry>& menus, std::string_view which) {
  for (const auto& e : menus) {
    if (e.kind == MenuEntry::Kind::Submenu) {
      if (auto* inner = byCaption(e.items, which)) return inner;
    } else if (e.kind != MenuEntry::Kind::Separator && captionIs(e.text, which)) {
      return &e;
    }
  }
  return nullptr;
}

}  // namespace

FrameDriver::FrameDriver(FrameBackend& frame, Backend& windows, std::chrono::milliseconds timeout)
    : frame_(frame), windows_(windows, timeout) {}

bool FrameDriver::waitUntil(const std::function<bool()>& condition) { return windows_.waitUntil(condition); }

int FrameDriver::waitFrame() {
  if (!waitUntil([&] { return isOpen(); })) throw DriverError("the frame did not open");
  return spec().id;
}

void FrameDriver::waitClosed() {
  if (!waitUntil([&] { return !isOpen(); })) throw DriverError("the frame did not close");
}

bool FrameDriver::isOpen() const { return frame_.model().spec().has_value(); }

FrameSpec FrameDriver::spec() const {
  auto s = frame_.model().spec();
  if (!s) throw DriverError("the frame is not open");
  return *s;
}

std::string FrameDriver::title() const { return spec().title; }

void FrameDriver::waitTitle(std::string_view title) {
  if (!waitUntil([&] { return isOpen() && spec().title == title; }))
    throw DriverError("the frame's title is \"" + (isOpen() ? spec().title : std::string()) + "\", not \"" +
                      std::string(title) + "\"");
}

int FrameDriver::command(std::string_view which) const {
  FrameSpec s = spec();
  if (const MenuEntry* e = byCaption(s.menus, which)) return e->id;
  for (const auto& b : s.toolbar)
    if (b.tip == which) return b.id;
  throw DriverError("the frame has no command \"" + std::string(which) + "\"");
}

MenuEntry FrameDriver::item(std::string_view which) const {
  FrameSpec s = spec();
  if (const MenuEntry* e = byCaption(s.menus, which)) return *e;
  throw DriverError("the frame has no menu item \"" + std::string(which) + "\"");
}

ToolButton FrameDriver::button(std::string_view tip) const {
  // As the user sees it: a forwarded button follows the active child.
  for (const auto& b : spec().toolbar)
    if (b.tip == tip) return frame_.model().button(b.id).value_or(b);
  throw DriverError("the frame has no toolbar button \"" + std::string(tip) + "\"");
}

void FrameDriver::require(bool done, const std::string& what) const {
  if (!done) throw DriverError("cannot " + what);
}

void FrameDriver::choose(std::string_view which) {
  require(frame_.choose(item(which).id), "choose \"" + std::string(which) + "\"");
}

void FrameDriver::press(std::string_view tip) {
  require(frame_.choose(button(tip).id), "press \"" + std::string(tip) + "\"");
}

void FrameDriver::key(int code) { require(frame_.key(code), "press key " + std::to_string(code)); }

void FrameDriver::closeBox() { require(frame_.closeBox(), "close the frame"); }

void FrameDriver::minimize() { require(frame_.minimize(), "minimise the frame"); }

void FrameDriver::trayClick(int code) { require(frame_.trayClick(code), "click the tray icon"); }

void FrameDriver::trayChoose(std::string_view which) {
  auto tray = frame_.model().tray();
  require(tray.has_value(), "open the tray menu: no tray icon");
  const MenuEntry* e = byCaption(tray->menu, which);
  require(e && frame_.trayChoose(e->id), "choose \"" + std::string(which) + "\" in the tray menu");
}

}  // namespace ui

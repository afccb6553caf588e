#include "shell/greeting.h"

#include <ctime>

#include "core/work_date.h"
#include "platform/ui/events.h"
#include "platform/ui/window_controller.h"
#include "shell/open_link.h"
#include "shell/product.h"

namespace {

// 120 seconds, in the runtime's hundredths.
constexpr int kGreetingTimer = 12000;

// Link texts: blue, red while the mouse is over them (0x00BBGGRR).
constexpr uint32_t kLinkColor = 0xFF0000;
constexpr uint32_t kLinkHoverColor = 0x0000FF;

int currentHour() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_hour;
}

}  // namespace

std::string GreetingTitle(int hour) {
  if (hour >= 1 && hour <= 5) return "Доброй ночи !?";
  if (hour >= 7 && hour <= 9) return "Доброе утро !";
  if (hour >= 11 && hour <= 16) return "Добрый день !";
  if (hour >= 18 && hour <= 21) return "Добрый вечер !";
  if (hour == 23) return "Доброй ночи !";
  return "Добро пожаловать !";
}

void StartGreeting() { Info(); }

void Info() {
  // The greeting takes no keys: the frame's (F7, F6 …) work from the moment
  // it is shown, and the first command chosen closes the greeting.
  ui::WindowController w("Добро пожаловать !", {.procedure = "Info",
                                                .icon = kProductIcon,
                                                .help = "MainMenu.htm",
                                                .dialog = true,
                                                .noKeyboard = true,
                                                .resizable = false});
  auto& row = w.group("").row();
  row.image(kProductIcon, {.width = 32, .height = 32});
  auto& texts = row.column();
  auto& product = texts.button(std::string(kProductName) + " — " + kProductTagline,
                               {.name = "?PRODUCT",
                                .tip = kSiteAddress,
                                .flat = true,
                                .trackMouse = true,
                                .font = {.family = "Arial", .size = 16},
                                .color = kLinkColor});
  texts.prompt(std::string("(упрощенный вариант программы ") + kSiblingName + " — " + kSiblingTagline + ")");

  w.onOpen([&] {
    w.setTitle(GreetingTitle(currentHour()));
    w.setTimer(kGreetingTimer);
  });
  w.onTimer([&] { w.close(); });
  // Where the greeting has the focus after all (a window system that gives
  // it), another window taking it ends the greeting, as the user's first
  // action elsewhere does.
  w.onEvent(event::LoseFocus, [&](const Event& e) {
    if (e.control == 0) w.close();
  });
  w.onFieldEvent(product, event::MouseIn, [&](const Event&) { product.setColor(kLinkHoverColor); });
  w.onFieldEvent(product, event::MouseOut, [&](const Event&) { product.setColor(kLinkColor); });
  w.onAccepted(product, [&] {
    w.close();
    startThread([asked = LinkRequest{kSiteAddress, 0, GetWorkDate()}] { OpenLink(asked); }, kProcedureStack);
  });
  w.run();
}

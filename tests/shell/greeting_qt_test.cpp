// The greeting as Qt draws it (offscreen): its link red under the mouse.
// Pictures go to screenshots/. That it takes no keys, the program itself
// shows on a display of its own (tests/app/frame/first_keys_test.cpp).
#include <filesystem>

#include <QApplication>
#include <QPushButton>

#include "shell/greeting.h"
#include "tests/platform/ui/qt/qt_fixture.h"

namespace {

using GreetingOnQt = QtUi;

TEST_F(GreetingOnQt, TheLinkReddensUnderTheMouse) {
  int thread = startThread([] { StartGreeting(); });
  int win = 0;
  ASSERT_TRUE(driver.waitUntil([&] {
    for (const auto& w : backend->screen().windows())
      if (w.procedure == "Info") win = w.id;
    return win != 0 && backend->widget(win) != nullptr;
  }));
  QWidget* top = backend->widget(win);
  QPushButton* link = nullptr;
  for (auto* b : top->findChildren<QPushButton*>())
    if (b->property("uiControl").toInt() == driver.control(win, "?PRODUCT").id) link = b;
  ASSERT_NE(link, nullptr);
  auto textColour = [&] { return link->grab().toImage(); };
  auto hasColour = [](const QImage& img, QColor c) {
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (QColor(img.pixel(x, y)) == c) return true;
    return false;
  };
  std::filesystem::create_directories("screenshots");
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
  EXPECT_TRUE(hasColour(textColour(), QColor(0, 0, 255)));
  EXPECT_TRUE(backend->screenshot(win, "screenshots/greeting.png"));
  driver.hover(win, "?PRODUCT");
  ASSERT_TRUE(driver.waitUntil([&] { return hasColour(textColour(), QColor(255, 0, 0)); }));
  EXPECT_TRUE(backend->screenshot(win, "screenshots/greeting_link_under_mouse.png"));
  post(thread, event::CloseWindow);
  driver.waitClosed(win);
  EXPECT_TRUE(ended(thread));
}

}  // namespace

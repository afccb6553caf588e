// The default report font's window: what it shows at first, what "Да",
// "Нет" and "По умолчанию" leave in the settings store, and the font dialog.
#include <string>

#include "platform/runtime/settings_store.h"
#include "platform/ui/keys.h"
#include "shell/report_font_setup.h"
#include "tests/shell/settings_fixture.h"

namespace {

constexpr const char* kTitle = "Изменить шрифт по умолчанию для отчетов ?";

class ReportFontSetup : public SettingsWindowsTest {
 protected:
  int open() {
    thread_ = startThread([] { SetupReportFont(); });
    return driver.waitWindow(kTitle);
  }
  void closeWith(int win, const char* button) {
    driver.press(win, button);
    driver.waitClosed(win);
    ASSERT_TRUE(ended(thread_));
  }
  std::string stored(const char* name) { return AppSettingsStore().get("", name, "<missing>"); }

  int thread_ = 0;
};

TEST_F(ReportFontSetup, FirstStartShowsTimesNewRomanInBlack) {
  int win = open();
  EXPECT_EQ(driver.value(win, "?LOC:FONTNAME"), "Times New Roman");
  for (const char* sample : {"Обычный", "Жирный", "Курсив"}) {
    ui::ControlSpec c = driver.control(win, sample);
    EXPECT_EQ(c.color, 0u) << sample;
    EXPECT_EQ(c.font.family, "Times New Roman") << sample;
    EXPECT_EQ(c.font.size, 10) << sample;
  }
  EXPECT_TRUE(driver.control(win, "Жирный").font.bold);
  EXPECT_TRUE(driver.control(win, "Курсив").font.italic);
  EXPECT_FALSE(driver.control(win, "Обычный").font.bold);
  closeWith(win, "Нет");
  EXPECT_EQ(stored("FontName"), "<missing>");
}

TEST_F(ReportFontSetup, StoredFontIsShownAndNoLeavesItAlone) {
  AppSettingsStore().set("", "FontName", "Liberation Sans");
  AppSettingsStore().setNumber("", "FontColor", 255);
  int win = open();
  EXPECT_EQ(driver.value(win, "?LOC:FONTNAME"), "Liberation Sans");
  EXPECT_EQ(driver.control(win, "Курсив").color, 255u);
  driver.press(win, "По умолчанию");
  driver.waitValue(win, "?LOC:FONTNAME", "Times New Roman");
  closeWith(win, "Нет");
  EXPECT_EQ(stored("FontName"), "Liberation Sans");
  EXPECT_EQ(stored("FontColor"), "255");
}

TEST_F(ReportFontSetup, DefaultThenYesWritesTimesNewRomanAndZero) {
  AppSettingsStore().set("", "FontName", "Liberation Sans");
  AppSettingsStore().setNumber("", "FontColor", 255);
  int win = open();
  driver.press(win, "По умолчанию");
  driver.waitValue(win, "?LOC:FONTNAME", "Times New Roman");
  EXPECT_EQ(driver.control(win, "Обычный").color, 0u);
  closeWith(win, "Да");
  EXPECT_EQ(stored("FontName"), "Times New Roman");
  EXPECT_EQ(stored("FontColor"), "0");
}

TEST_F(ReportFontSetup, TypedFaceIsStored) {
  int win = open();
  driver.set(win, "?LOC:FONTNAME", "Liberation Mono");
  closeWith(win, "Да");
  EXPECT_EQ(stored("FontName"), "Liberation Mono");
  EXPECT_EQ(stored("FontColor"), "0");
}

TEST_F(ReportFontSetup, FontDialogGivesFaceAndColourOnlyWhenConfirmed) {
  ensureApplication();  // the dialog lists the system's fonts
  int win = open();
  driver.press(win, "Выбрать шрифт");
  int dialog = driver.waitWindow("Выберите шрифт и цвет для отчетов ...");
  driver.chooseItem(dialog, "?COLOR", 10);  // the sixteen colours: 10 is red
  driver.press(dialog, "?CANCEL");
  driver.waitClosed(dialog);
  EXPECT_EQ(driver.control(win, "Обычный").color, 0u);

  driver.press(win, "Выбрать шрифт");
  dialog = driver.waitWindow("Выберите шрифт и цвет для отчетов ...");
  driver.chooseItem(dialog, "?COLOR", 10);
  driver.press(dialog, "?OK");
  driver.waitClosed(dialog);
  driver.waitUntil([&] { return driver.control(win, "Обычный").color == 0x0000ffu; });
  EXPECT_EQ(driver.control(win, "Жирный").color, 0x0000ffu);
  EXPECT_EQ(driver.control(win, "Жирный").font.size, 10);
  closeWith(win, "Да");
  EXPECT_EQ(stored("FontName"), "Times New Roman");
  EXPECT_EQ(stored("FontColor"), "255");
}

TEST_F(ReportFontSetup, HelpShowsTheWindowsTopic) {
  int win = open();
  driver.press(win, "Справка");
  driver.waitUntil([&] { return backend.lastHelpTopic() == "FontSetup.htm"; });
  EXPECT_EQ(backend.lastHelpTopic(), "FontSetup.htm");
  closeWith(win, "Нет");
}

}  // namespace

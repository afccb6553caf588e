#pragma once
// The fixture of the documents' pictures as Qt draws them (offscreen):
// each test in a scratch folder of its own with the settings store empty,
// the framework's buttons in Russian, the dictionary on thread one;
// pictures go into the build folder under screenshots/ for review.
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <tuple>

#include "core/program_state.h"
#include "core/tables.h"
#include "core/work_date.h"
#include "platform/runtime/settings_store.h"
#include "platform/store/database.h"
#include "platform/ui/messages.h"
#include "tests/platform/ui/qt/qt_fixture.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/settings_folder.h"
#include "tests/support/thread_one.h"

class DocumentScreenshots : public QtUi {
 protected:
  explicit DocumentScreenshots(std::string folder) : folder_(std::move(folder)) {}

  void SetUp() override {
    pictures = std::filesystem::current_path() / "screenshots";
    std::filesystem::create_directories(pictures);
    scratch_.emplace(folder_, ScratchFolder::Enter);
    UseTestProgramSettings();
    AppSettingsStore().deleteKey("");
    ui::setButtonTexts(
        {"&OK", "&Да", "&Нет", "Пре&рвать", "&Повторить", "&Игнорировать", "&Отменить", "&Справка"});
    InstallThreadDictionary();
    PassThreadOne();
    InitDictionary();
  }
  void TearDown() override {
    driver.waitUntil([] { return liveThreadCount() == 0; });
    SetWorkDate(Date());
    ui::setButtonTexts({"&OK", "&Yes", "&No", "&Abort", "&Retry", "&Ignore", "&Cancel", "&Help"});
    KillDictionary();
    closeThreadDatabases();
    AppSettingsStore().deleteKey("");
    scratch_.reset();
  }

  // Saves the window once drawn.
  int shoot(const std::string& file, int win) {
    EXPECT_TRUE(driver.waitUntil([&] { return backend->widget(win) != nullptr; }));
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    const std::string path = (pictures / (file + ".png")).string();
    EXPECT_TRUE(backend->screenshot(win, path)) << path;
    EXPECT_GT(std::filesystem::file_size(path), 500u);
    return win;
  }
  // The same of the window of that title, once it opens.
  int shoot(const std::string& file, const std::string& title) {
    return shoot(file, driver.waitWindow(title));
  }

  // The first tab's total of all documents (`all` as the list shows it) and
  // the notice of the activity kind's total on `kindTab`, pictured as
  // `<name>_list` and `<name>_totals_notice`; the list is left on its first
  // tab.
  void shootTotals(int w, const std::string& name, const std::string& all, int kindTab) {
    driver.press(w, "?LOC:CALCB");
    driver.press(driver.waitMenu(), "Все");
    driver.waitText(w, "?LOC:ISUMMA", all);
    shoot(name + "_list", w);

    driver.chooseTab(w, "?CURRENTTAB", kindTab);
    driver.press(w, "?LOC:CALCB5");
    driver.press(driver.waitMenu(), "Все");
    const int notice = driver.waitMessage("Итого");
    shoot(name + "_totals_notice", notice);
    driver.answer(notice, ui::button::Ok);
    driver.waitClosed(notice);
    driver.chooseTab(w, "?CURRENTTAB", 1);
  }

  // Keys as the keyboard sends them: key, text, modifiers.
  using Key = std::tuple<Qt::Key, const char*, Qt::KeyboardModifiers>;
  static void typeKeys(QWidget* into, std::initializer_list<Key> keys) {
    for (auto [k, text, mods] : keys) {
      QKeyEvent press(QEvent::KeyPress, k, mods, text);
      QApplication::sendEvent(into, &press);
    }
  }

  std::filesystem::path pictures;
  std::optional<ScratchFolder> scratch_;

 private:
  std::string folder_;
};

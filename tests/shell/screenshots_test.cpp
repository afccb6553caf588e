// Pictures of every shell window as Qt draws it (offscreen), saved into the
// build folder under screenshots/ for review. The test checks only that each
// window opens, draws and closes on Qt.
#include <filesystem>
#include <functional>
#include <string>

#include <QCoreApplication>

#include "core/work_date.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "shell/calculator.h"
#include "shell/calendar.h"
#include "shell/pickers.h"
#include "shell/work_date_dialogs.h"
#include "tests/platform/ui/qt/qt_fixture.h"

namespace {

class Screenshots : public QtUi {
 protected:
  Screenshots() {
    InstallPickers();
    // The runtime's button texts as the program sets them at start-up.
    ui::setButtonTexts(
        {"&OK", "&Да", "&Нет", "Пре&рвать", "&Повторить", "&Игнорировать", "&Отменить", "&Справка"});
    std::filesystem::create_directories(folder);
  }
  ~Screenshots() override {
    SetWorkDate(Date());
    ui::setButtonTexts({"&OK", "&Yes", "&No", "&Abort", "&Retry", "&Ignore", "&Cancel", "&Help"});
  }

  // Runs `procedure` on a thread, saves its window `title` as `file`, and
  // closes it with `close`.
  void shoot(const std::string& file, const std::string& title, std::function<void()> procedure,
             std::function<void(int)> close) {
    int thread = startThread([procedure] { procedure(); });
    int win = title.empty() ? driver.waitMessage() : driver.waitWindow(title);
    ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(win) != nullptr; }));
    // Let the layouts settle before the picture is taken.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    std::string path = (folder / (file + ".png")).string();
    EXPECT_TRUE(backend->screenshot(win, path)) << path;
    EXPECT_GT(std::filesystem::file_size(path), 500u);
    close(win);
    EXPECT_TRUE(ended(thread));
  }

  std::filesystem::path folder = std::filesystem::current_path() / "screenshots";
};

TEST_F(Screenshots, ShellWindows) {
  SetWorkDate(Date::fromYmd(2008, 1, 15));
  shoot(
      "calendar", "Календарь",
      [] {
        Date d = Date::fromYmd(2008, 1, 10);
        Calendar(d);
      },
      [&](int w) { driver.key(w, key::Esc); });
  shoot(
      "ask_cur_date", "Изменение текущей даты работы", [] { AskCurDate(); },
      [&](int w) { driver.press(w, "Нет"); });
  shoot(
      "info_date", "Дата и время", [] { InfoDate(); }, [&](int w) { driver.closeBox(w); });
  shoot(
      "calculator", "Калькулятор", [] { Calculator(Decimal::fromUnits(123450, 2)); },
      [&](int w) { driver.closeBox(w); });
  shoot(
      "message_question", "",
      [] {
        ui::message(
            " Восстановить настройки интерфейса программы по умолчанию ?|| Перед "
            "выполнением операции необходимо закрыть все окна программы.",
            "Вопрос", ui::MessageIcon::Question, ui::button::Yes | ui::button::No, ui::button::No);
      },
      [&](int w) { driver.answer(w, ui::button::No); });
}

}  // namespace

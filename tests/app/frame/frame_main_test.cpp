// The frame as the user meets it: its title on a new folder and on one whose
// own enterprise is gone, its options from the registry, the standard
// buttons forwarded to the active list, the greeting, "Выход" from the tray,
// and the reset of the interface, which leaves an open list's layouts alone.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>
#include <ostream>
#include <thread>

#include "core/load_setup.h"
#include "core/new_base.h"
#include "core/program_state.h"
#include "core/tables.h"
#include "core/work_date.h"
#include "core/work_files.h"
#include "platform/runtime/error_reporter.h"
#include "platform/runtime/settings_store.h"
#include "platform/ui/events.h"
#include "platform/ui/hooks.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_controller.h"
#include "app/frame/commands.h"
#include "shell/column_layout_file.h"
#include "tests/app/frame/frame_fixture.h"

namespace {

using namespace std::chrono_literals;

// Runs `work` on a thread with its own table objects and waits for it.
template <class F>
void onThread(F work) {
  int t = startThread([&] { work(); });
  while (threadAlive(t)) std::this_thread::sleep_for(5ms);
}

struct TitleCase {
  const char* name;
  void (*prepare)();
  const char* title;
  friend std::ostream& operator<<(std::ostream& os, const TitleCase& c) { return os << c.name; }
};

class Titles : public FrameTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(Titles, NameTheStorageKindAndTheOwnEnterprise) {
  onThread(GetParam().prepare);
  startMain();
  frameDriver.waitTitle(GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(Folders, Titles,
                         ::testing::Values(
                             // A first start fills a new database, whose variant names enterprise 1.
                             TitleCase{"NewFolder", [] {},
                                       "Tallixor Standart -> (Свои реквизиты (Предприятие))"},
                             TitleCase{"OwnEnterpriseMissing",
                                       [] {
                                         FillNewBase();
                                         ASSERT_EQ(SetUp().open(), Status::Ok);
                                         LoadSetUp();
                                         SetUp().rec.PAY = 99;
                                         ASSERT_EQ(SetUp().update(), Status::Ok);
                                         SetUp().close();
                                       },
                                       "Tallixor Standart"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameTest, WithoutRegistryValuesTheToolbarIsShownRaisedAndNoTrayIsUsed) {
  startMain();
  auto spec = frame.model().spec();
  ASSERT_TRUE(spec);
  EXPECT_TRUE(spec->toolbarShown);
  EXPECT_TRUE(frameDriver.item("Кнопки в меню").checked);
  EXPECT_FALSE(frameDriver.item("Плоские кнопки").checked);
  EXPECT_FALSE(frameDriver.button("Товары и услуги").flat);
  frameDriver.minimize();
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(frame.model().state(), ui::FrameState::Minimized);
  EXPECT_FALSE(frame.model().tray());
  // The default report period: from the variant's period start to today.
  EXPECT_EQ(AppSettingsStore().getNumber("", "DateEnd"), Date::today().number());
  EXPECT_EQ(AppSettingsStore().getNumber("", "DateStart"), PeriodStartDate(91).number());
}

TEST_F(FrameTest, OptionsComeFromTheRegistryAndGoBackAtClose) {
  AppSettingsStore().setNumber("", "MenuButton", 1);
  AppSettingsStore().setNumber("", "FlatButton", 1);
  startMain();
  auto spec = frame.model().spec();
  ASSERT_TRUE(spec);
  EXPECT_FALSE(spec->toolbarShown);
  EXPECT_FALSE(frameDriver.item("Кнопки в меню").checked);
  EXPECT_TRUE(frameDriver.item("Плоские кнопки").checked);
  EXPECT_THROW(frameDriver.press("Товары и услуги"), ui::DriverError);  // collapsed

  frameDriver.choose("Кнопки в меню");
  frameDriver.choose("В область уведомлений");
  ASSERT_TRUE(frameDriver.waitUntil([&] { return frame.model().spec()->toolbarShown; }));
  closeMain();
  EXPECT_EQ(AppSettingsStore().getNumber("", "MenuButton", -1), 0);
  EXPECT_EQ(AppSettingsStore().getNumber("", "FlatButton", -1), 1);
  EXPECT_EQ(AppSettingsStore().getNumber("", "SystemTray", -1), 1);
}

// A list on a thread of its own that keeps the standard buttons it receives.
class ForwardedButtons : public FrameTest {
 protected:
  int startList() {
    return startThread([this] {
      ui::WindowController w("Список");
      w.setToolbar({command::Insert, command::Change, command::Delete, command::Select});
      w.onEvent(event::Accepted, [this](const Event& e) {
        std::lock_guard lock(mutex);
        received.push_back(e.control);
      });
      w.run();
    });
  }
  std::vector<int> buttons() {
    std::lock_guard lock(mutex);
    return received;
  }
  std::mutex mutex;
  std::vector<int> received;
};

TEST_F(ForwardedButtons, ReachTheActiveListsThread) {
  startMain();
  startList();
  driver.waitWindow("Список");
  frameDriver.press("Добавление новой записи");
  frameDriver.press("Редактирование записи");
  frameDriver.press("Удаление записи");
  frameDriver.press("Выбрать запись из списка");
  ASSERT_TRUE(driver.waitUntil([&] { return buttons().size() == 4; }));
  EXPECT_EQ(buttons(),
            (std::vector<int>{command::Insert, command::Change, command::Delete, command::Select}));
}

TEST_F(ForwardedButtons, WithoutAListAreDisabled) {
  startMain();
  for (const char* tip :
       {"Добавление новой записи", "Редактирование записи", "Удаление записи", "Выбрать запись из списка"}) {
    EXPECT_TRUE(frameDriver.button(tip).disabled) << tip;
    EXPECT_THROW(frameDriver.press(tip), ui::DriverError) << tip;
  }
  EXPECT_TRUE(frameDriver.isOpen());
  EXPECT_TRUE(buttons().empty());
}

TEST_F(FrameTest, GreetingClosesAtTheFirstCommand) {
  startMain();
  int greeting = 0;
  ASSERT_TRUE(driver.waitUntil([&] {
    for (const auto& w : backend.screen().windows())
      if (w.procedure == "Info") greeting = w.id;
    return greeting != 0;
  }));
  frameDriver.choose("Касса");
  driver.waitClosed(greeting);
}

// A setting the program cannot keep (its configuration file unwritable) is
// told while it runs, naming the file, and the program goes on.
TEST_F(FrameTest, ASettingThatCannotBeKeptIsTold) {
  namespace fs = std::filesystem;
  const fs::path file = AppSettingsStore().fileName();
  fs::remove_all(file);
  fs::create_directories(file);  // the file's name taken: nobody can write it
  startMain();                   // which writes the default report period
  int m = driver.waitMessage("Предупреждение");
  EXPECT_EQ(driver.messageText(m), " Не удалось записать настройки в файл " + file.string() +
                                       ": изменения настроек не сохранятся после выхода из программы !");
  driver.answer(m, ui::button::Ok);
  EXPECT_TRUE(frameDriver.isOpen());
  closeMain();
  fs::remove_all(file);
}

// "Выход" in the tray menu closes every form without its question, even one
// with unsaved changes, and then the frame.
TEST_F(FrameTest, ExitFromTheTrayClosesFormsWithoutQuestions) {
  AppSettingsStore().setNumber("", "SystemTray", 1);
  startMain();
  std::atomic<int> asked{0};
  int form = startThread([&] {
    ui::WindowController w("Изменить запись ?", {.dialog = true});
    w.onCloseRequest([&] {
      ++asked;
      return ui::message(" Вы уверены что желаете отменить?", "Изменения будут потеряны!",
                         ui::MessageIcon::Question, ui::button::Yes | ui::button::No,
                         ui::button::No) == ui::button::Yes;
    });
    w.run();
  });
  driver.waitWindow("Изменить запись ?");
  frameDriver.minimize();
  ASSERT_TRUE(frameDriver.waitUntil([&] { return frame.model().tray().has_value(); }));
  frameDriver.trayChoose("Выход");
  frameDriver.waitClosed();
  EXPECT_TRUE(ended(form));
  EXPECT_TRUE(ended(mainThread));
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(ClosingFlag.load(), 1);
}

// The start removes the work files earlier runs left in the program's own
// temporary folder, and touches nothing in the temporary folder that every
// program shares, nor a document exported for Writer there.
TEST_F(FrameTest, StartRemovesLeftoversOfItsOwnFolderAlone) {
  const std::string leftover = UniqueNameOf(1, 2, 3, 4, 5);
  std::filesystem::path shared = folder / "shared-tmp";
  std::filesystem::create_directories(shared);
  setenv("TMPDIR", shared.c_str(), 1);
  std::filesystem::path own = TempFolder();
  for (const auto& dir : {own, shared})
    for (const char* ext : {".tmp", ".zip"}) std::ofstream(dir / (leftover + ext)) << "x";
  std::ofstream(own / "notes.txt") << "x";
  const std::string exported = UniqueNameOf(1, 2, 3, 4, 5, "DCBA") + ".odt";
  std::ofstream(own / exported) << "x";

  startMain();
  unsetenv("TMPDIR");
  EXPECT_FALSE(std::filesystem::exists(own / (leftover + ".tmp")));
  EXPECT_FALSE(std::filesystem::exists(own / (leftover + ".zip")));
  EXPECT_TRUE(std::filesystem::exists(own / "notes.txt"));
  EXPECT_TRUE(std::filesystem::exists(own / exported));
  EXPECT_TRUE(std::filesystem::exists(shared / (leftover + ".tmp")));
  EXPECT_TRUE(std::filesystem::exists(shared / (leftover + ".zip")));
  EXPECT_EQ(FormatsFileName(), TempFolder() + "Tallixor_20071122.tlx");
}

TEST_F(FrameTest, EntriesOpenTheCalendarAndTheCalculator) {
  EXPECT_TRUE(ui::datePicker());
  EXPECT_TRUE(ui::numberPicker());
}

TEST_F(FrameTest, RuntimeMessagesAndButtonsAreRussian) {
  startMain();
  EXPECT_EQ(AppErrorReporter().codeText(35), "Запись не найдена");
  EXPECT_EQ(AppErrorReporter().codeText(88), "Длина ключа(индекса) превышает 245");
  EXPECT_EQ(AppErrorReporter().codeText(801), "Не найдена переменная");
  EXPECT_EQ(ui::buttonText(ui::button::Yes), "&Да");
  EXPECT_EQ(ui::buttonText(ui::button::Abort), "Пре&рвать");
  EXPECT_EQ(ui::buttonText(ui::button::Help), "&Справка");
}

TEST_F(FrameTest, InterfaceResetAsksThenRestoresTheDefaults) {
  AppSettingsStore().setNumber("", "MenuButton", 1);
  AppSettingsStore().setNumber("", "FlatButton", 1);
  AppSettingsStore().updatePosition("Browse_Kass", {10, 10, 300, 200, WindowState::Normal});
  startMain();

  frameDriver.choose("По умолчанию");
  int question = driver.waitMessage("Вопрос");
  EXPECT_EQ(driver.messageText(question),
            " Восстановить настройки интерфейса программы по умолчанию ?\n\n Перед выполнением "
            "операции необходимо закрыть все окна программы.");
  driver.answer(question, ui::button::No);
  std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(AppSettingsStore().fetchPosition("Browse_Kass").has_value());
  EXPECT_FALSE(frame.model().spec()->toolbarShown);

  frameDriver.choose("По умолчанию");
  driver.answer(driver.waitMessage("Вопрос"), ui::button::Yes);
  ASSERT_TRUE(frameDriver.waitUntil([&] { return frame.model().spec()->toolbarShown; }));
  EXPECT_FALSE(frameDriver.item("Плоские кнопки").checked);
  EXPECT_FALSE(AppSettingsStore().fetchPosition("Browse_Kass").has_value());
  EXPECT_EQ(AppSettingsStore().getNumber("", "DateEnd"), Date::today().number());
}

TEST_F(FrameTest, InterfaceResetLeavesTheLayoutFileOfAnOpenListAndWarns) {
  startMain();
  // An older build's file goes whatever is open.
  std::filesystem::path older = TempFolder() + "Tallixor_20070101.tlx";
  std::ofstream(older) << "";
  // A list with its layouts, which keeps the file open while it is open and
  // writes its arrangement when it closes.
  std::atomic<bool> written{false}, closeList{false};
  int list = startThread([&] {
    ColumnLayoutFile file;
    written = file.write("Browse_Kass", 1, {.number = 1, .name = "Узкий", .format = "1:80"});
    while (!closeList) std::this_thread::sleep_for(5ms);
    file.write("Browse_Kass", 1, {.number = 0, .format = "1:120"});
  });
  ASSERT_TRUE(driver.waitUntil([&] { return written.load(); }));

  frameDriver.choose("По умолчанию");
  driver.answer(driver.waitMessage("Вопрос"), ui::button::Yes);
  int warning = driver.waitMessage("Предупреждение");
  EXPECT_EQ(driver.messageText(warning),
            " Нe удалось установить значения настроек колонок списков по умолчанию !\n Закройте "
            "пожалуйста все окна программы и повторите выполнение операции.");
  driver.answer(warning, ui::button::Ok);
  EXPECT_FALSE(std::filesystem::exists(older));
  EXPECT_TRUE(std::filesystem::exists(FormatsFileName()));

  // Nothing the list wrote, before the reset or after it, is lost.
  closeList = true;
  ASSERT_TRUE(ended(list));
  std::vector<ui::ColumnLayoutRecord> kept;
  onThread([&] { kept = ColumnLayoutFile().read("Browse_Kass", 1); });
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].format, "1:120");
  EXPECT_EQ(kept[1].name, "Узкий");

  // With every list closed the reset takes the file and has nothing to say.
  frameDriver.choose("По умолчанию");
  driver.answer(driver.waitMessage("Вопрос"), ui::button::Yes);
  ASSERT_TRUE(driver.waitUntil([] { return !std::filesystem::exists(FormatsFileName()); }));
  std::this_thread::sleep_for(100ms);
  for (const auto& w : backend.screen().windows()) EXPECT_NE(w.kind, ui::WindowKind::Message) << w.title;
}

}  // namespace

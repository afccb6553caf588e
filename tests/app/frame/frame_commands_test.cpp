// Every command of the frame's menus and toolbar starts its procedure with
// its parameters, built from the frame's state when it is chosen.
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "platform/ui/keys.h"
#include "app/frame/commands.h"
#include "shell/product.h"
#include "tests/app/frame/frame_fixture.h"

namespace {

// The frame's state every call carries: the build date and the storage kind.
const Date kBuild = Date::fromYmd(2007, 11, 22);
constexpr int kKind = 1;

struct Expected {
  const char* item;  // a menu item's caption or a toolbar button's tip
  bool button;
  const char* procedure;
  int mode = 0;
  std::string link = {};
  friend std::ostream& operator<<(std::ostream& os, const Expected& e) { return os << e.item; }
};

const std::string kSiteItem = std::string("Сайт ") + kSiteHost;
const std::string kMirrorItem = std::string("Сайт ") + kMirrorHost;
const std::string kMail = std::string("mailto:") + kSupportMail;

const Expected kExpected[] = {
    {"Настройки программы", false, "Browse_Setup"},
    {"Шрифт для отчетов", false, "SetupReportFont"},
    {"Калькулятор", false, "Run_Calculator"},
    {"Счетчик банкнот", false, "Calc_Banknot"},
    {"Изменить дату", false, "AskCurDate"},
    {"Платежки в банк", false, "Browse_Plat"},
    {"Выписки из банка", false, "Browse_Bank"},
    {"Касса", false, "Browse_Kass"},
    {"Долги", false, "Browse_Fall"},
    {"Приход склада", false, "Browse_Sclad", 2},
    {"Расход склада", false, "Browse_Sclad", 1},
    {"Оборот товаров и услуг", false, "Browse_Move"},
    {"Расчеты с контрагентами", false, "Browse_Svod"},
    {"Обороты по дням", false, "Browse_ODay"},
    {"Диаграмма за месяц", false, "Diagramm1"},
    {"Диаграмма за год", false, "Diagramm2"},
    {"Запрос на поиск", false, "Browse_Request"},
    {"Реестр платежек в банк", false, "Report_PlatAll"},
    {"Реестр выписок из банка", false, "Report_BankAll"},
    {"Реестр документов склада", false, "Report_RSclad", 1},
    {"Реестр счетов", false, "Report_SaleShet"},
    {"Книга продаж по отгрузке", false, "Report_SaleMinus"},
    {"Книга покупок по отгрузке", false, "Report_SalePlus"},
    {"Журнал учета счетов-фактур", false, "Report_SaleSF"},
    {"Журнал каcсовых ордеров", false, "Report_KJR"},
    {"Кассовая книга", false, "Report_KBook"},
    {"Расчеты по оплате", false, "Report_SOplat"},
    {"Оборот по счету", false, "Report_BBook"},
    {"Оборот денег по дням", false, "Report_ObrDS"},
    {"Контрагенты", false, "Browse_Client"},
    {"Виды контрагентов", false, "Browse_CVid"},
    {"Контрагенты по видам", false, "Tree_Client"},
    {"Банки и коды (БИК)", false, "Browse_BIK"},
    {"Бюджетные коды (КБК)", false, "Browse_KBK"},
    {"Ответственные лица", false, "Browse_Liza"},
    {"Виды деятельности", false, "Browse_Project"},
    {"Наборы для печати", false, "TreePrintNabor"},
    {"Товары и услуги", false, "Browse_Tovar"},
    {"Единицы измерения", false, "Browse_Ed"},
    {"Гарантийные сроки", false, "Browse_Garant"},
    {"Виды цен на товары", false, "Browse_VidPrice"},
    {"Наборы товаров", false, "Browse_NamePrice"},
    {"Страны происхождения", false, "Browse_Country"},
    {"Классификация товаров и услуг", false, "Browse_TClass"},
    {"Виды платежей", false, "Browse_Chem"},
    {"Курсы валют", false, "Browse_Curs"},
    {"Сохранение данных ...", false, "Ask_Exchange", 1},
    {"Восстановление данных ...", false, "Ask_Exchange", 2},
    {"Перерасчет остатков", false, "ReCalcSclad"},
    {"Очистить документы", false, "Erase_Document"},
    {"Импорт справочников из DBF", false, "Ask_DBF"},
    {"Импорт справочников из XLS", false, "Ask_XLS"},
    {"Импорт справочников из ODS", false, "Ask_ODS"},
    {"Дата и время", false, "InfoDate"},
    {kSiteItem.c_str(), false, "OpenLink", 0, kSiteAddress},
    {kMirrorItem.c_str(), false, "OpenLink", 0, kMirrorAddress},
    {"Форум пользователей", false, "OpenLink", 0, kForumAddress},
    {"Задать вопрос по ICQ", false, "OpenLink", 0, kIcqContactAddress},
    {"Задать вопрос по e-mail", false, "OpenLink", 1, kMail},
    {"Подписка на новости", false, "OpenLink", 3, kMail},
    {"О программе ...", false, "About"},
    {"Банковские платежные документы", true, "Browse_Plat"},
    {"Выписки из банка", true, "Browse_Bank"},
    {"Кассовые ордера", true, "Browse_Kass"},
    {"Приходные документы на склад", true, "Browse_Sclad", 2},
    {"Расходные документы со склада", true, "Browse_Sclad", 1},
    {"Товары и услуги", true, "Browse_Tovar"},
    {"Контрагенты", true, "Browse_Client"},
    {"Поиск документов", true, "Browse_Request"},
    {"Курсы условных единиц расчета", true, "Browse_Curs"},
    {"Справочники кодов банков (БИК)", true, "Browse_BIK"},
    {"Диаграмма оборотов за месяц", true, "Diagramm1"},
};

// One frame for the whole table: every command is chosen in turn.
class AllCommands : public FrameTest {};

TEST_F(AllCommands, StartTheirProceduresWithTheirParameters) {
  startMain();
  size_t n = 0;
  for (const Expected& e : kExpected) {
    SCOPED_TRACE(e.item);
    if (e.button) frameDriver.press(e.item);
    else frameDriver.choose(e.item);
    ASSERT_TRUE(startedCount(++n));
    EXPECT_EQ(
        started().back(),
        (Started{e.procedure, {.mode = e.mode, .link = e.link, .storageKind = kKind, .build = kBuild}}));
  }
}

struct HotKey {
  int key;
  const char* procedure;
  int mode;
  friend std::ostream& operator<<(std::ostream& os, const HotKey& h) { return os << h.procedure; }
};

class HotKeys : public FrameTest, public ::testing::WithParamInterface<HotKey> {};

TEST_P(HotKeys, StartTheirItemsProcedure) {
  startMain();
  frameDriver.key(GetParam().key);
  ASSERT_TRUE(startedCount(1));
  EXPECT_EQ(started()[0].procedure, GetParam().procedure);
  EXPECT_EQ(started()[0].call.mode, GetParam().mode);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, HotKeys,
    ::testing::Values(HotKey{key::Alt | key::F2, "Browse_Setup", 0},
                      HotKey{key::Alt | key::F5, "Run_Calculator", 0},
                      HotKey{key::Alt | key::F6, "SetupReportFont", 0},
                      HotKey{key::Alt | key::F7, "Calc_Banknot", 0},
                      HotKey{key::Alt | key::F8, "AskCurDate", 0}, HotKey{key::F2, "Browse_Plat", 0},
                      HotKey{key::F3, "Browse_Bank", 0}, HotKey{key::F4, "Browse_Kass", 0},
                      HotKey{key::F5, "Browse_Fall", 0}, HotKey{key::F6, "Browse_Sclad", 2},
                      HotKey{key::F7, "Browse_Sclad", 1}),
    [](const auto& info) {
      return std::string(info.param.procedure) + (info.param.mode ? std::to_string(info.param.mode) : "") +
             "_" + std::to_string(info.index);
    });

// Without the test's recorder the frame offers only what is built: a
// command whose procedure is missing is disabled, one that exists enabled.
TEST_F(FrameTest, CommandsWithoutTheirProcedureAreDisabled) {
  startMain(false);
  for (const Command& c : Commands()) {
    if (c.action != Action::Start || c.place == Place::Toolbar) continue;
    SCOPED_TRACE(c.text);
    EXPECT_EQ(frameDriver.item(c.text).disabled, Effective(c).start == nullptr);
  }
  for (const Command& c : Commands()) {
    if (c.place != Place::Toolbar || c.action != Action::Start) continue;
    SCOPED_TRACE(c.text);
    EXPECT_EQ(frameDriver.button(c.text).disabled, Effective(c).start == nullptr);
  }
}

TEST_F(FrameTest, ReindexingIsNeverOfferedForTheNativeKind) {
  startMain();
  EXPECT_TRUE(frameDriver.item("Индексация списков БД").hidden);
  EXPECT_THROW(frameDriver.choose("Индексация списков БД"), ui::DriverError);
}

TEST(CommandTable, ButtonsRepeatStartCommandsOfTheMenus) {
  for (const Command& c : Commands()) {
    if (c.place != Place::Toolbar || c.action == Action::Forward) continue;
    SCOPED_TRACE(c.text);
    const Command* menu = FindCommand(c.sameAs);
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(menu->place, Place::Toolbar);
    EXPECT_EQ(menu->action, Action::Start);
  }
}

// A menu item leads to its procedure's file in one step: the file each
// command names is in the tree and defines the procedure.
TEST(CommandTable, EveryProcedureNamesTheFileThatDefinesIt) {
  const auto root = std::filesystem::path(WORK_FIXTURES).parent_path().parent_path();
  for (const Command& c : Commands()) {
    if (!c.start) continue;
    SCOPED_TRACE(std::string(c.text) + ": " + c.procedure + " in " + c.source);
    std::ifstream file(root / c.source);
    ASSERT_TRUE(file.is_open());
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(("\n" + text.str()).find(std::string("\nvoid ") + c.procedure + "("), std::string::npos);
  }
}

// A call carries the frame's state as it is when the command is chosen.
TEST(CommandCall, TheSaveIsHandedItsModeTheBuildDateAndTheStorageKind) {
  const Command* save = nullptr;
  for (const Command& c : Commands())
    if (std::string(c.procedure) == "Ask_Exchange") save = save ? save : &c;
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(CommandCallOf(*save, 3, Date::fromYmd(2007, 11, 22)),
            (CommandCall{.mode = 1, .link = "", .storageKind = 3, .build = Date::fromYmd(2007, 11, 22)}));
}

}  // namespace

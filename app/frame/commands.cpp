#include "app/frame/commands.h"

#include <algorithm>

#include "directories/counterparty_kinds.h"
#include "directories/payment_kinds.h"
#include "platform/ui/keys.h"
#include "shell/about.h"
#include "shell/banknote_counter.h"
#include "shell/calculator.h"
#include "shell/open_link.h"
#include "shell/product.h"
#include "shell/report_font_setup.h"
#include "shell/setup_list.h"
#include "shell/work_date_dialogs.h"

namespace {

using enum Place;
using enum Action;
using namespace key;

constexpr const char* kKind = "{kind}";
constexpr const char* kBuild = "{build}";
constexpr const char* kPacked = "{packed}";

// The maker's links of the Help menu.
const std::string kSiteItem = std::string("Сайт ") + kSiteHost;
const std::string kMirrorItem = std::string("Сайт ") + kMirrorHost;
const std::string kMailLink = std::string("mailto:") + kSupportMail;

const Command kCommands[] = {
    // ---- File ----
    {101, File, "Настройки программы", Alt | F2, "preferences-system", Start, "Browse_Setup", {},
     run<Browse_Setup>},
    {102, File, "Настройка принтера", Alt | F3, "document-page-setup", PrinterSetup},
    {103, File, "Шрифт для отчетов", Alt | F6, "preferences-desktop-font", Start, "SetupReportFont", {},
     run<SetupReportFont>},
    {104, File, "Калькулятор", Alt | F5, "accessories-calculator", Start, "Run_Calculator", {},
     run<Run_Calculator>, 0, true},
    {105, File, "Счетчик банкнот", Alt | F7, "input-dialpad", Start, "Calc_Banknot", {}, run<Calc_Banknot>},
    {106, File, "Изменить дату", Alt | F8, "x-office-calendar", Start, "AskCurDate", {}, run<AskCurDate>},
    {107, File, "Выход", Alt | F4, "application-exit", Exit, "", {}, nullptr, 0, true},
    // ---- Edit ----
    {201, Edit, "&Отменить", Ctrl | 'Z', "edit-undo", Undo},
    {202, Edit, "&Вырезать", Shift | Delete, "edit-cut", Cut, "", {}, nullptr, 0, true},
    {203, Edit, "&Копировать", Ctrl | Insert, "edit-copy", Copy},
    {204, Edit, "Вст&авить", Shift | Insert, "edit-paste", Paste},
    // ---- Documents ----
    {301, Documents, "Платежки в банк", F2, "document-send", Start, "Browse_Plat", {kKind}},
    {302, Documents, "Выписки из банка", F3, "mail-read", Start, "Browse_Bank"},
    {303, Documents, "Касса", F4, "x-office-document", Start, "Browse_Kass"},
    {304, Documents, "Долги", F5, "task-past-due", Start, "Browse_Fall"},
    {305, Documents, "Приход склада", F6, "go-down", Start, "Browse_Sclad", {"2"}, nullptr, 0,
     true},
    {306, Documents, "Расход склада", F7, "go-up", Start, "Browse_Sclad", {"1"}},
    // ---- Operations ----
    {401, Operations, "Оборот товаров и услуг", 0, "media-playlist-repeat", Start, "Browse_Move"},
    {402, Operations, "Расчеты с контрагентами", 0, "system-users", Start, "Browse_Svod"},
    {403, Operations, "Обороты по дням", 0, "task-due", Start, "Browse_ODay"},
    {404, Operations, "Диаграмма за месяц", 0, "x-office-presentation", Start, "Diagramm1", {},
     nullptr, 0, true},
    {405, Operations, "Диаграмма за год", 0, "x-office-presentation", Start, "Diagramm2"},
    {406, Operations, "Запрос на поиск", 0, "system-search", Start, "Browse_Request", {kKind},
     nullptr, 0, true},
    // ---- Registers ----
    {501, Registers, "Реестр платежек в банк", 0, "document-print", Start, "Report_PlatAll"},
    {502, Registers, "Реестр выписок из банка", 0, "document-print", Start, "Report_BankAll",
     {"", ""}},
    {503, Registers, "Реестр документов склада", 0, "document-print", Start, "Report_RSclad", {"1"}},
    {504, Registers, "Реестр счетов", 0, "document-print", Start, "Report_SaleShet"},
    {505, Registers, "Книга продаж по отгрузке", 0, "document-print", Start, "Report_SaleMinus", {},
     nullptr, 0, true},
    {506, Registers, "Книга покупок по отгрузке", 0, "document-print", Start, "Report_SalePlus"},
    {507, Registers, "Журнал учета счетов-фактур", 0, "document-print", Start, "Report_SaleSF"},
    {508, Registers, "Журнал каcсовых ордеров", 0, "document-print", Start, "Report_KJR", {},
     nullptr, 0, true},
    {509, Registers, "Кассовая книга", 0, "document-print", Start, "Report_KBook"},
    {510, Registers, "Расчеты по оплате", 0, "document-print", Start, "Report_SOplat", {}, nullptr,
     0, true},
    {511, Registers, "Оборот по счету", 0, "document-print", Start, "Report_BBook"},
    {512, Registers, "Оборот денег по дням", 0, "document-print", Start, "Report_ObrDS"},
    // ---- Directories ----
    {601, Directories, "Контрагенты", 0, "x-office-address-book", Start, "Browse_Client", {"", ""}},
    {602, Directories, "Виды контрагентов", 0, "user-bookmarks", Start, "Browse_CVid", {},
     run<Browse_CVid>},
    {603, Directories, "Контрагенты по видам", 0, "folder-open", Start, "Tree_Client"},
    {604, Directories, "Банки и коды (БИК)", 0, "user-home", Start, "Browse_BIK", {kKind}, nullptr,
     0, true},
    {605, Directories, "Бюджетные коды (КБК)", 0, "accessories-dictionary", Start, "Browse_KBK",
     {kKind}},
    {606, Directories, "Ответственные лица", 0, "system-users", Start, "Browse_Liza", {}, nullptr,
     0, true},
    {607, Directories, "Виды деятельности", 0, "emblem-system", Start, "Browse_Project"},
    {608, Directories, "Наборы для печати", 0, "printer", Start, "TreePrintNabor"},
    {609, Directories, "Товары и услуги", 0, "package-x-generic", Start, "Browse_Tovar", {},
     nullptr, 0, true},
    {610, Directories, "Единицы измерения", 0, "zoom-original", Start, "Browse_Ed"},
    {611, Directories, "Гарантийные сроки", 0, "security-high", Start, "Browse_Garant"},
    {612, Directories, "Виды цен на товары", 0, "starred", Start, "Browse_VidPrice"},
    {613, Directories, "Наборы товаров", 0, "emblem-package", Start, "Browse_NamePrice"},
    {614, Directories, "Страны происхождения", 0, "preferences-desktop-locale", Start,
     "Browse_Country"},
    {615, Directories, "Классификация товаров и услуг", 0, "view-sort-ascending", Start,
     "Browse_TClass"},
    {616, Directories, "Виды платежей", 0, "document-properties", Start, "Browse_Chem", {},
     run<Browse_Chem>, 0, true},
    {617, Directories, "Курсы валют", 0, "network-transmit-receive", Start, "Browse_Curs"},
    // ---- Service ----
    {701, Service, "&Сохранение данных ...", 0, "document-save-as", Start, "Ask_Exchange",
     {"1", kPacked}},
    {702, Service, "&Восстановление данных ...", 0, "drive-harddisk", Start, "Ask_Exchange",
     {"2", kPacked}},
    {703, Service, "&Перерасчет остатков", 0, "view-refresh", Start, "ReCalcSclad", {}, nullptr, 0,
     true},
    {704, Service, "О&чистить документы", 0, "edit-delete", Start, "Erase_Document"},
    {command::Reindex, Service, "Индексация списков БД", 0, "", Start, "RePackKey"},
    {706, Service, "Импорт справочников из DBF", 0, "document-open", Start, "Ask_DBF", {}, nullptr,
     0, true},
    {707, Service, "Импорт справочников из XLS", 0, "x-office-spreadsheet", Start, "Ask_XLS"},
    {708, Service, "Импорт справочников из ODS", 0, "x-office-spreadsheet-template", Start,
     "Ask_ODS"},
    // ---- Window ----
    {801, Window, "По умолчанию", 0, "document-revert", ResetInterface},
    {command::ToggleToolbar, Window, "Кнопки в меню", 0, "", ToggleToolbar, "", {}, nullptr, 0,
     true, true},
    {command::ToggleFlat, Window, "Плоские кнопки", 0, "", ToggleFlat, "", {}, nullptr, 0, false,
     true},
    {command::ToggleTray, Window, "В область уведомлений", 0, "", ToggleTray, "", {}, nullptr, 0,
     false, true},
    {805, Window, "Дата и время", 0, "appointment-soon", Start, "InfoDate", {}, run<InfoDate>, 0, true},
    {806, Window, "&Заголовки", 0, "", Tile, "", {}, nullptr, 0, true},
    {807, Window, "&Каскад", 0, "", Cascade},
    {808, Window, "&Упорядочить", 0, "", ArrangeIcons},
    // ---- Help ----
    {901, Help, "Вызов справки", F1, "help-contents", HelpContents},
    {902, Help, "Поиск в справке", 0, "edit-find", HelpIndex},
    {903, Help, kSiteItem.c_str(), 0, "web-browser", Start, "OpenLink",
     {kSiteAddress, "0", kBuild}, run<OpenLink>, 0, true},
    {904, Help, kMirrorItem.c_str(), 0, "web-browser", Start, "OpenLink",
     {kMirrorAddress, "0", kBuild}, run<OpenLink>},
    {905, Help, "Форум пользователей", 0, "mail-reply-all", Start, "OpenLink",
     {kForumAddress, "0", kBuild}, run<OpenLink>},
    {906, Help, "Задать вопрос по ICQ", 0, "user-available", Start, "OpenLink",
     {kIcqContactAddress, "0", kBuild}, run<OpenLink>},
    {907, Help, "Задать вопрос по e-mail", 0, "mail-message-new", Start, "OpenLink",
     {kMailLink.c_str(), "1", kBuild}, run<OpenLink>},
    {908, Help, "Подписка на новости", 0, "mail-message-new", Start, "OpenLink",
     {kMailLink.c_str(), "3", kBuild}, run<OpenLink>},
    {909, Help, "О программе ...", 0, "help-about", Start, "About", {kBuild, kKind}, run<About>, 0,
     true},
    // ---- Toolbar: the program's buttons repeat menu commands ----
    {1001, Toolbar, "Банковские платежные документы", 0, "document-send", Start, "", {}, nullptr,
     301},
    {1002, Toolbar, "Выписки из банка", 0, "mail-read", Start, "", {}, nullptr, 302},
    {1003, Toolbar, "Кассовые ордера", 0, "x-office-document", Start, "", {}, nullptr, 303},
    {1004, Toolbar, "Приходные документы на склад", 0, "go-down", Start, "", {}, nullptr, 305},
    {1005, Toolbar, "Расходные документы со склада", 0, "go-up", Start, "", {}, nullptr, 306},
    {1006, Toolbar, "Товары и услуги", 0, "package-x-generic", Start, "", {}, nullptr, 609},
    {1007, Toolbar, "Контрагенты", 0, "x-office-address-book", Start, "", {}, nullptr, 601},
    {1008, Toolbar, "Поиск документов", 0, "system-search", Start, "", {}, nullptr, 406},
    {1009, Toolbar, "Курсы условных единиц расчета", 0, "network-transmit-receive", Start, "", {},
     nullptr, 617},
    {1010, Toolbar, "Справочники кодов банков (БИК)", 0, "user-home", Start, "", {}, nullptr, 604},
    {1011, Toolbar, "Диаграмма оборотов за месяц", 0, "x-office-presentation", Start, "", {},
     nullptr, 404},
    // ---- Toolbar: the standard buttons, for the active list or form ----
    {command::Select, Toolbar, "Выбрать запись из списка", 0, "select", Forward, "", {}, nullptr, 0,
     true},
    {command::Insert, Toolbar, "Добавление новой записи", 0, "insert", Forward},
    {command::Change, Toolbar, "Редактирование записи", 0, "change", Forward},
    {command::Delete, Toolbar, "Удаление записи", 0, "delete", Forward},
};

const MenuTitle kMenus[] = {
    {File, "&Файл"},        {Edit, "&Правка"},         {Documents, "&Документы"},
    {Operations, "Оп&ерации"}, {Registers, "&Ведомости"}, {Directories, "Сп&равочники"},
    {Service, "&Сервис"},   {Window, "&Окно"},          {Help, "&?"},
};

}  // namespace

std::span<const Command> Commands() { return kCommands; }

std::span<const MenuTitle> MenuTitles() { return kMenus; }

const Command* FindCommand(int id) {
  auto it = std::find_if(std::begin(kCommands), std::end(kCommands),
                          [id](const Command& c) { return c.id == id; });
  return it == std::end(kCommands) ? nullptr : &*it;
}

const Command& Effective(const Command& c) {
  if (c.sameAs)
    if (const Command* menu = FindCommand(c.sameAs)) return *menu;
  return c;
}

ThreadParams CommandParams(const Command& c, int storageKind, Date build) {
  auto value = [&](const char* p) -> std::string {
    if (!p) return {};
    std::string text = p;
    if (text == kKind) return std::to_string(storageKind);
    if (text == kBuild) return std::to_string(build.number());
    if (text == kPacked) {
      std::string day = std::to_string(build.number());
      day.resize(10, ' ');
      return day + std::to_string(storageKind);
    }
    return text;
  };
  const Command& e = Effective(c);
  return {value(e.params[0]), value(e.params[1]), value(e.params[2])};
}

/*
 * Holds the frame's commands in one constant table and answers lookups in it. An entry that starts
 * a procedure carries a function pointer, either the run template or one of the small start
 * functions that unpack a CommandCall. The frame walks the table to build its menus and toolbar.
 * When a Start command is chosen, a repeating button is resolved to its menu command, the call is
 * built from that command and the frame's state, and the pointer runs on a new thread. Callers get
 * views, references and pointers into the table, not copies of entries.
 */
#include "app/frame/commands.h"

#include <algorithm>

#include "directories/activity_kinds.h"
#include "directories/bank_codes.h"
#include "directories/budget_codes.h"
#include "directories/counterparty_kinds.h"
#include "directories/counterparty_list.h"
#include "directories/counterparty_tree.h"
#include "directories/goods_directories.h"
#include "directories/goods_list.h"
#include "directories/goods_sets.h"
#include "directories/payment_kinds.h"
#include "directories/persons.h"
#include "directories/price_kinds.h"
#include "directories/rate_list.h"
#include "documents/bank_list.h"
#include "documents/cash_order_list.h"
#include "documents/debt_list.h"
#include "documents/stock_list.h"
#include "documents/payment_order_list.h"
#include "platform/ui/keys.h"
#include "printing/print_set_tree.h"
#include "reports/account_turnover.h"
#include "reports/cash_book.h"
#include "reports/cash_journal.h"
#include "reports/document_search.h"
#include "reports/goods_turnover.h"
#include "reports/invoice_journal.h"
#include "reports/money_by_day.h"
#include "reports/payment_registers.h"
#include "reports/payment_state.h"
#include "reports/sales_books.h"
#include "reports/settlements.h"
#include "reports/stock_register.h"
#include "reports/turnover_by_day.h"
#include "reports/turnover_diagrams.h"
#include "service/ask_exchange.h"
#include "service/directory_exchange_dialog.h"
#include "service/erase_documents.h"
#include "service/recalc_stock.h"
#include "service/repack_key.h"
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

// A built procedure, named once: its name, what starts it and the file that
// defines it (a test holds each to its file).
#define PROCEDURE(name, file) .procedure = #name, .start = run<name>, .source = file
// The same for a procedure handed what the call carries, as `start` says.
#define PROCEDURE_AS(name, file, ...) .procedure = #name, .start = __VA_ARGS__, .source = file

// The start functions run on the thread started for the command. That thread holds its own copy of
// the call, so the reference stays good until they return. This one passes on the storage kind
// alone, a number from 1 to 4 that StorageKindOf works out from the settings file's name.
void startPaymentOrders(const CommandCall& c) { Browse_Plat(c.storageKind); }
// Commands 305 and 306 share this function, and the mode alone tells the procedure which list is
// wanted: 2 for incoming stock, 1 for outgoing. Swapping the numbers in the table would put each
// list under the other's caption.
void startStockList(const CommandCall& c) { Browse_Sclad(c.mode); }
// The storage kind belongs to the frame and is known only at run time, so it comes with the call
// and cannot be written in the table entry.
void startDocumentSearch(const CommandCall& c) { Browse_Request(c.storageKind); }
// CommandCall keeps the mode as an int while the report's request takes a Byte, hence the
// conversion. Command 503 sets mode 1; without it the report would be handed direction 0.
void startStockRegister(const CommandCall& c) { Report_RSclad({.direction = Byte(c.mode)}); }
// Saving and restoring go through one procedure: command 701 comes with mode 1 for saving, 702
// with mode 2 for restoring. The build date and storage kind are the same for both, so a wrong
// mode in the table would turn one operation into the other.
void startExchange(const CommandCall& c) {
  Ask_Exchange({.mode = c.mode, .build = c.build, .storageKind = c.storageKind});
}
// The mode becomes the link's kind: 0 for the site, mirror, forum and ICQ entries, 1 for a
// question by mail, 3 for the news subscription. An entry started here needs its link set in the
// table, since the default is an empty address.
void startLink(const CommandCall& c) { OpenLink({.address = c.link, .kind = c.mode, .date = c.build}); }
void startAbout(const CommandCall& c) { About({.build = c.build, .storageKind = c.storageKind}); }

// The maker's links of the Help menu.
const std::string kSiteItem = std::string("Сайт ") + kSiteHost;
// Entry 904 stores c_str() of this string, a pointer and not a copy. Objects in one file are
// initialized from top to bottom, so these strings have to stand above the table, and they must
// live as long as it does and stay unchanged.
const std::string kMirrorItem = std::string("Сайт ") + kMirrorHost;
// Entries 907 and 908 share this address; what differs for OpenLink is their mode, 1 against 3.
const std::string kMailLink = std::string("mailto:") + kSupportMail;

// An entry's id must be unique, because handlers are attached and sameAs is looked up by id.
// Fields follow the order of Command's declaration, as designated initializers demand, so
// PROCEDURE comes after icon and before mode. An entry without an action is a Start command by
// default. Within one place the order here is the order on screen. Unqualified Insert and Delete
// are keys, while command::Insert and command::Delete are button numbers. A button with sameAs has
// its own caption and icon but takes procedure, mode and link from the command it names.
const Command kCommands[] = {
    // ---- File ----
    {.id = 101,
     .place = File,
     .text = "Настройки программы",
     .key = Alt | F2,
     .icon = "preferences-system",
     PROCEDURE(Browse_Setup, "shell/setup_list.cpp")},
    {.id = 102,
     .place = File,
     .text = "Настройка принтера",
     .key = Alt | F3,
     .icon = "document-page-setup",
     .action = PrinterSetup},
    {.id = 103,
     .place = File,
     .text = "Шрифт для отчетов",
     .key = Alt | F6,
     .icon = "preferences-desktop-font",
     PROCEDURE(SetupReportFont, "shell/report_font_setup.cpp")},
    {.id = 104,
     .place = File,
     .text = "Калькулятор",
     .key = Alt | F5,
     .icon = "accessories-calculator",
     PROCEDURE(Run_Calculator, "shell/calculator.cpp"),
     .separatorBefore = true},
    {.id = 105,
     .place = File,
     .text = "Счетчик банкнот",
     .key = Alt | F7,
     .icon = "input-dialpad",
     PROCEDURE(Calc_Banknot, "shell/calc_banknot.cpp")},
    {.id = 106,
     .place = File,
     .text = "Изменить дату",
     .key = Alt | F8,
     .icon = "x-office-calendar",
     PROCEDURE(AskCurDate, "shell/work_date_dialogs.cpp")},
    {.id = 107,
     .place = File,
     .text = "Выход",
     .key = Alt | F4,
     .icon = "application-exit",
     .action = Exit,
     .separatorBefore = true},
    // ---- Edit ----
    {.id = 201, .place = Edit, .text = "&Отменить", .key = Ctrl | 'Z', .icon = "edit-undo", .action = Undo},
    {.id = 202,
     .place = Edit,
     .text = "&Вырезать",
     .key = Shift | Delete,
     .icon = "edit-cut",
     .action = Cut,
     .separatorBefore = true},
    {.id = 203,
     .place = Edit,
     .text = "&Копировать",
     .key = Ctrl | Insert,
     .icon = "edit-copy",
     .action = Copy},
    {.id = 204,
     .place = Edit,
     .text = "Вст&авить",
     .key = Shift | Insert,
     .icon = "edit-paste",
     .action = Paste},
    // ---- Documents ----
    {.id = 301,
     .place = Documents,
     .text = "Платежки в банк",
     .key = F2,
     .icon = "document-send",
     PROCEDURE_AS(Browse_Plat, "documents/payment_order_list.cpp", startPaymentOrders)},
    {.id = 302,
     .place = Documents,
     .text = "Выписки из банка",
     .key = F3,
     .icon = "mail-send-receive",
     PROCEDURE(Browse_Bank, "documents/bank_list.cpp")},
    {.id = 303,
     .place = Documents,
     .text = "Касса",
     .key = F4,
     .icon = "x-office-document",
     PROCEDURE(Browse_Kass, "documents/cash_order_list.cpp")},
    {.id = 304,
     .place = Documents,
     .text = "Долги",
     .key = F5,
     .icon = "task-past-due",
     PROCEDURE(Browse_Fall, "documents/debt_list.cpp")},
    {.id = 305,
     .place = Documents,
     .text = "Приход склада",
     .key = F6,
     .icon = "go-down",
     PROCEDURE_AS(Browse_Sclad, "documents/stock_list.cpp", startStockList),
     .mode = 2,
     .separatorBefore = true},
    {.id = 306,
     .place = Documents,
     .text = "Расход склада",
     .key = F7,
     .icon = "go-up",
     PROCEDURE_AS(Browse_Sclad, "documents/stock_list.cpp", startStockList),
     .mode = 1},
    // ---- Operations ----
    {.id = 401,
     .place = Operations,
     .text = "Оборот товаров и услуг",
     .icon = "media-playlist-repeat",
     PROCEDURE(Browse_Move, "reports/goods_turnover_list.cpp")},
    {.id = 402,
     .place = Operations,
     .text = "Расчеты с контрагентами",
     .icon = "system-users",
     PROCEDURE(Browse_Svod, "reports/settlements.cpp")},
    {.id = 403,
     .place = Operations,
     .text = "Обороты по дням",
     .icon = "task-due",
     PROCEDURE(Browse_ODay, "reports/turnover_by_day.cpp")},
    {.id = 404,
     .place = Operations,
     .text = "Диаграмма за месяц",
     .icon = "x-office-presentation",
     PROCEDURE(Diagramm1, "reports/turnover_diagrams.cpp"),
     .separatorBefore = true},
    {.id = 405,
     .place = Operations,
     .text = "Диаграмма за год",
     .icon = "x-office-presentation",
     PROCEDURE(Diagramm2, "reports/turnover_diagrams.cpp")},
    {.id = 406,
     .place = Operations,
     .text = "Запрос на поиск",
     .icon = "system-search",
     PROCEDURE_AS(Browse_Request, "reports/document_search.cpp", startDocumentSearch),
     .separatorBefore = true},
    // ---- Registers ----
    {.id = 501,
     .place = Registers,
     .text = "Реестр платежек в банк",
     .icon = "document-print",
     PROCEDURE(Report_PlatAll, "reports/payment_registers.cpp")},
    {.id = 502,
     .place = Registers,
     .text = "Реестр выписок из банка",
     .icon = "document-print",
     PROCEDURE(Report_BankAll, "reports/payment_registers.cpp")},
    {.id = 503,
     .place = Registers,
     .text = "Реестр документов склада",
     .icon = "document-print",
     PROCEDURE_AS(Report_RSclad, "reports/stock_register.cpp", startStockRegister),
     .mode = 1},
    {.id = 504,
     .place = Registers,
     .text = "Реестр счетов",
     .icon = "document-print",
     PROCEDURE(Report_SaleShet, "reports/invoice_journal.cpp")},
    {.id = 505,
     .place = Registers,
     .text = "Книга продаж по отгрузке",
     .icon = "document-print",
     PROCEDURE(Report_SaleMinus, "reports/sales_books.cpp"),
     .separatorBefore = true},
    {.id = 506,
     .place = Registers,
     .text = "Книга покупок по отгрузке",
     .icon = "document-print",
     PROCEDURE(Report_SalePlus, "reports/sales_books.cpp")},
    {.id = 507,
     .place = Registers,
     .text = "Журнал учета счетов-фактур",
     .icon = "document-print",
     PROCEDURE(Report_SaleSF, "reports/invoice_journal.cpp")},
    {.id = 508,
     .place = Registers,
     .text = "Журнал каcсовых ордеров",
     .icon = "document-print",
     PROCEDURE(Report_KJR, "reports/cash_journal.cpp"),
     .separatorBefore = true},
    {.id = 509,
     .place = Registers,
     .text = "Кассовая книга",
     .icon = "document-print",
     PROCEDURE(Report_KBook, "reports/cash_book.cpp")},
    {.id = 510,
     .place = Registers,
     .text = "Расчеты по оплате",
     .icon = "document-print",
     PROCEDURE(Report_SOplat, "reports/payment_state.cpp"),
     .separatorBefore = true},
    {.id = 511,
     .place = Registers,
     .text = "Оборот по счету",
     .icon = "document-print",
     PROCEDURE(Report_BBook, "reports/account_turnover.cpp")},
    {.id = 512,
     .place = Registers,
     .text = "Оборот денег по дням",
     .icon = "document-print",
     PROCEDURE(Report_ObrDS, "reports/money_by_day.cpp")},
    // ---- Directories ----
    {.id = 601,
     .place = Directories,
     .text = "Контрагенты",
     .icon = "x-office-address-book",
     PROCEDURE(Browse_Client, "directories/counterparty_list.cpp")},
    {.id = 602,
     .place = Directories,
     .text = "Виды контрагентов",
     .icon = "user-bookmarks",
     PROCEDURE(Browse_CVid, "directories/counterparty_kinds.cpp")},
    {.id = 603,
     .place = Directories,
     .text = "Контрагенты по видам",
     .icon = "folder-open",
     PROCEDURE(Tree_Client, "directories/counterparty_tree.cpp")},
    {.id = 604,
     .place = Directories,
     .text = "Банки и коды (БИК)",
     .icon = "user-home",
     PROCEDURE(Browse_BIK, "directories/bank_codes.cpp"),
     .separatorBefore = true},
    {.id = 605,
     .place = Directories,
     .text = "Бюджетные коды (КБК)",
     .icon = "accessories-dictionary",
     PROCEDURE(Browse_KBK, "directories/budget_codes.cpp")},
    {.id = 606,
     .place = Directories,
     .text = "Ответственные лица",
     .icon = "system-users",
     PROCEDURE(Browse_Liza, "directories/persons.cpp"),
     .separatorBefore = true},
    {.id = 607,
     .place = Directories,
     .text = "Виды деятельности",
     .icon = "emblem-system",
     PROCEDURE(Browse_Project, "directories/activity_kinds.cpp")},
    {.id = 608,
     .place = Directories,
     .text = "Наборы для печати",
     .icon = "printer",
     PROCEDURE(TreePrintNabor, "printing/print_set_tree.cpp")},
    {.id = 609,
     .place = Directories,
     .text = "Товары и услуги",
     .icon = "package-x-generic",
     PROCEDURE(Browse_Tovar, "directories/goods_list.cpp"),
     .separatorBefore = true},
    {.id = 610,
     .place = Directories,
     .text = "Единицы измерения",
     .icon = "zoom-original",
     PROCEDURE(Browse_Ed, "directories/goods_directories.cpp")},
    {.id = 611,
     .place = Directories,
     .text = "Гарантийные сроки",
     .icon = "security-high",
     PROCEDURE(Browse_Garant, "directories/goods_directories.cpp")},
    {.id = 612,
     .place = Directories,
     .text = "Виды цен на товары",
     .icon = "starred",
     PROCEDURE(Browse_VidPrice, "directories/price_kinds.cpp")},
    {.id = 613,
     .place = Directories,
     .text = "Наборы товаров",
     .icon = "emblem-package",
     PROCEDURE(Browse_NamePrice, "directories/goods_sets.cpp")},
    {.id = 614,
     .place = Directories,
     .text = "Страны происхождения",
     .icon = "preferences-desktop-locale",
     PROCEDURE(Browse_Country, "directories/goods_directories.cpp")},
    {.id = 615,
     .place = Directories,
     .text = "Классификация товаров и услуг",
     .icon = "view-sort-ascending",
     PROCEDURE(Browse_TClass, "directories/goods_directories.cpp")},
    {.id = 616,
     .place = Directories,
     .text = "Виды платежей",
     .icon = "document-properties",
     PROCEDURE(Browse_Chem, "directories/payment_kinds.cpp"),
     .separatorBefore = true},
    {.id = 617,
     .place = Directories,
     .text = "Курсы валют",
     .icon = "network-transmit-receive",
     PROCEDURE(Browse_Curs, "directories/rate_list.cpp")},
    // ---- Service ----
    {.id = 701,
     .place = Service,
     .text = "&Сохранение данных ...",
     .icon = "document-save-as",
     PROCEDURE_AS(Ask_Exchange, "service/ask_exchange.cpp", startExchange),
     .mode = 1},
    {.id = 702,
     .place = Service,
     .text = "&Восстановление данных ...",
     .icon = "drive-harddisk",
     PROCEDURE_AS(Ask_Exchange, "service/ask_exchange.cpp", startExchange),
     .mode = 2},
    {.id = 703,
     .place = Service,
     .text = "&Перерасчет остатков",
     .icon = "view-refresh",
     PROCEDURE(ReCalcSclad, "service/recalc_stock.cpp"),
     .separatorBefore = true},
    {.id = 704,
     .place = Service,
     .text = "О&чистить документы",
     .icon = "edit-delete",
     PROCEDURE(Erase_Document, "service/erase_documents.cpp")},
    {.id = command::Reindex,
     .place = Service,
     .text = "Индексация списков БД",
     PROCEDURE(RePackKey, "service/repack_key.cpp")},
    {.id = 706,
     .place = Service,
     .text = "Импорт справочников из DBF",
     .icon = "document-open",
     PROCEDURE(Ask_DBF, "service/directory_exchange_dialog.cpp"),
     .separatorBefore = true},
    {.id = 707,
     .place = Service,
     .text = "Импорт справочников из XLS",
     .icon = "x-office-spreadsheet",
     PROCEDURE(Ask_XLS, "service/directory_exchange_dialog.cpp")},
    {.id = 708,
     .place = Service,
     .text = "Импорт справочников из ODS",
     .icon = "x-office-spreadsheet-template",
     PROCEDURE(Ask_ODS, "service/directory_exchange_dialog.cpp")},
    // ---- Window ----
    {.id = 801, .place = Window, .text = "По умолчанию", .icon = "document-revert", .action = ResetInterface},
    {.id = command::ToggleToolbar,
     .place = Window,
     .text = "Кнопки в меню",
     .action = ToggleToolbar,
     .separatorBefore = true,
     .check = true},
    {.id = command::ToggleFlat,
     .place = Window,
     .text = "Плоские кнопки",
     .action = ToggleFlat,
     .check = true},
    {.id = command::ToggleTray,
     .place = Window,
     .text = "В область уведомлений",
     .action = ToggleTray,
     .check = true},
    {.id = 805,
     .place = Window,
     .text = "Дата и время",
     .icon = "appointment-soon",
     PROCEDURE(InfoDate, "shell/work_date_dialogs.cpp"),
     .separatorBefore = true},
    {.id = 806, .place = Window, .text = "&Заголовки", .action = Tile, .separatorBefore = true},
    {.id = 807, .place = Window, .text = "&Каскад", .action = Cascade},
    {.id = 808, .place = Window, .text = "&Упорядочить", .action = ArrangeIcons},
    // ---- Help ----
    {.id = 901,
     .place = Help,
     .text = "Вызов справки",
     .key = F1,
     .icon = "help-contents",
     .action = HelpContents},
    {.id = 902, .place = Help, .text = "Поиск в справке", .icon = "edit-find", .action = HelpIndex},
    {.id = 903,
     .place = Help,
     .text = kSiteItem.c_str(),
     .icon = "web-browser",
     PROCEDURE_AS(OpenLink, "shell/open_link.cpp", startLink),
     .mode = 0,
     .link = kSiteAddress,
     .separatorBefore = true},
    {.id = 904,
     .place = Help,
     .text = kMirrorItem.c_str(),
     .icon = "web-browser",
     PROCEDURE_AS(OpenLink, "shell/open_link.cpp", startLink),
     .mode = 0,
     .link = kMirrorAddress},
    {.id = 905,
     .place = Help,
     .text = "Форум пользователей",
     .icon = "mail-reply-all",
     PROCEDURE_AS(OpenLink, "shell/open_link.cpp", startLink),
     .mode = 0,
     .link = kForumAddress},
    {.id = 906,
     .place = Help,
     .text = "Задать вопрос по ICQ",
     .icon = "user-available",
     PROCEDURE_AS(OpenLink, "shell/open_link.cpp", startLink),
     .mode = 0,
     .link = kIcqContactAddress},
    {.id = 907,
     .place = Help,
     .text = "Задать вопрос по e-mail",
     .icon = "mail-message-new",
     PROCEDURE_AS(OpenLink, "shell/open_link.cpp", startLink),
     .mode = 1,
     .link = kMailLink.c_str()},
    {.id = 908,
     .place = Help,
     .text = "Подписка на новости",
     .icon = "mail-message-new",
     PROCEDURE_AS(OpenLink, "shell/open_link.cpp", startLink),
     .mode = 3,
     .link = kMailLink.c_str()},
    {.id = 909,
     .place = Help,
     .text = "О программе ...",
     .icon = "help-about",
     PROCEDURE_AS(About, "shell/about.cpp", startAbout),
     .separatorBefore = true},
    // ---- Toolbar: the program's buttons repeat menu commands ----
    {.id = 1001,
     .place = Toolbar,
     .text = "Банковские платежные документы",
     .icon = "document-send",
     .sameAs = 301},
    {.id = 1002, .place = Toolbar, .text = "Выписки из банка", .icon = "mail-send-receive", .sameAs = 302},
    {.id = 1003, .place = Toolbar, .text = "Кассовые ордера", .icon = "x-office-document", .sameAs = 303},
    {.id = 1004, .place = Toolbar, .text = "Приходные документы на склад", .icon = "go-down", .sameAs = 305},
    {.id = 1005, .place = Toolbar, .text = "Расходные документы со склада", .icon = "go-up", .sameAs = 306},
    {.id = 1006, .place = Toolbar, .text = "Товары и услуги", .icon = "package-x-generic", .sameAs = 609},
    {.id = 1007, .place = Toolbar, .text = "Контрагенты", .icon = "x-office-address-book", .sameAs = 601},
    {.id = 1008, .place = Toolbar, .text = "Поиск документов", .icon = "system-search", .sameAs = 406},
    {.id = 1009,
     .place = Toolbar,
     .text = "Курсы условных единиц расчета",
     .icon = "network-transmit-receive",
     .sameAs = 617},
    {.id = 1010,
     .place = Toolbar,
     .text = "Справочники кодов банков (БИК)",
     .icon = "user-home",
     .sameAs = 604},
    {.id = 1011,
     .place = Toolbar,
     .text = "Диаграмма оборотов за месяц",
     .icon = "x-office-presentation",
     .sameAs = 404},
    // ---- Toolbar: the standard buttons, for the active list or form ----
    {.id = command::Select,
     .place = Toolbar,
     .text = "Выбрать запись из списка",
     .icon = "select",
     .action = Forward,
     .separatorBefore = true},
    {.id = command::Insert,
     .place = Toolbar,
     .text = "Добавление новой записи",
     .icon = "insert",
     .action = Forward},
    {.id = command::Change,
     .place = Toolbar,
     .text = "Редактирование записи",
     .icon = "change",
     .action = Forward},
    {.id = command::Delete, .place = Toolbar, .text = "Удаление записи", .icon = "delete", .action = Forward},
};

// The frame takes the menus from this array one after another and for each collects the commands
// with the same place. The order here therefore sets the menu bar, whatever the order of the
// sections in the command table. A place left out would get no menu, and its commands no menu
// items; Toolbar is absent because its buttons are built in a separate pass.
const MenuTitle kMenus[] = {
    {File, "&Файл"},           {Edit, "&Правка"},         {Documents, "&Документы"},
    {Operations, "Оп&ерации"}, {Registers, "&Ведомости"}, {Directories, "Сп&равочники"},
    {Service, "&Сервис"},      {Window, "&Окно"},         {Help, "&?"},
};

#undef PROCEDURE
#undef PROCEDURE_AS

}  // namespace

// The span refers to the table itself, which lives until the program ends. The frame relies on
// this: its command handlers keep references to the entries long after the loop that made them.
// Since the table holds c_str() pointers it is filled at startup, not at compile time, so a static
// object in another source file must not call this from its initializer.
std::span<const Command> Commands() { return kCommands; }

// Also a view of static data, so the caller may keep it and frees nothing.
std::span<const MenuTitle> MenuTitles() { return kMenus; }

// Returns a pointer into the table, which the caller must not free, or null for a number without
// an entry. Null is a normal answer: command::TrayOpen, 9001, is a command number too, but the
// frame attaches its handler directly and the table does not list it.
const Command* FindCommand(int id) {
  // Scans from the front, since the table is not sorted by number: the standard buttons run 3004,
  // 3001, 3002, 3003, so a binary search could miss entries. The first match wins, and a second
  // entry with the same number would never be found here.
  auto it =
      std::find_if(std::begin(kCommands), std::end(kCommands), [id](const Command& c) { return c.id == id; });
  return it == std::end(kCommands) ? nullptr : &*it;
}

// The frame comes here to learn whether a command can be started and what to start. For button
// 1004 this finds sameAs 305 and returns the menu entry for incoming stock. The result may be a
// reference to the argument itself, so it must not be used after the argument is gone.
const Command& Effective(const Command& c) {
  // Zero means the entry repeats nothing, so 0 cannot serve as a command number. Only one step is
  // taken: sameAs has to name the menu command itself, since a button naming another repeating
  // button would get that button, with its null start.
  if (c.sameAs)
    if (const Command* menu = FindCommand(c.sameAs)) return *menu;
  // Reached by commands that stand for themselves and also by a button whose sameAs matches no
  // entry. Such a button keeps its own null start, so unless a command starter is set it is shown
  // disabled.
  return c;
}

// Joins the fixed part of a call, from the table, with the part known only at run time, from the
// caller. Button 1005 with storage kind 3 gives mode 1, an empty link, kind 3 and the given build
// date, just as menu command 306 does.
CommandCall CommandCallOf(const Command& c, int storageKind, Date build) {
  // Resolve first, then read the fields: button 1004 itself has mode 0, while command 305 behind
  // it has mode 2.
  const Command& e = Effective(c);
  // The link turns from a plain pointer into a std::string here, so the call owns its text and can
  // be copied to the new thread. A std::string must not be built from null, so an entry without a
  // link has to keep the empty default.
  return {.mode = e.mode, .link = e.link, .storageKind = storageKind, .build = build};
}

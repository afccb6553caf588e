#include "app/frame/main_frame.h"

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/data_file.h"
#include "core/data_server.h"
#include "core/fetch_by_number.h"
#include "core/load_setup.h"
#include "core/program_state.h"
#include "core/tables.h"
#include "core/work_date.h"
#include "core/work_files.h"
#include "platform/runtime/error_reporter.h"
#include "platform/runtime/settings_store.h"
#include "platform/ui/events.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/messages.h"
#include "app/frame/frame_title.h"
#include "app/frame/move_to_server.h"
#include "app/frame/runtime_texts.h"
#include "shell/column_layout_file.h"
#include "shell/greeting.h"
#include "shell/new_base_window.h"
#include "shell/product.h"
#include "shell/tray_icon.h"

namespace {

std::mutex starterMutex;
CommandStarter testStarter;

CommandStarter starter() {
  std::lock_guard lock(starterMutex);
  return testStarter;
}

// The frame's registry values, under the program's key.
constexpr const char* kMenuButton = "MenuButton";
constexpr const char* kFlatButton = "FlatButton";
constexpr const char* kSystemTray = "SystemTray";
constexpr const char* kDateStart = "DateStart";
constexpr const char* kDateEnd = "DateEnd";

std::string layoutFileName(Date build) {
  char name[32];
  std::snprintf(name, sizeof name, "Tallixor_%04d%02d%02d.tlx", build.year(), build.month(), build.day());
  return TempFolder() + name;
}

// The default report period: from the current variant's period start to the
// working date, as day numbers.
void writeReportPeriod() {
  AppSettingsStore().setNumbers(
      "", {{kDateStart, PeriodStartDate(SetUp().rec.PERIOD).number()}, {kDateEnd, GetWorkDate().number()}});
}

// Every file whose name begins with a UniqueName, whatever its extension:
// groups of 8, 4, 4, 4 and 12 characters joined by "-", the last ending in
// "FFFF". A document exported for Writer ends in "DCBA": the user may have
// opened and changed it, so it stays.
std::string leftoverMask() {
  auto any = [](size_t n) { return std::string(n, '?'); };
  return any(8) + "-" + any(4) + "-" + any(4) + "-" + any(4) + "-" + any(8) + "FFFF.*";
}

bool available(const Command& c) {
  if (c.action != Action::Start) return true;
  return starter() || Effective(c).start;
}

class MainTray : public TrayIconClass {
 public:
  explicit MainTray(ui::FrameWindow& frame) : frame_(frame) {}

 protected:
  void OnLeftDoubleClick() override { frame_.post(event::Restore); }

 private:
  ui::FrameWindow& frame_;
};

class MainFrame {
 public:
  explicit MainFrame(std::vector<std::string> arguments)
      : arguments_(std::move(arguments)),
        build_(BuildDate()),
        frame_(kProductName, {.procedure = "Main", .icon = kProductIcon, .minSize = {386, 190}}),
        tray_(frame_) {}

  void run();

 private:
  void declare();
  void showTitle();
  void handle(const Command& c, const Event& e);
  void start(const Command& c);
  void applyToolbar();
  void applyFlat();
  void resetInterface();
  void closeGreeting();

  std::vector<std::string> arguments_;
  Date build_;
  int kind_ = 1;
  bool toolbarShown_ = true, flat_ = false, systemTray_ = false;  // LOC:FB, LOC:FF, LOC:FT
  int greeting_ = 0;  // the greeting's thread while it may be open
  bool rtestOpened_ = false;
  ui::FrameWindow frame_;
  MainTray tray_;
};

void MainFrame::run() {
  ProcedureName name("Main");
  // All the frame shows but its title is known before the data is open: the
  // GUI builds its window meanwhile, and shows it once the data is ready.
  kind_ = StorageKindOf(SetUpTable.file);
  declare();
  if (kind_ != 3) frame_.hide(command::Reindex);
  toolbarShown_ = AppSettingsStore().getNumber("", kMenuButton, 0) == 0;
  flat_ = AppSettingsStore().getNumber("", kFlatButton, 0) != 0;
  systemTray_ = AppSettingsStore().getNumber("", kSystemTray, 0) != 0;
  applyToolbar();
  applyFlat();
  frame_.check(command::ToggleTray, systemTray_);
  frame_.prepare();
  // This thread's tables, made while the GUI builds the window: none of the
  // above reads one.
  InitDictionary();

  SetFormatsFileName(layoutFileName(build_));
  SetRuntimeTexts();
  // Work files of earlier runs; only the program's own temporary folder.
  DeleteFilesByMask(TempFolder(), leftoverMask());
  SetWorkDate(Date());
  FrameThread = currentThread();
  PendingRequest = 0;
  LastResponse = 0;

  // Data that cannot be used is told in one message and the program ends;
  // data that may only be read is told and shown.
  if (SessionEnding) return;
  std::error_code ec;
  DataPlace place = FindDataPlace(std::filesystem::current_path(ec).string(), arguments_);
  DataFileState data = OpenDataPlace(place);
  if (data == DataFileState::Refused) return;
  // Data that may only be read is shown as it is.
  if (data == DataFileState::Ready && !SessionEnding && NewBaseNeeded()) {
    // A server named beside the folder's file: its data may move there.
    MoveOutcome moved = MoveOutcome::Declined;
    if (place.kind == DataPlace::Kind::Server && place.fileBeside)
      moved = OfferMoveToServer(place, kind_, build_);
    // A move that failed leaves the server's database empty, for the offer
    // to come again at the next start.
    if (moved == MoveOutcome::Failed) return;
    if (moved == MoveOutcome::Declined && !SessionEnding) CreateNewBase();
  }
  // The session ended before the new database was filled: the program ends
  // here, before opening a table would create it outside the filling and
  // leave a file of a few empty tables behind.
  if (SessionEnding) return;

  // RTest stays open while the frame runs: the database is in use.
  rtestOpened_ = RTest().relations().open() == Status::Ok;
  showTitle();
  frame_.onEvent(kRetitleFrame, [&](const Event&) { showTitle(); });

  tray_.menu = {{.id = command::TrayOpen, .text = "Открыть", .icon = "view-restore"},
                {.kind = ui::MenuEntry::Kind::Separator},
                {.id = command::TrayExit, .text = "Выход", .icon = "application-exit"}};
  frame_.onOpen([&] {
    // Once the frame is on its way to the screen: the settings file may be
    // written (and synced) meanwhile.
    writeReportPeriod();
    tray_.TrayInit(frame_, true, true, false, kProductIcon,
                   std::string(kProductName) + " — " + kProductTagline);
    tray_.SetAllowTrayIcon(systemTray_);
  });
  // The greeting opens over the frame once the frame is on screen, so that
  // building it does not hold the frame's first drawing back.
  frame_.onEvent(event::Shown, [&](const Event&) {
    greeting_ = startThread([] { StartGreeting(); });
    frame_.adopt(greeting_);
  });
  frame_.onEveryEvent([&](const Event& e) { return tray_.TakeTrayEvent(e); });
  frame_.onCommand(command::TrayOpen, [&](const Event&) { tray_.RestoreFromTray(); });
  frame_.onCommand(command::TrayExit, [&](const Event&) { CloseProgram(); });

  // The session ended while a message or the new database's window held
  // this thread: the frame does not open.
  if (SessionEnding) return;
  frame_.run();

  tray_.TrayKill();
  if (rtestOpened_) RTest().relations().close();
  AppSettingsStore().setNumbers("", {{kMenuButton, toolbarShown_ ? 0 : 1},
                                     {kFlatButton, flat_ ? 1 : 0},
                                     {kSystemTray, systemTray_ ? 1 : 0}});
}

// The own enterprise of the current variant, as it is now. A table that
// does not open has told the user; the frame then shows the default
// settings and a title without the enterprise.
void MainFrame::showTitle() {
  TableOpen setUpOpen(SetUp()), ownOpen(Clients2());
  LoadSetUp();
  auto& own = Clients2();
  std::optional<std::string> enterprise;
  if (FetchByNumber(own, SetUp().rec.PAY) == Status::Ok) enterprise = own.rec.PAY.str();
  frame_.setTitle(FrameTitle(kind_, enterprise));
}

void MainFrame::declare() {
  for (const MenuTitle& m : MenuTitles()) {
    auto& menu = frame_.menu(m.text);
    for (const Command& c : Commands()) {
      if (c.place != m.place) continue;
      if (c.separatorBefore && !menu.items.empty())
        menu.items.push_back({.kind = ui::MenuEntry::Kind::Separator});
      menu.items.push_back({.kind = c.check ? ui::MenuEntry::Kind::Check : ui::MenuEntry::Kind::Item,
                            .id = c.id,
                            .text = c.text,
                            .key = c.key,
                            .icon = c.icon,
                            .checked = c.id == command::ToggleToolbar,
                            .disabled = !available(c)});
    }
    if (m.place == Place::Window) menu.items.push_back({.kind = ui::MenuEntry::Kind::WindowList});
  }
  for (const Command& c : Commands()) {
    if (c.place != Place::Toolbar) continue;
    frame_.tool({.id = c.id,
                 .tip = c.text,
                 .icon = c.icon,
                 .separatorBefore = c.separatorBefore,
                 .flat = c.action == Action::Forward,
                 .disabled = !available(c),
                 .forwarded = c.action == Action::Forward});
  }
  for (const Command& c : Commands()) frame_.onCommand(c.id, [this, &c](const Event& e) { handle(c, e); });
}

void MainFrame::closeGreeting() {
  // The greeting's thread number is never given to another thread, so a
  // greeting that closed by itself meanwhile makes this post go nowhere.
  if (greeting_) post(greeting_, event::CloseWindow);
  greeting_ = 0;
}

void MainFrame::handle(const Command& c, const Event& e) {
  closeGreeting();
  switch (c.action) {
    case Action::Start: start(c); break;
    case Action::PrinterSetup: frame_.request(ui::FrameRequest::PrinterSetup); break;
    case Action::Exit: frame_.post(event::CloseWindow); break;
    case Action::Undo: frame_.request(ui::FrameRequest::Undo); break;
    case Action::Cut: frame_.request(ui::FrameRequest::Cut); break;
    case Action::Copy: frame_.request(ui::FrameRequest::Copy); break;
    case Action::Paste: frame_.request(ui::FrameRequest::Paste); break;
    case Action::ResetInterface: resetInterface(); break;
    case Action::ToggleToolbar:
      toolbarShown_ = !toolbarShown_;
      applyToolbar();
      break;
    case Action::ToggleFlat:
      flat_ = !flat_;
      applyFlat();
      break;
    case Action::ToggleTray:
      systemTray_ = !systemTray_;
      frame_.check(command::ToggleTray, systemTray_);
      tray_.SetAllowTrayIcon(systemTray_);
      break;
    case Action::Tile: frame_.request(ui::FrameRequest::Tile); break;
    case Action::Cascade: frame_.request(ui::FrameRequest::Cascade); break;
    case Action::ArrangeIcons: frame_.request(ui::FrameRequest::ArrangeIcons); break;
    case Action::HelpContents: ui::showHelp("MainMenu.htm"); break;
    case Action::HelpIndex: ui::showHelp("Index.htm"); break;
    case Action::Forward:
      // The button belongs to the active list or form; with none of another
      // thread active there is nothing of the frame's own to do.
      if (e.param != 0 && e.param != currentThread()) {
        Event forwarded;
        forwarded.code = event::Accepted;
        forwarded.control = c.id;
        post(int(e.param), std::move(forwarded));
      }
      break;
  }
}

void MainFrame::start(const Command& c) {
  const Command& e = Effective(c);
  const CommandCall call = CommandCallOf(c, kind_, build_);
  if (CommandStarter s = starter()) {
    s(e, call);
    return;
  }
  if (e.start) frame_.adopt(startThread([start = e.start, call] { start(call); }, kProcedureStack));
}

void MainFrame::applyToolbar() {
  frame_.setToolbarShown(toolbarShown_);
  frame_.check(command::ToggleToolbar, toolbarShown_);
}

void MainFrame::applyFlat() {
  for (const Command& c : Commands())
    if (c.place == Place::Toolbar && c.action != Action::Forward) frame_.setFlat(c.id, flat_);
  frame_.check(command::ToggleFlat, flat_);
}

void MainFrame::resetInterface() {
  if (ui::message(" Восстановить настройки интерфейса программы по умолчанию ?|| Перед "
                  "выполнением операции необходимо закрыть все окна программы.",
                  "Вопрос", ui::MessageIcon::Question, ui::button::Yes | ui::button::No,
                  ui::button::No) != ui::button::Yes)
    return;
  AppSettingsStore().deleteKey("SOFTWARE\\Tallix\\Work");
  {
    TableOpen setUpOpen(SetUp());
    LoadSetUp();
    writeReportPeriod();
  }
  // A list that has the layout file open keeps it: the warning below says so.
  RemoveUnusedColumnLayoutFiles(TempFolder());
  toolbarShown_ = true;
  applyToolbar();
  flat_ = false;
  applyFlat();
  std::error_code ec;
  if (std::filesystem::exists(FormatsFileName(), ec))
    ui::message(
        " Нe удалось установить значения настроек колонок списков по умолчанию !| "
        "Закройте пожалуйста все окна программы и повторите выполнение операции.",
        "Предупреждение", ui::MessageIcon::Exclamation);
}

}  // namespace

void Main(std::vector<std::string> arguments) {
  MainFrame frame(std::move(arguments));
  frame.run();
}

void SetCommandStarter(CommandStarter s) {
  std::lock_guard lock(starterMutex);
  testStarter = std::move(s);
}

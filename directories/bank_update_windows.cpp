/*
 * Runs the two confirmation windows of a bank directory update, one for a file the user picks and
 * one for the Internet. Each opens the tables and notes the record count, then starts work only in
 * the handler of "Да", which runs inside w.run() and closes the window at the end.
 * LoadBankDirectoriesXml does the storing, and a changed reloadFlag, not the outcome, shows that
 * something was stored. Handlers and displayed fields refer to locals, which must therefore be
 * declared before the window and outlive it.
 */
#include "directories/bank_update_windows.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "core/load_setup.h"
#include "core/tables.h"
#include "core/tell.h"
#include "core/temp_subfolder.h"
#include "core/work_files.h"
#include "directories/bank_directory_load.h"
#include "platform/ui/close_down.h"
#include "platform/ui/messages.h"
#include "platform/ui/procedure.h"
#include "platform/ui/window_controller.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kHelp = "work.chm";

void tellSuccess(Long before, Long after) {
  ui::message(BankUpdateSuccessText(before, after), "Сообщение", ui::MessageIcon::Information);
}

// Where the file dialog starts: the archive's usual name in the user's home
// folder (the program's current folder holds its database, not downloads).
std::string dialogStart() {
  const char* home = std::getenv("HOME");
  fs::path start = home && *home ? fs::path(home) : fs::path();
  return (start / "bankkvx.zip").string();
}

bool madeFolder(const TempSubfolder& folder) {
  if (folder.ok()) return true;
  Tell(" Не удалось создать временную папку в " + TempFolder() + " !");
  return false;
}

// The archive as the user may know it: the last part of its address.
std::string archiveName(std::string_view link) {
  // The query goes first, since it may hold slashes: "files/kvx.zip?v=a/b" gives "kvx.zip".
  // Without a slash npos + 1 wraps to 0 and the whole text is kept; a link ending in a slash falls
  // back to the usual name.
  link = link.substr(0, link.find_first_of("?#"));
  std::string_view name = link.substr(link.find_last_of('/') + 1);
  return name.empty() ? std::string("bankkvx.zip") : std::string(name);
}

// A progress bar's share for a value of a limit.
int percentOf(long value, long limit) {
  if (limit <= 0) return 0;
  // Multiplies as long long, so a large count does not overflow where long has 32 bits. 250 of
  // 1000 gives 25; 115 of 100 gives 100, as a download may run somewhat past its announced size.
  return int(std::min<long long>(100, (long long)value * 100 / limit));
}

// The buttons both windows end with: "Да" does the work, "Нет" gives it up
// (and stops a download that runs).
struct ConfirmButtons {
  ui::Control& yes;
  ui::Control& no;
  ui::Control& help;
};

ConfirmButtons confirmButtons(ui::WindowController& w) {
  auto& row = w.row();
  row.stretch();
  auto& yes =
      row.button("Да", {.name = "?OKBUTTON", .tip = "Выполнить операцию", .icon = "ok", .isDefault = true});
  auto& no = row.button("Нет", {.name = "?CANCELBUTTON",
                                .tip = "Отказаться от выполнения операции",
                                .icon = "cancel",
                                .isCancel = true});
  auto& help = w.helpButton(row, {.tip = "Вызов справки [F1]"});
  w.onAccepted(no, [&w] { w.close(); });
  return {yes, no, help};
}

}  // namespace

// The returns before the window opens leave directoryDate as it was. After that it is reset, and
// only a load that stores something fills it, so "Нет" leaves the caller with an empty date.
void ImportBIK_File(Byte& reloadFlag, Date& directoryDate) {
  ui::takeRequest();
  std::optional<std::string> chosen = ui::askFileOpen(
      "Укажите файл с справочником кодов ...", "ZIP архивы (*.zip)|*.zip|Все файлы (*.*)|*.*", dialogStart());
  if (!chosen) return;
  const fs::path name = WithZipExtension(*chosen);

  // The update's own folder, which goes with the copy and all it unpacks.
  TempSubfolder folder;
  if (!madeFolder(folder)) return;
  const fs::path copy = folder.path() / "bankkvx.zip";
  std::optional<std::string> failed;
  {
    ui::WaitCursor wait;
    failed = CopyBankArchive(name, copy);
  }
  if (failed) {
    Tell(*failed);
    return;
  }
  std::error_code ec;
  if (!fs::exists(copy, ec)) {
    Tell("Не удалось найти ZIP архив с информацией !");
    return;
  }

  auto& bik = BIKCode();
  // These objects keep the tables open until the function returns, covering both the count below
  // and the load in the handler.
  RelationsOpen bikOpen(bik.relations());
  TableOpen townOpen(BIKTown()), kbkOpen(CodKBK());
  LoadSetUp();
  const Long before = Long(bik.file().records());
  Long after = 0;
  directoryDate = Date();

  ui::WindowController w("Загрузить справочник БИК и КБК из файла ?", {.procedure = "ImportBIK_File",
                                                                       .icon = "document-open",
                                                                       .help = kHelp,
                                                                       .dialog = true,
                                                                       .resizable = false});
  auto& group = w.group(" Выполнение операции ");
  // As wide as the window's title needs.
  auto& bar = group.progress({.name = "?LOC:INDICATOR", .width = 260});
  ConfirmButtons buttons = confirmButtons(w);
  w.onAccepted(buttons.yes, [&] {
    // "Нет" is disabled as well, since this load has no way to be stopped. The flush shows the
    // change before the work occupies the handler.
    for (ui::Control* c : {&buttons.yes, &buttons.no, &buttons.help}) c->disable();
    w.flush();
    // Taken before the load, which flips the flag when it stores anything; the comparison
    // afterwards decides whether success is announced.
    const Byte was = reloadFlag;
    // Blank, so the loader accepts a packet with any identifier; the one it writes back is not
    // used.
    std::string anyPacket;
    BankLoadResult result;
    {
      ui::WaitCursor wait;
      result = LoadBankDirectoriesXml(
          copy,
          [&](long value, long limit) {
            bar.setPercent(percentOf(value, limit));
            w.flush();  // the load runs inside this handler: show each step now
          },
          anyPacket, directoryDate, after, reloadFlag);
    }
    std::string why = BankLoadFailureText(result.outcome, name.filename().string());
    if (!why.empty()) Tell(why);
    if (reloadFlag != was) tellSuccess(before, after);
    w.close();
  });
  w.run();
}

// The folder lasts until this function returns, so it outlives the window that downloads into it
// and loads from it. The descriptor is fetched before that window opens; without one, the failure
// has already been told or the program is closing.
void UpdateBanksFromInternet(Byte& reloadFlag, Date& directoryDate) {
  TempSubfolder folder;
  if (!madeFolder(folder)) return;
  std::optional<BankDescriptor> d;
  {
    // The servers may take a while to answer, or not answer at all.
    ui::WaitCursor wait;
    d = FetchBankDescriptor(folder.path(), {.cancelled = ui::closeDownArrived});
  }
  if (!d) return;
  const Byte was = reloadFlag;
  Long before = 0, after = 0;
  ImportBIK_Internet(*d, folder.path() / "bankkvx.zip", before, reloadFlag, directoryDate, after);
  // Stays silent also when there were no banks before and none after, as when only budget codes
  // were stored beside an empty bank directory.
  if (reloadFlag != was && (before != 0 || after != 0)) tellSuccess(before, after);
}

// Hands `before` and `after` back for the caller's success message; the function itself announces
// only failures.
void ImportBIK_Internet(const BankDescriptor& descriptor, const fs::path& archive, Long& before,
                        Byte& reloadFlag, Date& directoryDate, Long& after) {
  ui::takeRequest();
  auto& bik = BIKCode();
  RelationsOpen bikOpen(bik.relations());
  TableOpen townOpen(BIKTown()), kbkOpen(CodKBK());
  Date version = descriptor.date;
  Long records = Long(descriptor.records);
  Long size = Long(descriptor.size);
  std::string server = BankServerHost(descriptor.server);
  before = Long(bik.file().records());
  directoryDate = Date();
  after = 0;

  ui::WindowController w("Загрузить справочники из INTERNET ?", {.procedure = "ImportBIK_Internet",
                                                                 .icon = "network-transmit-receive",
                                                                 .help = kHelp,
                                                                 .dialog = true,
                                                                 .resizable = false});
  auto& offered = w.group(" Доступен справочник БИК ").grid();
  // The values in one column, flush right as the numbers stand.
  constexpr ui::Align right = ui::Align::Right;
  offered.value("Дата версии:", &version, "d6.b", {.name = "?LOC:D1", .align = right});
  offered.value("Количество записей:", &records, "n_8b", {.name = "?LOC:R1", .align = right});
  offered.value("Размер обновления:", &size, "n_8~ KByte~b", {.name = "?LOC:L1", .align = right});
  offered.value("Сервер в сети Internet:", &server, {}, {.name = "?LOC:SERVER", .align = right});
  auto& downloadBar = w.group(" Загрузка справочников ").progress({.name = "?LOC:I1", .width = 200});
  auto& loadBar = w.group(" Установка справочников ").progress({.name = "?LOC:I2", .width = 200});
  ConfirmButtons buttons = confirmButtons(w);
  w.onAccepted(buttons.yes, [&] {
    // While the archive comes "Нет" stops it; the load itself runs to its end.
    buttons.yes.disable();
    buttons.help.disable();
    downloadBar.setPercent(0);
    w.flush();
    BankArchiveFetch fetched = DownloadBankArchive(
        descriptor, archive,
        {.progress =
             [&](long blocks) {
               downloadBar.setPercent(percentOf(blocks, size));
               w.flush();
             },
         .cancelled = [&] { return ui::closeDownArrived() || ui::pressedMeanwhile(buttons.no); }});
    if (fetched != BankArchiveFetch::Ok) {
      w.close();
      return;
    }
    buttons.no.disable();
    w.flush();
    // A copy, since the loader takes a non-const reference and the descriptor is const. Unlike the
    // blank one in ImportBIK_File, it ties the load to the announced packet.
    std::string packet = descriptor.guid;
    BankLoadResult result;
    {
      ui::WaitCursor wait;
      result = LoadBankDirectoriesXml(
          archive,
          [&](long value, long limit) {
            loadBar.setPercent(percentOf(value, limit));
            w.flush();
          },
          packet, directoryDate, after, reloadFlag);
    }
    std::string why = BankLoadFailureText(result.outcome, archiveName(descriptor.link));
    // BankUpdateFailedText continues with ".||", so the closing " !" is cut first: "поврежден !"
    // becomes "поврежден.||" and so on. Both characters are ASCII, so two bytes are exactly the
    // two characters.
    if (why.ends_with(" !")) why.resize(why.size() - 2);
    if (!why.empty()) Tell(BankUpdateFailedText(why));
    w.close();
  });
  w.run();
}

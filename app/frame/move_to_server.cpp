#include "app/frame/move_to_server.h"

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "core/new_base.h"
#include "core/work_files.h"
#include "platform/runtime/failure_box.h"
#include "platform/store/database.h"
#include "platform/store/database_copy.h"
#include "platform/store/store_status.h"
#include "platform/ui/messages.h"
#include "service/load_base.h"
#include "service/save_base.h"

namespace {

namespace fs = std::filesystem;

// The backup's file in a folder of its own, removed with it.
constexpr const char* kBackupName = "move.tlv";

// A folder of the move's own in the temporary folder; empty when none could
// be made.
fs::path privateFolder() {
  std::string pattern = TempFolder() + "move-XXXXXX";
  if (!::mkdtemp(pattern.data())) return {};
  return pattern;
}

}  // namespace

MoveOutcome OfferMoveToServer(const DataPlace& place, int storageKind, Date build) {
  std::error_code ec;
  const fs::path folder = fs::current_path(ec);
  const fs::path file = folder / kDatabaseFileName;
  const std::string database =
      " в базу данных " + place.address.database + " на сервере " + ServerName(place.address);
  if (ui::message(" Перенести данные программы из файла " + file.string() + database +
                      " ?|| База данных на сервере пуста, файл остается без изменений. При отказе на сервере "
                      "будет создана новая база данных.",
                  "Вопрос", ui::MessageIcon::Question, ui::button::Yes | ui::button::No,
                  ui::button::Yes) != ui::button::Yes)
    return MoveOutcome::Declined;

  const fs::path work = privateFolder();
  int code =
      work.empty() ? error_code::AccessDenied : copyDatabaseFile(file.string(), work / kDatabaseFileName);
  if (code) {
    tellFailure("Ошибка", " Файл данных " + file.string() +
                              " не может быть прочитан !|| Причина: " + errorCodeText(code) +
                              ".| Данные не перенесены, база данных на сервере осталась пустой !");
    fs::remove_all(work, ec);
    return MoveOutcome::Failed;
  }
  const std::string backup = (work / kBackupName).string();

  // The save reads the copy as the data file of its folder: every table it
  // opens, and every transaction, finds the copy there, never the file. The
  // frame's thread is the only one of the program's at this moment, so the
  // folder and the store may change under no one.
  useFileStore();
  fs::current_path(work, ec);
  if (!ec) {
    SaveBase({.fileName = backup, .bik = true, .built = build, .storageKind = storageKind});
  }
  closeThreadDatabases();
  fs::current_path(folder, ec);
  useServerStore(place.address);

  // A save that failed said why; the server's database is left empty.
  MoveOutcome outcome = MoveOutcome::Failed;
  if (fs::exists(backup, ec)) {
    // Another workstation may have made the database while the question
    // stood: the restore looks again, under the lock it fills it by.
    switch (RestoreIntoEmpty(backup)) {
      case RestoreIntoEmptyOutcome::Restored:
        if (!NewBaseNeeded()) outcome = MoveOutcome::Moved;
        break;
      case RestoreIntoEmptyOutcome::NotEmpty:
        tellFailure("Предупреждение",
                    " База данных " + place.address.database + " на сервере " + ServerName(place.address) +
                        " уже создана на другом рабочем месте !|| Данные из файла " + file.string() +
                        " не перенесены в нее, файл остается без изменений. Программа открывает базу данных "
                        "на сервере !");
        outcome = MoveOutcome::MadeElsewhere;
        break;
      case RestoreIntoEmptyOutcome::Failed: break;  // said why and changed nothing
    }
  }
  fs::remove_all(work, ec);
  return outcome;
}

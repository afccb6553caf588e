#include "core/data_file.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "core/data_server.h"
#include "core/new_file_image.h"
#include "core/tables.h"
#include "platform/runtime/error_reporter.h"
#include "platform/runtime/failure_box.h"
#include "platform/store/database.h"
#include "platform/store/store_messages.h"
#include "platform/store/store_status.h"

namespace {

// Why a data file on a network drive is never written, and what serves
// several computers instead.
const std::string kNetworkWrites =
    "Запись в файл данных на сетевом диске с нескольких компьютеров портит его. Для работы с нескольких "
    "компьютеров поместите в папку данных файл " +
    std::string(kServerFileName) + " с адресом сервера базы данных (host, dbname, user; см. README).";

}  // namespace

DataFileState OpenDataFile() {
  const std::string path = mainDatabasePath();
  const std::string folder = std::filesystem::path(path).parent_path().string();
  OpenResult result;
  // A first start writes the new file with all its tables at once.
  std::shared_ptr<Database> db = Database::forThread(path, DatabaseKind::Main, result, &NewFileImage());
  // Told here, once: the tables opened later say nothing more of it.
  firstNotice(path, Notice::ReadOnly);
  std::string reason = errorCodeText(result.code);
  switch (result.outcome) {
    case OpenOutcome::ReadWrite: return DataFileState::Ready;
    case OpenOutcome::ReadOnly:
      storeMessage(FrameworkMessage::OpenReadOnly, path);
      return DataFileState::ReadOnly;
    case OpenOutcome::Newer:
      tellFailure("Предупреждение",
                  " Файл данных " + path +
                      " записан более новой версией программы !|| Эта версия "
                      "программы может только показывать его данные: изменения не будут сохранены !");
      return DataFileState::ReadOnly;
    case OpenOutcome::NoRoomToUpgrade: {
      const int64_t megabytes = (result.roomToFree + (int64_t(1) << 20) - 1) >> 20;
      tellFailure("Предупреждение",
                  " Файл данных " + path +
                      " записан прежней версией программы, и для его обновления на диске не хватает места "
                      "!|| Освободите не менее " +
                      std::to_string(std::max<int64_t>(megabytes, 1)) + " МБ на диске папки " + folder +
                      " и запустите программу снова. До тех пор программа только показывает данные этого "
                      "файла: изменения не будут сохранены !");
      return DataFileState::ReadOnly;
    }
    case OpenOutcome::NetworkDrive:
      tellFailure("Предупреждение",
                  " Папка данных " + folder + " находится на сетевом диске !|| " + kNetworkWrites +
                      " Программа только показывает данные этого файла: изменения не будут сохранены !");
      return DataFileState::ReadOnly;
    case OpenOutcome::CreateFailed:
      if (result.code == error_code::NetworkDrive) {
        tellFailure("Ошибка", " Файл данных программы не создан в папке " + folder +
                                  " на сетевом диске !|| " + kNetworkWrites +
                                  " Запустите программу в папке на диске этого компьютера !");
        return DataFileState::Refused;
      }
      tellFailure("Ошибка", " Не удалось создать файл данных программы в папке " + folder + " !|| Причина: " +
                                reason + ".| Запустите программу в папке, в которую разрешена запись !");
      return DataFileState::Refused;
    case OpenOutcome::NotDatabase:
      tellFailure("Ошибка", " Файл " + path +
                                " не является файлом данных программы !|| Файл оставлен без "
                                "изменений. Запустите программу в другой папке или уберите этот файл !");
      return DataFileState::Refused;
    case OpenOutcome::Failed:
      if (result.code == error_code::NetworkDrive) {
        tellFailure("Ошибка",
                    " Файл данных " + path + " на сетевом диске не может быть открыт !|| " + kNetworkWrites +
                        " Этот файл сейчас записывается или не был закрыт программой. Перенесите папку "
                        "данных на диск этого компьютера !");
        return DataFileState::Refused;
      }
      break;
  }
  tellFailure("Ошибка", " Файл данных " + path + " не может быть открыт !|| Причина: " + reason + " !");
  return DataFileState::Refused;
}

DataFileState OpenDataPlace(DataPlace& place) {
  if (place.kind == DataPlace::Kind::File) return OpenDataFile();
  if (place.kind == DataPlace::Kind::Malformed) {
    tellFailure("Ошибка", place.error);
    return DataFileState::Refused;
  }
  // The password window, if one is needed, shows before anything opens;
  // its cancel ends the program without a word more.
  if (!ReachServer(place)) return DataFileState::Refused;
  useServerStore(place.address);
  OpenResult result;
  std::shared_ptr<Database> db = Database::forThread(mainDatabasePath(), DatabaseKind::Main, result);
  // The tables open by the folder's path: told here, they say nothing more.
  firstNotice(mainDatabasePath(), Notice::ReadOnly);
  switch (result.outcome) {
    case OpenOutcome::ReadWrite: return DataFileState::Ready;
    case OpenOutcome::Newer:
      tellFailure("Предупреждение", ServerTroubleText(ServerTrouble::Newer, place));
      return DataFileState::ReadOnly;
    case OpenOutcome::NotDatabase:
      tellFailure("Ошибка", ServerTroubleText(ServerTrouble::Foreign, place));
      break;
    case OpenOutcome::CreateFailed:
      tellFailure("Ошибка", ServerTroubleText(ServerTrouble::MayNotCreate, place));
      break;
    default: tellFailure("Ошибка", ServerTroubleText(ServerTrouble::Unusable, place)); break;
  }
  return DataFileState::Refused;
}

void PrepareDataFile() {
  const std::string path = mainDatabasePath();
  prepareNewMainFile(path, NewFileImage());
  // The first open sweeps what killed copies left half-made, ahead of any
  // table object: what each record takes with it is known before.
  KnowHalfMadeRelations();
  openMainFileAhead(path);
}

/*
 * Lists a zip archive in name order and unpacks the entries that pass a mask. Open fills
 * ZIPDIRECTORY and order_ as parallel lists, Extract goes through them row by row, and Close ends
 * the session; what happens is told through TakeMessage.
 */
#include "directories/unzip_class.h"

#include <algorithm>
#include <numeric>
#include <system_error>

#include "platform/runtime/codepage.h"

namespace fs = std::filesystem;

UnzipClass::~UnzipClass() {
  // By the time this runs a derived class's part is gone, so Close reaches the base TakeMessage. A
  // class that wants the closing message must call Close itself.
  if (!MODE.empty()) Close();
}

void UnzipClass::TakeMessage(std::string_view, Byte) {}

long UnzipClass::SkipFile(std::string_view) { return 0; }

std::string UnzipClass::ErrorText() const {
  switch (ERRORCODE) {
    case zip::kBadZipFile: return "Плохой архив";
    case zip::kInternalError: return "Внутренняя ошибка распаковки";
    case zip::kCrcError: return "Неверная контрольная сумма";
    default: return {};
  }
}

void UnzipClass::fail(int code) {
  ERRORCODE = code;
  ERROR = ErrorText();
}

int UnzipClass::Open(std::string_view name) {
  MODE = "R";
  std::string file(clipBlanks(name));
  // "data" becomes "data.zip", while "data.arj" stays as given.
  if (file.find('.') == std::string::npos) file += ".zip";
  if (int rc = archive_.open(file); rc != zip::kOk) {
    fail(rc);
    TakeMessage(ERROR, 1);
    return rc;
  }
  const auto& entries = archive_.entries();
  order_.resize(entries.size());
  std::iota(order_.begin(), order_.end(), size_t(0));
  // Only the indices are sorted, and stably, so entries that compare equal keep the archive's
  // order.
  std::stable_sort(order_.begin(), order_.end(),
                   [&](size_t a, size_t b) { return collateRu(entries[a].name, entries[b].name) < 0; });
  ZIPDIRECTORY.clear();
  for (size_t i : order_) {
    const zip::ZipEntry& e = entries[i];
    // 01:02:03 is stored as 372300.
    ZIPDIRECTORY.push_back({e.name, Date::fromYmd(e.year, e.month, e.day).number(),
                            Long(((e.hour * 60 + e.minute) * 60 + e.second) * 100), e.size});
  }
  TakeMessage("Открыт архив:" + std::string(name) + ". Файлов:" + std::to_string(ZIPDIRECTORY.size()), 0);
  return 0;
}

Byte UnzipClass::Extract(std::string_view mask, const fs::path& folder) {
  if (!archive_.isOpen()) return 1;
  std::string wanted(clipBlanks(mask));
  if (wanted.empty()) wanted = "*.*";
  Byte result = 0;
  for (size_t row = 0; row < ZIPDIRECTORY.size(); ++row) {
    std::string name(clipBlanks(ZIPDIRECTORY[row].NAME));
    if (SkipFile(name) != 0) continue;
    if (!zip::matchesMask(name, wanted)) continue;
    // order_ is indexed by the list's row, so ZIPDIRECTORY must not be reordered or resized
    // between Open and Extract.
    const zip::ZipEntry& entry = archive_.entries()[order_[row]];
    auto target = zip::entryTarget(folder, name);
    if (!target) {
      TakeMessage("Файл " + name + " указывает за пределы каталога распаковки!", 1);
      result = 1;
      continue;
    }
    // The folders of the target's path, outermost first.
    fs::path made = folder;
    fs::path wantedFolder = entry.folder ? *target : target->parent_path();
    // Folders are made one level at a time, so for "a/b/c.txt" a failure names either a or a/b. A
    // target directly in `folder` gives ".", which needs nothing made.
    for (const fs::path& part : wantedFolder.lexically_relative(folder)) {
      if (part == ".") continue;
      made /= part;
      std::error_code ec;
      if (fs::is_directory(made, ec)) continue;
      if (!fs::create_directory(made, ec) || ec) {
        TakeMessage("Не удалось создать каталог " + made.string(), 1);
        return 1;
      }
    }
    if (entry.folder) continue;
    zip::UnpackResult r = archive_.unpack(entry, *target, maxEntrySize);
    switch (r.kind) {
      case zip::UnpackResult::Ok: TakeMessage("Распакован файл:" + name, 0); break;
      case zip::UnpackResult::CannotOpenEntry:
      case zip::UnpackResult::ReadFailed:
        // The code is kept in ERRORCODE first, since ErrorText reads it from there.
        fail(r.code);
        TakeMessage("Файл " + name + " не удаётся прочитать из архива:" + ErrorText(), 1);
        result = 1;
        break;
      case zip::UnpackResult::TooLarge:
        TakeMessage("Файл " + name + " слишком велик для распаковки!", 1);
        result = 1;
        break;
      case zip::UnpackResult::CannotCreate:
        TakeMessage("Невозможно создать файл " + name, 1);
        // With the archive closed, a further Extract answers 1 until Open is called again.
        Close();
        return 1;
      case zip::UnpackResult::WriteFailed:
        TakeMessage("Ошибка записи в файл " + name + " " + r.systemText, 1);
        return 1;
    }
  }
  return result;
}

void UnzipClass::Close() {
  // After a failed Open there is nothing to close, and only MODE is reset.
  if (MODE == "R" && archive_.isOpen()) {
    ERRORCODE = archive_.close();
    if (ERRORCODE != zip::kOk) {
      ERROR = ErrorText();
      TakeMessage(ERROR, 1);
    } else {
      TakeMessage("Распаковка завершена", 0);
    }
  }
  MODE.clear();
}

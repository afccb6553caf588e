#include "service/load_base.h"

#include <array>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/dict/scratch.h"
#include "core/load_setup.h"
#include "core/program_state.h"
#include "core/save_transfer.h"
#include "core/tables.h"
#include "directories/bulk_run.h"
#include "platform/runtime/picture.h"
#include "platform/store/transaction.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_controller.h"
#include "service/backup_progress.h"
#include "service/backup_records.h"
#include "service/notices.h"

namespace {

// The restore waits as long as the runtime's longest logout for the file.
constexpr std::chrono::seconds kRestoreWait{5};

struct Options {
  bool bik = false;
  bool directoriesOnly = false;
};

// Whether a record of the type is restored with these options.
bool restored(const backup::CarriedTable& t, const Options& o) {
  return !(t.documents && o.directoriesOnly) && !(t.bik && !o.bik);
}

// The tables a restore empties: every carried one (the bank directory only
// with its option) and the scratch table.
std::vector<TableObject*> emptied(const Options& o) {
  std::vector<TableObject*> tables;
  for (const backup::CarriedTable& t : backup::CarriedTables())
    if (!t.bik || o.bik) tables.push_back(&TableOf(*t.table));
  tables.push_back(&RTest());
  return tables;
}

constexpr const char* kNoData = " В указанном файле нет данных для загрузки !";

// Why a file cannot be restored, in the user's words, naming it as given.
std::string badFileText(const SaveFileError& e, const std::string& name) {
  using Kind = SaveFileError::Kind;
  const std::string cannot = " - восстановление данных невозможно !";
  switch (e.kind) {
    case Kind::NotFound: return " Файл " + name + " не найден !";
    case Kind::AccessDenied: return " Нет доступа к файлу " + name + " !";
    case Kind::Truncated: return " Файл " + name + "| записан не полностью" + cannot;
    case Kind::Damaged:
    case Kind::TooLarge: return " Файл " + name + "| поврежден" + cannot;
    case Kind::WrongPassword: return " Файл " + name + "| записан с другим паролем" + cannot;
    case Kind::NotSaveFile: return " Файл " + name + "| не является файлом сохраненных данных программы !";
    case Kind::NewerVersion:
      return " Файл " + name + "| записан более новой версией программы" + cannot;
    default:
      if (e.code == error_code::CryptoMissing)
        return " Файл " + name + " не может быть прочитан:| не установлена библиотека шифрования " +
               "libcrypto.so.3 (OpenSSL) !";
      return " Ошибка чтения файла " + name + " !";
  }
}

enum class Outcome { Done, NoData, Busy, Failed, BadFile, Refused };

// A record of the file that the tables cannot take as it stands: named to
// the user by its table's title and what the user knows it by.
struct Refusal {
  std::string table, row;
  bool repeated = false;  // a unique key's value already restored, else a value beyond its field
  std::string text(const std::string& file) const {
    return " Файл " + file + "| содержит " +
           (repeated ? std::string("повторную запись") : std::string("значение, которое не помещается в поле")) +
           ":| " + table + ", " + row + " - восстановление данных невозможно !";
  }
};

// Empties the tables and fills them from the rest of the file, read this
// once, in one transaction: committed only when the whole file proved
// genuine, every record of it was taken and the tables got at least one.
// A record that cannot be taken refuses the whole file: a restore that
// left it out would say nothing of a counterparty or a document line lost.
Outcome restore(const Options& o, SaveIn& in, BackupProgress& progress, Refusal& refusal) {
  std::vector<TableFile*> files;
  for (TableObject* t : emptied(o)) files.push_back(&t->file());
  Transaction tx(files, kRestoreWait);
  if (!tx.started()) return Outcome::Busy;
  for (TableFile* f : files)
    if (f->empty() != Status::Ok) return Outcome::Failed;
  long long taken = 0;
  Long auton = 0;
  std::array<long long, 256> ordinals{};  // records of each type so far
  while (in.next()) {
    progress.reach(static_cast<long long>(in.bytesRead()));
    const SaveRecord& rec = Save().rec;
    const backup::CarriedTable* t = backup::CarriedType(rec.FILE);
    if (!t || !restored(*t, o)) continue;
    TableObject& table = TableOf(*t->table);
    const long long ordinal = ++ordinals[t->type];
    auto refuse = [&](bool repeated) {
      refusal = {backup::TableTitle(t->type), backup::RowName(t->type, table.record(), ordinal), repeated};
      return Outcome::Refused;
    };
    if (!backup::Decode(t->type, rec, SaveParts(), o.directoriesOnly, table.record())) return refuse(false);
    if (t->type == backup::kSpisok) Spisok().rec.AUTON = ++auton;
    const Status s = table.file().add();
    if (s == Status::DuplicateKey) return refuse(true);
    if (s != Status::Ok) return Outcome::Failed;
    ++taken;
  }
  if (!in.ok()) return Outcome::BadFile;
  if (taken == 0) return Outcome::NoData;
  return tx.commit() == Status::Ok ? Outcome::Done : Outcome::Failed;
}

}  // namespace

void LoadBase(const ThreadParams& params) {
  SaveFileName = params.p1;
  const std::string shown(clipBlanks(params.p1));
  Options o;
  o.bik = std::atoi(params.p2.c_str()) == 1;
  o.directoriesOnly = std::atoi(params.p3.c_str()) == 1;

  TablesOpen opened(emptied({.bik = true}));
  LoadSetUp();

  std::string product, date, time;
  ui::WindowController w("Восстановление данных программы ...",
                         {.procedure = "LoadBase", .help = "Ask_Exchange2.htm", .dialog = true,
                          .resizable = false});
  BackupProgress progress(w);
  auto& written = w.group(" Записано ");
  for (auto [prompt, use, name] : {std::tuple{"Программа:", &product, "?LOC:I1"},
                                   std::tuple{"Дата:", &date, "?LOC:I2"},
                                   std::tuple{"Время:", &time, "?LOC:I3"}}) {
    auto& line = written.row();
    line.prompt(prompt, {.width = 40});
    line.text(use, "", {.name = name, .width = 160});
  }
  w.onOpen([&] {
    SaveIn in(SaveFailures::Kept);
    // The first record must be the header of a backup: anything else (an
    // exchange file, a file of some other program's records) is no backup.
    backup::HeaderInfo header;
    const bool first = in.open() && in.next();
    if (!in.ok()) {
      ServiceNotice(badFileText(in.error(), shown).c_str());
      return w.close();
    }
    if (!first || !backup::DecodeHeader(Save().rec, header)) {
      ServiceNotice(kNoData);
      return w.close();
    }
    product = clipBlanks(header.product);
    date = std::string(clipBlanks(format(header.worked, "d6.b"))) + " г.";
    time = clipBlanks(format(header.at, "t4b"));
    w.flush();
    ui::WaitCursor busy;
    progress.start(static_cast<long long>(in.size()));
    Refusal refusal;
    switch (restore(o, in, progress, refusal)) {
      case Outcome::Done:
        break;
      case Outcome::NoData:
        ServiceNotice(kNoData);
        break;
      case Outcome::BadFile:
        ServiceNotice(badFileText(in.error(), shown).c_str());
        break;
      case Outcome::Refused:
        ServiceNotice(refusal.text(shown));
        break;
      case Outcome::Busy:
        ServiceNotice(kNoAccess);
        break;
      case Outcome::Failed:
        ServiceNotice(kFailed);
        break;
    }
    w.close();
  });
  w.run();
}

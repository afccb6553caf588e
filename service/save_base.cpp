#include "service/save_base.h"

#include <array>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/load_setup.h"
#include "core/program_state.h"
#include "core/save_transfer.h"
#include "core/tables.h"
#include "core/work_date.h"
#include "platform/store/database.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_controller.h"
#include "service/backup_progress.h"
#include "service/backup_records.h"
#include "service/notices.h"

namespace {

int digitsAt(const std::string& text, size_t at, size_t count) {
  return at < text.size() ? std::atoi(text.substr(at, count).c_str()) : 0;
}

struct Options {
  bool bik = false;
  bool noErrorCheck = false;
  bool directoriesOnly = false;
  Date built;
  int storageKind = 0;
};

class Saver {
 public:
  Saver(const Options& o, SaveOut& out, BackupProgress& progress)
      : o_(o), out_(out), progress_(progress) {}

  // False when the file could not take a record, a table could not be read
  // or a row holds a value that the restore would refuse (refused()).
  bool run() {
    backup::EncodeHeader({"Tallixor " + backup::StorageKindText(o_.storageKind), o_.built,
                          GetWorkDate(), Time::now()},
                         Save().rec, SaveParts());
    if (!out_.add()) return false;
    for (const backup::CarriedTable& t : backup::CarriedTables()) {
      if ((t.documents && o_.directoriesOnly) || (t.bik && !o_.bik)) continue;
      if (t.type == backup::kSpisok) {
        if (o_.noErrorCheck && !walk(t, nullptr)) return false;
        continue;
      }
      if (!walk(t, t.type == backup::kShet && !o_.noErrorCheck ? &Saver::lines : nullptr)) return false;
    }
    return true;
  }

  // The row whose value stopped the save, as the user knows it; empty when
  // none did.
  const std::string& refused() const { return refused_; }

 private:
  // The rows of a table in file order; `after` writes what follows a
  // written row.
  bool walk(const backup::CarriedTable& t, bool (Saver::*after)()) {
    TableObject& table = TableOf(*t.table);
    TableFile& file = table.file();
    table.clear();
    file.setOrder(-1);
    Status s;
    while ((s = file.next()) == Status::Ok) {
      const bool written = backup::Written(t.type, table.record());
      // Documents count as read, the rest as written; lines not at all.
      if (t.type != backup::kSpisok && (written || t.documents)) progress_.step();
      if (!written && t.type != backup::kSpisok) continue;
      if (!add(t.type, table.record())) return false;
      if (after && !(this->*after)()) return false;
    }
    return s == Status::EndOfFile;
  }

  // The lines of the document in the Shet buffer, in their order. The
  // documents come in file order, nearly always that of their numbers: the
  // lines are then read on in one walk of their key, and sought afresh only
  // for a document whose number is below the last one's (a look-up for each
  // document took a third of the save). Lines passed over belong to no
  // written document.
  bool lines() {
    auto& spisok = Spisok();
    TableFile& file = spisok.file();
    const Long number = Shet().rec.NUMBER;
    if (!linesWalk_ || number <= linesLast_) {
      spisok.clear();
      spisok.rec.NUMBER = number;
      spisok.rec.NPP = std::numeric_limits<Long>::min();
      file.setOrder(SPI::BY_NUMBER);
      file.positionAtBuffer();
      linesWalk_ = true;
      lineHeld_ = linesEnded_ = false;
    }
    linesLast_ = number;
    while (!linesEnded_) {
      if (!lineHeld_) {
        const Status s = file.next();
        if (s == Status::EndOfFile) linesEnded_ = true;
        else if (s != Status::Ok) return false;
        lineHeld_ = s == Status::Ok;
        continue;
      }
      if (spisok.rec.NUMBER > number) break;  // the next document's: held for it
      if (spisok.rec.NUMBER == number && !add(backup::kSpisok, &spisok.rec)) return false;
      lineHeld_ = false;
    }
    return true;
  }

  bool add(Byte type, const void* row) {
    const long long ordinal = ++ordinals_[type];
    if (!backup::Encode(type, row, o_.directoriesOnly, Save().rec, SaveParts())) {
      refused_ = backup::TableTitle(type) + ", " + backup::RowName(type, row, ordinal);
      return false;
    }
    return out_.add();
  }

  const Options& o_;
  SaveOut& out_;
  std::array<long long, 256> ordinals_{};  // rows of each type so far
  std::string refused_;
  BackupProgress& progress_;
  // Where the walk of the lines stands.
  bool linesWalk_ = false, lineHeld_ = false, linesEnded_ = false;
  Long linesLast_ = 0;
};

std::vector<TableObject*> carriedTables() {
  std::vector<TableObject*> tables;
  for (const backup::CarriedTable& t : backup::CarriedTables()) tables.push_back(&TableOf(*t.table));
  return tables;
}

}  // namespace

void SaveBase(const ThreadParams& params) {
  const std::string fileName = params.p1;
  Options o;
  o.bik = std::atoi(params.p2.c_str()) == 1;
  o.noErrorCheck = digitsAt(params.p3, 0, 1) == 1;
  o.directoriesOnly = digitsAt(params.p3, 1, 1) == 1;
  o.built = Date(digitsAt(params.p3, 2, 10));
  o.storageKind = digitsAt(params.p3, 12, 1);
  const std::string shown(clipBlanks(fileName));

  SaveFileName = fileName;
  SaveOut out(SaveFailures::Kept, SaveFormat::Compact);
  if (!out.create()) {
    ServiceNotice((" Невозможно создать файл: " + shown).c_str());
    return;
  }

  TablesOpen opened(carriedTables());
  LoadSetUp();

  ui::WindowController w("Сохранение данных программы ...",
                         {.procedure = "SaveBase", .help = "Ask_Exchange1.htm", .dialog = true,
                          .resizable = false});
  BackupProgress progress(w);
  w.onOpen([&] {
    ui::WaitCursor busy;
    long long total = 0;
    for (const backup::CarriedTable& t : backup::CarriedTables())
      if (t.type != backup::kSpisok && !(t.bik && !o.bik)) total += TableOf(*t.table).file().records();
    progress.start(total);
    bool done;
    std::string refused;
    {
      // One snapshot of every table: a document is saved with its lines as
      // they stood together, whatever other windows write meanwhile.
      std::optional<ReadSnapshot> snapshot;
      if (Database* db = Shet().file().database()) snapshot.emplace(*db);
      Saver saver(o, out, progress);
      done = saver.run();
      refused = saver.refused();
    }
    if (!done || !out.commit()) {
      out.discard();
      // A value the restore would refuse stops the save: a file written
      // without that row, or with another value, would lose it unsaid. The
      // earlier file of the name stays as it was.
      if (!refused.empty())
        ServiceNotice(" Файл " + shown + " не записан: значение в записи| " + refused +
                      "| не может быть восстановлено из файла !");
      else
        ServiceNotice((" Проблемы с записью в файл: " + shown).c_str());
    }
    w.close();
  });
  w.run();
}

#include "service/load_base.h"

#include <chrono>
#include <cstdlib>
#include <memory>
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

// What the first reading found.
struct Survey {
  long long records = 0;
  bool anyData = false;  // a header or a record of a carried table
  bool header = false;
  backup::HeaderInfo info;
};

// Reads the whole file once: false when it cannot be used (told already).
bool survey(Survey& s) {
  SaveIn in;
  if (!in.open()) return false;
  while (in.next()) {
    const SaveRecord& rec = Save().rec;
    ++s.records;
    if (rec.FILE == backup::kHeader) {
      s.anyData = true;
      if (!s.header) s.header = backup::DecodeHeader(rec, s.info);
    } else if (backup::CarriedType(rec.FILE)) {
      s.anyData = true;
    }
  }
  return in.ok();
}

enum class Outcome { Done, Busy, Failed, BadFile };

Outcome restore(const Options& o, BackupProgress& progress) {
  std::vector<TableObject*> tables = emptied(o);
  std::vector<TableFile*> files;
  for (TableObject* t : tables) files.push_back(&t->file());
  Transaction tx(files, kRestoreWait);
  if (!tx.started()) return Outcome::Busy;
  for (TableFile* f : files) {
    const int64_t n = f->records();
    if (f->empty() != Status::Ok) return Outcome::Failed;
    progress.step(n);
  }
  SaveIn in;
  if (!in.open()) return Outcome::BadFile;
  Long auton = 0;
  while (in.next()) {
    progress.step();
    const SaveRecord& rec = Save().rec;
    const backup::CarriedTable* t = backup::CarriedType(rec.FILE);
    if (!t || !restored(*t, o)) continue;
    TableObject& table = TableOf(*t->table);
    if (!backup::Decode(t->type, rec, SaveParts(), o.directoriesOnly, table.record())) continue;
    if (t->type == backup::kSpisok) Spisok().rec.AUTON = ++auton;
    // A record the table refuses (a repeated unique key) is left out.
    const Status s = table.file().add();
    if (s != Status::Ok && s != Status::DuplicateKey) return Outcome::Failed;
  }
  if (!in.ok()) return Outcome::BadFile;
  return tx.commit() == Status::Ok ? Outcome::Done : Outcome::Failed;
}

}  // namespace

void LoadBase(const ThreadParams& params) {
  SaveFileName = params.p1;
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
    Survey s;
    if (!survey(s)) return w.close();
    if (!s.anyData) {
      ServiceNotice(" В указанном файле нет данных для загрузки !");
      return w.close();
    }
    if (s.header) {
      product = clipBlanks(s.info.product);
      date = std::string(clipBlanks(format(s.info.worked, "d6.b"))) + " г.";
      time = clipBlanks(format(s.info.at, "t4b"));
      w.flush();
    }
    ui::WaitCursor busy;
    long long total = s.records;
    for (TableObject* t : emptied(o)) total += t->file().records();
    progress.start(total);
    switch (restore(o, progress)) {
      case Outcome::Done:
      case Outcome::BadFile:  // told by the reading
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

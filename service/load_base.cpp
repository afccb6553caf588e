#include "service/load_base.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <deque>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/dict/scratch.h"
#include "core/load_setup.h"
#include "core/new_base.h"
#include "core/program_state.h"
#include "core/save_transfer.h"
#include "core/tables.h"
#include "core/tell.h"
#include "directories/bulk_run.h"
#include "platform/runtime/picture.h"
#include "platform/store/table_statistics.h"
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
  bool intoEmpty = false;  // only into tables that hold no record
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
    case Kind::NewerVersion: return " Файл " + name + "| записан более новой версией программы" + cannot;
    default:
      if (e.code == error_code::CryptoMissing)
        return " Файл " + name + " не может быть прочитан:| не установлена библиотека шифрования " +
               "libcrypto.so.3 (OpenSSL) !";
      return " Ошибка чтения файла " + name + " !";
  }
}

enum class Outcome { Done, NoData, Busy, Failed, BadFile, Refused, NotEmpty };

// A record of the file that the tables cannot take as it stands: named to
// the user by its table's title and what the user knows it by.
struct Refusal {
  std::string table, row;
  bool repeated = false;  // a unique key's value already restored, else a value beyond its field
  std::string text(const std::string& file) const {
    return " Файл " + file + "| содержит " +
           (repeated ? std::string("повторную запись")
                     : std::string("значение, которое не помещается в поле")) +
           ":| " + table + ", " + row + " - восстановление данных невозможно !";
  }
};

// The records of the file after its header, read and decoded into rows of
// their tables on a thread of their own while the restore's thread writes
// the rows before them: reading, inflating and decoding cost that thread
// nothing. Rows come in batches, a few batches ahead at most, so that the
// memory stays that of a few thousand rows however long the file.
class Decoder {
 public:
  struct Row {
    const backup::CarriedTable* table;
    size_t at;  // of its bytes in the batch
    bool fits;  // false: a value of it does not fit its field
  };
  struct Batch {
    std::vector<Row> rows;
    std::vector<char> bytes;
    uint64_t bytesRead = 0;  // of the file, when the batch was made
    bool last = false;       // the file ended, or its reading failed
  };

  Decoder(SaveIn& in, const Options& o) : in_(in), o_(o), thread_([this] { run(); }) {}
  ~Decoder() {
    {
      std::lock_guard<std::mutex> l(m_);
      stopping_ = true;
    }
    toDecoder_.notify_all();
    thread_.join();
  }

  // The next batch; after the one marked last, in_.ok() says whether the
  // whole file proved genuine.
  Batch next() {
    std::unique_lock<std::mutex> l(m_);
    toWriter_.wait(l, [&] { return !ready_.empty(); });
    Batch b = std::move(ready_.front());
    ready_.pop_front();
    toDecoder_.notify_all();
    return b;
  }

 private:
  static constexpr size_t kBatchRows = 256, kBatchesAhead = 4;
  static constexpr size_t kRowAlign = alignof(std::max_align_t);

  void run() {
    SaveRecord rec;
    SaveVariableParts parts;
    bool last = false;
    while (!last) {
      Batch b;
      while (b.rows.size() < kBatchRows) {
        if (!in_.next(rec, parts)) {
          last = true;
          break;
        }
        const backup::CarriedTable* t = backup::CarriedType(rec.FILE);
        if (!t || !restored(*t, o_)) continue;
        // Each row where its record's members are aligned (a decimal's
        // units are 16 bytes wide).
        const size_t at = (b.bytes.size() + kRowAlign - 1) / kRowAlign * kRowAlign;
        b.bytes.resize(at + t->table->structSize);
        const bool fits = backup::Decode(t->type, rec, parts, o_.directoriesOnly, b.bytes.data() + at);
        b.rows.push_back({t, at, fits});
        if (!fits) {
          last = true;  // nothing after it is restored
          break;
        }
      }
      b.bytesRead = in_.bytesRead();
      b.last = last;
      std::unique_lock<std::mutex> l(m_);
      toDecoder_.wait(l, [&] { return stopping_ || ready_.size() < kBatchesAhead; });
      if (stopping_) return;
      ready_.push_back(std::move(b));
      toWriter_.notify_all();
    }
  }

  SaveIn& in_;
  const Options o_;
  std::mutex m_;
  std::condition_variable toDecoder_, toWriter_;
  std::deque<Batch> ready_;
  bool stopping_ = false;
  std::thread thread_;  // last: it starts once the rest is made
};

// Empties the tables and fills them from the rest of the file, read this
// once, in one transaction: committed only when the whole file proved
// genuine, every record of it was taken and the tables got at least one.
// A record that cannot be taken refuses the whole file: a restore that
// left it out would say nothing of a counterparty or a document line lost.
Outcome restore(const Options& o, SaveIn& in, BackupProgress& progress, Refusal& refusal) {
  std::vector<TableFile*> files;
  for (TableObject* t : emptied(o)) files.push_back(&t->file());
  Transaction tx(files, kRestoreWait, "восстановление данных");
  if (!tx.started()) return Outcome::Busy;
  // Under the lock the fill holds: a database that another copy of the
  // program filled since the restore was chosen is never replaced.
  if (o.intoEmpty) {
    std::vector<const TableDesc*> carried;
    for (const backup::CarriedTable& t : backup::CarriedTables()) carried.push_back(t.table);
    if (AnyHoldsRecords(carried)) return Outcome::NotEmpty;
  }
  // Rows queued and not written are forgotten when the restore gives up.
  struct Forget {
    std::vector<TableFile*>& files;
    ~Forget() {
      for (TableFile* f : files) f->dropAdds();
    }
  } forget{files};
  // Emptied, each table is filled with its keys that allow duplicates made
  // once from its rows at the end.
  for (TableFile* f : files)
    if (f->empty() != Status::Ok || f->beginLoad() != Status::Ok) return Outcome::Failed;
  long long taken = 0;
  Long auton = 0;
  std::array<long long, 256> ordinals{};   // records of each type so far
  std::array<long long, 256> unwritten{};  // the first of each type's queued records
  auto refuse = [&](const backup::CarriedTable& t, long long ordinal, bool repeated) {
    refusal = {backup::TableTitle(t.type), backup::RowName(t.type, TableOf(*t.table).record(), ordinal),
               repeated};
    return Outcome::Refused;
  };
  // A write that failed: a repeated key names its record, the one the file
  // stopped at.
  auto failed = [&](const backup::CarriedTable& t, Status s) {
    if (s != Status::DuplicateKey) return Outcome::Failed;
    return refuse(t, unwritten[t.type] + TableOf(*t.table).file().failedAdd(), true);
  };
  Decoder decoder(in, o);
  for (bool last = false; !last;) {
    Decoder::Batch b = decoder.next();
    last = b.last;
    for (const Decoder::Row& row : b.rows) {
      const backup::CarriedTable& t = *row.table;
      TableObject& table = TableOf(*t.table);
      TableFile& file = table.file();
      std::memcpy(table.record(), b.bytes.data() + row.at, t.table->structSize);
      const long long ordinal = ++ordinals[t.type];
      if (!row.fits) return refuse(t, ordinal, false);
      if (t.type == backup::kSpisok) Spisok().rec.AUTON = ++auton;
      if (file.queuedAdds() == 0) unwritten[t.type] = ordinal;
      if (const Status s = file.queueAdd(); s != Status::Ok) return failed(t, s);
      ++taken;
    }
    progress.reach(static_cast<long long>(b.bytesRead));
  }
  if (!in.ok()) return Outcome::BadFile;
  for (const backup::CarriedTable& t : backup::CarriedTables())
    if (restored(t, o))
      if (const Status s = TableOf(*t.table).file().flushAdds(); s != Status::Ok) return failed(t, s);
  for (TableFile* f : files)
    if (f->endLoad() != Status::Ok) return Outcome::Failed;
  if (taken == 0) return Outcome::NoData;
  // A server would otherwise plan the first reads after a restore (a move of
  // the file there above all) as for the tables it held before.
  for (TableFile* f : files)
    if (RefreshStatistics(*f) != Status::Ok) return Outcome::Failed;
  return tx.commit() == Status::Ok ? Outcome::Done : Outcome::Failed;
}

// The restore of `file` in its window; what stands in the way is told, but
// a database found holding records where it must hold none.
Outcome loadBase(const std::string& file, const Options& o) {
  SaveFileName = file;
  const std::string shown(clipBlanks(file));
  Outcome outcome = Outcome::Failed;

  TablesOpen opened(emptied({.bik = true}));
  LoadSetUp();

  std::string product, date, time;
  ui::WindowController w(
      "Восстановление данных программы ...",
      {.procedure = "LoadBase", .help = "Ask_Exchange2.htm", .dialog = true, .resizable = false});
  BackupProgress progress(w);
  auto& written = w.group(" Записано ");
  for (auto [prompt, use, name] :
       {std::tuple{"Программа:", &product, "?LOC:I1"}, std::tuple{"Дата:", &date, "?LOC:I2"},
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
    outcome = restore(o, in, progress, refusal);
    switch (outcome) {
      case Outcome::Done: RetitleFrame(); break;
      case Outcome::NotEmpty: break;
      case Outcome::NoData: ServiceNotice(kNoData); break;
      case Outcome::BadFile: ServiceNotice(badFileText(in.error(), shown).c_str()); break;
      case Outcome::Refused: ServiceNotice(refusal.text(shown)); break;
      case Outcome::Busy: ServiceNotice(NoAccessText()); break;
      case Outcome::Failed: ServiceNotice(kFailed); break;
    }
    w.close();
  });
  w.run();
  return outcome;
}

}  // namespace

void LoadBase(const LoadBaseRequest& asked) {
  loadBase(asked.fileName, {.bik = asked.bik, .directoriesOnly = asked.directoriesOnly});
}

RestoreIntoEmptyOutcome RestoreIntoEmpty(const std::string& file) {
  switch (loadBase(file, {.bik = true, .intoEmpty = true})) {
    case Outcome::Done: return RestoreIntoEmptyOutcome::Restored;
    case Outcome::NotEmpty: return RestoreIntoEmptyOutcome::NotEmpty;
    default: return RestoreIntoEmptyOutcome::Failed;
  }
}

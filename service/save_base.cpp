#include "service/save_base.h"

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <deque>
#include <cstdlib>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/dict/dictionary.h"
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

using Options = SaveBaseRequest;

// The rows read, encoded into records of the file and written on a thread
// of their own while the save's thread reads on: encoding and packing cost
// that thread nothing (the file's writer deflates and seals on a third).
// Rows go over in batches, a few batches ahead at most.
class Encoder {
 public:
  Encoder(SaveOut& out, bool directoriesOnly)
      : out_(out), directoriesOnly_(directoriesOnly), thread_([this] { run(); }) {}
  ~Encoder() { finish(); }

  // Hands a row over; false once the writing has failed or stopped at a
  // row (refused()).
  bool add(Byte type, const void* row, size_t size, long long ordinal) {
    const size_t at = (filling_.bytes.size() + kRowAlign - 1) / kRowAlign * kRowAlign;
    filling_.bytes.resize(at + size);
    std::memcpy(filling_.bytes.data() + at, row, size);
    filling_.rows.push_back({type, at, ordinal});
    return filling_.rows.size() < kBatchRows || handOver(false);
  }

  // Waits for the rows handed over to be written; false when they were not.
  bool finish() {
    if (thread_.joinable()) {
      handOver(true);
      thread_.join();
    }
    return ok_;
  }

  // The row whose value stopped the writing, as the user knows it.
  const std::string& refused() const { return refused_; }

 private:
  struct Row {
    Byte type;
    size_t at;
    long long ordinal;
  };
  struct Batch {
    std::vector<Row> rows;
    std::vector<char> bytes;
    bool last = false;
  };
  static constexpr size_t kBatchRows = 256, kBatchesAhead = 4;
  static constexpr size_t kRowAlign = alignof(std::max_align_t);

  bool handOver(bool last) {
    filling_.last = last;
    std::unique_lock<std::mutex> l(m_);
    toCaller_.wait(l, [&] { return stopped_ || ready_.size() < kBatchesAhead; });
    if (stopped_) return false;
    ready_.push_back(std::move(filling_));
    filling_ = Batch{};
    if (!spare_.empty()) {
      filling_ = std::move(spare_.back());
      spare_.pop_back();
    }
    toEncoder_.notify_one();
    return true;
  }

  void run() {
    SaveRecord rec;
    SaveVariableParts parts;
    for (bool last = false; !last;) {
      Batch b;
      {
        std::unique_lock<std::mutex> l(m_);
        toEncoder_.wait(l, [&] { return !ready_.empty(); });
        b = std::move(ready_.front());
        ready_.pop_front();
      }
      toCaller_.notify_one();
      last = b.last;
      for (const Row& r : b.rows) {
        const char* row = b.bytes.data() + r.at;
        if (!backup::Encode(r.type, row, directoriesOnly_, rec, parts)) {
          refused_ = backup::TableTitle(r.type) + ", " + backup::RowName(r.type, row, r.ordinal);
          return stop();
        }
        if (!out_.add(rec, parts)) return stop();
      }
      b.rows.clear();
      b.bytes.clear();
      std::lock_guard<std::mutex> l(m_);
      spare_.push_back(std::move(b));  // its memory for a later batch
    }
  }

  void stop() {
    {
      std::lock_guard<std::mutex> l(m_);
      stopped_ = true;
    }
    ok_ = false;
    toCaller_.notify_all();
  }

  SaveOut& out_;
  const bool directoriesOnly_;
  Batch filling_;  // the caller's
  std::string refused_;
  bool ok_ = true;  // the encoder's until it has ended
  std::mutex m_;
  std::condition_variable toEncoder_, toCaller_;
  std::deque<Batch> ready_;
  std::vector<Batch> spare_;
  bool stopped_ = false;
  std::thread thread_;  // last: it starts once the rest is made
};

// Whether a row of another table names this row of `table` by its number
// (the goods measured in a unit that has no name): such a row is saved
// whatever it holds, or the restore would leave those rows naming nothing,
// and the next entry made there would take its number and them with it.
// A look-up that fails counts as a name: the row is kept.
bool namedByAnother(const TableDesc& table, const void* row) {
  for (const RelationDesc& r : Relations()) {
    if (r.parent != &table && r.parent->aliasOf != &table) continue;
    const FieldDesc& number = r.parent->fields[size_t(r.parentField)];
    if (fieldIsZero(row, number)) continue;
    std::vector<char> record(r.child->structSize);
    TableFile children(*r.child, record.data());
    if (children.open() != Status::Ok) return true;
    copyFieldValue(row, number, record.data(), r.child->fields[size_t(r.childField)]);
    children.setOrder(r.childKey);
    children.setRange(1);
    if (children.next() != Status::EndOfFile) return true;
  }
  return false;
}

class Saver {
 public:
  Saver(const Options& o, SaveOut& out, BackupProgress& progress) : o_(o), out_(out), progress_(progress) {}

  // False when the file could not take a record, a table could not be read
  // or a row holds a value that the restore would refuse (refused()).
  bool run() {
    backup::EncodeHeader(
        {"Tallixor " + backup::StorageKindText(o_.storageKind), o_.built, GetWorkDate(), Time::now()},
        Save().rec, SaveParts());
    if (!out_.add()) return false;
    Encoder encoder(out_, o_.directoriesOnly);
    encoder_ = &encoder;
    bool read = true;
    for (const backup::CarriedTable& t : backup::CarriedTables()) {
      if ((t.documents && o_.directoriesOnly) || (t.bik && !o_.bik)) continue;
      if (t.type == backup::kSpisok) {
        if (o_.noErrorCheck && !(read = walk(t, nullptr))) break;
        continue;
      }
      if (!(read = walk(t, t.type == backup::kShet && !o_.noErrorCheck ? &Saver::lines : nullptr))) break;
    }
    const bool written = encoder.finish();
    refused_ = encoder.refused();
    encoder_ = nullptr;
    return read && written;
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
      const bool written =
          backup::Written(t.type, table.record()) || namedByAnother(*t.table, table.record());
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
    return encoder_->add(type, row, backup::CarriedType(type)->table->structSize, ++ordinals_[type]);
  }

  const Options& o_;
  SaveOut& out_;
  Encoder* encoder_ = nullptr;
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

void SaveBase(const SaveBaseRequest& asked) {
  const std::string& fileName = asked.fileName;
  const Options& o = asked;
  const std::string shown(clipBlanks(fileName));

  SaveFileName = fileName;
  SaveOut out(SaveFailures::Kept, SaveFormat::Compact);
  if (!out.create()) {
    ServiceNotice((" Невозможно создать файл: " + shown).c_str());
    return;
  }

  TablesOpen opened(carriedTables());
  LoadSetUp();

  ui::WindowController w(
      "Сохранение данных программы ...",
      {.procedure = "SaveBase", .help = "Ask_Exchange1.htm", .dialog = true, .resizable = false});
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
      else ServiceNotice((" Проблемы с записью в файл: " + shown).c_str());
    }
    w.close();
  });
  w.run();
}

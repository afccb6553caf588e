#pragma once
// The goods and counterparty directories as rows of an outside file: which
// column carries which value, how each value is written on export, and how
// a row that is read becomes a new record on import. The ODS, XLS and dBase
// exchanges share it; each says only how a row reaches its file.
//
// Import only adds: an existing record is never changed, and one is known
// by its name alone. A text is taken as the file holds it but for its
// trailing blanks, which a field holds as padding: what an export wrote
// comes back equal, leading blanks included. A whole import runs in one
// transaction, so a row that cannot be written leaves both directories and
// their reference tables as they were before the import.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/runtime/decimal.h"
#include "platform/runtime/text.h"
#include "platform/store/table_access.h"

enum class ExchangeFormat { Ods, Xls, Dbf };

// The dialog's data kind (LOC:VID).
enum class ExchangeKind : Byte { Clients = 1, Goods = 2 };

// How long an import waits for another writer of the directories.
inline constexpr std::chrono::seconds kImportWait{5};

// Column headings in order: goods 37 (ODS) or 35 columns, counterparties
// 43 (ODS) or 41; a dBase file has as many fields.
std::vector<std::string> ExchangeHeadings(ExchangeKind kind, ExchangeFormat format);

// One exported value: its text as the column's form writes it (a number in
// its picture, without the blanks around it), and for a column the file
// keeps as a number (a dBase numeric field, the ODS counterparty flags,
// percentage and code) the number itself.
struct ExportValue {
  std::string text;
  std::optional<Decimal> number;
};

// The values of the record in this thread's Tovar or Clients buffer, one per
// column of the format. Reads the reference tables and SetUp (loaded) for
// the names it shows.
std::vector<ExportValue> ExportRow(ExchangeKind kind, ExchangeFormat format);

// What ExportRow cuts of that record, one note per text: a dBase file's
// fields of a counterparty's full name, taxpayer number and message are
// narrower than the record's.
std::vector<std::string> ExportCuts(ExchangeKind kind, ExchangeFormat format);

// One cell of an imported row: its text, and the number when the file holds
// one (a numeric cell or dBase field). A number column takes the number, else
// the text read as a number.
struct ImportCell {
  std::string text;
  std::optional<Decimal> number;
};

enum class RowOutcome { Added, Duplicate, Failed };

// One import: the defaults computed once, then row after row in a
// transaction the caller holds (ImportTables); every row is built into a
// cleared buffer and added. What was corrected on the way (a number that
// is none, a text cut to its field, a reference made or not found, a
// duplicate skipped) is kept as a note naming the row.
//
// Rows are taken a batch at a time: the batch's names the directory has
// already are read at once, the names of the small directories are looked
// up once an import, and the records are numbered and added many to a
// statement (TableAccessBase::queueNumbered), so that a server takes a
// batch in a few round trips.
class DirectoryImport {
 public:
  DirectoryImport(ExchangeKind kind, ExchangeFormat format, bool skipDuplicates, std::string fileName);

  // The first row of the file is `row` (spreadsheets 2, dBase 1); `cells`
  // holds the row's columns from column 1 on (missing ones count as empty).
  // The caller leaves out a row whose name is empty. A row is taken with
  // its batch: Failed (failure() naming the row) may come with a later
  // row's add(), or with finish(), which takes the rows left and writes
  // every record; Added answers any other row.
  RowOutcome add(long row, const std::vector<ImportCell>& cells);
  RowOutcome finish();
  // Told of each row as it is taken, with what became of it.
  std::function<void(long row, RowOutcome outcome)> onRow;

  long read() const { return read_; }
  long added() const { return added_; }
  // Why the last row failed, as the message shows it.
  const std::string& failure() const { return failure_; }
  const std::vector<std::string>& notes() const { return notes_; }

  // " Удалось считать записей: …| Добавлено записей в БД: …", the dBase
  // import's " Всего записей в файле: …|" in front when `inFile` is given,
  // and the notes after it.
  std::string summary(std::optional<long> inFile = {}) const;

 private:
  struct Pending {
    long row;
    std::vector<ImportCell> cells;
  };
  static constexpr size_t kBatch = 256;

  RowOutcome flush();
  RowOutcome goods(long row, const std::vector<ImportCell>& cells);
  RowOutcome clients(long row, const std::vector<ImportCell>& cells);
  RowOutcome queue(TableAccessBase& directory, long row, const Long& number);
  RowOutcome failQueued(long row);
  void note(long row, const std::string& text);
  RowOutcome fail(long row, const std::string& why);

  std::vector<Pending> pending_;
  // The directory's names met so far (1251, as its field holds them): read
  // for a batch, and added by the import.
  std::unordered_set<std::string> names_;
  // What the names of the small directories gave (units, categories, kinds,
  // makers; warranties and persons matched).
  std::map<std::string, Long> known_[4];
  std::map<std::string, std::optional<Long>> matched_[1];
  std::unordered_map<Long, long> rowOf_;  // the rows of the records numbered

  ExchangeKind kind_;
  ExchangeFormat format_;
  bool skipDuplicates_;
  std::string fileName_;
  long read_ = 0, added_ = 0;
  std::string failure_;
  std::vector<std::string> notes_;
  long hiddenNotes_ = 0;
  // Defaults of the lookups.
  Long unit_ = 0, category_ = 0, goodsKind_ = 0, maker_ = 0, warranty_ = 0, clientKind_ = 0;
  Long nobody_ = 0;
  Byte calc_ = 2;
  Decimal rate_;  // the current conventional-unit rate, corrected
};

// The tables an import of `kind` writes, opened and held in one transaction
// while the object lives; `started()` false when another writer kept them.
class ImportTables {
 public:
  explicit ImportTables(ExchangeKind kind);
  ~ImportTables();
  ImportTables(const ImportTables&) = delete;
  ImportTables& operator=(const ImportTables&) = delete;

  bool started() const;
  bool commit();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The directories, their reference tables and SetUp opened for an
// operation while the object lives, the current settings variant and the
// current conventional-unit rate loaded (LoadSetUp, GetCursUE).
class ExchangeTablesOpen {
 public:
  ExchangeTablesOpen();
  ~ExchangeTablesOpen();
  ExchangeTablesOpen(const ExchangeTablesOpen&) = delete;
  ExchangeTablesOpen& operator=(const ExchangeTablesOpen&) = delete;

 private:
  TablesOpen opens_;
};

// Walks Tovar or Clients in the order of its name, `each` finding the
// record in the buffer; false when a record could not be read (told): an
// export of part of the directory must not be kept as the whole.
bool WalkDirectory(ExchangeKind kind, const std::function<void()>& each);
long DirectoryRecords(ExchangeKind kind);

// What an operation tells the dialog's progress bar.
struct ExchangeProgress {
  std::function<void(long range)> range = [](long) {};
  std::function<void(long value)> value = [](long) {};
};

// A number as the final message writes it: digit groups, no blanks around.
std::string CountText(long n);

// The file's name with the blanks around it removed, as every operation
// takes LOC:EXNAME.
std::string TrimmedName(const std::string& name);

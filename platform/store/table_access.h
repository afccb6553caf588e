#pragma once
// The framework's access object of one table on one thread: it opens the
// table on first use, reads and writes its records telling failures through
// the error reporter, and gives new records their numbers.
//
// Numbering: in one write transaction, for each key with an auto-numbered
// component in declared order, that component gets the highest value among
// the records sharing the key's earlier components (as the buffer holds
// them) plus one, and the record is added at once. Two threads or copies of
// the program therefore never hand out one number. A number that would not
// fit its field is refused, never wrapped. A failed attempt is repeated;
// after three the user is asked whether to go on. Inside a transaction of
// the caller's nothing is repeated or asked: the record is not added, and
// that is told once the transaction is over (store_messages.h).
//
// A record is numbered in one of two ways:
// - primed for a form (primeRecord): the record is in the file while the
//   user edits it; insert() then writes the edited buffer over it and
//   cancelAutoInc() removes it. It is marked as primed meanwhile
//   (Database::markPrimed), so that a program killed with the form open
//   leaves no half-made record behind for good: the next program to open
//   the file removes every record still marked by a program that ended.
// - added numbered (addNumbered): the program filled the record itself, so
//   it is written once, whole, and nothing waits to finish it.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/store/store_messages.h"
#include "platform/store/table_file.h"

class TableAccessBase {
 public:
  TableAccessBase(const TableDesc& desc, void* record);
  virtual ~TableAccessBase();
  TableAccessBase(const TableAccessBase&) = delete;
  TableAccessBase& operator=(const TableAccessBase&) = delete;

  const TableDesc& desc() const { return desc_; }
  void* record() const { return record_; }
  // This thread's file of the table, opened when first used.
  TableFile& file();
  // The name messages give the table: its label, or for a table whose file
  // is named at run time, that name.
  std::string name() const { return file_.displayName(); }

  // A table whose file is named at run time reads the name from (and
  // setFileName writes it to) a variable of the thread, e.g. WorkFileName;
  // a new name takes effect on the next open.
  void bindFileName(std::string* variable);
  void setFileName(std::string name);
  std::string fileName() const;

  // A second view names the access object of the table it looks at.
  void setAliasOf(TableAccessBase* first) { aliasOf_ = first; }
  TableAccessBase* aliasOf() const { return aliasOf_; }

  // Counted opening: the file closes when every open has been closed. Any
  // other use opens the file too, and it then stays open until kill().
  Status open();
  void close();
  Status useFile();
  bool isOpen() const { return file_.isOpen(); }
  // Closes the file whatever the count (the end of the thread's objects).
  void kill();

  // The buffer cleared: numbers 0, texts blank.
  void clear() { file_.clearBuffer(); }

  // Reading: the record whose key components equal the buffer's. NotFound
  // is told to nobody; fetch() reports other failures, tryFetch() nothing.
  Status fetch(int key);
  Status tryFetch(int key);

  // Writing, each reporting its failure (a duplicate key naming the key by
  // its description, a record changed meanwhile …); the try forms report
  // nothing.
  Status insert();
  Status tryInsert();
  Status update();
  Status tryUpdate();
  // update() made later, with the transaction's other queued writes
  // (TableFile::queuePut), and making them now, each reporting a failure
  // as update() does: a posting of many records asks a server for them in
  // a few round trips.
  Status queueUpdate();
  Status writeQueued();
  // Deletes the held record alone, applying no relation; asks whether to
  // try again when it fails. Inside a transaction of the caller's nothing is
  // asked: the failure is told as the transaction's, once it is over.
  Status deleteRecord();

  // Numbering of new records.
  bool hasAutoInc() const;
  // A new record for a form: numbered, added and marked as primed until
  // insert() (or update()) saves it or cancelAutoInc() gives it up.
  Status primeRecord(bool keepBuffer = false);
  // Removes the record primeRecord added, when the new record is given up.
  // Should that fail, the record stays primed: a later insert() or update()
  // of it saves it, and otherwise the next start removes it.
  Status cancelAutoInc();
  // Whether a primed record waits for its insert().
  bool primed() const { return primedId_ != 0; }
  // A record the program filled itself: numbered as the buffer holds the
  // leading components of the numbered keys, and added whole, the buffer
  // then holding it (an update() writes over it). Never left for a form, so
  // it stays in the file whatever happens to the program afterwards.
  Status addNumbered();
  // addNumbered() for many records inside the caller's transaction, which
  // holds the write lock: the numbers are asked of the file once and
  // counted on from there, and the record is queued (TableFile::queueAdd,
  // its failures as the file tells them). flushNumbered() writes what is
  // queued and keeps the highest number handed out. For a table numbered on
  // its keys' first components alone (Failed otherwise).
  Status queueNumbered();
  Status flushNumbered();

  // How long numbering waits for another writer before an attempt fails.
  std::chrono::milliseconds numberingWait{5000};

 protected:
  // The one-time set-up on first use; a table that needs more than the
  // dictionary's declaration overrides it and calls the base.
  virtual void setUp() {}

 private:
  void ensureSetUp();
  Status number(bool primed);
  Status numberAndAdd(std::string& why, bool primed);
  Status savePrimed();
  Status report(Status s, FrameworkMessage failure);
  std::string describe(Status s) const;

  const TableDesc& desc_;
  void* record_;
  TableFile file_;
  TableAccessBase* aliasOf_ = nullptr;
  std::string* fileName_ = nullptr;
  std::string ownFileName_;
  int opens_ = 0;
  bool setUp_ = false;
  int64_t primedId_ = 0, primedVersion_ = 0;
  // queueNumbered()'s last number handed out of each key, in the field's
  // units (0: not asked yet).
  std::vector<int64_t> queuedNumbers_;
  int64_t queuedRollbacks_ = 0;  // the connection's, when they were asked
};

// A counted open held for a scope: the file opened, and closed again on
// every way out of it. A file that does not open has told the user already
// (TableFile::open names it), and every use of it then fails with NotOpen,
// which its callers act on; the scope closes only what it opened.
class TableOpen {
 public:
  explicit TableOpen(TableAccessBase& table) : table_(table), opened_(table_.open() == Status::Ok) {}
  ~TableOpen() {
    if (opened_) table_.close();
  }
  TableOpen(const TableOpen&) = delete;
  TableOpen& operator=(const TableOpen&) = delete;

 private:
  TableAccessBase& table_;
  bool opened_;
};

// Several tables opened for a scope, each closed again on every way out.
class TablesOpen {
 public:
  TablesOpen() = default;
  template <class Tables>
  explicit TablesOpen(const Tables& tables) {
    for (auto* t : tables) open(*t);
  }
  void open(TableAccessBase& table) { opens_.push_back(std::make_unique<TableOpen>(table)); }

 private:
  std::vector<std::unique_ptr<TableOpen>> opens_;
};

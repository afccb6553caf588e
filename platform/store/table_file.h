#pragma once
// One thread's file of one table: the runtime's FILE with its record
// buffer, its position in an order and the record it holds.
//
// A TableFile belongs to one thread and reads and writes through that
// thread's connection. The record buffer is the caller's (a table's record
// struct); every read fills it, every write takes it.
//
// Reading in an order is key-set: the file remembers the key values and the
// file position (_id) of the last record read and asks for the records after
// them, a batch at a time. No statement stays open between calls, and records
// that other threads or processes add or delete meanwhile never break a walk:
// a batch is thrown away as soon as the table may have changed (a write to
// another table or file leaves it be), so a walk sees every record present
// all along exactly once, in order.
//
// An update writes only if the record is still the version that was read,
// so a change made by another thread or process in between is never
// overwritten unseen (Status::RecordChanged).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/store/database.h"
#include "platform/store/schema.h"
#include "platform/store/store_status.h"
#include "platform/store/table_sql.h"

// Where a file stands in an order, to come back to later.
struct TablePosition {
  int key = -1;                 // the order's key; -1 file order or a field order
  std::vector<KeyPart> fields;  // a field order (views)
  bool positioned = false;      // false: at neither end (before the first record)
  std::vector<char> values;     // a record holding the key values
  int64_t id = 0;               // the record's place in file order
  int64_t version = 0;          // the record's version when read there (0: not known)
};

class TableFile : private Database::QueuedWrites {
 public:
  TableFile(const TableDesc& desc, void* record);
  ~TableFile();
  TableFile(const TableFile&) = delete;
  TableFile& operator=(const TableFile&) = delete;

  const TableDesc& desc() const { return desc_; }
  void* record() const { return record_; }

  // A table declared without a file (a work file) lives in a file of its
  // own whose name the hook gives each time the table is opened.
  void setNameHook(std::function<std::string()> hook) { nameHook_ = std::move(hook); }
  const std::function<std::string()>& nameHook() const { return nameHook_; }
  // The name messages use: the label, or the file name of a scratch table.
  std::string displayName() const;
  // The program's data file, when the caller knows it already: a view's
  // own file of a table open on this thread opens over the same file
  // without asking the system for the current folder again.
  void setMainPath(std::string path) { mainPath_ = std::move(path); }

  // Opens the table on this thread, creating the file and the table with its
  // keys on first use and rebuilding damaged keys; failures are reported
  // through storeMessage. Ok also when only reading is possible (readOnly()).
  Status open();
  void close();
  bool isOpen() const { return open_; }
  bool readOnly() const { return db_ && db_->readOnly(); }
  // This thread's connection, once open.
  Database* database() const { return db_.get(); }

  // ---- orders and positions -------------------------------------------------
  // Reads in the order of a key (-1: file order, the order records were
  // added), starting before the first record: next() gives the first,
  // previous() the last.
  void setOrder(int key);
  // Reads in the order of fields (ascending or descending, then file order);
  // for views over tables without a suitable key.
  void setFieldOrder(std::vector<KeyPart> fields);
  int order() const { return orderKey_; }
  // Unpositioned again in the same order.
  void resetPosition();
  // From the key values in the buffer: next() gives the first record at or
  // after them, previous() the last at or before them.
  void positionAtBuffer();
  // Next and previous record in the order (within the range); EndOfFile past
  // the end, the position then stays where it was.
  Status next();
  Status previous();
  // The next read from the file (not from records already read ahead) reads
  // `rows` records ahead at once: what a page needs, in one query. Later
  // reads ahead grow from there as a walk's do.
  void readAhead(int rows) { readAhead_ = rows; }
  // Called with the number of records each read ahead gave, inside the
  // snapshot they were read in, before any of them is taken: what else the
  // reader needs of the same version of the file (a view's partners) is read
  // there at once. Only reads of this thread's connection may run there.
  void onReadAhead(std::function<void(int count)> hook) { readAheadHook_ = std::move(hook); }
  // What the hook reads of `other` (open, of the same file) belongs to the
  // read ahead: a write to it drops the read ahead as a write to this table
  // does.
  void watchAlso(const TableFile& other);
  // The records of the last read ahead; which one it was, counted since the
  // file was made, and where the held record stands in it.
  const void* readAheadRecord(int slot) const { return batch_.data() + size_t(slot) * desc_.structSize; }
  uint64_t readAheadNumber() const { return readAheadNumber_; }
  int readAheadSlot() const { return batchNext_ - 1; }

  // A reader that needs only some fields (a register's view): reads ahead
  // and getEach() read those, the order's and the link's, and leave the
  // rest of the buffer cleared; SQLite then takes a handful of columns of a
  // wide record rather than every one. Every field again when empty.
  void readFields(std::vector<int> fields);
  // The fields the last read ahead or getEach() read, by number, in their
  // order; none: every field. The rest of each record they read was left
  // cleared.
  const std::vector<int>& fieldsRead() const { return selected_; }

  // Limits reading to records whose first `fixed` key components equal the
  // values in `low` (the buffer when null) and whose next component lies
  // between that of `low` and that of `high` (when given). The values are
  // copied now. Resets the position.
  void setRange(int fixed, const void* low = nullptr, const void* high = nullptr);
  void clearRange();
  // Limits reading further to records whose field `field` equals field
  // `link` of a record of `partner` (a table of the same file) whose key
  // `key` begins with the integer components `values`; a component without
  // a value stands for every value the key holds there. SQLite finds those
  // partners through their key and the records through a key of this table
  // on `field`, so that a few records linked to a few partners are read
  // without walking the others of the order's range. The partners' values
  // are read once and kept while the partner is unchanged; a write to the
  // partner drops them and what was read ahead. No partner: no such limit.
  // Resets the position; kept across orders and ranges.
  struct Link {
    const TableDesc* partner = nullptr;
    int key = 0;
    int link = 0;
    int field = 0;
    std::vector<std::optional<int64_t>> values = {};
  };
  void setLink(Link link);

  TablePosition position() const;
  // The same into `p`, its room used again: of a record held there already
  // only the order's fields are written, the values a read from the
  // position looks at (a page keeps one for each of its rows).
  void positionInto(TablePosition& p) const;
  // next() or previous() then reads the record at the position (or the one
  // after or before it in the order when it is gone); when not `inclusive`,
  // the records after or before it.
  void restorePosition(const TablePosition& p, bool inclusive = true);

  // ---- single records ------------------------------------------------------------
  // The first record (in file order) whose key components equal the
  // buffer's; NotFound leaves the buffer as it was. The position of the
  // order is not changed.
  Status get(int key);
  // A look-up for display: get(), true when found; on any failure (nothing
  // matches, the file cannot be read) the buffer is cleared and no record
  // is held, so that nothing stale shows as the record asked for.
  bool fetchOrClear(int key);
  // The records of `key`, a key of one integer component, holding one of
  // `values`: one statement for them all, where get() is one for each.
  // `found` is called with the buffer filled and the record held for each
  // (every record of a value, when the key has duplicates, in no particular
  // order). The order's position is not changed.
  Status getEach(int key, const std::vector<int64_t>& values, const std::function<void()>& found);
  // The same for a key of one text component, the texts as its field holds
  // them: a batch of names looked up at once.
  Status getEach(int key, const std::vector<std::string>& texts, const std::function<void()>& found);
  // Reads the held record again (the last one read or added).
  Status reget();
  // The record at a file position.
  Status getById(int64_t id);
  int64_t heldId() const { return heldId_; }
  int64_t heldVersion() const { return heldVersion_; }
  // Makes a record read or added earlier the held one again. The file no
  // longer knows what that record holds, so its next put() writes every
  // field.
  void hold(int64_t id, int64_t version) {
    if (id != heldId_ || version != heldVersion_) imageValid_ = false;
    heldId_ = id;
    heldVersion_ = version;
  }
  // hold(), the buffer being again that record as it was read at `version`:
  // the next put() still writes only the fields changed since.
  void holdAsRead(int64_t id, int64_t version) {
    heldId_ = id;
    heldVersion_ = version;
    keepImage();
  }
  void clearBuffer();

  int64_t records();
  // The records of the order's range (those of its key, for a key order),
  // counted in the key: a walk's progress.
  int64_t recordsInRange();
  // The sum of a decimal field over the records of the order's range, added
  // up by SQLite rather than read record by record; exact to the field's
  // places. Fails for a field too wide for SQLite's integers, and when the
  // sum itself would overflow them.
  Status sumInRange(int field, Decimal& total);
  // The same split by the values of up to eight integer fields
  // `by` (a direction, a posting flag): one entry for each combination the
  // range holds, in no particular order, with its sum and its count of
  // records. Added up in one pass over the key or the table (as above)
  // without sorting, exact whatever the number of records.
  struct FieldSums {
    std::vector<int64_t> values;  // of the `by` fields, in their order
    Decimal total;
    int64_t count = 0;
  };
  Status sumsInRange(int field, const std::vector<int>& by, std::vector<FieldSums>& sums);

  // ---- writing -----------------------------------------------------------------
  // Adds the buffer as a new record, which becomes the held record.
  Status add();
  // Writes the buffer over the held record, unless another thread or process
  // changed or deleted it since it was read (RecordChanged). Only the fields
  // that differ from the record as it was read (or last written) are
  // written, so that the keys of unchanged fields are left alone.
  Status put();
  // put() inside a transaction, made later (Database::QueuedWrites): the
  // held record is at once the one written, at its next version, and its
  // row is written with the table's other queued updates, many to a
  // statement, before this connection's next statement of the file layer
  // or at the commit. A record changed meanwhile (RecordChanged) or a
  // refused write then fails that statement and the commit. Outside a
  // transaction it is put().
  Status queuePut();
  // Makes the connection's queued writes now, this file's failure told
  // as its own.
  Status flushPuts();
  // Deletes the held record.
  Status erase();
  // Deletes every record, and the marks of those primed for a form.
  Status empty();
  // Bulk adding (a restore's): queueAdd() keeps a copy of the buffer, and
  // the copies are added as new records several to a statement, when
  // enough are queued and at flushAdds(); SQLite then opens the table and
  // its keys once for many records, which costs a fifth less per record.
  // A failure shows at the call that wrote the records, the buffer then
  // holding the record it stopped at; the records before it stay written,
  // for the caller's transaction to undo. No record becomes the held one.
  Status queueAdd();
  Status flushAdds();
  // Records queued and not yet written; after a failure of flushAdds() or
  // queueAdd(), the place among those it wrote of the record it stopped at.
  int queuedAdds() const { return queuedCount_; }
  int failedAdd() const { return failedAdd_; }
  // Forgets the queued records: a caller that gives up its transaction.
  void dropAdds();
  // A load of many records into the table within the caller's transaction
  // (a restore's): the keys that take repeated values are dropped until
  // endLoad() makes them again, each from every record at once, which costs
  // either engine far less than keeping it up to date record by record
  // (the unique ones stay, to refuse a repeat as it comes). Both are the
  // transaction's: a rollback brings the keys back as they were. A server
  // keeps the table from other sessions until the transaction ends.
  Status beginLoad();
  Status endLoad();
  // Deletes the record at a file position, leaving the buffer alone.
  Status eraseId(int64_t id);
  // Deletes the records at these file positions, many to a statement (the
  // positions bound as one list, as getEach() reads): a server deletes
  // thousands in a round trip. NotFound when one was not there; a delete
  // refused fails its statement, which deletes none of its records, and
  // leaves the earlier statements' deleted for the caller's transaction to
  // undo.
  Status eraseEach(const std::vector<int64_t>& ids);
  // The highest value of component `component` (0-based) of `key` among the
  // records in the key whose earlier components equal the buffer's; 0 when
  // there is none.
  Status highest(int key, int component, int64_t& value);
  // The highest number handed out under `key` (numbered on its first
  // component), and keeping a new one (Database::numberHandedOut).
  Status numberHandedOut(int key, int64_t& high);
  Status keepNumberHandedOut(int key, int64_t high);
  // Bulk writing: writes between stream() and flush() share one transaction
  // of this thread's connection instead of one each.
  Status stream();
  Status flush();

  // The mark of a record primed for a form, in the transaction open on this
  // thread's connection (Database::markPrimed).
  Status markPrimed(int64_t id);
  Status unmarkPrimed(int64_t id);
  // Removes a primed record never saved, with what was written for it, and
  // its mark (Database::removeHalfMade).
  Status removeHalfMade(int64_t id);

  // Records a failure met around the file (a transaction that would not
  // begin) as the file's last one.
  void setError(int code);

  // The key a DuplicateKey came from (-1 when not known).
  int duplicateKey() const { return duplicateKey_; }
  // The runtime's error code of the last failure and its text (%ErrorText).
  int errorCode() const { return errorCode_; }
  const std::string& errorText() const { return errorText_; }

 private:
  enum class Cursor { Unset, At, AtOrAfter, Values };
  struct Param {
    enum Source : uint8_t { Position, Low, High, Id, Limit, Linked, LinkedValues } source;
    int field;
  };

  Status ensureOpen();
  // getEach()'s statement: the records of `key` (one component) whose
  // column (keyColumn) meets `condition`, its values bound by `bind`.
  Status getListed(int key, const std::string& condition, const std::function<void(SqlStatement*)>& bind,
                   const std::function<void()>& found);
  const std::string& keyColumn(int key) const;
  bool ensureSchema();
  int manyRows() const;
  Status addQueued(const char* records, int count);
  bool rebuildKeys(bool reportDamage);
  Status fail(Status s);
  Status failSqlite(int rc);
  Status read(int direction);
  int fillBatch(int direction);
  int fillRows(int direction);
  int fillFromQuery(int direction);
  // A bound of the range that goes without saying.
  enum class Bound { None, Low, High };
  // Whether SQLite may seek by the range's terms or only test rows by them.
  enum class RangeUse { Seek, Test };
  void rangeTerms(std::vector<std::string>& terms, std::vector<Param>& params, Bound implied = Bound::None,
                  RangeUse use = RangeUse::Seek) const;
  Bound boundAtPosition(int direction) const;
  void linkTerm(std::vector<std::string>& terms, std::vector<Param>& params) const;
  std::string partnersQuery(std::vector<Param>& params) const;
  int readLinkedValues();
  void watchLink();
  // A sum over the order's range: " FROM … WHERE …" reading through the key
  // or over the table, and its parameters.
  struct RangeSum {
    std::string from;
    std::vector<Param> params;
  };
  Status rangeSum(RangeSum& range);
  // Binds the range's parameters from number `first` on.
  void bindRangeSum(SqlStatement* st, const RangeSum& range, int first = 1);
  bool summable(int field) const;
  int fillFromKeySet(int direction);
  bool readKeySet();
  long placeInKeySet(int direction);
  int compareWithPosition(size_t place, bool withId);
  void forgetKeySet();
  int runBatchQuery(const std::string& sql, const std::vector<Param>& params, int room);
  void bindParam(SqlStatement* st, int index, const Param& p, int limit);
  void take(int slot);
  void dropBatch() {
    batchCount_ = batchNext_ = 0;
    batchEnded_ = false;
  }
  void setHeldFrom(SqlStatement* st);
  // What reads ahead select: _id, _v and the fields read (selected_), and
  // reading a row of it into a record; `also` a field read besides.
  std::string batchSelect(int also = -1);
  void readBatchRecord(SqlStatement* st, void* to) const;
  void counted(int64_t before);
  void keepImage();
  SqlStatement* updateStatement(std::string& changed);
  std::string changedFields() const;
  // The queued updates of the records whose changed fields `changed` says
  // ('1' written), in the order queued.
  struct QueuedPuts {
    std::vector<char> records;
    std::vector<int64_t> ids, versions;
  };
  Status writeQueued(int* code) override;
  void dropQueued() override;
  Status writeQueuedRows(const std::string& changed, const QueuedPuts& puts, int first, int rows);
  int findDuplicateKey(const std::string& message) const;
  const std::vector<KeyPart>& orderParts() const;
  bool orderUnique() const;
  const std::string& orderCondition() const;

  const TableDesc& desc_;
  void* record_;
  std::shared_ptr<const TableSql> sql_;  // once opened
  std::function<std::string()> nameHook_;
  std::string fileName_;  // of a scratch table, as last opened
  std::string mainPath_;  // empty: the data file of the current folder
  std::shared_ptr<Database> db_;
  WriteCount* writes_ = nullptr;  // this table's, once open
  // The tables watched besides, and their counts when the read ahead was read.
  std::vector<const WriteCount*> watched_;
  std::vector<int64_t> watchedSeen_;
  void stampWatched();
  bool watchedUnchanged() const;
  bool open_ = false;

  // order and position
  int orderKey_ = -1;
  std::vector<KeyPart> fieldOrder_;
  Cursor cursor_ = Cursor::Unset;
  std::vector<char> pos_;  // key values of the position
  int64_t posId_ = 0;
  int rangeFixed_ = 0;
  bool rangeLow_ = false, rangeHigh_ = false;
  std::vector<char> low_, high_;
  Link link_;
  std::shared_ptr<const TableSql> linkSql_;          // the partner's, while linked
  std::shared_ptr<const std::string> linkedValues_;  // the partners' link values (ValueList)

  // The fields readFields() asked for, those the last query selected (none:
  // every field) and a record with every field cleared.
  std::vector<int> readFields_, selected_;
  std::vector<char> cleared_;

  // records read ahead in the order, valid while stamp_ holds
  std::vector<char> batch_;
  std::vector<int64_t> batchIds_, batchVersions_;
  std::vector<int32_t> batchPlaces_;  // in the key set, when read from it
  int batchCount_ = 0, batchNext_ = 0, batchDirection_ = 0, batchSize_ = 0;
  // The batch's query gave fewer rows than it asked for: it ran to the end
  // of the order (and of its range), and while the data is unchanged a read
  // on past its last row finds nothing, without asking again.
  bool batchEnded_ = false;
  int readAhead_ = 0;
  uint64_t readAheadNumber_ = 0;
  std::function<void(int)> readAheadHook_;
  Database::Stamp stamp_;
  bool stamped_ = false;

  // A field order SQLite can only sort: the file positions of its records in
  // order (within the range), read once and used while the file is the
  // version they were read from.
  struct KeySet {
    std::vector<int64_t> ids;
    Database::Stamp stamp;
  };
  bool orderSorts_ = false;
  std::unique_ptr<KeySet> keySet_;
  int keyBatchCount_ = 0;  // records of the last read ahead, when from the key set

  int64_t heldId_ = 0, heldVersion_ = 0;
  // The held record as the file holds it at heldVersion_: what put()
  // compares the buffer with. Not valid after hold() of another version, nor
  // once a rollback on the connection may have undone what it shows.
  std::vector<char> image_;
  bool imageValid_ = false;
  int64_t imageRollbacks_ = 0;
  int streams_ = 0;
  std::vector<int> loadDropped_;  // the keys beginLoad() dropped
  int duplicateKey_ = -1;
  int errorCode_ = 0;
  std::string errorText_;

  SqlStatement* insert_ = nullptr;
  SqlStatement* insertMany_ = nullptr;  // kManyRows() records a statement
  std::vector<char> queued_;            // records queued by queueAdd()
  int queuedCount_ = 0;
  int failedAdd_ = 0;
  SqlStatement* update_ = nullptr;
  // Updates of some fields, by which fields ('1' changed, '0' not).
  std::unordered_map<std::string, SqlStatement*> partialUpdates_;
  std::map<std::string, QueuedPuts> queuedPuts_;
  std::unordered_set<int64_t> queuedIds_;
  // Updates of many rows, by the fields written and the count of rows.
  std::map<std::pair<std::string, int>, SqlStatement*> queuedUpdates_;
  SqlStatement* delete_ = nullptr;
  SqlStatement* byId_ = nullptr;
  std::vector<SqlStatement*> byKey_;
};

// A file read for some fields alone while the object lives
// (TableFile::readFields), every field again after.
class FieldsRead {
 public:
  FieldsRead(TableFile& file, std::vector<int> fields) : file_(file) { file_.readFields(std::move(fields)); }
  ~FieldsRead() { file_.readFields({}); }
  FieldsRead(const FieldsRead&) = delete;
  FieldsRead& operator=(const FieldsRead&) = delete;

 private:
  TableFile& file_;
};

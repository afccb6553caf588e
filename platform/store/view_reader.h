#pragma once
// A view: the records of a primary table in a key order or a field order,
// each with its partners from related tables, within a range, passing a
// filter; read a row or a page at a time. Lists and reports read through it.
//
//   ViewReader view(shet.file());
//   view.order(SHE::BY_DATE)
//       .join(clients.file(), CLI::BY_NUMBER, {SHE::POTREB})
//       .range(1)                                    // ACTIONX as in the buffer
//       .filter([&] { return shet.rec.SPISANO == 0; });
//   while (view.next()) … shet.rec … clients.rec …
//
// A row fills the record buffers of the tables it names, the same buffers
// the procedure works with; a partner that does not exist leaves its buffer
// cleared. The view reads through files of its own over those buffers, so
// its walking never moves the position of the procedure's own files. A page
// read from a position reads only as many records as it returns (plus those
// the filter skips), so a list over a million records opens at once. The
// partners of the records read ahead are read with them, in their snapshot
// (a page of a view with partners takes the file's read lock once), and are
// read again with them when anything changes, as the file layer's read
// ahead is.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/store/table_file.h"

class ViewReader {
 public:
  // The primary table: its buffer and, for a scratch table, its file name.
  explicit ViewReader(const TableFile& primary);
  ~ViewReader();
  ViewReader(const ViewReader&) = delete;
  ViewReader& operator=(const ViewReader&) = delete;

  // The order: a key of the primary table, or fields each ascending or
  // descending (then file order). File order until one is given.
  ViewReader& order(int key);
  ViewReader& orderBy(std::vector<KeyPart> fields);
  // A partner: the first record of `partner` whose leading components of
  // `key` equal the fields `links` of the row's primary record (or of an
  // earlier partner, `from`).
  ViewReader& join(const TableFile& partner, int key, std::vector<int> links,
                   const TableFile* from = nullptr);
  // Only these fields of the primary's record, or of a partner's, are read
  // (a register's columns and what its filter tests); the rest of its
  // buffer stays cleared. What links the partners is read besides.
  ViewReader& fields(const TableFile& table, std::vector<int> fields);
  // Only records whose first `fixed` order components equal those of `low`
  // (the primary buffer when null, taken now) and whose next component lies
  // between that of `low` and `high` (when given).
  ViewReader& range(int fixed, const void* low = nullptr, const void* high = nullptr);
  // Only records linked to records of another table by a key of theirs
  // (TableFile::setLink).
  ViewReader& link(TableFile::Link l);
  // Only rows for which `accept` answers true; it reads the buffers.
  ViewReader& filter(std::function<bool()> accept);

  // Opens the view's files (reporting failures as a table's open does).
  Status open();

  // Before the first row again: next() gives the first, previous() the last.
  void reset();
  // The next and previous rows; false at the end (the buffers then hold the
  // last row read) or on a failure (status() says which).
  bool next();
  bool previous();
  Status status() const { return status_; }
  // The primary's records read since reset(), the filter's rejects among
  // them: how far a walk has come.
  long long passed() const { return passed_; }

  // Where the last row read stands, to read on from there later.
  TablePosition position() const;
  // The same into `p`, its room used again (TableFile::positionInto).
  void positionInto(TablePosition& p) const { primary_->positionInto(p); }
  // Reads up to `count` rows after (or, backward, before) `from`, or from
  // the start (end) when `from` is null, calling `row` with the buffers
  // filled for each; the rows read.
  int page(const TablePosition* from, int count, bool forward, const std::function<void()>& row);
  // Reads up to `count` rows on from `at` itself (the first after it when
  // its record is gone or filtered out): a page that starts at a row.
  int pageAt(const TablePosition& at, int count, const std::function<void()>& row);
  // Where the view's first (or last) row stands; none when it has no rows.
  // A view without a filter reads the primary's record alone: no partner is
  // needed to know which row ends it, and the partners' buffers stay as
  // they are.
  std::optional<TablePosition> end(bool last);

  // The primary table's file of the view, for its order and position.
  TableFile& primary() { return *primary_; }

 private:
  struct Join {
    std::unique_ptr<TableFile> file;
    int key;
    std::vector<int> links;
    int from;                 // -1 the primary, else a join before this one
    std::vector<int> fields;  // read, when not every one
    // The partners of the primary's last read ahead, one per record.
    std::vector<char> ahead;
    std::vector<int64_t> aheadIds, aheadVersions;
    // Or, when they were read by readEachPartner and no later join links
    // from them (`copied` false), each record's place among those kept
    // (-1: none found): a register's rows name the same parties over and
    // over, and a copy of the whole record a row was most of what its read
    // cost.
    bool placed = false, copied = false;
    std::vector<int> aheadPlaces;
    // A partner in a file of its own, as the last row read it: the values
    // it was found by, the record and the version of its table it was read
    // from, for the next row linked by the same values.
    std::vector<char> lastFrom, last;
    int64_t lastId = 0, lastVersion = 0;
    std::optional<Database::Stamp> lastStamp;
    WriteCount* writes = nullptr;
    // The partners readEachPartner found, by the value that links to them
    // (-1: none found), kept from one read ahead to the next while their
    // table is unchanged since `keptStamp`: a register's documents name the
    // same few thousand parties over and over, each then read once.
    std::unordered_map<int64_t, int> kept;
    std::vector<char> keptRecords;
    std::vector<int64_t> keptIds, keptVersions;
    std::optional<Database::Stamp> keptStamp;
    // A kept record holds only the fields its statement read (keptFields;
    // none: every field), these spans of the record one after another, in
    // keptSize bytes; the rest of the buffer is cleared when it is taken
    // (`cleared`, a cleared record of the partner's).
    std::vector<int> keptFields;
    std::vector<std::pair<size_t, size_t>> keptSpans;
    size_t keptSize = 0;
    std::vector<char> cleared;
    // Those read past the bytes kept, forgotten at the next read ahead (the
    // records of this one may be placed there): their values, and how many
    // were kept before them.
    std::vector<int64_t> unkept;
    size_t keptBefore = 0;
  };

  bool read(bool forward);
  int readRows(int count, bool forward, const std::function<void()>& row);
  void fillPartners();
  void findPartner(Join& j, const void* from);
  void findPartnerAgain(Join& j, const void* from);
  void readPartnersAhead(int count);
  bool readEachPartner(Join& j, int count, const std::function<const void*(int slot)>& source);
  void forgetKeptPartners(Join& j);
  void forgetUnkeptPartners(Join& j);
  bool keepLayout(Join& j);
  void takeKept(Join& j, int place, void* to) const;
  bool sameLinks(const Join& j, const void* a, const void* b) const;
  void linkValues(const Join& j, const void* from, std::string& out) const;
  bool takePartnersReadAhead();

  std::unique_ptr<TableFile> primary_;
  std::vector<int> primaryFields_;  // read, when not every one
  std::vector<Join> joins_;
  uint64_t partnersAhead_ = 0;  // the primary's read ahead they belong to
  int partnersAheadCount_ = 0;
  bool positionsOnly_ = false;  // a read ahead without its partners
  std::function<bool()> accept_;
  Status status_ = Status::Ok;
  long long passed_ = 0;
};

#pragma once
// Rows of a work file's table made from the records of another table: what
// each field of a row takes, and which records make one.
//
// On the embedded file the records are read and the rows written by one
// statement, the work file attached for it to the connection that reads
// the data: no record passes through a buffer, and a search of a year's
// documents costs what the statement does. Where that cannot be (the data
// on a server, a transaction open on either connection, a field that
// changes its kind on the way) the same rows are made by reading the
// records ahead, a test at a time, and writing them several to a
// statement. Both give the same rows in the same order.
//
// Copies from several tables go together: on the file the work file is
// attached once and every table's statement run in one transaction.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/runtime/decimal.h"
#include "platform/store/schema.h"
#include "platform/store/table_file.h"

struct RowCopy {
  // The records read: those whose first component of the key `key` lies
  // between `low` and `high`, in the key's order (then file order).
  int key = 0;
  Decimal low{}, high{};
  // A field of the row and what it takes; the fields no column names are
  // cleared.
  struct Column {
    enum class Source : uint8_t {
      Field,     // the record's field `field`: a text clipped to the row's width
      Constant,  // `constant`
      IsSet,     // 1 when the number, date or time in `field` is not 0, else 0
    };
    int into = 0;
    Source source = Source::Field;
    int field = -1;
    int64_t constant = 0;
  };
  // A test every record copied passes; on numbers, dates, times and
  // decimals.
  struct Test {
    enum class Kind : uint8_t {
      Equals,      // `field` = `value`
      Between,     // `low` <= `field` <= `high`, compared exactly
      IsSet,       // `field` is not 0
      IsNotSet,    // `field` is 0
      HasPartner,  // a record of `partner` holds `field`'s value in the
                   // first component of its key `key` and `value` in its
                   // field `partnerField` (the key's records only)
    };
    Kind kind = Kind::Equals;
    int field = 0;
    int64_t value = 0;
    Decimal low{}, high{};
    const TableDesc* partner = nullptr;
    int key = 0;
    int partnerField = 0;
  };
  std::vector<Column> columns{};
  std::vector<Test> tests{};
};

// Adds to `into` (open, a work file's table) a row made as `copy` says for
// every record of `from` (another table of this thread, open) that passes
// its tests, in the order of the copy's key. `from` is left in that order,
// without a range and reading every field. `added` is told the rows
// written. A failure may leave some of them written: the caller empties
// the table or gives up its transaction.
Status AddCopies(TableFile& into, TableFile& from, const RowCopy& copy, int64_t& added);

// A table's records (`from`, another table of this thread, open) and the
// rows they make.
struct RowCopyFrom {
  TableFile* from = nullptr;
  RowCopy copy{};
};

// Adds to `into` the rows of each of `copies` in turn, as the call above
// does for one; `done` (if any) is told each copy's rows as that copy
// ends. On the file, where every copy can go by statement, they go in one
// transaction that reads every table as it stood at one moment: all the
// rows or none. `added` is told the rows written.
Status AddCopies(TableFile& into, const std::vector<RowCopyFrom>& copies,
                 const std::function<void(int64_t rows)>& done, int64_t& added);

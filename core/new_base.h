#pragma once
// A new database: at the first start in a folder every table is created and
// filled with the defaults and samples of NewBaseRecords.

#include <functional>
#include <vector>

struct TableDesc;

// True at a first start in this folder: the database has no settings table,
// or one without any variant (a first start whose filling failed).
bool NewBaseNeeded();

enum class NewBaseOutcome {
  Filled,    // the defaults were written
  NotEmpty,  // the database holds documents or defaults already: nothing written
  Failed,    // a table could not be opened or written: nothing written, the user was told
};

// Creates every missing table and, when the database holds neither documents
// nor any of the records a new database gets, writes those records, table by
// table, in one transaction: all of them or, when one cannot be written, none.
// `step` is called after each stage of the work, 20 times when the records
// are written (two before the first table, one after each of the 17 groups of
// tables, one at the end) and never when nothing is written.
NewBaseOutcome FillNewBase(const std::function<void()>& step = {});

// Whether any of `tables` holds a record, asked in one statement on this
// thread's connection (inside its transaction, under its write lock, when
// one is open); a table that cannot be read counts as holding some, so that
// nothing is ever written over data not seen.
bool AnyHoldsRecords(const std::vector<const TableDesc*>& tables);

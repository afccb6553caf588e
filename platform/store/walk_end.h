#pragma once
// How a walk of a table (next() or previous() until it stops) ended. A read
// that fails is not the end of the order: what comes after it was never
// read, and an operation that went on with the part read would report a
// whole it does not have.

#include "platform/store/store_status.h"

class TableFile;

// True when the walk of `table` that stopped at `last` read what it asked
// for: it ran past the last record (EndOfFile), or its caller stopped it
// (Ok). Otherwise the failed read is told (ReadFailed, naming the table as
// the user knows it; a table that would not open was told so by its open)
// and false.
bool walkEnded(const TableFile& table, Status last);

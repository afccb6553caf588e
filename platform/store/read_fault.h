#pragma once
// Tests: a walk's read that fails as one meeting an I/O error does.

struct TableDesc;

// The walk reads (next, previous) of every file of `table` in the process
// fail once with SQLite's result code `code` after `after` more of them;
// later reads go on. Null clears it.
void failWalkReadForTests(const TableDesc* table, int after, int code);

#pragma once
// Writing one stock document into an exchange file (format:
// exchange_format.h), as another copy of the program loads it.

#include <functional>
#include <string>

#include "core/save_transfer.h"

// Adds to `out` the records of the document in this thread's Shet buffer:
// the summary (with `password`, when not blank, for loading to ask), the
// document, its persons, and its activity kind, own enterprise and
// counterparty when those exist, then one record per line in line order.
// `progress` hears the number of records added after each. False when a
// record could not be added (out.error() says why), could not be read (told
// as the table's, out.error() none), or holds a value that a loading copy
// would refuse (`refused` then names the record, as the user knows it);
// the file must not be written then, and nothing more is added.
bool WriteShetRecords(SaveOut& out, const std::string& password,
                      const std::function<void(int added)>& progress = {}, std::string* refused = nullptr);

// How many records WriteShetRecords adds at most for a document.
inline int ShetRecordsBound(Long lineCount) { return lineCount + 6; }

// The whole file at `path` for the document in this thread's Shet buffer:
// started beside `path`, filled, and put in its place only when complete.
// Failures are kept in the returned error (none: written; Refused: a record
// held a value a loading copy would refuse, named in its text; Unread: a
// line could not be read, told).
SaveFileError WriteShetFileAt(const std::string& path, const std::string& password);

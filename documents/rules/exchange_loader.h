#pragma once
// Loading an exchange file (format: exchange_format.h) written by another
// copy of the program: a new stock document with its lines, and every
// directory entry it names found in this database or made, so that no
// number of the sender's enters these tables.
//
// The file is the one this thread's SaveFileName names (the private copy
// that the loading window reads). It is read whole several times, each
// time from its first record, so the order of its records does not matter.

#include <cstdint>
#include <functional>
#include <string>

#include "documents/rules/exchange_format.h"

// How a file's records disagree with its summary, which the load window
// shows: a file is loaded only when they agree, so that what loads is the
// document shown, whole.
enum class ShetFileFault {
  None,
  NoSummary,       // nothing says what the file holds
  Summaries,       // more than one summary
  NoDocument,      // no document record
  Documents,       // more than one document record
  OtherDocument,   // the document's number or date is not the summary's
  NegativeNumber,  // a document number below 0
  LineCount,       // more or fewer line records than the summary says
};

// What the first reading of the file found.
struct ExchangeHeader {
  // True when the file is a genuine exchange file with a summary record;
  // false for a backup, another program's file, one written under another
  // key, a damaged or cut one, or one that cannot be read.
  bool found = false;
  exchange::SummaryRecord summary;  // the last summary record read
  int64_t records = 0;              // every record of the file
  int64_t summaries = 0, documents = 0, lines = 0;
  Long documentNumber = 0;  // of the last document record
  Date documentDate;

  // Counts the record in this thread's Save buffer.
  void take();
  ShetFileFault fault() const;
};

// Reads the file through once; shows nothing.
ExchangeHeader ScanShetFile();

// Whether `typed` opens a file whose summary asks for `header`'s password
// (blank: any text opens it). Trailing blanks do not count.
bool ShetPasswordAccepted(const ExchangeHeader& header, std::string_view typed);

struct ShetLoadOptions {
  bool changeSign = false;  // an issue becomes a receipt and the other way round
  bool keepNumber = true;   // the sender's document number, taken even when in use
};

enum class ShetLoadOutcome {
  Loaded,    // committed
  NoAccess,  // another writer held the tables longer than the wait
  Failed,    // a write failed or the file turned out bad: nothing of it stays
};

// Loads the file in one transaction over the thirteen receiving tables:
// every write or none; a file whose records disagree with its summary
// (ExchangeHeader::fault) loads nothing. `step` is called after each record read (three
// readings of the file); it may stop nothing. On Loaded, `number` (when
// given) receives the new document's record number (0 when the file held
// no document record).
ShetLoadOutcome LoadShetFile(const ShetLoadOptions& options, const std::function<void()>& step = {},
                             Long* number = nullptr);

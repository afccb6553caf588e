#pragma once
// Small tables declared for the file layer's tests: a document with keys of
// every kind, its lines, and a second view of the documents.

#include "platform/store/schema.h"

struct DocRecord {
  Long NUMBER{};
  Long YEAR{};
  Byte ACTION{};
  Long NOMER{};
  Text<20> NAME{};
  Dec<13, 2> SUM{};
  Byte CURRENT{};
  Date DATEX{};
  Dec<21, 3> BIG{};
  Real R{};
  Time TIMEX{};
  Short SHORT{};
  Long PARTY{};  // a Party record: the counterparty
  Long OWN{};    // a Party record seen through Party2: the own enterprise
};

namespace DOC {
enum Field : int { NUMBER, YEAR, ACTION, NOMER, NAME, SUM, CURRENT, DATEX, BIG, R, TIMEX, SHORT, PARTY, OWN };
enum Key : int {
  BY_NUMBER,   // NUMBER; primary, numbered
  BY_YEAR,     // YEAR, ACTION, NOMER; duplicates, NOMER numbered within the first two
  BY_NAME,     // NAME; unique
  BY_CURRENT,  // CURRENT descending; duplicates
  BY_DATE,     // DATEX, NOMER; duplicates, not optional: holds every record
  BY_SUM,      // SUM descending, NOMER; duplicates
  BY_PARTY,    // PARTY; duplicates
  BY_OWN,      // OWN; duplicates
};
}  // namespace DOC

extern const TableDesc DocTable;
extern const TableDesc Doc2Table;  // second view of DocTable

struct LineRecord {
  Long DOC{};
  Long NPP{};
  Text<20> NAME{};
  Dec<15, 3> QTY{};
};

namespace LIN {
enum Field : int { DOC, NPP, NAME, QTY };
enum Key : int { BY_DOC };  // DOC, NPP; duplicates, NPP numbered within DOC
}  // namespace LIN

extern const TableDesc LineTable;

// A scratch table in a file of its own, named at run time.
struct ScratchRecord {
  Long NUMBER{};
  Text<30> NAME{};
  Dec<21, 3> QTY{};
};

namespace SCR {
enum Field : int { NUMBER, NAME, QTY };
}

extern const TableDesc ScratchTable;

// A counterparty, seen a second time as Party2.
struct PartyRecord {
  Long NOMER{};
  Text<20> NAME{};
};

namespace PAR {
enum Field : int { NOMER, NAME };
enum Key : int { BY_NUMBER };  // NOMER; primary, numbered
}  // namespace PAR

extern const TableDesc PartyTable;
extern const TableDesc Party2Table;

// A payment of a document.
struct PayRecord {
  Long NUMBER{};
  Long DOC{};
};

namespace PAY {
enum Field : int { NUMBER, DOC };
enum Key : int { BY_NUMBER, BY_DOC };  // NUMBER primary, numbered; DOC duplicates
}  // namespace PAY

extern const TableDesc PayTable;

// An entry of a set, numbered by a byte within its set.
struct EntryRecord {
  Long SET{};
  Byte PRIORITET{};
};

namespace ENT {
enum Field : int { SET, PRIORITET };
enum Key : int { BY_SET };  // SET, PRIORITET; primary, PRIORITET numbered within SET
}  // namespace ENT

extern const TableDesc EntryTable;

#pragma once
// The document exchange file (.nkl): one stock document with its lines and
// every directory entry it names, so that another copy of the program can
// find or make those entries in its own directories, whose numbers differ.
//
// The file is a Save file (core/save_transfer.h) whose records carry the
// kinds below in Save's generic fields. Which field of which table travels
// in which generic field is said once, in the slot tables of
// exchange_format.cpp, and both the writer and the reader go through them.
// A record kind below 100 belongs to a backup and is no business of this
// format.
//
// Texts travel as their code page 1251 bytes: a field written into a
// narrower one keeps its first characters. Decimals travel as REAL and are
// fixed to their places again when read; dates and times as their numbers.
//
// Four records (document, persons, own enterprise, counterparty) carry the
// full-text flag B44. The writer always sets it and also writes the split
// copies that readers of files without it rebuild long texts from.

#include <string>

#include "core/dict/clients.h"
#include "core/dict/goods.h"
#include "core/dict/goods_classes.h"
#include "core/dict/references.h"
#include "core/dict/save.h"
#include "core/dict/stock.h"

namespace exchange {

// SAV::FILE of each record kind, in the order the writer adds them.
enum Kind : Byte {
  kSummary = 100,   // "d": what the file holds, shown before loading
  kDocument = 101,  // "e": the Shet record
  kActivity = 102,  // "f": its activity kind (Vid)
  kOwnFirm = 103,   // "g": its own enterprise (Clients, through Clients2)
  kClient = 104,    // "h": its counterparty (Clients)
  kPersons = 105,   // "i": its three persons (Liza)
  kLine = 106,      // "j": one line (Spisok) with its goods item
};

constexpr Byte kFirstKind = kSummary;

// A persons slot holds this when the document or counterparty has nobody
// there; a line's L03 holds it when a goods block follows.
constexpr Long kAbsent = -137;

// The summary: what the loading window shows, and the password.
struct SummaryRecord {
  Long NOMER{};          // document number
  Date DATEX{};          // document date
  Long CALCREC{};        // number of lines
  Date WDATE{};          // working date when the file was written
  Time WTIME{};          // time of day when it was written
  Dec<13, 2> S1{};       // document total
  Byte ACTIONX{};        // 1 issue, 2 receipt
  Text<120> OWNFIRM{};   // full name of the own enterprise
  Text<120> CLIENT{};    // full name of the counterparty
  Text<120> OSNOVA{};    // basis
  Text<120> ACTIVITY{};  // activity kind
  Text<40> PASSWORD{};   // blank: loading asks for none
};

// A person of a document or counterparty, or nobody.
struct Person {
  bool present = false;
  LizaRecord rec;
};

struct DocumentEntry {
  ShetRecord doc;
  bool fullText = true;
};

struct PersonsEntry {
  Person persons[3];  // SHE::L0, L1, L3
  bool fullText = true;
};

struct ActivityEntry {
  VidRecord vid;
};

// The own enterprise (kOwnFirm) or the counterparty (kClient), with its
// kind and its two persons (CLI::L0, L1).
struct ClientEntry {
  ClientsRecord client;
  CVidRecord kind;
  Person persons[2];
  bool fullText = true;
};

// A line and, when it names an existing goods item, that item with the
// names of its directory entries (blank, and warranty days 0, for an entry
// it does not name).
struct LineEntry {
  SpisokRecord line;
  bool hasGoods = false;
  TovarRecord goods;
  MadeRecord maker;
  TVidRecord goodsKind;
  ScladRecord attribute;
  EdinizaRecord unit;
  GarantRecord warranty;
};

// Writing: the record and its long texts cleared, then filled. False when a
// value is one that Decode would refuse (writeSlots), `refused` naming the
// first such field: such a record must not be written.
bool Encode(const SummaryRecord& e, SaveRecord& rec, SaveVariableParts& parts,
            const FieldDesc** refused = nullptr);
bool Encode(const DocumentEntry& e, SaveRecord& rec, SaveVariableParts& parts,
            const FieldDesc** refused = nullptr);
bool Encode(const PersonsEntry& e, SaveRecord& rec, SaveVariableParts& parts,
            const FieldDesc** refused = nullptr);
bool Encode(const ActivityEntry& e, SaveRecord& rec, SaveVariableParts& parts,
            const FieldDesc** refused = nullptr);
bool Encode(Kind kind, const ClientEntry& e, SaveRecord& rec, SaveVariableParts& parts,
            const FieldDesc** refused = nullptr);
bool Encode(const LineEntry& e, SaveRecord& rec, SaveVariableParts& parts,
            const FieldDesc** refused = nullptr);

// Reading a record of the kind: the entry cleared, then filled with what
// the format reads back (never the sender's record numbers). False when a
// value does not fit the field it goes to (a number beyond its digits, not
// a number at all): such a record is not taken.
bool Decode(const SaveRecord& rec, const SaveVariableParts& parts, SummaryRecord& e);
bool Decode(const SaveRecord& rec, const SaveVariableParts& parts, DocumentEntry& e);
bool Decode(const SaveRecord& rec, const SaveVariableParts& parts, PersonsEntry& e);
bool Decode(const SaveRecord& rec, const SaveVariableParts& parts, ActivityEntry& e);
bool Decode(const SaveRecord& rec, const SaveVariableParts& parts, ClientEntry& e);
bool Decode(const SaveRecord& rec, const SaveVariableParts& parts, LineEntry& e);

// False when a decimal of `record` has more digits than its field declares:
// it would be stored cut.
bool DecimalsFit(const void* record, const TableDesc& table);

}  // namespace exchange

#pragma once
// The records of a backup file (.tlv): one header, then one record per
// saved row of each carried table, in the order of CarriedTables(), the
// lines of a stock document after the document. Which field travels in
// which generic field of the Save record is said once, in the slot tables
// of backup_records.cpp, through documents/rules/save_slots.h like the
// exchange file's; both saving and restoring go through them.
//
// Four types (payment orders, cash orders, stock documents, counterparties)
// carry the layout mark B44: the writer always sets it and also fills the
// split copies from which a file without it is read.
//
// A few fields have no slot of their own in the older layout (the remark of
// a counterparty kind or warranty, some of a bank's fields, the characters
// of "Через кого" past the 40th); they travel in slots that layout leaves
// empty, so that a backup restores every field it read.

#include <string>
#include <vector>

#include "core/dict/save.h"
#include "platform/runtime/date.h"

namespace backup {

constexpr Byte kHeader = 45;
constexpr Long kHeaderMark = -137;
constexpr Byte kShet = 21;
constexpr Byte kSpisok = 22;
constexpr Byte kTovar = 25;

// A table that a backup carries, as its record type.
struct CarriedTable {
  Byte type;
  const TableDesc* table;
  bool documents = false;  // left out of a backup or restore of directories only
  bool bik = false;        // carried only with the bank directory
};

// In the order of the file.
const std::vector<CarriedTable>& CarriedTables();
// The carried table of a record type; null for a type that is not one.
const CarriedTable* CarriedType(Byte type);

// What the header of a file says.
struct HeaderInfo {
  std::string product;  // "Tallixor " and the storage kind
  Date built;
  Date worked;  // the working date when the file was saved
  Time at;      // the time of day it was saved
};

// The storage kind's text in the header: "Standart" … "???".
std::string StorageKindText(int kind);

void EncodeHeader(const HeaderInfo& h, SaveRecord& rec, SaveVariableParts& parts);
// False when the record is not a header with its mark.
bool DecodeHeader(const SaveRecord& rec, HeaderInfo& h);

// Whether a row of the type's table goes into the file for what it holds:
// a directory entry with a name, a document with a number and a date, and
// any other row holding a value beside its number and its priority (a unit
// known by its short name alone). A row holding nothing else is left out
// unless another row names it, which the caller looks for: a backup never
// drops a row that the goods or documents still refer to.
bool Written(Byte type, const void* row);

// Fills the Save record from a row of the type's table; with
// `directoriesOnly` the goods leave their stock out. False when a value of
// the row is one that Decode would refuse (a REAL beyond what the program
// takes in, a date before 1801), `refused` naming its field: such a record
// is never written, since a file holding it could not be restored.
bool Encode(Byte type, const void* row, bool directoriesOnly, SaveRecord& rec, SaveVariableParts& parts,
            const FieldDesc** refused = nullptr);

// Fills the cleared row of the type's table from the Save record. False
// when a value of it does not fit its field (save_slots::readSlots says
// which), `refused` naming the first such field; the row then holds the
// others, enough to name it (RowName). A priority of 0 becomes the
// record's number where the table orders by it.
bool Decode(Byte type, const SaveRecord& rec, const SaveVariableParts& parts, bool directoriesOnly, void* row,
            const FieldDesc** refused = nullptr);

// A row of the type's table as the user knows it, for a message: a
// document's number and date ("№ 15 от 03.05.2007"), a line's number and
// goods, an entry's name in quotes; the row's `ordinal` among the type's
// records ("запись 3") where it has none of these.
std::string RowName(Byte type, const void* row, long long ordinal);
// The title of the type's table, as its directory or list is called.
std::string TableTitle(Byte type);

}  // namespace backup

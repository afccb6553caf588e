#pragma once
// Which field of which table travels in which generic field of a Save
// record, said as a table of slots, and the one way of writing a record
// through such a table and reading it back. The exchange file
// (exchange_format.cpp) and the backup (service/backup_records.cpp) each
// declare their own tables and go through these.
//
// Texts travel as their code page 1251 bytes: a field written into a
// narrower one keeps its first characters. Numbers travel through the
// generic field's type: decimals as REAL, fixed to their places again when
// read; dates and times as their numbers; a byte written into a LONG comes
// back as that byte. A value that its field cannot hold is refused, never
// cut or left out: the caller refuses the whole file.

#include <string>
#include <vector>

#include "core/dict/save.h"

namespace save_slots {

// The record's first two long texts, seen as blank-padded text like the
// other text fields (code page 1251 bytes, so that characters are counted
// as the format counts them).
constexpr int kT1 = 1000, kT2 = 1001;
constexpr int kMemoWidth = 1000;

enum class Flow : uint8_t {
  Both,   // written, and read back into the same field
  Out,    // written only: a split copy, a number of the sender, a second copy
  Full,   // written; read only from a record with full texts, else rebuilt
  Split,  // written; read only from a record without full texts (its older layout)
};

// One field (or characters of it) of one record of an entry, and where it
// travels in the Save record. Numbers travel whole; texts as characters
// `from` … `from + count` of the field, into characters `at` … of the Save
// field (count 0: as many as both have room for).
struct Slot {
  int part;
  int field;
  int save;
  Flow flow = Flow::Both;
  int from = 0;
  int at = 0;
  int count = 0;
};

// Characters of a Save field (count 0: all of it).
struct Piece {
  int save;
  int at = 0;
  int count = 0;
};

// A long text that a record without full texts carries in pieces: each
// without its trailing blanks, joined by one blank.
struct Rebuild {
  int part;
  int field;
  std::vector<Piece> pieces;
};

struct Layout {
  std::vector<Slot> slots;
  std::vector<Rebuild> rebuilds;
};

// One record that a Save record carries (a slot's `part` indexes these).
struct Part {
  const TableDesc* table;
  void* record;
  bool included = true;  // an absent part travels as nothing
};

inline Part partOf(const TableDesc& table, const void* record, bool included = true) {
  return Part{&table, const_cast<void*>(record), included};
}

// The Save record seen through the slots: its fields by descriptor, its two
// long texts as padded code page 1251 text.
class Image {
 public:
  explicit Image(SaveRecord& rec) : rec_(rec) {}

  bool isMemo(int save) const { return save == kT1 || save == kT2; }
  // A long text as padded text, made at its first use: most records use
  // neither, and a backup makes a million records.
  std::string& memo(int save);
  const FieldDesc& field(int save) const { return SaveTable.fields[size_t(save)]; }
  SaveRecord& record() { return rec_; }

  // The characters of a text field, and how many there are.
  char* text(int save, int& width);

  // The long texts are read from `parts` (which must outlive the image)
  // as they are used.
  void loadMemos(const SaveVariableParts& parts);
  void storeMemos(SaveVariableParts& parts) const;

 private:
  SaveRecord& rec_;
  const SaveVariableParts* loaded_ = nullptr;
  std::string t1_, t2_;  // empty until used
};

// A record to be filled: the Save record and its long texts cleared.
Image startRecord(Byte kind, SaveRecord& rec, SaveVariableParts& parts);

// Fills the Save record from the parts. False when a number written is one
// that readSlots would refuse (a REAL beyond realFits, a decimal beyond its
// digits, a date before 1801), `refused` naming the first such field: a
// file is never written that its reader cannot take back.
bool writeSlots(const Layout& l, const std::vector<Part>& parts, Image& image,
                const FieldDesc** refused = nullptr);

// Fills the parts from the slots, and with `fullText` false the rebuilt
// texts. False when a value does not fit the field it goes to, `refused`
// naming the first such field: a number with more digits than the field
// has, a REAL beyond realFits, not a number at all; a whole number beyond
// the field's range (a byte above 255), a day number outside the years
// 1801 … 9999, a time past the end of the day; a text read whole that is
// longer than its field. Every other field is filled all the same.
bool readSlots(const Layout& l, const std::vector<Part>& parts, Image& image, bool fullText,
               const FieldDesc** refused = nullptr);

// readSlots over a copy of `rec` with its long texts.
bool decodeWith(const Layout& l, const std::vector<Part>& parts, const SaveRecord& rec,
                const SaveVariableParts& memos, bool fullText, const FieldDesc** refused = nullptr);

// False when the decimal field holds more digits than it declares.
bool decimalFits(const void* record, const FieldDesc& f);

}  // namespace save_slots

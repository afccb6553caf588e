#pragma once
// The transfer table Save: the records of backup (.tlv) and document-exchange
// (.nkl) files. Each record has 167 fixed fields and 12 variable parts, six
// long texts and six blobs, kept with it outside the fixed record; the file
// container stores them side by side. The file is named at run time.

#include <array>
#include <string>
#include <string_view>

#include "platform/store/schema.h"

// Generic fields that carry any one record of another table. FILE tells the
// kind of the record; which generic field carries which field of which table
// belongs to the backup and exchange formats, not to this table.
struct SaveRecord {
  Byte FILE{};
  Long LONG_01{}, LONG_02{}, LONG_03{}, LONG_04{}, LONG_05{}, LONG_06{}, LONG_07{}, LONG_08{}, LONG_09{},
      LONG_10{}, LONG_11{}, LONG_12{}, LONG_13{}, LONG_14{}, LONG_15{}, LONG_16{}, LONG_17{}, LONG_18{},
      LONG_19{}, LONG_20{}, LONG_21{}, LONG_22{}, LONG_23{}, LONG_24{}, LONG_25{}, LONG_26{}, LONG_27{},
      LONG_28{}, LONG_29{}, LONG_30{}, LONG_31{}, LONG_32{}, LONG_33{}, LONG_34{}, LONG_35{}, LONG_36{},
      LONG_37{}, LONG_38{}, LONG_39{}, LONG_40{}, LONG_41{}, LONG_42{}, LONG_43{}, LONG_44{};
  Real REAL_01{}, REAL_02{}, REAL_03{}, REAL_04{}, REAL_05{}, REAL_06{}, REAL_07{}, REAL_08{}, REAL_09{},
      REAL_10{}, REAL_11{}, REAL_12{}, REAL_13{}, REAL_14{}, REAL_15{}, REAL_16{}, REAL_17{}, REAL_18{},
      REAL_19{}, REAL_20{}, REAL_21{}, REAL_22{}, REAL_23{}, REAL_24{}, REAL_25{};
  Byte BYTE_01{}, BYTE_02{}, BYTE_03{}, BYTE_04{}, BYTE_05{}, BYTE_06{}, BYTE_07{}, BYTE_08{}, BYTE_09{},
      BYTE_10{}, BYTE_11{}, BYTE_12{}, BYTE_13{}, BYTE_14{}, BYTE_15{}, BYTE_16{}, BYTE_17{}, BYTE_18{},
      BYTE_19{}, BYTE_20{}, BYTE_21{}, BYTE_22{}, BYTE_23{}, BYTE_24{}, BYTE_25{}, BYTE_26{}, BYTE_27{},
      BYTE_28{}, BYTE_29{}, BYTE_30{}, BYTE_31{}, BYTE_32{}, BYTE_33{}, BYTE_34{}, BYTE_35{}, BYTE_36{},
      BYTE_37{}, BYTE_38{}, BYTE_39{}, BYTE_40{}, BYTE_41{}, BYTE_42{}, BYTE_43{}, BYTE_44{};
  Text<40> STRING40_01{}, STRING40_02{}, STRING40_03{}, STRING40_04{}, STRING40_05{}, STRING40_06{},
      STRING40_07{}, STRING40_08{}, STRING40_09{}, STRING40_10{}, STRING40_11{}, STRING40_12{}, STRING40_13{},
      STRING40_14{}, STRING40_15{}, STRING40_16{}, STRING40_17{}, STRING40_18{}, STRING40_19{}, STRING40_20{},
      STRING40_21{}, STRING40_22{}, STRING40_23{}, STRING40_24{}, STRING40_25{}, STRING40_26{}, STRING40_27{},
      STRING40_28{}, STRING40_29{}, STRING40_30{}, STRING40_31{}, STRING40_32{};
  Text<120> STRING120_01{}, STRING120_02{}, STRING120_03{}, STRING120_04{}, STRING120_05{}, STRING120_06{},
      STRING120_07{}, STRING120_08{}, STRING120_09{}, STRING120_10{}, STRING120_11{}, STRING120_12{},
      STRING120_13{}, STRING120_14{}, STRING120_15{}, STRING120_16{};
  Text<250> STRING250_01{}, STRING250_02{}, STRING250_03{}, STRING250_04{}, STRING250_05{};
};

namespace SAV {
enum Field : int {
  FILE,
  LONG_01,
  LONG_02,
  LONG_03,
  LONG_04,
  LONG_05,
  LONG_06,
  LONG_07,
  LONG_08,
  LONG_09,
  LONG_10,
  LONG_11,
  LONG_12,
  LONG_13,
  LONG_14,
  LONG_15,
  LONG_16,
  LONG_17,
  LONG_18,
  LONG_19,
  LONG_20,
  LONG_21,
  LONG_22,
  LONG_23,
  LONG_24,
  LONG_25,
  LONG_26,
  LONG_27,
  LONG_28,
  LONG_29,
  LONG_30,
  LONG_31,
  LONG_32,
  LONG_33,
  LONG_34,
  LONG_35,
  LONG_36,
  LONG_37,
  LONG_38,
  LONG_39,
  LONG_40,
  LONG_41,
  LONG_42,
  LONG_43,
  LONG_44,
  REAL_01,
  REAL_02,
  REAL_03,
  REAL_04,
  REAL_05,
  REAL_06,
  REAL_07,
  REAL_08,
  REAL_09,
  REAL_10,
  REAL_11,
  REAL_12,
  REAL_13,
  REAL_14,
  REAL_15,
  REAL_16,
  REAL_17,
  REAL_18,
  REAL_19,
  REAL_20,
  REAL_21,
  REAL_22,
  REAL_23,
  REAL_24,
  REAL_25,
  BYTE_01,
  BYTE_02,
  BYTE_03,
  BYTE_04,
  BYTE_05,
  BYTE_06,
  BYTE_07,
  BYTE_08,
  BYTE_09,
  BYTE_10,
  BYTE_11,
  BYTE_12,
  BYTE_13,
  BYTE_14,
  BYTE_15,
  BYTE_16,
  BYTE_17,
  BYTE_18,
  BYTE_19,
  BYTE_20,
  BYTE_21,
  BYTE_22,
  BYTE_23,
  BYTE_24,
  BYTE_25,
  BYTE_26,
  BYTE_27,
  BYTE_28,
  BYTE_29,
  BYTE_30,
  BYTE_31,
  BYTE_32,
  BYTE_33,
  BYTE_34,
  BYTE_35,
  BYTE_36,
  BYTE_37,
  BYTE_38,
  BYTE_39,
  BYTE_40,
  BYTE_41,
  BYTE_42,
  BYTE_43,
  BYTE_44,
  STRING40_01,
  STRING40_02,
  STRING40_03,
  STRING40_04,
  STRING40_05,
  STRING40_06,
  STRING40_07,
  STRING40_08,
  STRING40_09,
  STRING40_10,
  STRING40_11,
  STRING40_12,
  STRING40_13,
  STRING40_14,
  STRING40_15,
  STRING40_16,
  STRING40_17,
  STRING40_18,
  STRING40_19,
  STRING40_20,
  STRING40_21,
  STRING40_22,
  STRING40_23,
  STRING40_24,
  STRING40_25,
  STRING40_26,
  STRING40_27,
  STRING40_28,
  STRING40_29,
  STRING40_30,
  STRING40_31,
  STRING40_32,
  STRING120_01,
  STRING120_02,
  STRING120_03,
  STRING120_04,
  STRING120_05,
  STRING120_06,
  STRING120_07,
  STRING120_08,
  STRING120_09,
  STRING120_10,
  STRING120_11,
  STRING120_12,
  STRING120_13,
  STRING120_14,
  STRING120_15,
  STRING120_16,
  STRING250_01,
  STRING250_02,
  STRING250_03,
  STRING250_04,
  STRING250_05,
};
enum VariablePart : int {
  MEMO_01,
  MEMO_02,
  MEMO_03,
  MEMO_04,
  MEMO_05,
  MEMO_06,
  BLOB_01,
  BLOB_02,
  BLOB_03,
  BLOB_04,
  BLOB_05,
  BLOB_06,
};
}  // namespace SAV

// The variable parts of one Save record. Long texts are UTF-8 like every text
// of the program; blobs are any bytes. Kept apart from SaveRecord so that the
// record stays a plain struct of fixed width.
struct SaveVariableParts {
  std::string MEMO_01, MEMO_02, MEMO_03, MEMO_04, MEMO_05, MEMO_06;
  std::string BLOB_01, BLOB_02, BLOB_03, BLOB_04, BLOB_05, BLOB_06;
};

struct VariablePartDesc {
  std::string_view name;  // without the prefix: "MEMO_01"
  FieldType type;         // LongText or Blob
  int maxLength;          // characters of a long text; 0: a blob of any length
  std::string SaveVariableParts::*member;
};

// The variable parts in their order, indexed by SAV::VariablePart.
inline constexpr std::array<VariablePartDesc, 12> SaveVariableLayout{{
    {"MEMO_01", FieldType::LongText, 1000, &SaveVariableParts::MEMO_01},
    {"MEMO_02", FieldType::LongText, 1000, &SaveVariableParts::MEMO_02},
    {"MEMO_03", FieldType::LongText, 1000, &SaveVariableParts::MEMO_03},
    {"MEMO_04", FieldType::LongText, 1000, &SaveVariableParts::MEMO_04},
    {"MEMO_05", FieldType::LongText, 5000, &SaveVariableParts::MEMO_05},
    {"MEMO_06", FieldType::LongText, 5000, &SaveVariableParts::MEMO_06},
    {"BLOB_01", FieldType::Blob, 0, &SaveVariableParts::BLOB_01},
    {"BLOB_02", FieldType::Blob, 0, &SaveVariableParts::BLOB_02},
    {"BLOB_03", FieldType::Blob, 0, &SaveVariableParts::BLOB_03},
    {"BLOB_04", FieldType::Blob, 0, &SaveVariableParts::BLOB_04},
    {"BLOB_05", FieldType::Blob, 0, &SaveVariableParts::BLOB_05},
    {"BLOB_06", FieldType::Blob, 0, &SaveVariableParts::BLOB_06},
}};

extern const TableDesc SaveTable;

#pragma once
// The small directories that classify a goods item, and the countries
// offered for its country of origin. Each lists its records by a position
// (PRIORITET) that a new record takes as highest + 1.

#include "platform/store/schema.h"

// A unit of measure.
struct EdinizaRecord {
  Long NUMBER{};        // record number of the unit; auto-numbered
  Text<40> FULLNAME{};  // full name of the unit
  Text<3> NAME{};       // short name of the unit, as printed
  Long PRIORITET{};     // position in the list; auto-numbered as highest + 1
};

namespace EDI {
enum Field : int {
  NUMBER,
  FULLNAME,
  NAME,
  PRIORITET,
};
enum Key : int {
  BY_NUMBER,
  BY_NAME,
  BY_PRIORITET,
};
}  // namespace EDI

extern const TableDesc EdinizaTable;

// A warranty period.
struct GarantRecord {
  Long NUMBER{};       // record number of the warranty period; auto-numbered
  Long PRIORITET{};    // position in the list; auto-numbered as highest + 1
  Text<40> NAME{};     // name of the warranty period ("Гарантия")
  Text<120> REMARK{};  // note
  Long DAYS{};         // length of the warranty in days
  Long ZL1{};
  Long ZL2{};
  Byte ZB1{};
  Byte ZB2{};
};

namespace GAR {
enum Field : int {
  NUMBER,
  PRIORITET,
  NAME,
  REMARK,
  DAYS,
  ZL1,
  ZL2,
  ZB1,
  ZB2,
};
enum Key : int {
  BY_NUMBER,
  BY_NAME,
  BY_PRIORITET,
};
}  // namespace GAR

extern const TableDesc GarantTable;

// A manufacturer.
struct MadeRecord {
  Long NUMBER{};     // record number of the manufacturer; auto-numbered
  Text<40> NAME{};   // name of the manufacturer
  Long PRIORITET{};  // position in the list; auto-numbered as highest + 1
  Long ZL1{};
  Long ZL2{};
  Byte ZB1{};
  Byte ZB2{};
};

namespace MAD {
enum Field : int {
  NUMBER,
  NAME,
  PRIORITET,
  ZL1,
  ZL2,
  ZB1,
  ZB2,
};
enum Key : int {
  BY_NUMBER,
  BY_NAME,
  BY_PRIORITET,
};
}  // namespace MAD

extern const TableDesc MadeTable;

// A feature class of goods.
struct ScladRecord {
  Long NUMBER{};     // record number of the feature class; auto-numbered
  Text<40> NAME{};   // name of the class
  Long PRIORITET{};  // position in the list; auto-numbered as highest + 1
  Long ZL1{};
  Long ZL2{};
  Byte ZB1{};
  Byte ZB2{};
};

namespace SCL {
enum Field : int {
  NUMBER,
  NAME,
  PRIORITET,
  ZL1,
  ZL2,
  ZB1,
  ZB2,
};
enum Key : int {
  BY_NUMBER,
  BY_NAME,
  BY_PRIORITET,
};
}  // namespace SCL

extern const TableDesc ScladTable;

// A goods kind.
struct TVidRecord {
  Long NUMBER{};     // record number of the goods kind; auto-numbered
  Text<40> NAME{};   // name of the kind
  Long PRIORITET{};  // position in the list; auto-numbered as highest + 1
  Long ZL1{};
  Long ZL2{};
  Byte ZB1{};
  Byte ZB2{};
};

namespace TVI {
enum Field : int {
  NUMBER,
  NAME,
  PRIORITET,
  ZL1,
  ZL2,
  ZB1,
  ZB2,
};
enum Key : int {
  BY_NUMBER,
  BY_NAME,
  BY_PRIORITET,
};
}  // namespace TVI

extern const TableDesc TVidTable;

// A country offered as the country of origin (goods keep it as text).
struct CountryRecord {
  Long NUMBER{};     // record number of the country; auto-numbered
  Text<40> NAME{};   // name of the country
  Long PRIORITET{};  // position in the list; auto-numbered as highest + 1
  Long ZL1{};
  Long ZL2{};
  Byte ZB1{};
  Byte ZB2{};
};

namespace COU {
enum Field : int {
  NUMBER,
  NAME,
  PRIORITET,
  ZL1,
  ZL2,
  ZB1,
  ZB2,
};
enum Key : int {
  BY_NUMBER,
  BY_NAME,
  BY_PRIORITET,
};
}  // namespace COU

extern const TableDesc CountryTable;

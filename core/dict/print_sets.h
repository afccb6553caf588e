#pragma once
// Print sets and their entries.

#include "platform/store/schema.h"

// A print set: printed forms printed together for a document.
struct NaborRecord {
  Long NUMBER{};     // record number of the print set; auto-numbered
  Text<40> NAME{};   // name of the print set ("Наименование")
  Long PRIORITET{};  // position in the list; auto-numbered as highest + 1
  Byte ZB1{};        // reserve (copied by backup)
  Byte ZB2{};        // reserve (copied by backup)
  Long ZL1{};        // reserve (copied by backup)
  Long ZL2{};        // reserve (copied by backup)
};

namespace NAB {
enum Field : int {
  NUMBER,
  NAME,
  PRIORITET,
  ZB1,
  ZB2,
  ZL1,
  ZL2,
};
enum Key : int {
  BY_NUMBER,
  BY_NAME,
  BYPRIORITET,
};
}  // namespace NAB

extern const TableDesc NaborTable;

// An entry of a print set. Every field carries a column name for drivers
// that store columns by name.
struct PrintNaborRecord {
  Long NUMBER{};  // the print set: NAB::NUMBER (external name UserX)
  // position of the form within the set ("№ в наборе"); auto-numbered within the set (external name
  // Prioritet)
  Byte PRIORITET{};
  // which printed form this entry prints, as a code of the print-set procedures ("Отчет") (external
  // name ReportName)
  Byte REPORTNAME{};
  Byte KOLVO{};       // number of copies ("Кол-во экземляров") (external name Kolvo)
  Byte ZR1{};         // reserve (external name ZR1)
  Byte ZR2{};         // reserve (external name ZR2)
  Long CODEREPORT{};  // reserve (external name Zn1)
  Long ZN2{};         // reserve (external name Zn2)
};

namespace PNB {
enum Field : int {
  NUMBER,
  PRIORITET,
  REPORTNAME,
  KOLVO,
  ZR1,
  ZR2,
  CODEREPORT,
  ZN2,
};
enum Key : int {
  BYNUMBER,
};
}  // namespace PNB

extern const TableDesc PrintNaborTable;

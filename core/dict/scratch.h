#pragma once
// The two tables without keys: RTest, which the frame keeps open while it runs,
// and WorkFile, the scratch table a procedure fills for a report on another
// thread.

#include "platform/store/schema.h"

// Kept open by the frame while it runs; no form writes it.
struct RTestRecord {
  Long P1{};        // number; no form writes it
  Dec<15, 0> P2{};  // number; no form writes it
};

namespace RTE {
enum Field : int {
  P1,
  P2,
};
}  // namespace RTE

extern const TableDesc RTestTable;

// A row of a scratch table through which a procedure hands computed rows
// to a report on another thread. The columns mean what the filling
// procedure and its report agree on.
struct WorkFileRecord {
  // key of the row for the report that fills the file (a counterparty, goods item or document
  // number)
  Long NUMBER{};
  // name shown in the row: as long as a counterparty's full name, which the
  // settlements print whole
  Text<250> NAME{};
  Dec<21, 3> VKOLVO{};   // quantity column
  Dec<21, 3> PKOLVO{};   // quantity column
  Dec<21, 3> RKOLVO{};   // quantity column
  Dec<21, 3> IKOLVO{};   // quantity column
  Real VSUMMA{};         // number column
  Real RSUMMA{};         // number column
  Real PSUMMA{};         // number column
  Real ISUMMA{};         // number column
  Real RREAL{};          // number column
  Real NAZENK{};         // number column
  Real RNDS{};           // number column
  Real RNSP{};           // number column
  Real RENT{};           // number column
  Dec<13, 2> OSNAL{};    // opening balance in cash ("Касса")
  Dec<13, 2> OSBNAL{};   // opening balance through the bank ("Банк")
  Dec<13, 2> OSSCLAD{};  // opening balance by stock documents ("Склад")
  Dec<15, 2> MINUS{};    // total decrease of the period
  Dec<15, 2> PLUS{};     // total increase of the period
  Dec<13, 2> PNAL{};     // incoming in cash
  Dec<13, 2> PBNAL{};    // incoming through the bank
  Dec<13, 2> PSCLAD{};   // incoming by stock documents
  Dec<13, 2> RNAL{};     // outgoing in cash
  Dec<13, 2> RBNAL{};    // outgoing through the bank
  Dec<13, 2> RSCLAD{};   // outgoing by stock documents
  Long COUNT{};          // count of documents in the row
  Byte TYPE{};           // kind of the row
  Byte FOBOROT{};        // flag of the document-search report
  Long DATE{};           // date of the row, as a day number
  Long PAY{};            // own enterprise of the row
  Long POTREB{};         // counterparty of the row
  Long VID{};            // activity kind of the row
  Byte ACTION{};         // direction of the row (1 or 2 as in the documents)
  Long DATES{};          // period start, as a day number
  Long DATEE{};          // period end, as a day number
  Long DATEI{};          // further date, as a day number
  Dec<13, 4> P1{};
  Dec<13, 4> P2{};
  Dec<13, 4> P3{};
  Dec<13, 4> P4{};
};

namespace WOR {
enum Field : int {
  NUMBER,
  NAME,
  VKOLVO,
  PKOLVO,
  RKOLVO,
  IKOLVO,
  VSUMMA,
  RSUMMA,
  PSUMMA,
  ISUMMA,
  RREAL,
  NAZENK,
  RNDS,
  RNSP,
  RENT,
  OSNAL,
  OSBNAL,
  OSSCLAD,
  MINUS,
  PLUS,
  PNAL,
  PBNAL,
  PSCLAD,
  RNAL,
  RBNAL,
  RSCLAD,
  COUNT,
  TYPE,
  FOBOROT,
  DATE,
  PAY,
  POTREB,
  VID,
  ACTION,
  DATES,
  DATEE,
  DATEI,
  P1,
  P2,
  P3,
  P4,
};
}  // namespace WOR

extern const TableDesc WorkFileTable;

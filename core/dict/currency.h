#pragma once
// Rates of the conventional unit.

#include "platform/store/schema.h"

// A rate of the conventional unit from a date and time; one record may be
// marked current.
struct CuueRecord {
  Date DATEX{};          // date from which the rate holds
  Time TIMEX{};          // time of day of the rate; orders rates of one date
  Dec<11, 2> KURS_UE{};  // rate of the conventional unit in roubles
  Dec<5, 2> PROC_UE{};   // percent applied to the rate
  Byte CURRENTX{};       // 1 = the current rate; at most one record carries it
  Long ZL1{};
  Long ZL2{};
  Byte ZB1{};
  Byte ZB2{};
};

namespace CUU {
enum Field : int {
  DATEX,
  TIMEX,
  KURS_UE,
  PROC_UE,
  CURRENTX,
  ZL1,
  ZL2,
  ZB1,
  ZB2,
};
enum Key : int {
  BY_DATE,
  BY_ONLY_DATE,
  BY_CURRENT,
};
}  // namespace CUU

extern const TableDesc CuueTable;

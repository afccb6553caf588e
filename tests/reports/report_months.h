#pragma once
// The months the report cases print over (2007), each by its first and last
// day, so that a case's period reads from its dates.

#include "platform/runtime/date.h"

inline const Date kFeb1 = Date::fromYmd(2007, 2, 1), kFeb28 = Date::fromYmd(2007, 2, 28);
inline const Date kMar1 = Date::fromYmd(2007, 3, 1), kMar31 = Date::fromYmd(2007, 3, 31);
inline const Date kApr1 = Date::fromYmd(2007, 4, 1), kApr30 = Date::fromYmd(2007, 4, 30);
inline const Date kMay1 = Date::fromYmd(2007, 5, 1), kMay31 = Date::fromYmd(2007, 5, 31);
inline const Date kNov1 = Date::fromYmd(2007, 11, 1), kNov30 = Date::fromYmd(2007, 11, 30);

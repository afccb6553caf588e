#pragma once
// "Показатель налогового периода": the tax period indicator of a budget
// payment, built from its kind, month, quarter or half-year and year.

#include <string>

#include "platform/runtime/date.h"

// Opens on the indicator `field` holds (an order dated `date`); OK writes
// the indicator back, cut or blank-padded to `length` characters; "Нет"
// leaves the field as it was.
void AskPNS(Date date, int length, std::string& field);

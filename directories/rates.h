#pragma once
// The conventional unit ("УЕ"): goods prices may be held in it, and its
// rouble value is the rate record marked current in Cuue. Every conversion
// uses the corrected rate of that record, the rate plus its percentage.

#include <string>

#include "core/dict/currency.h"
#include "platform/runtime/decimal.h"
#include "platform/store/store_status.h"

// The status text's usual room, as the goods list and the report headers
// give it.
inline constexpr int kCursTextChars = 60;

// The rate plus the rate times the percentage / 100, exact (not rounded):
// 30.00 with -2.00 % gives 29.40.
Decimal CorrectedRate(const CuueRecord& rate);

// A price held in conventional units, in roubles at the corrected rate
// `rate`, to `places` decimals (the settings' price unit): what the goods
// card shows beside it.
Decimal PriceInRoubles(const Decimal& priceUe, const Decimal& rate, int places);
// Conventional-unit prices are kept to 0.0001, whatever the settings'
// precision.
inline constexpr int kUePlaces = 4;
// A rouble price in conventional units at the corrected rate `rate`, to
// `places` decimals; 0 where there is no rate.
Decimal PriceInUnits(const Decimal& roubles, const Decimal& rate, int places = kUePlaces);

// Puts the current rate into this thread's Cuue buffer, cleared (every
// field 0) when no record is marked current: Ok or NotFound. A read that
// fails is told, naming the table, and returned with the buffer cleared:
// an operation that converts prices stops on it, where a rate of 0 would
// zero them.
Status LoadCursUE();

// LoadCursUE, then the rate's status text cut to `maxChars` characters:
// "Курс УЕ:  30.50 руб. + 2.00 % = 31.11 руб.", or just "Курс УЕ:  30.50 руб."
// for a percentage of 0; empty when there is no current rate, its rate is 0
// or it could not be read. Callers that price goods call it first and use
// the buffer.
std::string GetCursUE(int maxChars = kCursTextChars);

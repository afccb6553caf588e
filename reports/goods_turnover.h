#pragma once
// The turnover of goods and services: the posted stock-document lines of a
// period, receipts and issues with their returns, each with its price per
// unit; listed (with the line, the goods card, the document and the
// counterparty a button away) and printed as a register. The same for one
// goods item, started from the goods list.

#include <string>

#include "platform/runtime/date.h"
#include "platform/runtime/decimal.h"
#include "platform/runtime/text.h"
#include "platform/runtime/thread.h"

// What a turnover list hands its register besides the goods item: the
// list's direction tab, its period and its returns option.
struct GoodsTurnoverChoice {
  long act = 1;  // 1 all, 2 receipts, 3 issues
  Date start = {}, end = {};
  long returns = 2;  // 2 all, 0 without returns, 1 returns only
};

// "Оборот товаров и услуг за период": no parameters.
void Browse_Move();
// Its register.
void Report_Move(const GoodsTurnoverChoice& choice);

// "Оборот товара": the goods item, and the period to open on (a blank day:
// the settings' period start, the working date).
struct ItemTurnoverListRequest {
  Long goods = 0;
  Date start = {}, end = {};
};
void Browse_TMove(const ItemTurnoverListRequest& asked);
// Its register.
struct ItemTurnoverRequest {
  Long goods = 0;
  GoodsTurnoverChoice choice = {};
};
void Report_TMove(const ItemTurnoverRequest& asked);

// The price of one unit of a line: its total over its quantity, rounded as
// the settings price (SET:SETPRICE 1 to kopecks, 2 to three places, else
// four); 0 for a line without quantity.
Decimal TurnoverPrice(const Decimal& total, const Decimal& quantity, Byte setPrice);

// Whether a line of a document of `direction` and return flag `back` passes
// a direction (1 all, 2 receipts, 3 issues) and a returns option (2 all,
// else the return flag it asks for).
bool TurnoverPasses(Byte direction, Byte back, Byte act, Byte returns);

// The pictures the settings give the price and the quantity columns of
// the list, or of the register.
const char* TurnoverPricePicture(Byte setPrice);
const char* TurnoverQuantityPicture(Byte setKolvo, bool report);

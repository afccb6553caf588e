#pragma once
// Goods sets ("Наборы товаров"): named selections of goods, each item with
// its quantity in the set; the goods list can show only one set's goods.

#include <string>

#include "platform/runtime/text.h"

// The sets, edited in place; takes its request from the thread's request
// code (6 views only).
void Browse_NamePrice();

// The card of one membership, the TovarPrice record in this thread's
// buffer (a new one primed with TPR:TOVAR set), for the thread's request.
void Form_TovarPrice();

// "Формирование наборов товаров": adds every goods item the goods list
// selects (FilterTovar over `par1`, `par2`, and the search text) to a set,
// or removes it from the set, in one transaction; flips `refresh` when it
// ran.
void Ask_PriceList(Byte& refresh, const std::string& par1, const std::string& par2,
                   const std::string& search);

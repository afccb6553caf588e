#pragma once
// "Изменить параметры всех видимых в списке товаров ?": the currency and
// stock price, VAT method, markup, discount, warranty, price category, VAT
// rate and customs declaration of every goods item the goods list selects
// (FilterTovar over `par1`, `par2`), changed in one transaction; `refresh`
// is flipped whatever came of it, so that the list shows the goods as they
// are.

#include <string>

#include "platform/runtime/text.h"

void Ask_Tovar(Byte& refresh, const std::string& par1, const std::string& par2);

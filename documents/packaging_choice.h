#pragma once
// "Укажите фасовку": the packagings of the goods item in the thread's Tovar
// buffer with the price of each, to choose one by.

#include <optional>

#include "platform/runtime/decimal.h"
#include "platform/runtime/text.h"

// `price` is the price of one base unit; each packaging shows it times its
// coefficient, to the kopeck. With request 4 in the thread's request code
// "Выбрать" leaves the chosen Packaging record (its unit in Ediniza) in the
// buffers with response 1; closing otherwise answers 2.
void Browse_Packaging(const Decimal& price);

// `quantity` of the goods item `goods` times one of its packagings: its only
// one, or the one chosen from Browse_Packaging at `price`; an empty quantity
// takes one packaging. Nothing when the list closed without a choice.
std::optional<Decimal> TimesPackaging(Long goods, const Decimal& quantity, const Decimal& price);

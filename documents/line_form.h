#pragma once
// "Строка содержания документа": the form of one line of a stock document,
// bound to a goods item or free text, recomputed at every change.

#include <functional>

#include "platform/runtime/decimal.h"
#include "platform/runtime/text.h"

// Works on the thread's Spisok buffer, with its document in the Shet
// buffer, for the request in the thread's request code (1 insert of the
// primed line, 2 change, 3 delete, 6 view) and leaves 1 completed or
// 2 cancelled in its response code. A posted line, or any line of a posted
// document, is only shown. `priceKind` prices a goods item picked here.
void Form_Spisok(Long& priceKind);

// The goods choice a line takes its goods item from: the chosen goods
// number, or 0; it may change the kind. Browse_TSelect unless another is
// set (a test's stand-in); setting none goes back to it.
using GoodsChoice = std::function<Long(Long& priceKind)>;
void SetGoodsChoice(GoodsChoice choice);
const GoodsChoice& GoodsChoiceProcedure();

#pragma once
// "Выбор товара по текущему виду цены": the goods item of one document line,
// chosen from every goods item with its free stock and its price by a price
// kind, narrowed by tab (all, in stock, a goods kind, attribute or maker
// chosen in a small list beside it, by number, by article) and a search
// text. The goods cards open from here, and the small lists of goods kinds,
// attributes and makers are edited in place.

#include "platform/runtime/text.h"

// Takes its request from the thread's request code: 4 offers "Выбрать",
// 6 only shows (no card but viewing, no editing, no choice). Reads the
// line in the Spisok buffer: a line without a goods item opens on the tab
// the window last closed on. `priceKind` (a VPR:PRIORITET) prices the rows
// and takes back the kind chosen in the window. The chosen TOV:NUMBER, with
// that item in the Tovar buffer; 0 when nothing was chosen.
Long Browse_TSelect(Long& priceKind);

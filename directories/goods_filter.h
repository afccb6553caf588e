#pragma once
// Which goods a goods list shows, carried as text to whoever works on the
// same goods elsewhere: the bulk change and the goods-set forming on the
// list's thread, the goods reports on threads of their own. Every party
// reads the strings to the character, so they are built here only.
//
// Par1 (30 characters, or 160 for the reports):
//    1-10 the list's tab (1 all, 2 overdraft, 3 a goods set, 4 marked,
//         5 reserved, 6 services), 11-20 the current item's TOV:NUMBER,
//         21-30 the goods set of tab 3; 31-150 the chosen price kind's
//         formula and 151-160 its VPR:PRIORITET.
// Par2 (24): 1-3 the kind, attribute and maker switches, 4-8, 9-13 and
//         14-18 their numbers, 19-23 "0", 24 the in-stock switch.
// Loc:Str (22), the list's own: 1-3 the switches, 4-9, 10-15 and 16-21
//         the numbers, 22 the in-stock switch.
// A number stands left-justified and blank-padded in its field, cut to it
// when longer; a switch is one digit.

#include <string>
#include <string_view>

#include "platform/runtime/text.h"

struct GoodsSelection {
  int tab = 1;
  Long item = 0;
  Long set = 0;
  std::string formula = {};
  Long priceKind = 0;
  Byte byKind = 0, byAttribute = 0, byMaker = 0;
  Long kind = 0, attribute = 0, maker = 0;
  Byte inStock = 0;
};

inline constexpr size_t kPar1Short = 30, kPar1Long = 160;

std::string BuildPar1(const GoodsSelection& s, size_t length = kPar1Short);
std::string BuildPar2(const GoodsSelection& s);
std::string BuildLocStr(const GoodsSelection& s);
// The selection the two strings carry, as their builders wrote it (the
// list's Loc:Str switches aside).
GoodsSelection ReadGoodsSelection(std::string_view par1, std::string_view par2);

// Whether the goods item in this thread's Tovar buffer is in the selection
// the strings carry (the search text is not part of it). Reads TovarPrice
// for tab 3 only.
bool FilterTovar(std::string_view par1, std::string_view par2);

// Whether the goods item in this thread's Tovar buffer belongs to the goods
// set numbered `set`; the TovarPrice buffer holds the membership found, or
// is cleared. TovarPrice must be open.
bool FilterPR(Long set);
bool FilterPR(std::string_view set);

// The goods list's own filter: the switches of Loc:Str and the search text,
// looked for regardless of case in the name, the marking and the article.
bool FCT(std::string_view locStr, std::string_view search);
// Whether FCT can turn an item away: a switch of Loc:Str on, or a search
// text.
bool FctFilters(std::string_view locStr, std::string_view search);

// Whether `search` (its blanks clipped, any case) is in the item's name or
// article (and marking, with `label`); an empty search matches everything.
bool GoodsSearchMatches(std::string_view search, bool label);

// The goods choice's and picking list's search: whether `text`, its trailing
// blanks cut (its leading ones kept), is in the item's name or article,
// regardless of the case of Latin and Cyrillic letters ("ё" too), every
// character taken as itself; an empty or blank text matches everything.
bool FilterSTovar(std::string_view text);

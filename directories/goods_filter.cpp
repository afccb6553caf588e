/*
 * Packs a goods selection into fixed-position text, reads it back and tests the goods item in the
 * Tovar buffer against it. Par1 and Par2 go with FilterTovar, Loc:Str with FCT, and their number
 * fields differ in width, so the strings are not interchangeable. A width changed in a builder
 * must be changed in each reader's offsets as well. The caller loads the item first; the goods-set
 * test also overwrites the TovarPrice buffer.
 */
#include "directories/goods_filter.h"

#include <charconv>

#include "core/tables.h"
#include "platform/runtime/codepage.h"

namespace {

std::string number(Long n, size_t width) { return utf8Padded(std::to_string(n), width); }
// One digit keeps later positions fixed, and the first digit of a nonzero value is never 0, so 12
// becomes "1" and still reads as on.
std::string flag(Byte b) { return std::to_string(int(b)).substr(0, 1); }

// Characters `from` (1-based) to `to` of `s`; shorter or empty past its end.
std::string_view part(std::string_view s, size_t from, size_t to) {
  // substr throws when it starts beyond the end, hence the check. Both bounds are inclusive: 11 to
  // 20 becomes substr(10, 10).
  if (s.size() < from) return {};
  return s.substr(from - 1, to - from + 1);
}

// A number field read as the runtime reads one: its blanks dropped, an
// empty field 0; whatever follows the figures is not looked at.
long long numberAt(std::string_view s, size_t from, size_t to) {
  std::string digits;
  for (char c : part(s, from, to))
    if (c != ' ') digits += c;
  long long n = 0;
  // On failure n keeps its 0, so an empty or non-numeric field reads as 0, while "12ab" reads as
  // 12.
  std::from_chars(digits.data(), digits.data() + digits.size(), n);
  return n;
}

// A switch is on when it holds a digit other than 0.
bool switchOn(std::string_view s, size_t at) {
  if (s.size() < at) return false;
  const char c = s[at - 1];
  return c >= '1' && c <= '9';
}

// Characters `from` to `to` (1-based) of a UTF-8 text, as the builders
// count them; shorter or empty past its end.
std::string_view charPart(std::string_view s, size_t from, size_t to) {
  return utf8Mid(s, from - 1, to - from + 1);
}

// The needle must arrive already upper-cased; only the haystack is converted here.
bool contains(std::string_view haystack, const std::string& needle) {
  return upperRu(clipBlanks(haystack)).find(needle) != std::string::npos;
}

}  // namespace

std::string BuildPar1(const GoodsSelection& s, size_t length) {
  std::string out = number(s.tab, 10) + number(s.item, 10) + number(s.set, 10);
  // The length only selects the form: anything above 30 adds 120 + 10 characters, giving 160.
  if (length > kPar1Short) out += utf8Padded(s.formula, 120) + number(s.priceKind, 10);
  return out;
}

std::string BuildPar2(const GoodsSelection& s) {
  // For kind 7 with only its switch on: "100", then "7" and three "0" fields padded to 5 each,
  // then "0", making 3 + 20 + 1 = 24. The constant 0 field keeps the last switch at position 24.
  return flag(s.byKind) + flag(s.byAttribute) + flag(s.byMaker) + number(s.kind, 5) + number(s.attribute, 5) +
         number(s.maker, 5) + number(0, 5) + flag(s.inStock);
}

std::string BuildLocStr(const GoodsSelection& s) {
  return flag(s.byKind) + flag(s.byAttribute) + flag(s.byMaker) + number(s.kind, 6) + number(s.attribute, 6) +
         number(s.maker, 6) + flag(s.inStock);
}

GoodsSelection ReadGoodsSelection(std::string_view par1, std::string_view par2) {
  GoodsSelection s;
  s.tab = int(numberAt(par1, 1, 10));
  s.item = Long(numberAt(par1, 11, 20));
  s.set = Long(numberAt(par1, 21, 30));
  s.formula = std::string(clipBlanks(charPart(par1, 31, 150)));
  // Cut by characters, because Cyrillic letters in the formula take two bytes each and push this
  // field past byte 151. A 30-character Par1 yields an empty piece, hence 0.
  const std::string_view kind = charPart(par1, 151, 160);
  s.priceKind = Long(numberAt(kind, 1, kind.size()));
  s.byKind = switchOn(par2, 1);
  s.byAttribute = switchOn(par2, 2);
  s.byMaker = switchOn(par2, 3);
  s.kind = Long(numberAt(par2, 4, 8));
  s.attribute = Long(numberAt(par2, 9, 13));
  s.maker = Long(numberAt(par2, 14, 18));
  s.inStock = switchOn(par2, 24);
  return s;
}

bool FilterTovar(std::string_view par1, std::string_view par2) {
  const TovarRecord& t = Tovar().rec;
  if (switchOn(par2, 1) && numberAt(par2, 4, 8) != t.TVID) return false;
  if (switchOn(par2, 2) && numberAt(par2, 9, 13) != t.SCLAD) return false;
  if (switchOn(par2, 3) && numberAt(par2, 14, 18) != t.MADE) return false;
  // With this switch on, tab 2 passes nothing, since it wants a negative quantity.
  if (switchOn(par2, 24) && t.KOLVO.value().sign() <= 0) return false;
  // A blank or unknown tab number rejects the item.
  switch (numberAt(par1, 1, 10)) {
    case 1: return true;
    case 2: return t.KOLVO.value().sign() < 0;
    case 3: return FilterPR(part(par1, 21, 30));
    case 4: return t.MARK != 0;
    case 5: return !t.REZERV.isZero();
    case 6: return t.USLUGA != 0;
    default: return false;
  }
}

bool FilterPR(Long set) {
  auto& memberships = TovarPrice();
  // Clearing first leaves no values of an earlier record beside the two key fields set next.
  memberships.clear();
  memberships.rec.TOVAR = Tovar().rec.NUMBER;
  memberships.rec.PRICE = set;
  if (memberships.tryFetch(TPR::BY_TPRICE) == Status::Ok) return true;
  memberships.clear();
  return false;
}

bool FilterPR(std::string_view set) { return FilterPR(Long(numberAt(set, 1, set.size()))); }

bool GoodsSearchMatches(std::string_view search, bool label) {
  const std::string wanted = upperRu(clipBlanks(search));
  if (wanted.empty()) return true;
  const TovarRecord& t = Tovar().rec;
  return contains(t.NAME.str(), wanted) || (label && contains(t.LABEL.str(), wanted)) ||
         contains(t.ARTICUL.str(), wanted);
}

bool FCT(std::string_view locStr, std::string_view search) {
  const TovarRecord& t = Tovar().rec;
  if (switchOn(locStr, 1) && numberAt(locStr, 4, 9) != t.TVID) return false;
  if (switchOn(locStr, 2) && numberAt(locStr, 10, 15) != t.SCLAD) return false;
  if (switchOn(locStr, 3) && numberAt(locStr, 16, 21) != t.MADE) return false;
  if (switchOn(locStr, 22) && t.KOLVO.value().sign() <= 0) return false;
  return GoodsSearchMatches(search, /*label=*/true);
}

bool FctFilters(std::string_view locStr, std::string_view search) {
  // These are the switch positions FCT tests; a new switch there must be added here. A switch
  // counts even when its number is 0.
  for (size_t at : {1, 2, 3, 22})
    if (switchOn(locStr, at)) return true;
  return !clipBlanks(search).empty();
}

bool FilterSTovar(std::string_view text) { return GoodsSearchMatches(text, /*label=*/false); }

#include "documents/rules/quantity_text.h"

#include <map>
#include <utility>

#include "core/tables.h"
#include "platform/runtime/picture.h"

int QuantityPlaces(Byte setKolvo) {
  switch (setKolvo) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    default: return 3;
  }
}

std::string FormatKolvo(Byte kind, const Decimal& value, const SetUpRecord& settings) {
  if (kind != 1 && kind != 2) return {};
  if (kind == 1 && value.isZero()) return "Нет";
  const int d = QuantityPlaces(settings.SETKOLVO);
  // Each picture read once per thread: a list formats two quantities a row.
  thread_local std::map<std::pair<int, int>, Picture> pictures;
  auto it = pictures.find({kind, d});
  if (it == pictures.end()) {
    std::string picture = kind == 1 ? (d == 0 ? "n-15b" : "n-15." + std::to_string(d) + "b")
                                    : (d == 0 ? "n-_15" : "n-_15`" + std::to_string(d));
    it = pictures.emplace(std::pair{int(kind), d}, Picture(picture)).first;
  }
  return it->second.shown(value);
}

std::string FormatKolvo(Byte kind, const Decimal& value) { return FormatKolvo(kind, value, SetUp().rec); }

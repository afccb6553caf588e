#include "documents/rules/quantity_text.h"

#include "core/tables.h"
#include "platform/runtime/codepage.h"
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
  const int d = QuantityPlaces(settings.SETKOLVO);
  std::string picture;
  if (kind == 1) {
    if (value.isZero()) return "Нет";
    picture = d == 0 ? "n-15b" : "n-15." + std::to_string(d) + "b";
  } else if (kind == 2) {
    picture = d == 0 ? "n-_15" : "n-_15`" + std::to_string(d);
  } else {
    return {};
  }
  return std::string(stripBlanks(Picture(picture).format(value)));
}

std::string FormatKolvo(Byte kind, const Decimal& value) {
  return FormatKolvo(kind, value, SetUp().rec);
}

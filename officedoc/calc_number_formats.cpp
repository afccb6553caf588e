// The Calc class's number formats: keys of format codes in the document's
// format table, added when asked, and applied to the current range, in the
// locale that SETLOCALE gave.

#include "officedoc/values.h"
#include "officedoc/vantodoc.h"

using namespace vantodoc;

int32_t VantoCalcClassType::GETFORMATNUM(const std::string& formatCode, uint8_t add) {
  if (!IsLive(INUMBERFORMATS)) return -2;
  Handle locale = NewLocale();
  if (!locale) return -1;
  ANY key(-1);
  const std::string code = ClipBlanks(formatCode);
  int16_t r = CallMethod(INUMBERFORMATS, "queryKey",
                         {Variant::str(code), Variant::object(locale), Variant::boolean(false)}, key);
  Release(locale);
  if (r == 0 && add && key.toInteger() == -1) {
    Handle second = NewLocale();
    if (!second) return -1;
    r = CallMethod(INUMBERFORMATS, "addNew", {Variant::str(code), Variant::object(second)}, key);
    Release(second);
  }
  if (r) return -1;
  return int32_t(key.toInteger());
}

// Keys go as 32-bit integers: the keys of a document's later locales pass 32767.
int16_t VantoCalcClassType::SETFORMAT(int32_t kind, uint8_t thousands, uint8_t red, int16_t decimals,
                                      int16_t leading) {
  if (!IsLive(INUMBERFORMATS)) return -2;
  Handle locale = NewLocale();
  if (!locale) return -1;
  ANY standard;
  int16_t r =
      CallMethod(INUMBERFORMATS, "getStandardFormat", {Variant::i2(kind), Variant::object(locale)}, standard);
  Release(locale);
  if (r) return r;
  int32_t key = int32_t(standard.toInteger());
  Handle second = NewLocale();
  if (!second) {
    r = -1;
  } else {
    ANY code;
    r = CallMethod(INUMBERFORMATS, "generateFormat",
                   {Variant::i4(key), Variant::object(second), Variant::boolean(thousands != 0),
                    Variant::boolean(red != 0), Variant::i2(decimals), Variant::i2(leading)},
                   code);
    Release(second);
    // The whole code: a code cut short is another format, or none.
    if (r == 0) key = GETFORMATNUM(code.toText(), 1);
  }
  if (key > 0 && IsLive(IRANGE)) return PutProperty(IRANGE, "NumberFormat", ANY(key), VT_I4);
  if (!IsLive(IRANGE)) return -2;
  return r;
}

int16_t VantoCalcClassType::SETFORMAT(const std::string& format) {
  if (!IsLive(INUMBERFORMATS)) return -2;
  int32_t key = 0;
  int16_t r = 0;
  ANY number(format);
  if (number.isNumeric()) {
    Handle locale = NewLocale();
    if (!locale) return -1;
    ANY standard;
    r = CallMethod(INUMBERFORMATS, "getStandardFormat",
                   {Variant::i2(int(number.toInteger())), Variant::object(locale)}, standard);
    Release(locale);
    key = int32_t(standard.toInteger());
  } else {
    key = GETFORMATNUM(format, 1);
  }
  if (key > 0 && IsLive(IRANGE)) return PutProperty(IRANGE, "NumberFormat", ANY(key), VT_I4);
  if (!IsLive(IRANGE)) return -2;
  return r;
}

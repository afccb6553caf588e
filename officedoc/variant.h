#pragma once
// A value on its way to or from the office, typed with the automation type
// words the library's methods name (VT_I2, VT_BSTR …). Objects travel as
// handles into the instance's own object table (0: none); an array is a
// list of such values. Texts are UTF-8.

#include <cstdint>
#include <string>
#include <vector>

namespace vantodoc {

using Handle = int32_t;

enum VarType : uint16_t {
  VT_EMPTY = 0,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UI1 = 17,
  VT_ARRAY = 0x2000,
};

struct Variant {
  uint16_t vt = VT_EMPTY;
  int32_t lVal = 0;             // I2 (low 16 bits), I4, BOOL (-1/0), DISPATCH (handle), UI1
  double dblVal = 0;            // R4, R8, DATE, CY
  std::string bstrVal;          // BSTR
  std::vector<Variant> parray;  // ARRAY | VARIANT

  static Variant i2(int v) {
    Variant r;
    r.vt = VT_I2;
    r.lVal = int16_t(v);
    return r;
  }
  static Variant i4(int32_t v) {
    Variant r;
    r.vt = VT_I4;
    r.lVal = v;
    return r;
  }
  static Variant r8(double v) {
    Variant r;
    r.vt = VT_R8;
    r.dblVal = v;
    return r;
  }
  static Variant boolean(bool v) {
    Variant r;
    r.vt = VT_BOOL;
    r.lVal = v ? -1 : 0;
    return r;
  }
  static Variant str(std::string s) {
    Variant r;
    r.vt = VT_BSTR;
    r.bstrVal = std::move(s);
    return r;
  }
  static Variant object(Handle h) {
    Variant r;
    r.vt = VT_DISPATCH;
    r.lVal = h;
    return r;
  }
  static Variant array(std::vector<Variant> items) {
    Variant r;
    r.vt = VT_ARRAY | VT_VARIANT;
    r.parray = std::move(items);
    return r;
  }

  bool operator==(const Variant&) const = default;
};

}  // namespace vantodoc

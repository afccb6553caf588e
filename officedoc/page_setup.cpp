// Page margins and orientation of the current page style, for Writer and
// Calc alike: the page style comes from the class's own GETPAGESTYLE.

#include "officedoc/vantodoc.h"

using namespace vantodoc;

// Lengths go as 32-bit integers: an A3 landscape side (42000) or a large
// picture's page would not fit 16 bits.
int16_t VantoOOClassType::SETPAGEMARGINS(Omit<int32_t> left, Omit<int32_t> right, Omit<int32_t> top,
                                         Omit<int32_t> bottom) {
  if (!HasDocument()) return -2;
  Handle style = GETPAGESTYLE();
  if (!style) return 0;
  if (left) PutProperty(style, "LeftMargin", ANY(*left), VT_I4);
  if (right) PutProperty(style, "RightMargin", ANY(*right), VT_I4);
  if (top) PutProperty(style, "TopMargin", ANY(*top), VT_I4);
  if (bottom) PutProperty(style, "BottomMargin", ANY(*bottom), VT_I4);
  Release(style);
  return 0;
}

int16_t VantoOOClassType::SETPAGEPROPS(Omit<uint8_t> landscape) {
  if (!HasDocument()) return -2;
  Handle style = GETPAGESTYLE();
  if (!style || !landscape) {
    Release(style);
    return 0;
  }
  ANY is;
  int16_t r = GetProperty(style, "IsLandscape", is);
  if (r == 0 && is.toInteger() != *landscape) {
    ANY width, height;
    GetProperty(style, "Width", width);
    GetProperty(style, "Height", height);
    r = PutProperty(style, "IsLandscape", ANY(int(*landscape)), VT_BOOL);
    PutProperty(style, "Width", height, VT_I4);
    PutProperty(style, "Height", width, VT_I4);
  }
  Release(style);
  return r;
}

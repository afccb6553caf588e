#pragma once
// A number or a date through a picture as a message or a caption shows it:
// the formatted value without the blanks that pad it to the picture's
// width ("n_10b", "d6.b").

#include <string>

#include "platform/runtime/date.h"
#include "platform/runtime/decimal.h"
#include "platform/runtime/picture.h"
#include "platform/runtime/codepage.h"

inline std::string pictured(const char* picture, const Decimal& value) {
  return std::string(stripBlanks(Picture(picture).format(value)));
}
inline std::string pictured(const char* picture, Date date) {
  return std::string(stripBlanks(Picture(picture).format(date)));
}

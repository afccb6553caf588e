#pragma once
// The library's value routines that need no office: colours, hexadecimal
// texts, file extensions, cell range names, number lists, and the rules by
// which a caller's value becomes an argument and a result becomes the
// caller's value.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "officedoc/any.h"
#include "officedoc/variant.h"

namespace vantodoc {

// Day numbers count from 1800-12-28, the office's dates from 1899-12-30.
constexpr int32_t kOfficeDateOffset = 36161;

// 0x00BBGGRR ⇄ 0x00RRGGBB; the highest byte is dropped.
int32_t SwapRgb(int32_t colour);
// Upper-case hexadecimal digits; with width > 0 filled with "0" to width and
// followed by "H". Never cut.
std::string DecToHex(uint32_t value, int32_t width);
// `path` with "." and the extension (lower case) unless its last three
// characters are the extension already, in any case.
std::string AddFileExtension(const std::string& path, const std::string& extension);
// "A1:C5" → {"A1", "C5"}; a name without ":" gives itself twice.
std::pair<std::string, std::string> SplitRangeName(const std::string& name);
// 1 when `number` is in the comma-separated list; "-1" holds every number,
// an empty list none.
uint8_t InNumberList(int32_t number, const std::string& list);
// The text without its trailing blanks.
std::string ClipBlanks(std::string_view s);
// The CR LF line breaks of a text for WRITEMULTILINE: mode 0 makes each a
// line feed; mode 1 joins the lines with a blank and other modes with a line
// feed, leaving out empty lines at the start. Never lengthens the text.
void JoinLines(std::string& text, uint8_t mode);
// A day number in the runtime's picture D17 (dd.mm.yyyy) and a time value
// (hundredths of a second, plus 1) in T4 (h:mm:ss), without the picture's
// padding; empty for 0 (no date, no time); '#' where the runtime shows no
// value (a date outside 1801-9999, a time past the day).
std::string FormatD17(int32_t day);
std::string FormatT4(int32_t time);
// A caller's value as an argument of the given type word.
Variant MakeArgument(const ANY& value, uint16_t type);
// A result into the caller's variable.
void StoreResult(const Variant& result, ANY& target);
// Automatic typing of a cell value: a whole number within 32 bits as VT_I4,
// another number as VT_R8, a text as VT_BSTR; a given type as the argument
// rules say, VT_R4 and VT_R8 as VT_R8.
Variant CellValue(const ANY& value, int type /* -1: automatic */);

}  // namespace vantodoc

// The Calc class's cell formats: characters, background, wrapping,
// alignment, merging, borders, column widths and row heights of the
// current range, and the frozen panes of the view.

#include "officedoc/values.h"
#include "officedoc/vantodoc.h"

using namespace vantodoc;

// With no live range, 0 is passed in its place, where the setters working on IRANGE return -2; the
// only early failure here is a missing document.
int16_t VantoCalcClassType::SETFONTSTYLE(double weight, uint8_t posture, int16_t underline, int32_t colour) {
  if (!HasDocument()) return -2;
  return SetFontStyleProps(IsLive(LPRANGE) ? LPRANGE : 0, weight, posture, underline, colour);
}

int16_t VantoCalcClassType::SETCHARFONT(const std::string& fontName, int16_t height) {
  if (!HasDocument()) return -2;
  return SetFontNameProps(IsLive(LPRANGE) ? LPRANGE : 0, fontName, height);
}

int16_t VantoCalcClassType::SETRANGEBACKCOLOUR(int32_t colour) {
  if (!IsLive(IRANGE)) return -2;
  return PutProperty(IRANGE, "CellBackColor", ANY(SwapRgb(colour)), VT_I4);
}

int16_t VantoCalcClassType::SETTEXTWRAP(uint8_t wrap) {
  if (!IsLive(IRANGE)) return -2;
  return PutProperty(IRANGE, "IsTextWrapped", ANY(int(wrap != 0)), VT_BOOL);
}

// The number goes out unchecked as a 16-bit value, so it must be one that the office's VertJustify
// property knows.
int16_t VantoCalcClassType::SETVERTALIGN(uint8_t align) {
  if (!IsLive(IRANGE)) return -2;
  return PutProperty(IRANGE, "VertJustify", ANY(int(align)), VT_I2);
}

int16_t VantoCalcClassType::SETHORIZALIGN(uint8_t align) {
  if (!IsLive(IRANGE)) return -2;
  return PutProperty(IRANGE, "HoriJustify", ANY(int(align)), VT_I2);
}

// Returns the code of the merge alone. An option that is given is applied after it whatever that
// code was, and an omitted one leaves the range's setting as it is.
int16_t VantoCalcClassType::MERGECELLS(uint8_t merge, Omit<int32_t> horizontal, Omit<int32_t> vertical,
                                       Omit<uint8_t> wrap) {
  if (!IsLive(IRANGE)) return -2;
  int16_t r = CallMethod(IRANGE, "merge", {Variant::boolean(merge != 0)});
  if (horizontal) SETHORIZALIGN(uint8_t(*horizontal));
  if (vertical) SETVERTALIGN(uint8_t(*vertical));
  if (wrap) SETTEXTWRAP(*wrap);
  return r;
}

int16_t VantoCalcClassType::SETBORDERS(int32_t sides, int32_t innerWidth, int32_t outerWidth,
                                       int32_t distance, int32_t colour) {
  if (!HasDocument()) return 0;
  if (!IsLive(IRANGE)) return -2;
  Handle border = NewTableBorder(sides, innerWidth, outerWidth, colour, distance);
  if (!border) return -1;  // nothing to write
  int16_t r = PutProperty(IRANGE, "TableBorder", Variant::object(border));
  // This method owns the border's handle, so it is released whether or not the write succeeded.
  Release(border);
  return r;
}

// Kind 1 sizes rows, any other kind columns, over the lines the current range crosses.
// GETCURRENTRANGE counts from 1 and getByIndex from 0: a range over rows 3 to 5 visits indexes 2,
// 3 and 4. The result is the code of the last line tried.
int16_t VantoCalcClassType::SetLinesSize(uint8_t kind, int32_t size, uint8_t optimal) {
  if (!IsLive(IRANGE)) return -2;
  ANY first, last;
  int16_t r = kind == 1 ? GETCURRENTRANGE(&first, nullptr, &last, nullptr)
                        : GETCURRENTRANGE(nullptr, &first, nullptr, &last);
  if (r) return r;
  Handle lines = 0;
  r = CallMethodObject(ISHEET, kind == 1 ? "getRows" : "getColumns", {}, lines);
  if (!lines) return r ? r : -1;
  for (int64_t i = first.toInteger() - 1; i <= last.toInteger() - 1; ++i) {
    Handle line = 0;
    r = CallMethodObject(lines, "getByIndex", {Variant::i4(int32_t(i))}, line);
    if (!line) continue;
    // With optimal set the office works out the measure itself and size is ignored.
    if (optimal) r = PutProperty(line, kind == 1 ? "optimalHeight" : "optimalWidth", ANY(1), VT_BOOL);
    else r = PutProperty(line, kind == 1 ? "Height" : "width", ANY(size), VT_I4);
    Release(line);
  }
  Release(lines);
  return r;
}

// An omitted width asks for the optimal one; a width of 0 counts as given and is written as it
// stands.
int16_t VantoCalcClassType::SETCOLUMNWIDTH(Omit<int32_t> width) {
  if (!IsLive(IRANGE)) return -2;
  return width ? SetLinesSize(2, *width, 0) : SetLinesSize(2, 0, 1);
}

int16_t VantoCalcClassType::SETROWHEIGHT(Omit<int32_t> height) {
  if (!IsLive(IRANGE)) return -2;
  return height ? SetLinesSize(1, *height, 0) : SetLinesSize(1, 0, 1);
}

// FREEZEPANES(1, 0) sends 0 and then 1, which holds the first row still and no column.
int16_t VantoCalcClassType::FREEZEPANES(int32_t rowCount, int32_t columnCount) {
  if (!IsLive(ISHEET) || !IsLive(ISHEETVIEW)) return -2;
  // Counts, not positions: column count first, as the view takes them.
  return CallMethod(ISHEETVIEW, "freezeAtPosition", {Variant::i4(columnCount), Variant::i4(rowCount)});
}

// UNO structs made by type name, property arrays from the parameter queue,
// and the row of cells (VTVECTOR) that the Calc class sends in one call.

#include "officedoc/dispatcher.h"
#include "officedoc/values.h"
#include "officedoc/vantodoc.h"

using namespace vantodoc;

// Struct builders get an empty struct from NewStruct, fill it through PutProperty and return its
// handle, or 0 when none could be made; whoever receives the handle releases it, as NewTableBorder
// does with its lines. BuildPropertyArray turns a queue of parameters into an array of such
// structs. The row of cells is state shared through CC: AddCell appends to it unless given another
// queue, and it grows until FreeVector empties it, which SplitToVector does before filling it.
void VantoOOClassType::ClearParams(uint8_t destroy) {
  if (PQ) PQ->clear();
  if (destroy) PQ.reset();
}

VantoOOClassType::Handle VantoOOClassType::NewStruct(std::string_view type) {
  if (!CC || !CC->dispatcher || !ISERVICEMANAGER) return 0;
  Handle h = 0;
  if (CheckResult(CC->dispatcher->makeStruct(type, h), "Invoke (Bridge_GetStruct)")) return 0;
  return h;
}

// The handles in the array are also appended to made, so that the caller can release them once the
// array has been used.
VantoOOClassType::Variant VantoOOClassType::BuildPropertyArray(const ParamQueue& queue,
                                                               std::vector<Handle>& made) {
  std::vector<Variant> items;
  items.reserve(queue.size());
  for (const ParamEntry& e : queue) {
    Handle h = NewPropertyValue(ClipBlanks(e.PARM), e.VAL, e.DATATYPE);
    if (h) made.push_back(h);
    // A struct that could not be made leaves an empty Variant, so the array keeps the queue's
    // length and order.
    items.push_back(h ? Variant::object(h) : Variant());
  }
  return Variant::array(std::move(items));
}

VantoOOClassType::Handle VantoOOClassType::NewPropertyValue(const std::string& name, const ANY& value,
                                                            uint16_t type) {
  Handle h = NewStruct("com.sun.star.beans.PropertyValue");
  if (!h) return 0;
  PutProperty(h, "Name", ANY(name), VT_BSTR);
  PutProperty(h, "Value", value, type);
  return h;
}

VantoOOClassType::Handle VantoOOClassType::NewNamedValue() {
  return NewStruct("com.sun.star.beans.NamedValue");
}

VantoOOClassType::Handle VantoOOClassType::NewLocale() {
  Handle h = NewStruct("com.sun.star.lang.Locale");
  if (!h) return 0;
  if (!ClipBlanks(SLOCALE.LANGUAGE).empty()) PutProperty(h, "Language", ANY(SLOCALE.LANGUAGE), VT_BSTR);
  if (!ClipBlanks(SLOCALE.COUNTRY).empty()) PutProperty(h, "Country", ANY(SLOCALE.COUNTRY), VT_BSTR);
  return h;
}

// Sides as 32-bit integers: a picture wider than 327.67 mm keeps its size.
VantoOOClassType::Handle VantoOOClassType::NewSize(int32_t width, int32_t height) {
  Handle h = NewStruct("com.sun.star.awt.Size");
  if (!h) return 0;
  if (width) PutProperty(h, "Width", ANY(width), VT_I4);
  if (height) PutProperty(h, "Height", ANY(height), VT_I4);
  return h;
}

VantoOOClassType::Handle VantoOOClassType::NewBorderLine(int32_t colour, int32_t inner, int32_t outer,
                                                         int32_t distance) {
  Handle h = NewStruct("com.sun.star.table.BorderLine");
  if (!h) return 0;
  // A colour of -1 means none was given, and Color stays as the new struct has it.
  if (colour != -1) PutProperty(h, "Color", ANY(SwapRgb(colour)), VT_I4);
  // Widths and distance go as 16-bit integers, unlike the sides in NewSize, so they must not
  // exceed 32767.
  PutProperty(h, "InnerLineWidth", ANY(inner), VT_I2);
  PutProperty(h, "OuterLineWidth", ANY(outer), VT_I2);
  PutProperty(h, "LineDistance", ANY(distance), VT_I2);
  return h;
}

VantoOOClassType::Handle VantoOOClassType::NewTableBorder(int32_t sides, int32_t inner, int32_t outer,
                                                          int32_t colour, int32_t distance) {
  if (!HasDocument()) return 0;
  Handle h = NewStruct("com.sun.star.table.TableBorder");
  if (!h) return 0;
  static const char* const names[] = {"Left", "Right", "Top", "Bottom", "Horizontal", "Vertical"};
  for (int i = 0; i < 6; ++i) {
    // Bit i of sides selects names[i]: sides = 5 has bits 0 and 2 set, so only LeftLine and
    // TopLine are filled and marked valid.
    if (!(sides & (1 << i))) continue;
    Handle line = NewBorderLine(colour, inner, outer, distance);
    if (line) PutProperty(h, std::string(names[i]) + "Line", Variant::object(line));
    PutProperty(h, std::string("Is") + names[i] + "LineValid", ANY(1), VT_BOOL);
    Release(line);
  }
  return h;
}

// Returns the queue's new length, or 0 when there is no queue to append to. An omitted type
// reaches CellValue as -1.
int32_t VantoOOClassType::AddCell(const ANY& value, Omit<uint16_t> type, std::vector<Variant>* queue) {
  if (!queue) queue = CC ? &CC->VTVECTOR : nullptr;
  if (!queue) return 0;
  queue->push_back(CellValue(value, type ? int(*type) : -1));
  return int32_t(queue->size());
}

int32_t VantoOOClassType::SplitToVector(const std::string& text, const std::string& delimiter,
                                        uint8_t asText) {
  FreeVector();
  if (!CC) return 0;
  std::string t = ClipBlanks(text);
  // Only the delimiter's first character counts; with an empty delimiter the whole text becomes
  // one cell.
  char d = delimiter.empty() ? '\0' : delimiter[0];
  size_t start = 0;
  while (true) {
    size_t next = d ? t.find(d, start) : std::string::npos;
    // Empty pieces are kept so that columns stay aligned: "a;;b" split at ";" gives "a", "" and
    // "b", and empty text gives one empty cell.
    std::string piece = t.substr(start, next == std::string::npos ? std::string::npos : next - start);
    if (asText) AddCell(ANY(piece), uint16_t(VT_BSTR));
    else AddCell(ANY(piece));
    if (next == std::string::npos) break;
    start = next + 1;
  }
  return int32_t(CC->VTVECTOR.size());
}

void VantoOOClassType::FreeVector() {
  if (CC) CC->VTVECTOR.clear();
}

// The Calc class's current range: a cell, a rectangle, whole rows or
// columns, or the used area, chosen here and formatted and written by the
// other Calc methods.

#include "officedoc/values.h"
#include "officedoc/vantodoc.h"

using namespace vantodoc;

// IRANGE and LPRANGE hold the same handle, so it is released once and both are zeroed together.
void VantoCalcClassType::ReleaseRange() {
  if (IRANGE) Release(IRANGE);
  IRANGE = LPRANGE = 0;
}

// Takes over range in every case: it is released on failure and becomes the current range on
// success, so callers must not release it afterwards. A range of 0, from a caller's failed lookup,
// gives -1 and leaves the previous range current.
int16_t VantoCalcClassType::SetCurrentRange(Handle range, uint8_t select) {
  if (!IsLive(ISHEET) || !range) {
    Release(range);
    return -1;
  }
  ReleaseRange();
  IRANGE = LPRANGE = range;
  if (select && IsLive(ISHEETVIEW)) CallMethod(ISHEETVIEW, "select", {Variant::object(range)});
  return 0;
}

int16_t VantoCalcClassType::SETCELL(int32_t row, int32_t column, uint8_t select) {
  if (!IsLive(ISHEET)) return -2;
  Handle cell = 0;
  // The sheet counts from 0 and takes the column first: row 3, column 2 goes out as (1, 2).
  CallMethodObject(ISHEET, "getCellByPosition", {Variant::i4(column - 1), Variant::i4(row - 1)}, cell);
  return SetCurrentRange(cell, select);
}

int16_t VantoCalcClassType::SETRANGE(int32_t row1, int32_t column1, int32_t row2, int32_t column2,
                                     uint8_t select) {
  if (!IsLive(ISHEET)) return -2;
  Handle range = 0;
  CallMethodObject(
      ISHEET, "getCellRangeByPosition",
      {Variant::i4(column1 - 1), Variant::i4(row1 - 1), Variant::i4(column2 - 1), Variant::i4(row2 - 1)},
      range);
  return SetCurrentRange(range, select);
}

int16_t VantoCalcClassType::SETRANGE(const std::string& name, uint8_t select) {
  if (!IsLive(ISHEET)) return -2;
  Handle range = 0;
  CallMethodObject(ISHEET, "getCellRangeByName", {Variant::str(ClipBlanks(name))}, range);
  return SetCurrentRange(range, select);
}

// Kind 1 picks from the rows, any other kind from the columns. A numeric text is a position
// counted from 1, so "3" fetches index 2; other text, such as "C", is looked up by name.
int16_t VantoCalcClassType::SelectLine(uint8_t kind, uint8_t select, const std::string& line) {
  if (!IsLive(ISHEET)) return -2;
  Handle lines = 0;
  int16_t r = CallMethodObject(ISHEET, kind == 1 ? "getRows" : "getColumns", {}, lines);
  if (!lines) return r ? r : -1;
  Handle found = 0;
  ANY number(line);
  if (number.isNumeric())
    CallMethodObject(lines, "getByIndex", {Variant::i4(int32_t(number.toInteger() - 1))}, found);
  else CallMethodObject(lines, "getByName", {Variant::str(ClipBlanks(line))}, found);
  r = SetCurrentRange(found, select);
  Release(lines);
  return r;
}

int16_t VantoCalcClassType::SETROW(int32_t row, uint8_t select) {
  if (!IsLive(ISHEET)) return -2;
  return SelectLine(1, select, std::to_string(row));
}

int16_t VantoCalcClassType::SETCOLUMN(const std::string& column, uint8_t select) {
  if (!IsLive(ISHEET)) return -2;
  return SelectLine(2, select, column);
}

// Makes one range of a run of rows or columns: it reads both bounds, gathers the lines' addresses
// in a collection and takes its first block. Here select comes before kind, the reverse of
// SelectLine.
int16_t VantoCalcClassType::SelectLineRange(uint8_t select, uint8_t kind, const std::string& span) {
  if (!IsLive(ISHEET)) return -2;
  Handle lines = 0;
  int16_t r = CallMethodObject(ISHEET, kind == 1 ? "getRows" : "getColumns", {}, lines);
  if (!lines) return r ? r : -1;
  // The parts are kept whole: a part cut short names another row or column.
  auto [first, last] = SplitRangeName(span);
  int64_t from = 0, to = 0;
  const bool singleDigit = span.size() == 1 && span[0] >= '1' && span[0] <= '9';
  if (kind == 2 && !singleDigit) {
    // Letters or numbers: the suite reads each part as a column.
    ANY bound;
    // Each part becomes the current range for a moment so that GETCURRENTRANGE can turn it into a
    // number, "B" giving 2. Select is 0 to keep the view still, but once the first part is found
    // the earlier range is gone, even if the second part fails.
    r = SETCOLUMN(first, 0);
    if (r == 0) r = GETCURRENTRANGE(nullptr, &bound, nullptr, nullptr);
    from = bound.toInteger();
    if (r == 0) r = SETCOLUMN(last, 0);
    if (r == 0) r = GETCURRENTRANGE(nullptr, nullptr, nullptr, &bound);
    to = bound.toInteger();
    // A part that names no column must not take the bounds of the range
    // that was current before.
    if (r) {
      Release(lines);
      return r;
    }
  } else {
    from = ANY(first).toInteger();
    to = ANY(last).toInteger();
  }
  Handle ranges = 0;
  r = CallMethodObject(IDOCUMENT, "createInstance", {Variant::str("com.sun.star.sheet.SheetCellRanges")},
                       ranges);
  if (!ranges) {
    Release(lines);
    return r ? r : -1;
  }
  // Both bounds are included. If from is above to, no address is added, no block is found and
  // SetCurrentRange returns -1.
  for (int64_t i = from; i <= to; ++i) {
    Handle line = 0, address = 0;
    CallMethodObject(lines, "getByIndex", {Variant::i4(int32_t(i - 1))}, line);
    if (!line) continue;
    CallMethodObject(line, "getRangeAddress", {}, address);
    // True lets the collection join adjoining ranges, so rows 2, 3 and 4 end as one block and
    // index 0 below is the whole run.
    if (address) CallMethod(ranges, "addRangeAddress", {Variant::object(address), Variant::boolean(true)});
    Release(address);
    Release(line);
  }
  Handle block = 0;
  CallMethodObject(ranges, "getByIndex", {Variant::i4(0)}, block);
  r = SetCurrentRange(block, select);
  Release(ranges);
  Release(lines);
  return r;
}

int16_t VantoCalcClassType::SETROWS(const std::string& span, uint8_t select) {
  return SelectLineRange(select, 1, span);
}

int16_t VantoCalcClassType::SETCOLUMNS(const std::string& span, uint8_t select) {
  return SelectLineRange(select, 2, span);
}

int16_t VantoCalcClassType::SETUSEDRANGE(uint8_t select) {
  if (!IsLive(ISHEET)) return -2;
  Handle cursor = 0;
  if (CallMethodObject(ISHEET, "createCursor", {}, cursor) || !cursor) {
    Release(cursor);
    return -1;
  }
  CallMethod(cursor, "gotoStartOfUsedArea", {Variant::boolean(select)});
  CallMethod(cursor, "gotoEndOfUsedArea", {Variant::boolean(select)});
  // The cursor is itself a cell range, so it becomes the current range directly and is not
  // released here.
  return SetCurrentRange(cursor, select);
}

// A null target is skipped. The address counts from 0, so one is added: a range set over rows 2 to
// 5 holds 1 and 4 and reads back as 2 and 5. If no address is had, no target is written.
int16_t VantoCalcClassType::GETCURRENTRANGE(ANY* startRow, ANY* startColumn, ANY* endRow, ANY* endColumn) {
  if (!IsLive(IRANGE)) return -2;
  Handle address = 0;
  int16_t r = CallMethodObject(IRANGE, "getRangeAddress", {}, address);
  if (!address) return r ? r : -1;
  const std::pair<ANY*, const char*> bounds[] = {
      {startRow, "StartRow"}, {startColumn, "StartColumn"}, {endRow, "EndRow"}, {endColumn, "EndColumn"}};
  for (auto [target, name] : bounds) {
    if (!target) continue;
    ANY value;
    GetProperty(address, name, value);
    *target = ANY(value.toInteger() + 1);
  }
  Release(address);
  return r;
}

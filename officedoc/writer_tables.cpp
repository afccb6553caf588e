// The Writer class's text tables: made at the end of the text or chosen by
// name or number, cells and cell ranges by name, rows, merged cells, a whole
// queue of records in one call, the character style and font of a cell
// range, and the table's borders.

#include <thread>

#include "officedoc/values.h"
#include "officedoc/vantodoc.h"

using namespace vantodoc;

namespace {

// Only the bytes a to z change, whatever the locale, so the bytes of a multi-byte UTF-8 character
// pass through untouched: "b12" becomes "B12".
std::string upperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

}  // namespace

// Makes the table in two steps, as the office wants it: created and given its size first, inserted
// into the text afterwards. The new table becomes ITEXTTABLE, which the other table methods work
// on. A blank name leaves the one the office assigned.
int16_t VantoWriterClassType::CREATETABLE(int32_t rows, int32_t columns, const std::string& name) {
  if (!HasDocument()) return -2;
  Handle table = 0;
  int16_t r =
      CallMethodObject(IDOCUMENT, "createInstance", {Variant::str("com.sun.star.text.TextTable")}, table);
  if (!table) return r;
  // The former table is let go only once a new one exists, so a failed createInstance leaves the
  // earlier choice in place.
  Release(ITEXTTABLE);
  ITEXTTABLE = table;
  CallMethod(ITEXTTABLE, "initialize", {Variant::i4(rows), Variant::i4(columns)});
  r = IsLive(ITEXT) ? InsertTextContent(ITEXT, ITEXTTABLE) : -2;
  if (!ClipBlanks(name).empty()) r = CallMethod(ITEXTTABLE, "setName", {Variant::str(name)});
  return r;
}

// A text that reads as a number counts tables from 1, while getByIndex counts from 0: "3" asks for
// index 2. A table whose name is itself a number is therefore reached by its position, not by that
// name.
int16_t VantoWriterClassType::SELECTTABLE(const std::string& nameOrNumber) {
  if (!HasDocument()) return -2;
  Handle tables = 0, table = 0;
  CallMethodObject(IDOCUMENT, "getTextTables", {}, tables);
  if (!tables) return -1;
  auto [numeric, number] = ANY::parse(nameOrNumber);
  int16_t r = numeric ? CallMethodObject(tables, "getByIndex", {Variant::i4(int32_t(number) - 1)}, table)
                      : CallMethodObject(tables, "getByName", {Variant::str(nameOrNumber)}, table);
  Release(tables);
  // Nothing found: ITEXTTABLE still holds the table chosen before.
  if (!table) return -1;
  Release(ITEXTTABLE);
  ITEXTTABLE = table;
  return r;
}

int16_t VantoWriterClassType::GETTABLENAME(std::string& name) {
  if (!IsLive(ITEXTTABLE)) return -2;
  ANY answer;
  int16_t r = CallMethod(ITEXTTABLE, "getName", {}, answer);
  if (r == 0) name = answer.toText();
  return r;
}

// The cell names are taken whole: a name cut short (AAA10000 to AAA100)
// would address another cell.
int16_t VantoWriterClassType::SETTABLERANGE(const std::string& range) {
  if (!IsLive(ITEXTTABLE)) return -2;
  size_t colon = range.find(':');
  if (colon == std::string::npos) return -1;
  // "a1:c3" is split at the colon into "A1" and "C3"; blanks around either name are dropped.
  std::string first = ClipBlanks(upperAscii(range.substr(0, colon)));
  std::string last = ClipBlanks(upperAscii(range.substr(colon + 1)));
  Handle cursor = 0;
  int16_t r = CallMethodObject(ITEXTTABLE, "createCursorByCellName", {Variant::str(first)}, cursor);
  // An unknown first cell ends here, before the old cursor is released, so the previous range
  // stays usable.
  if (!cursor) return r ? r : -1;
  ReleaseTableCursor();
  ITEXTTABLECURSOR = cursor;
  // The true makes the cursor extend from the first cell to the last instead of jumping there;
  // without it the range would be the last cell alone.
  return CallMethod(ITEXTTABLECURSOR, "gotoCellByName", {Variant::str(last), Variant::boolean(true)});
}

// The name is read from the cell itself instead of being computed from row and column. On failure
// the caller's string stays as it was.
int16_t VantoWriterClassType::RANGEINDEXTONAME(std::string& name, int32_t row, int32_t column) {
  if (!IsLive(ITEXTTABLE)) return -2;
  Handle cell = GetTableCell(row, column);
  if (cell <= 0) return -1;
  ANY cellName;
  int16_t r = GetProperty(cell, "CellName", cellName);
  if (r == 0) name = cellName.toText();
  Release(cell);
  return r;
}

// Joins the names of two corner cells with a colon, the form SETTABLERANGE takes. The first cell
// is released before the second is fetched, so an early return leaves no handle held.
int16_t VantoWriterClassType::RANGEINDEXTONAME(std::string& name, int32_t row1, int32_t column1, int32_t row2,
                                               int32_t column2) {
  if (!IsLive(ITEXTTABLE)) return -2;
  ANY first, last;
  Handle cell = GetTableCell(row1, column1);
  if (cell <= 0) return -1;
  GetProperty(cell, "CellName", first);
  Release(cell);
  cell = GetTableCell(row2, column2);
  if (cell <= 0) return -1;
  int16_t r = GetProperty(cell, "CellName", last);
  Release(cell);
  name = ClipBlanks(first.toText()) + ":" + ClipBlanks(last.toText());
  return r;
}

// A failed call's code comes back in place of the count, which is why WRITEQUEUE tests for a value
// below zero before using it.
int32_t VantoWriterClassType::GETTABLEROWSCOUNT() {
  if (!IsLive(ITEXTTABLE)) return -2;
  Handle rows = 0;
  if (int16_t r = CallMethodObject(ITEXTTABLE, "getRows", {}, rows)) return r;
  if (!rows) return 0;
  ANY count;
  int16_t r = CallMethod(rows, "getCount", {}, count);
  Release(rows);
  if (r) return r;
  return int32_t(count.toInteger());
}

// The position counts from 0 and the new rows go before the row it names. Left out, it is the row
// count: in a table of 5 rows, index 5 lies behind the last row, so the rows are appended.
int16_t VantoWriterClassType::INSERTTABLEROWS(int32_t count, Omit<int32_t> position) {
  if (!IsLive(ITEXTTABLE)) return -2;
  Handle rows = 0;
  if (int16_t r = CallMethodObject(ITEXTTABLE, "getRows", {}, rows)) return r;
  if (!rows) return 0;
  int32_t index = position ? *position : GETTABLEROWSCOUNT();
  int16_t r = CallMethod(rows, "insertByIndex", {Variant::i4(index), Variant::i4(count)});
  Release(rows);
  return r;
}

// The range stays in ITEXTTABLECURSOR afterwards, replacing one set earlier. Nothing is merged
// unless SETTABLERANGE answered 0.
int16_t VantoWriterClassType::MERGETABLECELLS(const std::string& range) {
  if (!IsLive(ITEXTTABLE)) return -2;
  if (int16_t r = SETTABLERANGE(range)) return r;
  return CallMethod(ITEXTTABLECURSOR, "mergeRange");
}

// Each record is a row; its fields in order are the candidate columns. Raw
// columns go as they are, date and time columns as the runtime shows them
// (D17, T4; empty for no date or time). After each record the thread lets
// the others run, as the runtime did with its pending events.
int16_t VantoWriterClassType::WRITEQUEUE(uint8_t newTable, const QUEUE& records,
                                         const std::string& rawColumns, const std::string& columns,
                                         const std::string& dateColumns, const std::string& timeColumns) {
  if (!HasDocument()) return -2;
  // Must come before record(0) is read below; an empty queue also makes no table.
  if (records.empty()) return 0;
  const bool everyField = ClipBlanks(columns).empty();
  auto selected = [&](int32_t field) { return everyField || InNumberList(field, columns); };
  // The first record alone decides the width of a new table. With fields 1 and 3 selected out of
  // 4, this gives 2 columns.
  int32_t outputColumns = 0;
  for (size_t f = 1; f <= records.record(0).size(); ++f) outputColumns += selected(int32_t(f));

  const int32_t count = int32_t(records.records());
  int32_t base = 0;
  if (newTable) {
    if (int16_t r = CREATETABLE(count, outputColumns)) return r;
  } else {
    // Read before the rows are inserted, since afterwards the count would include them. With 3
    // rows present, base is 3 and the first record goes to row 4.
    base = GETTABLEROWSCOUNT();
    if (base < 0) return int16_t(base);
    if (int16_t r = INSERTTABLEROWS(count)) return r;
  }

  int16_t r = 0;
  for (int32_t i = 0; i < count; ++i) {
    const QUEUE::Record& record = records.record(size_t(i));
    int32_t column = 0;
    for (size_t f = 1; f <= record.size(); ++f) {
      const int32_t field = int32_t(f);
      if (!selected(field)) continue;
      // Counts written fields only, so skipped ones leave no gap: with fields 1 and 3 selected,
      // field 3 lands in column 2.
      ++column;
      const ANY& value = record[f - 1];
      ANY cell = value;
      // The order of the tests settles a field named in several lists: raw wins over time, and
      // time over date. The empty branch keeps the value as copied.
      if (InNumberList(field, rawColumns)) {
      } else if (InNumberList(field, timeColumns)) {
        cell = ANY(FormatT4(int32_t(value.toInteger())));
      } else if (InNumberList(field, dateColumns)) {
        cell = ANY(FormatD17(int32_t(value.toInteger())));
      }
      r = WRITETABLE(i + 1 + base, column, cell, 0, 0);
    }
    std::this_thread::yield();
  }
  return r;
}

// Works on the range last set by SETTABLERANGE or MERGETABLECELLS; without a live table cursor it
// answers -2.
int16_t VantoWriterClassType::SETCELLFONTSTYLE(double weight, uint8_t posture, int16_t underline,
                                               int32_t colour) {
  if (!IsLive(ITEXTTABLECURSOR)) return -2;
  return SetFontStyleProps(ITEXTTABLECURSOR, weight, posture, underline, colour);
}

int16_t VantoWriterClassType::SETCELLFONT(const std::string& fontName, int16_t height) {
  if (!IsLive(ITEXTTABLECURSOR)) return -2;
  return SetFontNameProps(ITEXTTABLECURSOR, fontName, height);
}

int16_t VantoWriterClassType::SETBORDERS(int32_t sides, int32_t innerWidth, int32_t outerWidth,
                                         int32_t distance, int32_t colour) {
  if (!HasDocument()) return 0;
  if (!IsLive(ITEXTTABLE)) return -2;
  // NewTableBorder takes the colour before the distance, the reverse of this method's own
  // parameters. Both are int32_t, so the compiler would not notice a swap.
  Handle border = NewTableBorder(sides, innerWidth, outerWidth, colour, distance);
  if (!border) return -1;
  int16_t r = PutProperty(ITEXTTABLE, "TableBorder", Variant::object(border));
  Release(border);
  return r;
}

// The Calc class's cell values: one cell at a time, one row in one call
// from a delimited text or the row buffer, a block of rows in one call each
// way, and a queue of records one row per record.

#include <algorithm>
#include <cmath>
#include <thread>

#include "officedoc/values.h"
#include "officedoc/vantodoc.h"

using namespace vantodoc;

namespace {

// A time value (hundredths of a second) as a fraction of a day, in double
// precision, so that a time keeps its second.
double timeFraction(const ANY& value) { return double(value.toInteger()) / 8640000.0; }

// A value of a written block as it is held. Nothing goes as an empty text:
// the office reads a void value as "not available" (#N/A).
Variant heldCell(const ANY& value) {
  switch (value.kind()) {
    case ANY::Kind::Integer:
    case ANY::Kind::Real: return CellValue(value, -1);
    case ANY::Kind::Text: return CellValue(value, VT_BSTR);
    default: return Variant::str("");
  }
}

// The rows of a block as the office gives them: `rows` lists of `columns`
// values each, else none.
const std::vector<Variant>* blockRows(const Variant& block, size_t rows, size_t columns) {
  if (!(block.vt & VT_ARRAY) || block.parray.size() != rows) return nullptr;
  for (const Variant& row : block.parray)
    if (!(row.vt & VT_ARRAY) || row.parray.size() != columns) return nullptr;
  return &block.parray;
}

}  // namespace

int16_t VantoCalcClassType::GETCELL(int32_t row, int32_t column, ANY& value, uint8_t mode) {
  if (!IsLive(ISHEET)) return -1;
  if (mode > 3) return -1;
  if (SETCELL(row, column, 0) != 0) return -1;
  if (mode == 0) {
    ANY type;
    if (CallMethod(IRANGE, "getType", {}, type)) return -1;
    mode = uint8_t(type.toInteger());
    if (mode == 0) {
      value.clear();
      return 0;
    }
    if (mode > 3) return -1;
  }
  static const char* const reads[] = {nullptr, "getValue", "getString", "getFormula"};
  return CallMethod(IRANGE, reads[mode], {}, value);
}

// Numbers go as doubles in every mode: a single-precision value would turn
// 150000.07 into 150000.06.
int16_t VantoCalcClassType::WRITECELL(int32_t row, int32_t column, const ANY& value, uint8_t mode) {
  if (!IsLive(ISHEET)) return -2;
  const char* operation = nullptr;
  Variant argument;
  switch (mode) {
    case 0:
      if (value.isNumeric()) {
        operation = "setValue";
        argument = Variant::r8(value.toReal());
      } else {
        argument = Variant::str(ClipBlanks(value.toText()));
        operation = argument.bstrVal.rfind('=', 0) == 0 ? "setFormula" : "setString";
      }
      break;
    case 1:
      if (!value.isNumeric()) return -1;
      operation = "setValue";
      argument = Variant::r8(value.toReal());
      break;
    case 2:
    case 3:
      operation = mode == 2 ? "setString" : "setFormula";
      argument = Variant::str(ClipBlanks(value.toText()));
      break;
    case 4:
      operation = "setValue";
      argument = Variant::r8(double(value.toInteger() - kOfficeDateOffset));
      break;
    case 5:
      operation = "setValue";
      argument = Variant::r8(timeFraction(value));
      break;
    default: return -1;  // no such mode: nothing is written and the range stays
  }
  if (SETCELL(row, column, 0) != 0) return -1;
  return CallMethod(IRANGE, operation, {argument});
}

int16_t VantoCalcClassType::ADDROWBUFFER(const ANY& value, uint8_t asText) {
  if (!IsLive(ISHEET)) return -1;
  int32_t n = asText ? AddCell(value, uint16_t(VT_BSTR)) : AddCell(value);
  return int16_t(std::min<int32_t>(n, INT16_MAX));
}

int16_t VantoCalcClassType::WriteRowBuffer(int32_t row, int32_t column, uint8_t select) {
  if (!IsLive(ISHEET)) return -1;
  const int32_t n = int32_t(CC->VTVECTOR.size());
  if (n == 0) return 0;
  // Without its own row current the data would go into the range that was
  // current before, as long as it has as many cells.
  if (int16_t r = SETRANGE(row, column, row, column + n - 1, select)) return r;
  Variant rows = Variant::array({Variant::array(CC->VTVECTOR)});
  if (!IsLive(IRANGE)) return -1;
  return CallMethod(IRANGE, "setDataArray", {rows});
}

int16_t VantoCalcClassType::WRITEROW(int32_t row, int32_t column, Omit<std::string> values,
                                     const std::string& delimiter, uint8_t asText, uint8_t select) {
  if (!IsLive(ISHEET)) return -1;
  std::string d = delimiter.empty() ? std::string(",") : delimiter.substr(0, 1);
  if (values) SplitToVector(*values, d, asText);
  int16_t r = WriteRowBuffer(row, column, select);
  FreeVector();  // a failed row is not written again by the next call
  return r;
}

// The values and the formulas of the block, two calls in all: a cell
// whose formula begins with "=" is a formula, any other its value.
int16_t VantoCalcClassType::GETRANGE(int32_t row1, int32_t column1, int32_t row2, int32_t column2,
                                     QUEUE& records) {
  if (!IsLive(ISHEET)) return -1;
  if (row2 < row1 || column2 < column1) return -1;
  if (SETRANGE(row1, column1, row2, column2, 0) != 0) return -1;
  Variant data, formulas;
  if (CallMethodVariant(IRANGE, "getDataArray", {}, data) ||
      CallMethodVariant(IRANGE, "getFormulaArray", {}, formulas))
    return -1;
  const size_t rows = size_t(row2 - row1) + 1, columns = size_t(column2 - column1) + 1;
  const std::vector<Variant>* values = blockRows(data, rows, columns);
  const std::vector<Variant>* texts = blockRows(formulas, rows, columns);
  if (!values || !texts) return -1;
  records.clear();
  for (size_t r = 0; r < rows; ++r) {
    QUEUE::Record record(columns);
    for (size_t c = 0; c < columns; ++c) {
      const Variant& value = (*values)[r].parray[c];
      const Variant& formula = (*texts)[r].parray[c];
      if (formula.vt == VT_BSTR && formula.bstrVal.rfind('=', 0) == 0) StoreResult(formula, record[c]);
      else if (!(value.vt == VT_BSTR && value.bstrVal.empty())) StoreResult(value, record[c]);
    }
    records.add(std::move(record));
  }
  return 0;
}

int16_t VantoCalcClassType::WRITERANGE(int32_t row, int32_t column, const QUEUE& records) {
  if (!IsLive(ISHEET)) return -1;
  size_t width = 0;
  for (size_t i = 0; i < records.records(); ++i) width = std::max(width, records.record(i).size());
  if (width == 0) return 0;
  std::vector<Variant> rows;
  rows.reserve(records.records());
  for (size_t i = 0; i < records.records(); ++i) {
    const QUEUE::Record& record = records.record(i);
    std::vector<Variant> cells;
    cells.reserve(width);
    for (size_t k = 0; k < width; ++k) cells.push_back(heldCell(k < record.size() ? record[k] : ANY()));
    rows.push_back(Variant::array(std::move(cells)));
  }
  const int32_t last = row + int32_t(records.records()) - 1;
  if (SETRANGE(row, column, last, column + int32_t(width) - 1, 0) != 0 || !IsLive(IRANGE)) return -1;
  return CallMethod(IRANGE, "setDataArray", {Variant::array(std::move(rows))});
}

int16_t VantoCalcClassType::WRITEQUEUE(int32_t row, int32_t column, const QUEUE& records,
                                       const std::string& rawColumns, const std::string& columns,
                                       const std::string& dateColumns, const std::string& timeColumns) {
  if (!HasDocument()) return -2;
  if (records.empty()) return -1;
  const bool chosen = !ClipBlanks(columns).empty();
  int16_t r = 0;
  int32_t count = 0;
  for (size_t i = 0; i < records.records(); ++i) {
    const QUEUE::Record& record = records.record(i);
    FreeVector();
    count = 0;
    for (size_t k = 0; k < record.size(); ++k) {
      const int32_t f = int32_t(k + 1);
      if (chosen && !InNumberList(f, columns)) continue;
      ++count;
      const ANY& field = record[k];
      if (InNumberList(f, rawColumns)) {
        AddCell(field, uint16_t(VT_BSTR));
      } else if (InNumberList(f, timeColumns)) {
        AddCell(field.toReal() != 0 ? ANY(timeFraction(field)) : ANY(""));
      } else if (InNumberList(f, dateColumns)) {
        AddCell(field.toReal() != 0 ? ANY(field.toInteger() - kOfficeDateOffset) : ANY(""));
      } else {
        AddCell(field);
      }
    }
    r = WriteRowBuffer(row + int32_t(i), column, 0);
    std::this_thread::yield();
  }
  FreeVector();
  SETRANGE(row, column, row + int32_t(records.records()) - 1, column + count - 1, 0);
  return r;
}

// The Calc class's cell values: one cell at a time, one row in one call
// from a delimited text or the row buffer, and a queue of records one row
// per record.

#include <cmath>
#include <thread>

#include "officedoc/values.h"
#include "officedoc/vantodoc.h"

using namespace vantodoc;

namespace {

// A time value (hundredths of a second) as a fraction of a day, in double
// precision, so that a time keeps its second.
double timeFraction(const ANY& value) { return double(value.toInteger()) / 8640000.0; }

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
    default:
      return -1;  // no such mode: nothing is written and the range stays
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

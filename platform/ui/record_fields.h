#pragma once
// A record's fields read and written as raw values (see spec.h), through the
// table's declaration: what lists and drop lists show and edit.

#include <string>

#include "platform/runtime/date.h"
#include "platform/runtime/decimal.h"
#include "platform/store/schema.h"
#include "platform/ui/spec.h"

namespace ui {

std::string fieldRaw(const TableDesc& desc, const void* record, int field);
// A text field's value, as fieldRaw gives it, written into `out`'s own room:
// a list writes every text cell of a page into the string it had before.
void assignFieldText(std::string& out, const TableDesc& desc, const void* record, int field);
// A number field's value (Byte, Long, Real, Decimal) as its raw text reads,
// without the text: a list formats one for every cell of a page.
Decimal fieldNumber(const TableDesc& desc, const void* record, int field);
// A date field's value, as its raw text (the day number) reads.
Date fieldDate(const TableDesc& desc, const void* record, int field);
void setFieldRaw(const TableDesc& desc, void* record, int field, const std::string& raw);
// Texts blank, numbers 0.
bool fieldBlank(const TableDesc& desc, const void* record, int field);
ValueKind valueKindOf(FieldType type);

}  // namespace ui

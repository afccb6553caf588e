#pragma once
// Many records at once through the store's own writing, in one transaction:
// `fill` puts record `i` (0-based) into the cleared buffer, and it is added.
// For lists and benchmarks too large to fill through the access object.

#include <functional>

#include "platform/store/table_file.h"

Status fillTable(TableFile& table, int count, const std::function<void(int i)>& fill);

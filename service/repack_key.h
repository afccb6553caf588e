#pragma once
// "Выполнить индексацию БД ?": the keys of the data tables rebuilt from
// their records, one table after another, each under the write lock for as
// long as its keys take. A table whose lock another writer holds at its turn
// is passed over without a word.

#include <functional>

#include "platform/store/schema.h"

// The tables in the order they are reindexed.
inline constexpr int kRePackTables = 28;

// Reindexes the tables in order; `done` hears of each after its turn, and
// whether it was reindexed.
void RePackTables(const std::function<void(const TableDesc& table, bool packed)>& done);

void RePackKey();

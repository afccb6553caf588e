/*
 * Writes a batch of records, committing only once every add has returned Ok.
 */
#include "tests/support/fill_table.h"

#include <chrono>

#include "platform/store/transaction.h"

Status fillTable(TableFile& table, int count, const std::function<void(int i)>& fill) {
  Transaction tx({&table}, std::chrono::seconds(5));
  if (!tx.started()) return tx.status();
  // A count of zero or less goes straight to the commit.
  for (int i = 0; i < count; ++i) {
    table.clearBuffer();
    fill(i);
    if (Status s = table.add(); s != Status::Ok) return s;
  }
  return tx.commit();
}

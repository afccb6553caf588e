#include "core/load_setup.h"

#include "core/tables.h"

void LoadSetUp() {
  auto& setUp = SetUp();
  if (setUp.useFile() != Status::Ok) {
    setUp.clear();
    return;
  }
  setUp.clear();
  setUp.rec.CURRENTX = 1;
  const Status current = setUp.fetch(SET::BY_CURRENT);
  if (current == Status::Ok) return;
  setUp.clear();
  // Another variant's VAT and precision would pass for the current one's.
  if (current != Status::NotFound) return;

  TableFile& file = setUp.file();
  file.setOrder(-1);  // file order, not a key
  if (file.next() != Status::Ok) setUp.clear();
}

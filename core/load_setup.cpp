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
  if (setUp.tryFetch(SET::BY_CURRENT) == Status::Ok) return;

  setUp.clear();
  TableFile& file = setUp.file();
  file.setOrder(-1);  // file order, not a key
  if (file.next() != Status::Ok) setUp.clear();
}

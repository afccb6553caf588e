#include "tests/platform/store/store_fixture.h"

#include <cstdlib>

#include "platform/store/database.h"

void StoreTest::SetUp() {
  scratch_.emplace("store-test", ScratchFolder::Enter);
  folder_ = scratch_->path();
  captured_.emplace();
}

void StoreTest::TearDown() {
  closeThreadDatabases();
  captured_.reset();
  scratch_.reset();
}

#include "tests/platform/store/store_fixture.h"

#include <cstdlib>

#include "platform/store/database.h"
#include "tests/support/pg_server.h"

void StoreTest::SetUp() {
  scratch_.emplace("store-test", ScratchFolder::Enter);
  folder_ = scratch_->path();
  captured_.emplace();
  useTestStore();
}

void StoreTest::TearDown() {
  closeThreadDatabases();
  useFileStore();
  captured_.reset();
  scratch_.reset();
}

#include "tests/shell/shell_fixture.h"

#include <stdlib.h>

#include "platform/store/database.h"

void ShellTest::SetUp() {
  previous_ = std::filesystem::current_path();
  std::string pattern = (std::filesystem::temp_directory_path() / "shell-test-XXXXXX").string();
  folder = mkdtemp(pattern.data());
  std::filesystem::current_path(folder);
}

ShellTest::~ShellTest() {
  driver.waitUntil([] { return liveThreadCount() == 0; });
  closeThreadDatabases();
  ui::setFrameBackend(nullptr);
  if (!previous_.empty()) std::filesystem::current_path(previous_);
  std::error_code ec;
  if (!folder.empty()) std::filesystem::remove_all(folder, ec);
}

#include "core/temp_subfolder.h"

#include <stdlib.h>

#include <string>
#include <system_error>

#include "core/work_files.h"

TempSubfolder::TempSubfolder() {
  // Made by mkdtemp: a name no one else holds, readable by the user alone.
  std::string pattern = TempFolder() + "upd-XXXXXX";
  if (mkdtemp(pattern.data())) path_ = pattern;
}

TempSubfolder::~TempSubfolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

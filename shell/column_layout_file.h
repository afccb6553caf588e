#pragma once
// The column-layout file: the store of the framework's ColumnLayoutManager,
// the table CFG in the file that FormatsFileName names (the frame names it
// after the build date, in the program's temporary folder). Every list
// keeps its layouts there under the application "work", its procedure's
// name, user 0 and its number in its window.

#include <string>
#include <vector>

#include "core/dict/column_layout.h"
#include "platform/store/table_access.h"
#include "platform/ui/column_layout_manager.h"

class ColumnLayoutFile : public ui::ColumnLayoutStore {
 public:
  ColumnLayoutFile();
  ~ColumnLayoutFile() override;

  std::vector<ui::ColumnLayoutRecord> read(const std::string& procedure, int list) override;
  bool write(const std::string& procedure, int list, const ui::ColumnLayoutRecord& r) override;
  bool remove(const std::string& procedure, int list, int number) override;

 private:
  bool ready();
  void key(const std::string& procedure, int list, int number);

  CFGRecord rec_;
  TableAccessBase access_;
};

// Hands the window layer's column-layout managers this file.
void InstallColumnLayoutFile();

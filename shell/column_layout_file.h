#pragma once
// The column-layout file: the store of the framework's ColumnLayoutManager,
// the table CFG in the file that FormatsFileName names (the frame names it
// after the build date, in the program's temporary folder). Every list
// keeps its layouts there under the application "work", its procedure's
// name, user 0 and its number in its window. Once a read of the file has
// failed, the store reads and writes nothing more.

#include <string>
#include <vector>

#include "core/dict/column_layout.h"
#include "platform/store/table_access.h"
#include "platform/ui/column_layout_manager.h"

//
// While a list has the file open it holds a shared lock on it, so that the
// interface reset (of this copy of the program or another) leaves the file
// in place rather than pulling it from under the list.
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
  int lock_ = -1;  // the shared lock while the file is open
  bool unread_ = false;  // a read failed: what the list holds is not the file
};

// Hands the window layer's column-layout managers this file.
void InstallColumnLayoutFile();

// Removes the column-layout files of every build ("Tallixor_????????.tlx")
// from `folder`, the program's temporary folder, but those a list holds
// open: such a list would go on writing into a file that is gone and lose
// what it writes. The file still there tells the caller to warn.
void RemoveUnusedColumnLayoutFiles(const std::string& folder);

#pragma once
// The framework's store of user-defined list column layouts. The user
// arranges a list's columns with the mouse (widths, order) and picks the
// columns shown in a dialog of the list's popup menu; the menu then saves
// the arrangement as a named layout, chooses one of the saved layouts or the
// list's own, and deletes the chosen one. When the window closes, the arrangement it had is kept too, and the
// list opens with it next time.
//
//   ui::ColumnLayoutManager layouts(list, {.procedure = "Browse_Client"});
//
// The layouts live in the program's column-layout file, one per thread as
// every table, which the program hands down at start-up through
// setColumnLayoutStores; without a store the manager keeps nothing. A
// layout made for another declaration of the list's columns (an older
// version of the program) is left alone.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/browse_list.h"

namespace ui {

// One saved layout of one list.
struct ColumnLayoutRecord {
  int number = 0;            // 0: the arrangement the list had when it closed
  std::string name = {};     // the user's name of a saved layout
  bool chosen = false;       // the saved layout chosen last
  std::string format = {};   // layoutText
  std::string columns = {};  // the declaration it was made for (columnsKey)
  bool operator==(const ColumnLayoutRecord&) const = default;
};

// Where the layouts are kept: the list is named by its procedure and its
// number in the window.
class ColumnLayoutStore {
 public:
  virtual ~ColumnLayoutStore() = default;
  // In number order; nothing when none or the store cannot be read.
  virtual std::vector<ColumnLayoutRecord> read(const std::string& procedure, int list) = 0;
  // Adds the layout or writes over the one of its number; false on failure.
  virtual bool write(const std::string& procedure, int list, const ColumnLayoutRecord& r) = 0;
  virtual bool remove(const std::string& procedure, int list, int number) = 0;
};

// How each manager gets its store (on its own thread); nullptr: none.
void setColumnLayoutStores(std::function<std::unique_ptr<ColumnLayoutStore>()> make);

// The declaration's columns as a layout keeps them, to tell whether a saved
// layout still fits the list.
std::string columnsKey(const std::vector<Column>& columns);

struct ColumnLayoutOptions {
  std::string procedure = {};
  int list = 1;  // the list's number in its window
};

class ColumnLayoutManager {
 public:
  explicit ColumnLayoutManager(BrowseListManager& list, ColumnLayoutOptions options);
  ~ColumnLayoutManager();
  ColumnLayoutManager(const ColumnLayoutManager&) = delete;
  ColumnLayoutManager& operator=(const ColumnLayoutManager&) = delete;

  // The saved layouts (number 1 on), in number order.
  std::vector<ColumnLayoutRecord> saved() const;
  // Saves the list's arrangement under `name`: over the saved layout of that
  // name, else as a new one; it becomes the chosen one. False when nothing
  // could be kept (no name, no store, a failed write).
  bool save(const std::string& name);
  // Arranges the list as a saved layout; false when there is none such.
  bool choose(int number);
  // The list's declared arrangement; no saved layout is chosen then.
  void useDeclared();
  // Deletes a saved layout; the list keeps its arrangement.
  bool remove(int number);
  // Shows the columns named and hides the others (at least one stays).
  void showColumns(const std::vector<bool>& shown);
  // Keeps the list's arrangement for the next opening (the window's
  // closing does it).
  void keep();

 private:
  std::vector<PopupEntry> popupEntries();
  void askSave();
  void askColumns();
  void askRemove();
  void markChosen(int number);

  BrowseListManager& list_;
  ColumnLayoutOptions options_;
  std::unique_ptr<ColumnLayoutStore> store_;
  std::string key_;
  std::vector<ColumnLayoutRecord> records_;  // as the store has them
};

}  // namespace ui

#pragma once
// A drop list filled from a view of a table: one item per record in the
// order of a key, showing a field (and a second one in a second column) and
// giving the use variable another field's value when chosen.
//
//   DropListFiller groups(groupList, CVid(), CVI::BY_PRIORITET, CVI::NAME, CVI::NUMBER);
//   groups.fill();   // when the window opens, and again whenever the table may have changed

#include <functional>

#include "platform/store/table_access.h"
#include "platform/ui/window.h"

namespace ui {

class DropListFiller {
 public:
  DropListFiller(DropList& list, TableAccessBase& table, int key, int textField, int valueField,
                 int text2Field = -1);

  // Only records for which `accept` answers true (it reads the buffer).
  void filter(std::function<bool()> accept) { accept_ = std::move(accept); }
  // Reads the whole view into the list's items; the record buffer is left
  // as it was.
  void fill();

 private:
  DropList& list_;
  TableAccessBase& table_;
  int key_, text_, value_, text2_;
  std::function<bool()> accept_;
};

}  // namespace ui

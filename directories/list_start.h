#pragma once
// Where a directory list opens when its caller asks for more than the top
// of its first tab: another tab, and the record whose key values the caller
// left in the table's buffer (a picker opening at the name a form holds).

#include "platform/store/table_access.h"
#include "platform/ui/browse_list.h"

// Chooses `tab` (1-based) as the user does: the list takes the tab's order
// when the choice reaches it, as a click on the tab does.
void ChooseListTab(ui::BrowseListManager& list, int tab);

// When the window opens: chooses `tab` (0 keeps the first) and stands the
// list on the first record at or after the key values the buffer holds now
// (the first `fixed` components of `key` must equal them); at the top when
// there is none.
void OpenListAt(ui::BrowseListManager& list, TableAccessBase& table, int tab, int key, int fixed);

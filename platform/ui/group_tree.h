#pragma once
// A window of groups and their items as a tree under one root: the groups
// in a key's order, a group's items read only when the user opens it (the
// counterparties by kind, the print sets with their forms).
//
// Groups open and close one by one (the tree's boxes, Ctrl+Right, Ctrl+Left)
// or all at once ("Развернуть", "Свернуть"); the update forms run on the
// selected row through the window's buttons, its popup, a double click and
// the frame's toolbar, and the moves a form leaves go on on the row they
// reach; the tree shows what other windows changed whenever it has the
// focus again, and closes when a read fails.
//
//   ui::RunGroupTree({.title = "Контрагенты по видам", .window = {…},
//                     .root = {" Виды контрагентов", ui::kNoColor, "user-bookmarks"},
//                     .groups = &CVid(), .groupOrder = CVI::BY_PRIORITET, .group = …,
//                     .items = &Clients(), .itemOrder = CLI::BY_VID, .itemsOfGroup = …,
//                     .item = …, .edit = …});

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/store/table_access.h"
#include "platform/ui/spec.h"
#include "platform/ui/window.h"

namespace ui {

// How a row shows.
struct TreeRowLook {
  std::string text;
  uint32_t color = kNoColor;
  std::string icon;
};

enum class TreeLevel { Root = 0, Group = 1, Item = 2 };

// What an update form did: the level of the record it edited (left in that
// table's buffer) and its response.
struct TreeEdit {
  TreeLevel level = TreeLevel::Item;
  int response = 0;
};

struct GroupTree {
  std::string title;
  WindowOptions window = {};
  TreeRowLook root = {};
  // The groups in `groupOrder`; a group's look from its buffer, open (or
  // with nothing under it) or closed with items under it.
  TableAccessBase* groups = nullptr;
  int groupOrder = 0;
  std::function<TreeRowLook(bool open)> group = {};
  // A group's items: `itemsOfGroup` puts the group's number from the groups
  // buffer into the items buffer's first component of `itemOrder`.
  TableAccessBase* items = nullptr;
  int itemOrder = 0;
  std::function<void()> itemsOfGroup = {};
  std::function<TreeRowLook()> item = {};
  // The update form of `action` (1 insert, 2 change, 3 delete) on a row of
  // `level` whose record is in its buffer; for an insert the row's group is
  // in the groups buffer (none on the root). Nothing when no form ran.
  std::function<std::optional<TreeEdit>(int action, TreeLevel level)> edit = {};
};

// Runs the tree's window on this thread until the user closes it.
void RunGroupTree(const GroupTree& tree);

}  // namespace ui

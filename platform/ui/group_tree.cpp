/*
 * Runs a window that shows groups and their items as a tree, held as one flat list of rows in
 * display order: the root, then the groups, with an open group's items right after it. Buttons,
 * keys, popup and toolbar all reach one model, which changes the list and the selected index and
 * then sends a whole page to the control. Opening a group reads its items, closing drops their
 * rows, and an edit rebuilds the list while a set of open groups remembers what was open. The
 * callbacks read shared record buffers, so the right record must be loaded before they run.
 */
#include "platform/ui/group_tree.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/store/view_reader.h"
#include "platform/ui/events.h"
#include "platform/ui/keys.h"
#include "platform/ui/popup.h"
#include "platform/ui/procedure.h"
#include "platform/ui/toolbar_dispatcher.h"
#include "platform/ui/window_controller.h"

namespace ui {

namespace {

// Levels of the tree: positive open (or with nothing to open), negative
// closed with something under it.
constexpr int kRoot = 0, kGroup = 1, kItem = 2;

struct TreeRow {
  std::string text;
  uint32_t color = ui::kNoColor;
  std::string icon;
  int level = 0;
  // True once the group has been opened. An empty group that was never opened has level 1 and
  // loaded false, so the sign of the level alone does not tell the two apart.
  bool loaded = false;
  int64_t position = 0;  // the record's place in its file; 0 the root
};

class TreeModel : public ToolbarTarget {
 public:
  TreeModel(const GroupTree& d, WindowController& w, ListControl& tree)
      : d_(d), w_(w), tree_(tree), groups_(*d.groups), items_(*d.items) {
    // Pairs with the removal in the destructor, which needs w_ still alive; the model must
    // therefore be destroyed before the window controller.
    w_.toolbar().add(*this);
  }
  ~TreeModel() override { w_.toolbar().remove(*this); }

  // ---- what the user does ----

  void openAll() {
    openGroups_.clear();
    // The flag holds for this one rebuild, which enters each group it reads into openGroups_;
    // later rebuilds keep them open through that set alone.
    openAll_ = true;
    rebuild();
    openAll_ = false;
    select(0);
  }
  void closeAll() {
    // With the set empty the rebuild reads no items beyond the one-record probe that tells whether
    // a group has anything under it.
    openGroups_.clear();
    rebuild();
    select(0);
  }
  void openSelected() {
    open(selected());
    show();
  }
  void closeSelected() {
    close(selected());
    show();
  }
  void expanded(int row, bool open) {
    // The control counts rows from 1 and rows_ from 0, so row 1 is the root at index 0. A row
    // outside the list leaves the selection alone, and open() and close() check the index again
    // themselves.
    const int at = row - 1;
    if (at >= 0 && at < int(rows_.size())) selected_ = at;
    if (open) this->open(at);
    else close(at);
    show();
  }
  // Whatever other windows changed, with the selection where it was.
  void refresh() {
    // Focus can arrive before the first fill, when there is no row to return to.
    if (rows_.empty()) return;
    const TreeRow& at = rows_[size_t(selected())];
    refreshAndSelect(std::abs(at.level), at.position);
  }
  // The control's 1-based selection becomes an index here; 0 and 1 both give the root.
  void selectionChanged() { selected_ = std::max(0, tree_.selected() - 1); }

  // The action on the selected row, repeated on the row a move of the form
  // reaches.
  void act(int action) {
    for (;;) {
      // Cleared before the form runs, so that a request left from earlier is not taken for this
      // form's answer.
      PendingVcrRequest = 0;
      if (!actOnce(action)) return;
      const int next = std::exchange(PendingVcrRequest, 0);
      if (next == toolbar::Insert) {
        // An insert that follows another action starts from the group row, so the new record goes
        // under the same group. On the root there is no group and the chain ends.
        selected_ = groupOf(selected());
        if (selected_ < 0) return;
        action = request::Insert;
        show();
        continue;
      }
      // The loop goes on with the same action only if the request is a move and the move reached
      // another row; otherwise a form would open again on the row just left.
      if (!toolbar::isMove(next) || !move(next)) return;
      show();
    }
  }

  // ---- the frame's standard buttons ----
  std::vector<int> toolbarCommands() const override {
    std::vector<int> out = {toolbar::Insert, toolbar::Change, toolbar::Delete};
    // The loop relies on the move commands having consecutive codes from Bottom to Up.
    for (int c = toolbar::Bottom; c <= toolbar::Up; ++c) out.push_back(c);
    return out;
  }
  void toolbarCommand(int command) override {
    switch (command) {
      case toolbar::Insert: return act(request::Insert);
      case toolbar::Change: return act(request::Change);
      case toolbar::Delete: return act(request::Delete);
      default:
        if (move(command)) show();
    }
  }

  // The tree closed, as the window opens.
  void start() { closeAll(); }

 private:
  // selected_ may be -1 or past the end after rows went away, so readers go through this clamp.
  // With no rows it still gives 0, which is why callers check for an empty list before indexing.
  int selected() const { return std::clamp(selected_, 0, std::max(0, int(rows_.size()) - 1)); }
  void select(int row) {
    selected_ = row;
    show();
  }

  // ---- building ----

  TreeRow groupRow(int level) const {
    // The sign picks the look: 1 asks for the open one, -1 for the closed one. The groups buffer
    // must already hold the group.
    TreeRowLook look = d_.group(level > 0);
    return {.text = std::move(look.text), .color = look.color, .icon = std::move(look.icon), .level = level};
  }
  TreeRow itemRow() const {
    TreeRowLook look = d_.item();
    return {.text = std::move(look.text), .color = look.color, .icon = std::move(look.icon), .level = kItem};
  }
  bool readFailed(const ViewReader& v) {
    // Reaching the end of the file is how a normal read finishes. Any other status but Ok marks
    // the model failed and closes the window.
    if (v.status() == Status::Ok || v.status() == Status::EndOfFile) return false;
    failed_ = true;
    w_.close();
    return true;
  }

  // The items of the group in the buffer, after row `at`; how many.
  int addItems(int at) {
    ViewReader v(items_.file());
    // The buffer is emptied before the group's number is put in, so nothing from the last item
    // read stays in it. The number comes from the groups buffer, which must hold this group by
    // now.
    items_.clear();
    d_.itemsOfGroup();
    v.order(d_.itemOrder).range(1);
    std::vector<TreeRow> added;
    if (v.open() == Status::Ok)
      while (v.next()) {
        TreeRow r = itemRow();
        r.position = v.position().id;
        added.push_back(std::move(r));
      }
    if (readFailed(v)) return 0;
    // The rows go in together after the read has ended well, so a failed read leaves no part of a
    // group behind. The insertion can move the whole vector, and references to rows taken earlier
    // must not be used after it.
    rows_.insert(rows_.begin() + at + 1, added.begin(), added.end());
    return int(added.size());
  }
  // Whether anything stands under the group in the buffer: one keyed read.
  bool hasItems() {
    ViewReader v(items_.file());
    items_.clear();
    d_.itemsOfGroup();
    v.order(d_.itemOrder).range(1);
    if (v.open() != Status::Ok) return false;
    // One record is enough for an answer, so the cost per closed group does not grow with its
    // items.
    const bool any = v.next();
    readFailed(v);
    return any;
  }

  // Reads the groups afresh and builds rows_ from nothing. Groups found in openGroups_ get their
  // items back; the others are only probed and get level -1 or 1. Indexes from before no longer
  // hold, so the caller must set the selection again and call show().
  void rebuild() {
    rows_.clear();
    rows_.push_back(
        {.text = d_.root.text, .color = d_.root.color, .icon = d_.root.icon, .level = kRoot, .loaded = true});
    ViewReader v(groups_.file());
    v.order(d_.groupOrder);
    if (v.open() != Status::Ok) return;
    while (v.next()) {
      const int64_t position = v.position().id;
      if (openAll_) openGroups_.insert({kGroup, position});
      if (openGroups_.count({kGroup, position})) {
        TreeRow r = groupRow(kGroup);
        r.loaded = true;
        r.position = position;
        rows_.push_back(std::move(r));
        addItems(int(rows_.size()) - 1);
      } else {
        TreeRow r = groupRow(hasItems() ? -kGroup : kGroup);
        r.position = position;
        rows_.push_back(std::move(r));
      }
      // A failed read of items has already closed the window, so the remaining groups are not
      // read.
      if (failed_) return;
    }
    readFailed(v);
  }

  // Reads the row's record again by its position and renews its look.
  bool reread(TreeRow& r) {
    // Only the look is renewed; level, loaded and position stay. The record also lands in its
    // table's buffer, which open() counts on. The root has no record and passes unchanged.
    if (std::abs(r.level) == kGroup) {
      if (groups_.file().getById(r.position) != Status::Ok) return false;
      TreeRow fresh = groupRow(r.level);
      r.text = fresh.text, r.color = fresh.color, r.icon = fresh.icon;
    } else if (r.level == kItem) {
      if (items_.file().getById(r.position) != Status::Ok) return false;
      TreeRow fresh = itemRow();
      r.text = fresh.text, r.color = fresh.color, r.icon = fresh.icon;
    }
    return true;
  }

  void open(int at) {
    if (at < 0 || at >= int(rows_.size())) return;
    TreeRow& r = rows_[size_t(at)];
    if (r.loaded || std::abs(r.level) != kGroup) return;
    // The level turns positive before the reread, so that the look comes out as the open one.
    r.level = std::abs(r.level);
    r.loaded = true;
    openGroups_.insert({kGroup, r.position});
    // This puts the group's record in the groups buffer, from which addItems() takes the group's
    // number. Without it the items of whichever group was read last would appear here.
    if (!reread(r)) return;
    addItems(at);
  }

  void close(int at) {
    if (at <= 0 || at >= int(rows_.size())) return;
    TreeRow& r = rows_[size_t(at)];
    if (!r.loaded || std::abs(r.level) != kGroup) return;
    const int level = std::abs(r.level);
    r.loaded = false;
    openGroups_.erase({kGroup, r.position});
    // The group's rows are those after it with a deeper level. For levels 1, 2, 2, -1 with the
    // group at 0, the range covers the two items and stops at the next group.
    auto end = rows_.begin() + at + 1;
    while (end != rows_.end() && std::abs(end->level) > level) ++end;
    // Closed by the user it shows closed, with or without anything under it.
    r.level = -level;
    reread(r);
    rows_.erase(rows_.begin() + at + 1, end);
    if (selected_ > at) selected_ = at;
  }

  void refreshAndSelect(int level, int64_t position) {
    // A copy, because rebuild() clears rows_ and a reference would dangle.
    const TreeRow before = rows_.empty() ? TreeRow{} : rows_[size_t(selected())];
    rebuild();
    if (failed_) return;
    auto find = [&](int lv, int64_t pos) {
      for (size_t i = 0; i < rows_.size(); ++i)
        if (std::abs(rows_[i].level) == lv && rows_[i].position == pos) return int(i);
      return -1;
    };
    int at = find(level, position);
    if (at < 0) at = find(std::abs(before.level), before.position);  // it stays where it was
    // When neither record is found, the index stays and is held to the last row. With 6 rows and
    // the last one (index 5) deleted, 5 rows remain and the selection becomes 4.
    selected_ = at < 0 ? std::min(selected_, int(rows_.size()) - 1) : at;
    show();
  }

  // ---- actions ----

  // The group row a row stands under (itself for a group); -1 for the root.
  int groupOf(int row) const {
    // Items stand directly after their group, so the nearest group going up is the owner.
    for (int i = row; i > 0; --i)
      if (std::abs(rows_[size_t(i)].level) == kGroup) return i;
    return -1;
  }

  // False when no form ran.
  bool actOnce(int action) {
    if (rows_.empty()) return false;
    const int at = selected();
    const TreeRow& r = rows_[size_t(at)];
    const int level = std::abs(r.level);
    if (action == request::Insert) {
      const int group = groupOf(at);
      // The form finds the owning group in the groups buffer. With the root selected the group is
      // -1 and no read takes place.
      if (group >= 0 && groups_.file().getById(rows_[size_t(group)].position) != Status::Ok) return false;
    } else if (level == kRoot ||
               (level == kGroup ? groups_ : items_).file().getById(r.position) != Status::Ok) {
      return false;
    }
    std::optional<TreeEdit> edit;
    {
      ToolbarDispatcher::FormCall awaiting;  // the form offers the moves
      edit = d_.edit(action, TreeLevel(level));
    }
    if (!edit) return false;
    // A form that was left without completing changes nothing in the tree, yet it did run, so
    // act() still looks at the move it may have asked for.
    if (edit->response != response::Completed) return true;
    const int edited = int(edit->level);
    // A deleted record has no row to find, so position 0 sends the search on to the row selected
    // before. For the other actions the record still held in the buffer is the one to select,
    // which finds a newly inserted one too.
    if (action == request::Delete) refreshAndSelect(edited, 0);
    else refreshAndSelect(edited, (edited == kGroup ? groups_ : items_).file().heldId());
    return true;
  }

  // ---- moves ----

  bool move(int command) {
    if (rows_.empty()) return false;
    const int at = selected();
    const int level = std::abs(rows_[size_t(at)].level);
    const int n = int(rows_.size());
    auto closedGroup = [&](int i) { return rows_[size_t(i)].level == -kGroup; };
    int to = -1;
    switch (command) {
      case toolbar::Bottom:  // to the next group below
        if (level != kItem) return false;
        for (int i = at + 1; i < n && to < 0; ++i)
          if (std::abs(rows_[size_t(i)].level) == kGroup) to = i;
        break;
      case toolbar::Top:  // to the item's group
        if (level != kItem) return false;
        to = groupOf(at);
        break;
      case toolbar::PageDown:  // the next row of the level, opening groups on the way down
        // The size is read anew on each pass because open() adds rows. A closed group at 4 with 3
        // items puts them at 5 to 7, and the next pass finds the first at 5.
        for (int i = at + 1; i < int(rows_.size()) && to < 0; ++i) {
          if (std::abs(rows_[size_t(i)].level) == level) to = i;
          else if (level == kItem && closedGroup(i)) open(i);
        }
        break;
      case toolbar::PageUp:  // the previous row of the level, opening groups on the way up
        for (int i = at - 1; i > 0 && to < 0; --i) {
          if (std::abs(rows_[size_t(i)].level) == level) {
            to = i;
          } else if (level == kItem && closedGroup(i)) {
            const int added = addedOpening(i);
            // The last of the new items is the nearest one above. A group at 2 that adds 3 rows
            // gives 5; one that adds none is passed over and the search goes on up.
            if (added > 0) to = i + added;
          }
        }
        break;
      case toolbar::Down:  // open the row, then the next one
        open(at);
        if (at + 1 < int(rows_.size())) to = at + 1;
        break;
      case toolbar::Up:  // the previous row, and its last row when it opens
        if (at < 1) return false;
        to = at - 1;
        // With row 4 selected and a closed group of 4 items at row 3, opening it adds rows 4 to 7
        // and the selection lands on 7, its last item.
        if (closedGroup(to)) to += addedOpening(to);
        break;
      default: return false;
    }
    if (to < 0 || to == at) return false;
    selected_ = to;
    return true;
  }

  // Opens the row and gives the number of rows this added: 0 if it was already open, is no group,
  // or has no items.
  int addedOpening(int at) {
    const size_t before = rows_.size();
    open(at);
    return int(rows_.size() - before);
  }

  // ---- showing ----

  void show() {
    ListPage page;
    for (size_t i = 0; i < rows_.size(); ++i) {
      const TreeRow& r = rows_[i];
      Row row;
      row.cells.push_back({.text = r.text, .icon = r.icon, .color = r.color});
      // The control's levels start at 1, so that root, group and item become 1, 2 and 3, and a
      // closed group -2.
      const int depth = std::abs(r.level) + 1;
      row.level = r.level < 0 ? -depth : depth;
      const bool children = i + 1 < rows_.size() && std::abs(rows_[i + 1].level) > std::abs(r.level);
      // A closed group has no rows under it in the list, so its negative level stands in for them.
      row.hasChildren = r.level < 0 || children;
      page.rows.push_back(std::move(row));
    }
    page.selected = rows_.empty() ? 0 : selected() + 1;
    tree_.setPage(std::move(page));
  }

  const GroupTree& d_;
  WindowController& w_;
  ListControl& tree_;
  TableAccessBase& groups_;
  TableAccessBase& items_;
  std::vector<TreeRow> rows_;
  // Groups that are open, by level and record position rather than by row, so that they survive a
  // rebuild that shifts the rows.
  std::set<std::pair<int, int64_t>> openGroups_;
  int selected_ = 0;
  bool openAll_ = false;
  bool failed_ = false;
};

}  // namespace

void RunGroupTree(const GroupTree& d) {
  Byte fontSize = 10;

  WindowController w(d.title, d.window);
  auto& tree = w.tree({{.width = 800, .icon = true}}, {.name = "?RELTREE", .height = 160});
  auto& buttons = w.row();
  auto& insert = buttons.button("Добавить", {.name = "?INSERT", .icon = "insert"});
  auto& change = buttons.button("Изменить", {.name = "?CHANGE", .icon = "change"});
  auto& remove = buttons.button("Удалить", {.name = "?DELETE", .icon = "delete"});
  auto& expand = buttons.button("Развернуть", {.name = "?EXPAND", .icon = "folder-open"});
  auto& contract = buttons.button("Свернуть", {.name = "?CONTRACT", .icon = "folder"});
  buttons.stretch();
  auto& size =
      buttons.spin(&fontSize, {.steps = {"8", "10", "12", "14", "18", "24"}}, "n2b",
                   {.name = "?LOC:FONTLISTSIZE", .tip = "Настройка размера\nфонта списка", .width = 30});
  w.helpButton(buttons);

  // Declared after the window so that it is destroyed first, as its destructor still uses the
  // toolbar. The handlers below hold it by reference while the window runs.
  TreeModel model(d, w, tree);
  w.onOpenFilling([&] { model.start(); });  // the tree shows first with its groups
  w.onNewSelection(tree, [&] { model.selectionChanged(); });
  w.onAccepted(tree, [&] {
    // The model takes over the control's current row before the form opens on it.
    model.selectionChanged();
    model.act(request::Change);
  });
  w.onFieldEvent(tree, event::Expanded, [&](const Event& e) { model.expanded(int(e.param), true); });
  w.onFieldEvent(tree, event::Contracted, [&](const Event& e) { model.expanded(int(e.param), false); });
  for (int k : {key::Ctrl | key::Right, key::Ctrl | key::Left, key::MouseRight, key::Insert, key::Delete})
    w.alertKey(k);
  w.onFieldEvent(tree, event::AlertKey, [&](const Event& e) {
    switch (int(e.param)) {
      // Insert and Delete do what the buttons do, as in the program's lists.
      case key::Insert: return model.act(request::Insert);
      case key::Delete: return model.act(request::Delete);
      case key::Ctrl | key::Right: return model.openSelected();
      case key::Ctrl | key::Left: return model.closeSelected();
      case key::MouseRight:
        // The separator takes no number, so the item after it is 4. An answer outside 1 to 5 does
        // nothing.
        switch (popup("Добавить|Изменить|Удалить|-|Развернуть|Свернуть")) {
          case 1: return model.act(request::Insert);
          case 2: return model.act(request::Change);
          case 3: return model.act(request::Delete);
          case 4: return model.openAll();
          case 5: return model.closeAll();
        }
    }
  });
  w.onAccepted(insert, [&] { model.act(request::Insert); });
  w.onAccepted(change, [&] { model.act(request::Change); });
  w.onAccepted(remove, [&] { model.act(request::Delete); });
  w.onAccepted(expand, [&] { model.openAll(); });
  w.onAccepted(contract, [&] { model.closeAll(); });
  auto resize = [&] {
    tree.setFont({.size = fontSize});
    tree.focus();
  };
  w.onAccepted(size, resize);
  w.onNewSelection(size, resize);
  // What other windows changed shows when the user comes back.
  w.onEvent(event::GainFocus, [&](const Event&) { model.refresh(); });
  w.run();
}

}  // namespace ui

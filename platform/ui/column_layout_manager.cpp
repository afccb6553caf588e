/*
 * Moves a list's column arrangements between the list on the screen, records_ in memory and the
 * store. The constructor reads the records, applies one and hooks the popup menu and the window's
 * closing; the menu entries then lead to the public methods, some of them through a dialog. Number
 * 0 is the arrangement at closing, 1 and up are the named layouts. Changes are written to the
 * store first, and records_ follows only when the write succeeded, so that the two stay alike.
 */
#include "platform/ui/column_layout_manager.h"

#include <algorithm>
#include <mutex>

#include "platform/runtime/codepage.h"
#include "platform/ui/column_state.h"
#include "platform/ui/messages.h"

namespace ui {
namespace {

std::mutex storesMutex;
std::function<std::unique_ptr<ColumnLayoutStore>()> stores;

std::unique_ptr<ColumnLayoutStore> makeStore() {
  // The factory runs with the lock held, so it must not itself set the stores or build a manager:
  // a std::mutex cannot be locked twice by one thread.
  std::lock_guard lock(storesMutex);
  return stores ? stores() : nullptr;
}

// The width of the store's name field.
constexpr int kNameChars = 30;

}  // namespace

void setColumnLayoutStores(std::function<std::unique_ptr<ColumnLayoutStore>()> make) {
  std::lock_guard lock(storesMutex);
  stores = std::move(make);
}

// Titles "Code" and "Name" give "Code|Name|". Only titles and their order count, so a new width or
// picture in the declaration leaves saved layouts usable, and a renamed column does not.
std::string columnsKey(const std::vector<Column>& columns) {
  std::string key;
  for (const Column& c : columns) key += c.title + "|";
  return key;
}

ColumnLayoutManager::ColumnLayoutManager(BrowseListManager& list, ColumnLayoutOptions options)
    : list_(list),
      options_(std::move(options)),
      store_(makeStore()),
      key_(columnsKey(list.list().spec().columns)) {
  if (store_) records_ = store_->read(options_.procedure, options_.list);
  // The list opens as it was when it closed, else as the layout chosen last.
  int columns = int(list_.list().spec().columns.size());
  // A damaged record is passed over like one for other columns, so the search goes on to the next
  // candidate.
  auto usable = [&](const ColumnLayoutRecord& r) {
    return r.columns == key_ && !parseLayout(r.format, columns).empty();
  };
  const ColumnLayoutRecord* opening = nullptr;
  for (const auto& r : records_)
    if (r.number == 0 && usable(r)) opening = &r;
  // Asked only when no closing arrangement fits; the first chosen layout that does wins.
  for (const auto& r : records_)
    if (!opening && r.number > 0 && r.chosen && usable(r)) opening = &r;
  if (opening) list_.list().setLayout(parseLayout(opening->format, columns));
  // Both callbacks hold this, so the manager has to live as long as the list and window may call
  // them.
  list_.popupEntries([this] { return popupEntries(); });
  list_.window().onClosed([this] { keep(); });
}

ColumnLayoutManager::~ColumnLayoutManager() = default;

std::vector<ColumnLayoutRecord> ColumnLayoutManager::saved() const {
  std::vector<ColumnLayoutRecord> out;
  for (const auto& r : records_)
    if (r.number > 0) out.push_back(r);
  return out;
}

bool ColumnLayoutManager::save(const std::string& name) {
  std::string clean(stripBlanks(name));
  if (!store_ || clean.empty()) return false;
  ColumnLayoutRecord r;
  r.name = clean;
  r.chosen = true;
  int next = 1;
  for (const auto& x : records_) {
    // An existing name keeps its number; otherwise the new one is one past the highest, gaps left
    // unfilled: 1, 2 and 5 give 6.
    if (x.number > 0 && x.name == clean) r.number = x.number;
    next = std::max(next, x.number + 1);
  }
  if (r.number == 0) r.number = next;
  r.format = layoutText(list_.list().layout());
  r.columns = key_;
  if (!store_->write(options_.procedure, options_.list, r)) return false;
  auto it = std::find_if(records_.begin(), records_.end(),
                         [&](const ColumnLayoutRecord& x) { return x.number == r.number; });
  if (it == records_.end()) records_.push_back(r);
  else *it = r;
  std::sort(records_.begin(), records_.end(),
            [](const auto& a, const auto& b) { return a.number < b.number; });
  // The new record was written as chosen already, so this only clears the mark of the others.
  markChosen(r.number);
  return true;
}

bool ColumnLayoutManager::choose(int number) {
  int columns = int(list_.list().spec().columns.size());
  for (const auto& r : records_) {
    // Number 0 is refused: the closing arrangement is not one the user can pick.
    if (r.number != number || number == 0 || r.columns != key_) continue;
    auto layout = parseLayout(r.format, columns);
    if (layout.empty()) return false;
    list_.list().setLayout(layout);
    markChosen(number);
    return true;
  }
  return false;
}

void ColumnLayoutManager::useDeclared() {
  list_.list().setLayout({});
  // No named layout has number 0, so this asks to clear every mark.
  markChosen(0);
}

bool ColumnLayoutManager::remove(int number) {
  if (!store_ || number <= 0) return false;
  auto it = std::find_if(records_.begin(), records_.end(),
                         [&](const ColumnLayoutRecord& r) { return r.number == number; });
  // The store goes first: when it refuses, the record stays in memory and in the menu.
  if (it == records_.end() || !store_->remove(options_.procedure, options_.list, number)) return false;
  records_.erase(it);
  return true;
}

void ColumnLayoutManager::showColumns(const std::vector<bool>& shown) {
  std::vector<ColumnState> layout = list_.list().layout();
  bool any = false;
  for (auto& c : layout)
    if (c.column <= int(shown.size())) any = any || shown[size_t(c.column - 1)];
  if (!any) return;  // a list without a column would show nothing to choose from
  // shown is indexed by column number, not by place on the screen; a column past its end stays
  // visible, so {true, false} on three columns hides only column 2.
  for (auto& c : layout) c.hidden = c.column <= int(shown.size()) && !shown[size_t(c.column - 1)];
  list_.list().setLayout(layout);
}

void ColumnLayoutManager::keep() {
  if (!store_) return;
  ColumnLayoutRecord r;
  r.format = layoutText(list_.list().layout());
  r.columns = key_;
  for (const auto& x : records_)
    if (x.number == 0 && x.format == r.format && x.columns == r.columns) return;  // as it was
  if (store_->write(options_.procedure, options_.list, r)) {
    // At most one record of number 0 is kept, and at the front, where number order wants it.
    std::erase_if(records_, [](const ColumnLayoutRecord& x) { return x.number == 0; });
    records_.insert(records_.begin(), r);
  }
}

// The saved layout chosen last is marked in the store, so that the list
// shows which it is when it opens again.
void ColumnLayoutManager::markChosen(int number) {
  for (auto& r : records_) {
    if (r.number == 0 || r.chosen == (r.number == number)) continue;
    // Works on a copy so that a failed write leaves records_ as the store has it; records whose
    // mark is right already are not written.
    ColumnLayoutRecord changed = r;
    changed.chosen = r.number == number;
    if (store_ && store_->write(options_.procedure, options_.list, changed)) r = changed;
  }
}

// ---- the popup menu ----

std::vector<PopupEntry> ColumnLayoutManager::popupEntries() {
  std::vector<PopupEntry> out;
  out.push_back({.text = "-"});
  out.push_back({.text = "Колонки списка...", .act = [this] { askColumns(); }});
  out.push_back(
      {.text = "Сохранить вид колонок...", .enabled = store_ != nullptr, .act = [this] { askSave(); }});
  bool anyChosen = false;
  for (const auto& r : records_) {
    if (r.number == 0 || r.columns != key_) continue;
    anyChosen = anyChosen || r.chosen;
    // Captured by value: r refers into records_, which may change before the entry is picked.
    int number = r.number;
    out.push_back({.text = "Вид колонок «" + r.name + "»", .checked = r.chosen, .act = [this, number] {
                     choose(number);
                   }});
  }
  out.push_back({.text = "Вид колонок по умолчанию", .act = [this] { useDeclared(); }});
  out.push_back({.text = "Удалить вид колонок", .enabled = anyChosen, .act = [this] { askRemove(); }});
  return out;
}

void ColumnLayoutManager::askSave() {
  std::string name;
  // The chosen name is offered first, so accepting it as it stands writes over that layout.
  for (const auto& r : records_)
    if (r.number > 0 && r.chosen) name = r.name;
  WindowController d("Сохранение вида колонок", {.dialog = true});
  auto& row = d.row();
  row.prompt("&Название:");
  auto& entry =
      row.entry(&name, "s" + std::to_string(kNameChars), {.name = "?NAME", .width = kNameChars * 4});
  auto& buttons = d.row();
  buttons.stretch();
  auto& ok = buttons.button("Сохранить", {.name = "?OK", .isDefault = true});
  auto& cancel = buttons.button("Отмена", {.name = "?CANCEL", .isCancel = true});
  d.onAccepted(ok, [&] {
    if (stripBlanks(name).empty()) {
      entry.focus();
      return;
    }
    if (save(name)) d.close();
  });
  d.onAccepted(cancel, [&] { d.close(); });
  d.run();
}

// A check box for each column, in the order shown.
void ColumnLayoutManager::askColumns() {
  const auto& columns = list_.list().spec().columns;
  std::vector<ColumnState> layout = list_.list().layout();
  // Bytes and not a vector of bool, since each check box needs the address of its own element;
  // indexed by column number, while the boxes follow the shown order.
  std::vector<Byte> shown(columns.size(), 1);
  for (const auto& c : layout) shown[size_t(c.column - 1)] = c.hidden ? 0 : 1;
  WindowController d("Колонки списка", {.dialog = true});
  auto& boxes = d.column();
  for (const auto& c : layout) {
    std::string title = columns[size_t(c.column - 1)].title;
    if (!columns[size_t(c.column - 1)].group.empty())
      title = columns[size_t(c.column - 1)].group + ": " + title;
    boxes.check(title, &shown[size_t(c.column - 1)], {.name = "?COLUMN" + std::to_string(c.column)});
  }
  auto& buttons = d.row();
  buttons.stretch();
  auto& ok = buttons.button("Да", {.name = "?OK", .isDefault = true});
  auto& cancel = buttons.button("Отмена", {.name = "?CANCEL", .isCancel = true});
  d.onAccepted(ok, [&] {
    std::vector<bool> on;
    for (Byte b : shown) on.push_back(b != 0);
    showColumns(on);
    d.close();
  });
  d.onAccepted(cancel, [&] { d.close(); });
  d.run();
}

void ColumnLayoutManager::askRemove() {
  for (const auto& r : records_) {
    if (r.number == 0 || !r.chosen) continue;
    if (message(" Удалить вид колонок «" + r.name + "» ?", "Вопрос", MessageIcon::Question,
                button::Yes | button::No, button::No) == button::Yes)
      remove(r.number);
    // remove erases the record r refers to, so the loop must end here.
    return;
  }
}

}  // namespace ui

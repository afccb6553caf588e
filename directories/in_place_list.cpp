#include "directories/in_place_list.h"

InPlaceList::InPlaceList(ui::WindowController& w, TableObject& table, std::vector<ui::BrowseColumn> columns,
                         ui::BrowseOrder order, InPlaceOptions o)
    : list_(w, table, &table.relations(), std::move(columns), {std::move(order)}, std::move(o.list), o.place),
      resizer_(w, {.least = o.least}),
      sizer_(list_),
      sorter_(list_) {
  const bool viewOnly = o.request == ui::request::View;
  auto& row = list_.place().row();
  const std::string& n = o.buttons;
  ui::Control* select =
      o.select ? &row.button("Выбрать", {.name = "?SELECT" + n, .icon = "select"}) : nullptr;
  auto copyButton = [&] {
    return &row.button("Копия", {.name = "?COPY" + n, .icon = "copy", .hidden = viewOnly});
  };
  if (!o.copyLast) copy_ = copyButton();
  row.stretch();
  auto& insert = row.button("Добавить", {.name = "?INSERT" + n, .icon = "insert"});
  auto& change = row.button("Изменить", {.name = "?CHANGE" + n, .icon = "change"});
  auto& remove = row.button("Удалить", {.name = "?DELETE" + n, .icon = "delete"});
  if (o.copyLast) copy_ = copyButton();
  list_.updateButtons(&insert, &change, &remove, {.viewOnly = viewOnly, .askOnTab = o.askOnTab});
  // A table that may only be read makes the list view only too.
  if (list_.viewOnly()) copy_->hide();
  if (select) list_.selectButton(*select, o.request);
  list_.popupSeparator();
  list_.popupItem("Копия", *copy_);
  if (o.copyNeedsRows) list_.afterReload([this] { copy_->enable(!list_.empty()); });
  // A copy starts as the highlighted row: the buffer is kept when it is
  // primed, and the access object gives it its new numbers.
  w.onAccepted(*copy_, [this] {
    if (!list_.empty()) list_.insert(/*keepBuffer=*/true);
  });
}

#include "platform/ui/browse_list.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>
#include <utility>

#include "platform/runtime/codepage.h"
#include "platform/runtime/error_reporter.h"
#include "platform/runtime/value_text.h"
#include "platform/store/database.h"
#include "platform/ui/display.h"
#include "platform/ui/events.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/popup.h"
#include "platform/ui/record_fields.h"

namespace ui {
namespace {

// The least a scroll bar's thumb shows of the whole, in thousandths, so that
// it stays big enough to take with the mouse in a list of a million rows.
constexpr int kLeastThumb = 20;
// The most rows a page holds, however tall the list is made.
constexpr int kMostRows = 200;
// A pause in typing into a list longer than this starts its locator afresh.
constexpr auto kLocatorPause = std::chrono::milliseconds(1000);

// Two raw values of one field in the order of its key: numbers and dates
// by value, texts in the Russian order.
int compareRaw(const TableDesc& desc, int field, const std::string& x, const std::string& y) {
  if (valueKindOf(desc.fields[size_t(field)].type) == ValueKind::Text) return collateRu(x, y);
  auto dx = Decimal::parse(x), dy = Decimal::parse(y);
  if (!dx || !dy) return x.compare(y);
  return *dx < *dy ? -1 : *dy < *dx ? 1 : 0;
}

int compareField(const TableDesc& desc, const void* a, const void* b, int field) {
  return compareRaw(desc, field, fieldRaw(desc, a, field), fieldRaw(desc, b, field));
}

}  // namespace

BrowseListManager::BrowseListManager(WindowController& w, TableAccessBase& table,
                                     TableRelationsBase* relations, std::vector<BrowseColumn> columns,
                                     std::vector<BrowseOrder> orders, ControlOptions listOptions,
                                     Container* place)
    : w_(w),
      place_(place ? place : &w),
      table_(table),
      relations_(relations),
      columns_(std::move(columns)),
      orders_(std::move(orders)) {
  if (orders_.empty()) orders_.push_back({});
  // A list of one order without a caption has no tabs over it.
  if (orders_.size() > 1 || !orders_[0].tab.empty()) {
    sheet_ = &place_->sheet({}, {.name = place ? "" : "?CURRENTTAB"});
    for (auto& o : orders_) tabs_.push_back(&sheet_->tab(o.tab));
  }
  std::vector<Column> cols;
  for (auto& c : columns_) {
    const TableAccessBase& from = c.join.table ? *c.join.table : table_;
    formats_.emplace_back(
        c.picture, c.field < 0 ? ValueKind::Text : valueKindOf(from.desc().fields[size_t(c.field)].type));
    cols.push_back(
        {.title = c.title, .width = c.width, .align = c.align, .picture = c.picture, .group = c.group});
  }
  if (listOptions.name.empty()) listOptions.name = "?BROWSE:1";
  if (!listOptions.height) listOptions.height = 120;
  list_ = &place_->list(std::move(cols), std::move(listOptions));
  page().paged = true;

  w.alertKey(key::MouseRight);
  w.toolbar().add(*this);
  w.onOpenFilling([this] {
    seenFlag_ = flag_ ? *flag_ : 0;
    PageRead reading(*this);  // as a page is scrolled to
    buildView();
    if (startAtBuffer_) {
      // Asked for a choice: the caller's value, or the first after it (on
      // a page that may have had to back up from the end of the list).
      TablePosition at = positionOfBuffer();
      at.id = 0;
      if (int first = readPage(&at)) page().selected = first;
    } else {
      readPage(nullptr);
    }
    show();
    loadSelected();
    for (auto& f : afterReload_) f();
    updateButtonStates();
  });
  if (sheet_)
    w.onNewSelection(*sheet_, [this] {
      if (!finishEditing()) return;
      locatorText_.clear();
      sortColumn_ = 0;  // a change of order drops the header's sort
      order_ = std::clamp(sheet_->selected() - 1, 0, int(orders_.size()) - 1);
      PageRead reading(*this);
      buildView();
      readPage(nullptr);
      show();
      loadSelected();
      for (auto& f : afterReload_) f();
      updateButtonStates();
      list_->focus();
    });
  // The list the user works in takes the frame's standard buttons.
  auto current = [this] { w_.toolbar().setCurrent(*this); };
  // A move of the selection by the user starts the typed text afresh.
  w.onNewSelection(*list_, [this, current] {
    current();
    locatorText_.clear();
    loadSelected();
  });
  w.onAccepted(*list_, [this, current] {
    current();
    locatorText_.clear();
    if (select_ && !select_->hidden() && select_->enabled()) w_.post(event::Accepted, select_->id());
    else if (change_ && change_->enabled() && !change_->hidden()) change();
  });
  w.onFieldEvent(*list_, event::ListScroll, [this, current](const Event& e) {
    current();
    if (e.param != scroll::Rows) locatorText_.clear();
    if (e.param == scroll::Thumb) jump(std::atoi(e.value.c_str()));
    else if (e.param == scroll::Rows) fitPage(std::atoi(e.value.c_str()));
    else scroll(int(e.param));
  });
  w.onFieldEvent(*list_, event::EditKey, [this](const Event& e) { editKey(e); });
  w.onFieldEvent(*list_, event::EditClick,
                 [this](const Event& e) { editClick(int(e.param), std::atoi(e.value.c_str())); });
  w.onFieldEvent(*list_, event::Locate, [this, current](const Event& e) {
    current();
    locate(e);
  });
  w.onFieldEvent(*list_, event::HeaderClick, [this](const Event& e) {
    int column = int(e.param);
    if (!headerSort_ || editRow_ || !sortable(columns_[size_t(column - 1)])) return;
    // Ascending, descending, then the tab's own order again.
    if (column != sortColumn_) setHeaderSort(column, false);
    else if (!sortDescending_) setHeaderSort(column, true);
    else setHeaderSort(0, false);
  });
  w.onFieldEvent(*list_, event::AlertKey, [this, current](const Event& e) {
    current();
    // The list's own keys press the buttons they stand for, so that what
    // the procedure does on them happens for the keys too.
    auto press = [this](Control* c) {
      if (c && c->enabled() && !c->hidden()) w_.post(event::Accepted, c->id());
    };
    switch (int(e.param)) {
      case key::MouseRight: showPopup(); break;
      case key::Insert: press(insert_); break;
      case key::Delete: press(remove_); break;
      case key::Ctrl | key::Enter: press(change_); break;
    }
  });
  // A row being edited is not lost with the window: asked about, or given
  // up without a trace while the program closes down.
  w.onCloseRequest([this] {
    if (!editRow_) return true;
    if (w_.closingDown()) {
      cancelRow();
      return true;
    }
    return leaveRow(/*ask=*/true);
  });
  w.onClosed([this] {
    if (editRow_) cancelRow();
  });
  // Its own look at the flag reads nothing until the flag flipped, and then
  // the selected record whole first (reload).
  w.onLayerIdle([this] {
    if (flag_ && *flag_ != seenFlag_) {
      seenFlag_ = *flag_;
      // A list its window has just filled (a search, a calculation) opens at
      // its first row, not at the last record the filling left in the buffer.
      if (positions_.empty()) table_.file().hold(0, 0);
      reload();
    }
  });
  // What another window wrote (a payment added from a document, a restore)
  // shows when the user comes back to the list, at the row chosen before.
  w.onEvent(event::GainFocus, [this](const Event&) {
    if (!view_ || editRow_ || !readStamp_) return;
    Database* db = table_.file().database();
    if (db && db->unchangedSince(*readStamp_)) return;
    reload();
  });
}

BrowseListManager::~BrowseListManager() { w_.toolbar().remove(*this); }

void BrowseListManager::updateButtons(Control* insert, Control* change, Control* remove, UpdateOptions o) {
  // A file open for reading only (a read-only folder, a newer program's
  // file) takes no changes: its list only shows.
  if (table_.file().readOnly()) o.viewOnly = true;
  options_ = o;
  insert_ = insert;
  change_ = change;
  remove_ = remove;
  for (Control* c : {insert, change, remove})
    if (c && o.viewOnly) c->hide();
  if (o.viewOnly) return;
  if (insert)
    w_.onAccepted(*insert, [this] {
      bool keep = keepBuffer_;
      keepBuffer_ = false;
      this->insert(keep);
    });
  if (change) w_.onAccepted(*change, [this] { this->change(); });
  if (remove) w_.onAccepted(*remove, [this] { this->remove(); });
}

void BrowseListManager::selectButton(Control& select, int requestCode) {
  select_ = &select;
  if (requestCode != request::Select) {
    select.hide();
    return;
  }
  startAtBuffer_ = true;
  w_.onAccepted(select, [this] {
    if (empty()) return;
    loadSelected();
    response_ = response::Completed;
    w_.close();
  });
}

void BrowseListManager::setForm(WindowProcedure form) {
  navigation_ = &PendingVcrRequest;
  form_ = [form](int request) { return callProcedure(form, request); };
}
void BrowseListManager::setForm(std::function<int(int)> form) { form_ = std::move(form); }
void BrowseListManager::onRow(std::function<void(Row&)> d) { decorate_ = std::move(d); }
void BrowseListManager::onRowRead(std::function<void()> f) { rowRead_ = std::move(f); }
void BrowseListManager::afterReload(std::function<void()> f) { afterReload_.push_back(std::move(f)); }
void BrowseListManager::watch(const Byte* flag) { flag_ = flag; }
void BrowseListManager::popupSeparator() { popupExtra_.push_back({"-", nullptr}); }
void BrowseListManager::popupItem(std::string text, Control& presses) {
  popupExtra_.push_back({std::move(text), &presses});
}
void BrowseListManager::popupEntries(std::function<std::vector<PopupEntry>()> entries) {
  popupEntries_.push_back(std::move(entries));
}

// ---- reading ----

// A header's sort keeps the tab's range: the key's fixed components come
// first, so that the range still limits them, then the column.
static std::vector<KeyPart> headerSortParts(const TableDesc& desc, const BrowseOrder& o, int field,
                                            bool descending) {
  std::vector<KeyPart> parts;
  if (o.fixed > 0 && o.key >= 0 && o.key < int(desc.keys.size())) {
    const auto& key = desc.keys[size_t(o.key)].parts;
    parts.assign(key.begin(), key.begin() + std::min<ptrdiff_t>(o.fixed, ptrdiff_t(key.size())));
  }
  parts.push_back({field, descending});
  return parts;
}

void BrowseListManager::buildView() {
  // Taken before the reads it covers; any write to the file since makes the
  // list read again when its window is activated.
  readStamp_.reset();
  if (Database* db = table_.file().database()) readStamp_ = db->stamp();
  ++stampsTaken_;
  view_ = std::make_unique<ViewReader>(table_.file());
  top_.reset();
  const BrowseOrder& o = orders_[size_t(order_)];
  std::vector<KeyPart> parts;
  if (sortColumn_) {
    parts = headerSortParts(table_.desc(), o, columns_[size_t(sortColumn_ - 1)].field, sortDescending_);
    view_->orderBy(parts);
  } else if (!o.fields.empty()) {
    parts = o.fields;
    view_->orderBy(parts);
  } else {
    view_->order(o.key);
    if (o.key >= 0 && o.key < int(table_.desc().keys.size())) parts = table_.desc().keys[size_t(o.key)].parts;
  }
  scale_ = std::make_unique<ViewScale>(table_.desc(), std::move(parts));
  std::vector<Join> joins;
  for (const BrowseColumn& c : columns_)
    if (c.join.table && std::find(joins.begin(), joins.end(), c.join) == joins.end()) {
      joins.push_back(c.join);
      view_->join(c.join.table->file(), c.join.key, c.join.links,
                  c.join.from ? &c.join.from->file() : nullptr);
    }
  for (const Join& j : joins) {
    if (!j.reads) continue;
    std::vector<int> fields = *j.reads;
    for (const BrowseColumn& c : columns_)
      if (c.join == j && c.field >= 0) fields.push_back(c.field);
    view_->fields(j.table->file(), std::move(fields));
  }
  if (o.range) o.range();
  if (o.link) view_->link(o.link());
  // A filter with nothing to do now is left out: the view then knows its
  // ends without reading their partners.
  std::function<bool()> filter = o.filter && (!o.filtering || o.filtering()) ? o.filter : nullptr;
  std::vector<char> low, high;
  if (o.between) {
    const char* rec = static_cast<const char*>(table_.record());
    low.assign(rec, rec + table_.desc().structSize);
    high = low;
    o.between(low.data(), high.data());
  }
  if (!sortColumn_) {
    if (o.between) view_->range(o.fixed, low.data(), high.data());
    else if (o.fixed > 0) view_->range(o.fixed);
    if (filter) view_->filter(filter);
  } else if (o.fixed > 0 || o.between) {
    // Sorted by a column, the view's range would fix that column: the tab's
    // range is kept by comparing its key's fields instead.
    const TableDesc& desc = table_.desc();
    const std::vector<KeyPart>& key = desc.keys[size_t(o.key)].parts;
    const char* rec = static_cast<const char*>(table_.record());
    if (low.empty()) low.assign(rec, rec + desc.structSize);
    const int fixed = std::min(o.fixed, int(key.size()));
    const int bounded = o.between && size_t(fixed) < key.size() ? key[size_t(fixed)].field : -1;
    std::vector<int> fields;
    for (int i = 0; i < fixed; ++i) fields.push_back(key[size_t(i)].field);
    view_->filter([this, &desc, fields, bounded, low, high, filter] {
      const void* r = table_.record();
      for (int f : fields)
        if (compareField(desc, r, low.data(), f) != 0) return false;
      if (bounded >= 0 &&
          (compareField(desc, r, low.data(), bounded) < 0 || compareField(desc, r, high.data(), bounded) > 0))
        return false;
      return !filter || filter();
    });
  } else if (filter) {
    view_->filter(filter);
  }
  // What a filter at work tests is its own: the rows are read whole then.
  // On a server the selected row's own read would be a round trip more a
  // page, dearer than the columns it saves.
  const Database* db = table_.file().database();
  readsInPart_ = reads_ && !filter && !(db && db->onServer());
  if (readsInPart_) {
    std::vector<int> fields = *reads_;
    for (const BrowseColumn& c : columns_)
      if (!c.join.table && c.field >= 0) fields.push_back(c.field);
    if (o.locator >= 0) fields.push_back(o.locator);
    // The tab's key, which a header sort keeps the tab's range by.
    if (o.key >= 0 && o.key < int(table_.desc().keys.size()))
      for (const KeyPart& p : table_.desc().keys[size_t(o.key)].parts) fields.push_back(p.field);
    view_->fields(table_.file(), std::move(fields));
  }
  // A file that does not open has told the user (TableFile::open); the
  // page then reads no rows.
  (void)view_->open();
}

// The page that starts at `at` (or at the first row after it), or the first
// page; near the end, the last page. The row of the page that stands first
// at or after `at` (0: none does).
int BrowseListManager::readPage(const TablePosition* at) {
  std::vector<TablePosition> positions;
  std::vector<Row> rows;
  const auto take = collectInto(positions, rows, pageSize_);
  if (at) view_->pageAt(*at, pageSize_, take);
  else view_->page(nullptr, pageSize_, true, take);
  bool whole = !at;   // the page holds the view's first row
  size_t before = 0;  // rows of the page that stand before `at`
  if (at && int(rows.size()) < pageSize_) {
    // Too near the end for a full page: the rows before `at` fill it up to
    // the last page, read back from `at` rather than walking past the rows
    // after it again from the end (a filter that passes few rows walks each
    // side once). A place of values alone (a typed locator, the scroll
    // bar's thumb) may stand on a record of those values: back from the
    // page's first row then.
    std::vector<TablePosition> tail = std::move(positions);
    std::vector<Row> tailRows = std::move(rows);
    positions.clear();
    rows.clear();
    const int wanted = pageSize_ - int(tail.size());
    const TablePosition* back = at->id ? at : tail.empty() ? nullptr : &tail.front();
    whole = view_->page(back, wanted, false, take) < wanted;
    std::reverse(positions.begin(), positions.end());
    std::reverse(rows.begin(), rows.end());
    before = positions.size();
    positions.insert(positions.end(), tail.begin(), tail.end());
    rows.insert(rows.end(), std::make_move_iterator(tailRows.begin()),
                std::make_move_iterator(tailRows.end()));
  }
  // A page with the view's first row has one of its ends; one that is not
  // full has both: no walk for them (a search that keeps a few records of a
  // large table).
  if (whole && !positions.empty()) {
    top_ = positions.front();
    if (int(rows.size()) < pageSize_ && scale_) scale_->setEnds(positions.front(), positions.back());
  }
  replacePage(std::move(positions), std::move(rows));
  page().selected = positions_.empty() ? 0 : 1;
  if (at)
    for (size_t i = 0; i < positions_.size(); ++i)
      if (positions_[i].id == at->id) page().selected = int(i) + 1;
  return at && positions_.size() > before ? int(before) + 1 : 0;
}

void BrowseListManager::readEnd(bool bottom) {
  if (!bottom) {
    readPage(nullptr);
    return;
  }
  std::vector<TablePosition> positions;
  std::vector<Row> rows;
  view_->page(nullptr, pageSize_, false, collectInto(positions, rows, pageSize_));
  std::reverse(positions.begin(), positions.end());
  std::reverse(rows.begin(), rows.end());
  replacePage(std::move(positions), std::move(rows));
  page().selected = int(positions_.size());
}

void BrowseListManager::scroll(int request) {
  if (!view_) return;
  PageRead reading(*this);
  int selected = page().selected;
  auto readFrom = [&](const TablePosition& from, int count, bool forward,
                      std::vector<TablePosition>& positions, std::vector<Row>& rows) {
    view_->page(&from, count, forward, collectInto(positions, rows, count));
    if (!forward) {
      std::reverse(positions.begin(), positions.end());
      std::reverse(rows.begin(), rows.end());
    }
  };
  std::vector<TablePosition> positions;
  std::vector<Row> rows;
  switch (request) {
    case scroll::Top: readPage(nullptr); break;
    case scroll::Bottom: readEnd(true); break;
    case scroll::PageDown:
      if (positions_.empty()) break;
      readFrom(positions_.back(), pageSize_, true, positions, rows);
      if (int(rows.size()) == pageSize_) {
        replacePage(std::move(positions), std::move(rows));
        page().selected = selected;
      } else {
        readEnd(true);
      }
      break;
    case scroll::PageUp:
      if (positions_.empty()) break;
      readFrom(positions_.front(), pageSize_, false, positions, rows);
      if (int(rows.size()) == pageSize_) {
        replacePage(std::move(positions), std::move(rows));
        page().selected = selected;
      } else {
        readPage(nullptr);
      }
      break;
    case scroll::LineDown:
      if (positions_.empty()) break;
      readFrom(positions_.back(), 1, true, positions, rows);
      if (rows.empty()) break;
      positions_.push_back(positions[0]);
      page().rows.push_back(rows[0]);
      if (int(positions_.size()) > pageSize_) {
        positions_.erase(positions_.begin());
        page().rows.erase(page().rows.begin());
      }
      page().selected = int(positions_.size());
      break;
    case scroll::LineUp:
      if (positions_.empty()) break;
      readFrom(positions_.front(), 1, false, positions, rows);
      if (rows.empty()) break;
      positions_.insert(positions_.begin(), positions[0]);
      page().rows.insert(page().rows.begin(), rows[0]);
      if (int(positions_.size()) > pageSize_) {
        positions_.pop_back();
        page().rows.pop_back();
      }
      page().selected = 1;
      break;
  }
  show();
  loadSelected(/*later=*/true);
}

// The incremental locator: the characters typed without a pause accumulate
// (Backspace takes the last one back) and the list moves to the first
// record whose locator field begins with them. A text no record begins with
// leaves the selection where it is. After a pause the typing starts afresh,
// as in the desktop's own lists, so that a word typed a while after another
// is looked for on its own.
void BrowseListManager::locate(const Event& e) {
  const BrowseOrder& o = orders_[size_t(order_)];
  if (o.locator < 0 || editRow_ || !view_) return;
  const FieldDesc& f = table_.desc().fields[size_t(o.locator)];
  const auto at = sentAt(e);
  if (at - lastTyped_ > kLocatorPause) locatorText_.clear();
  lastTyped_ = at;
  if (e.param == 1) {
    if (locatorText_.empty()) return;  // nothing typed to take back
    while (!locatorText_.empty() && (static_cast<unsigned char>(locatorText_.back()) & 0xc0) == 0x80)
      locatorText_.pop_back();
    if (!locatorText_.empty()) locatorText_.pop_back();
  } else {
    std::string longer = locatorText_ + e.value;
    if (f.type == FieldType::Text && int(utf8Length(longer)) > f.width) return;
    locatorText_ = longer;
    if (f.type == FieldType::Text && !anyBeginsWith(locatorText_)) return;
  }
  locateTyped();
}

// Whether the first record at or after the typed text begins with it, case
// aside (the order puts a text's forms in either case beside it). The
// buffer is left as it was.
bool BrowseListManager::anyBeginsWith(const std::string& text) {
  const BrowseOrder& o = orders_[size_t(order_)];
  std::vector<char> kept(static_cast<const char*>(table_.record()),
                         static_cast<const char*>(table_.record()) + table_.desc().structSize);
  const int64_t keptId = table_.file().heldId(), keptVersion = table_.file().heldVersion();
  table_.clear();
  if (o.range) o.range();
  setFieldRaw(o.locator, text);
  TablePosition at = positionOfBuffer();
  at.id = 0;
  bool begins = false;
  const std::string sought = lowerRu(text);
  view_->pageAt(at, 1, [&] { begins = lowerRu(fieldRaw(o.locator)).rfind(sought, 0) == 0; });
  std::memcpy(table_.record(), kept.data(), kept.size());
  table_.file().hold(keptId, keptVersion);
  return begins;
}

void BrowseListManager::locateText(const std::string& text) {
  const BrowseOrder& o = orders_[size_t(order_)];
  if (o.locator < 0 || editRow_ || !view_) return;
  const FieldDesc& f = table_.desc().fields[size_t(o.locator)];
  locatorText_ = f.type == FieldType::Text ? std::string(utf8Left(text, size_t(f.width))) : text;
  // Blanks the entry holds after the text find nothing more.
  while (!locatorText_.empty() && locatorText_.back() == ' ') locatorText_.pop_back();
  locateTyped();
}

void BrowseListManager::locateTyped() {
  const BrowseOrder& o = orders_[size_t(order_)];
  table_.clear();
  if (o.range) o.range();  // the fixed components stay those of the tab
  setFieldRaw(o.locator, locatorText_);
  TablePosition at = positionOfBuffer();
  at.id = 0;  // before every record with these values
  readPage(&at);
  page().selected = positions_.empty() ? 0 : 1;
  // The first row is where the typed text stands, unless the page had to
  // back up from the end of the list.
  for (size_t i = 0; i < positions_.size(); ++i) {
    if (table_.file().getById(positions_[i].id) != Status::Ok) continue;  // gone meanwhile
    if (compareRaw(table_.desc(), o.locator, fieldRaw(o.locator), locatorText_) >= 0) {
      page().selected = int(i) + 1;
      break;
    }
  }
  show();
  loadSelected();
}

void BrowseListManager::show() {
  page().sortColumn = sortColumn_;
  page().sortDescending = sortDescending_;
  estimatePlace();
  list_->showPage();
}

// The view's first and last rows, for the scroll bar's estimate; read once
// for each view. Reading goes through the record buffer, which is put back:
// the buffer may hold a record being edited.
void BrowseListManager::readEnds() {
  std::vector<char> kept(static_cast<const char*>(table_.record()),
                         static_cast<const char*>(table_.record()) + table_.desc().structSize);
  std::optional<TablePosition> first = top_ ? top_ : view_->end(false);
  std::optional<TablePosition> last = first ? view_->end(true) : std::nullopt;
  std::memcpy(table_.record(), kept.data(), kept.size());
  if (first && last) scale_->setEnds(*first, *last);
}

// Where the page stands in the view and how much of it it shows.
void BrowseListManager::estimatePlace() {
  page().position = page().thumb = 0;
  if (positions_.empty() || !view_ || !scale_) return;
  if (!scale_->known()) readEnds();
  if (!scale_->known()) return;
  // A new record edited on a row of its own over the page is in no order
  // yet: the page's place is that of the rows under it.
  size_t head = loose_ && positions_.front().id == *loose_ ? 1 : 0;
  if (positions_.size() <= head) return;
  bool top = positions_[head].id == scale_->first().id;
  bool bottom = positions_.back().id == scale_->last().id;
  if (top && bottom) return;  // the whole view is on the page: no scroll bar
  double from = top ? 0.0 : scale_->fractionOf(positions_[head]);
  double to = bottom ? 1.0 : scale_->fractionOf(positions_.back());
  page().thumb = std::clamp(int(std::lround((to - from) * 1000)), kLeastThumb, 1000);
  page().position = top ? 0 : bottom ? 1000 : std::clamp(int(std::lround(from * 1000)), 1, 999);
}

// The list's room shows `rows` rows: pages of that many, from the same
// first row, so that the page is what the user sees.
void BrowseListManager::fitPage(int rows) {
  rows = std::clamp(rows, 1, kMostRows);
  if (rows == pageSize_ || editRow_) return;
  pageSize_ = rows;
  if (!view_ || positions_.empty()) return;
  loadSelected();
  int64_t selected = table_.file().heldId();
  // The page keeps its first row, unless that would leave the selected row
  // below it: then the selected row stands last (a scroll bar across that
  // came with a wider column took the last row's room).
  size_t from = 0;
  for (size_t i = 0; i < positions_.size(); ++i)
    if (positions_[i].id == selected && i >= size_t(rows)) from = i + 1 - size_t(rows);
  TablePosition first = positions_[from];
  readPage(&first);
  for (size_t i = 0; i < positions_.size(); ++i)
    if (positions_[i].id == selected) page().selected = int(i) + 1;
  show();
  loadSelected();
}

// The scroll bar's thumb dragged: the page at that place of the order.
void BrowseListManager::jump(int thousandths) {
  if (!view_ || editRow_) return;
  if (!scale_->known()) readEnds();
  if (!scale_->known() || thousandths <= 0) return scroll(scroll::Top);
  if (thousandths >= 1000) return scroll(scroll::Bottom);
  TablePosition at = scale_->positionAt(thousandths / 1000.0);
  readPage(&at);
  page().selected = positions_.empty() ? 0 : 1;
  show();
  loadSelected();
}

void BrowseListManager::loadSelected(bool later) {
  w_.forgo(list_->id());
  int selected = list_->selected();
  if (selected >= 1 && selected <= int(positions_.size())) {
    page().selected = selected;
    const int64_t id = positions_[size_t(selected - 1)].id;
    const int64_t shown = positions_[size_t(selected - 1)].version;
    heldBack_ = 0;
    // Rows read in part are not kept (keepRead): the selected one is read
    // whole below.
    for (const ReadRow& r : justRead_)
      if (r.id == id) {
        std::memcpy(table_.record(), r.record.data(), r.record.size());
        table_.file().holdAsRead(r.id, r.version);
        return;
      }
    // A row another copy deleted meanwhile, or a file that cannot be read:
    // the buffers hold no record, so that a change or a delete finds none
    // and says so, rather than acting on the row read before. A row another
    // copy changed since the page showed it is held at the version shown:
    // a command on it (a posting flipped, a cell edited) would otherwise
    // act on a record the user has not seen, and is refused as another
    // user's change instead. What this list wrote itself since, he has.
    auto read = [this, id, shown] {
      TableFile& file = table_.file();
      const int64_t seen = file.heldId() == id ? std::max(shown, file.heldVersion()) : shown;
      if (file.getById(id) != Status::Ok) {
        table_.clear();
        file.hold(0, 0);
      } else if (seen != 0 && file.heldVersion() > seen) {
        file.hold(id, seen);
        heldBack_ = id;
      }
    };
    if (later) w_.owe(list_->id(), table_.record(), table_.desc().structSize, read);
    else read();
  }
}

void BrowseListManager::takeHeldBack() {
  if (heldBack_ == 0 || heldBack_ != table_.file().heldId()) return;
  heldBack_ = 0;
  if (table_.file().reget() != Status::Ok) {
    table_.clear();
    table_.file().hold(0, 0);
  }
}

void BrowseListManager::keepRead() {
  if (!keepingRead_ || readsInPart_) return;
  const char* rec = static_cast<const char*>(table_.record());
  const TableFile& from = view_->primary();
  justRead_.push_back({from.heldId(), from.heldVersion(), {rec, rec + table_.desc().structSize}});
}

BrowseListManager::PageRead::PageRead(BrowseListManager& list)
    : list_(list), stampsBefore_(list.stampsTaken_) {
  if (Database* db = list_.table_.file().database()) snapshot_.emplace(*db);
  list_.justRead_.clear();
  list_.keepingRead_ = true;
}

BrowseListManager::PageRead::~PageRead() {
  // The version of the file a whole list was read from, while its snapshot
  // lasts (a page scrolled to leaves the rows read before as they were).
  Database* db = list_.table_.file().database();
  if (db && snapshot_ && list_.readStamp_ && list_.stampsTaken_ != stampsBefore_)
    db->sealStamp(*list_.readStamp_);
  list_.keepingRead_ = false;
  list_.justRead_.clear();
}

TablePosition BrowseListManager::positionOfBuffer() const {
  TablePosition p;
  p.key = orders_[size_t(order_)].key;
  if (!sortColumn_ && !orders_[size_t(order_)].fields.empty()) {
    p.key = -1;
    p.fields = orders_[size_t(order_)].fields;
  }
  if (sortColumn_) {
    p.key = -1;
    p.fields = headerSortParts(table_.desc(), orders_[size_t(order_)],
                               columns_[size_t(sortColumn_ - 1)].field, sortDescending_);
  }
  p.positioned = true;
  const char* rec = static_cast<const char*>(table_.record());
  p.values.assign(rec, rec + table_.desc().structSize);
  p.id = table_.file().heldId();
  return p;
}

void BrowseListManager::setHeaderSort(int column, bool descending) {
  if (column < 0 || column > int(columns_.size())) return;
  if (column > 0 && !sortable(columns_[size_t(column - 1)])) return;  // computed or joined
  if (column == sortColumn_ && (column == 0 || descending == sortDescending_)) return;
  sortColumn_ = column;
  sortDescending_ = column > 0 && descending;
  locatorText_.clear();
  reload();
}

void BrowseListManager::reorder(int tab, int key, int fixed, std::function<void()> range) {
  BrowseOrder& o = orders_.at(size_t(tab - 1));
  const bool same = o.key == key && o.fixed == fixed;
  o.key = key;
  o.fixed = fixed;
  o.range = std::move(range);
  if (same || tab - 1 != order_) return;
  locatorText_.clear();
  sortColumn_ = 0;
  sortDescending_ = false;
}

void BrowseListManager::reload(bool atBuffer) {
  if (!view_) return;
  bool any = !positions_.empty() || atBuffer;
  if (!atBuffer && any) loadSelected();
  TablePosition at = positionOfBuffer();
  {
    PageRead reading(*this);
    buildView();
    readPage(any || at.id ? &at : nullptr);
    show();
    loadSelected();
  }
  for (auto& f : afterReload_) f();
  updateButtonStates();
}

void BrowseListManager::updateButtonStates() {
  bool any = !empty();
  for (Control* c : {change_, remove_, select_})
    if (c) c->enable(any);
}

// ---- fields ----

std::string BrowseListManager::fieldRaw(int field) const {
  return ui::fieldRaw(table_.desc(), table_.record(), field);
}

void BrowseListManager::setFieldRaw(int field, const std::string& raw) {
  ui::setFieldRaw(table_.desc(), table_.record(), field, raw);
}

bool BrowseListManager::fieldBlank(int field) const {
  return ui::fieldBlank(table_.desc(), table_.record(), field);
}

// The row of the records in the buffers.
Row BrowseListManager::rowOf(bool decorated) const {
  Row r;
  fillRow(r, decorated);
  return r;
}

void BrowseListManager::fillRow(Row& r, bool decorated) const {
  if (rowRead_) rowRead_();
  r.level = 0;
  r.hasChildren = false;
  r.cells.resize(columns_.size());
  for (size_t c = 0; c < columns_.size(); ++c) {
    // A cell as new, its strings' room kept: every member of Cell.
    Cell& cell = r.cells[c];
    cell.icon.clear();
    cell.color = cell.background = cell.selectedColor = cell.selectedBackground = kNoColor;
    cell.bold = false;
    cellTextInto(c, cell.text);
  }
  if (decorated && decorate_) decorate_(r);
}

Row BrowseListManager::nextRow() {
  Row r;
  if (!spareRows_.empty()) {
    r = std::move(spareRows_.back());
    spareRows_.pop_back();
  }
  fillRow(r, /*decorated=*/true);
  return r;
}

std::function<void()> BrowseListManager::collectInto(std::vector<TablePosition>& positions,
                                                     std::vector<Row>& rows, int count) {
  positions.reserve(size_t(count));
  rows.reserve(size_t(count));
  return [this, &positions, &rows] {
    positions.push_back(nextPosition());
    keepRead();
    rows.push_back(nextRow());
  };
}

TablePosition BrowseListManager::nextPosition() {
  TablePosition p;
  if (!sparePositions_.empty()) {
    p = std::move(sparePositions_.back());
    sparePositions_.pop_back();
  }
  view_->positionInto(p);
  return p;
}

void BrowseListManager::replacePage(std::vector<TablePosition> positions, std::vector<Row> rows) {
  sparePositions_ = std::exchange(positions_, std::move(positions));
  spareRows_ = std::exchange(page().rows, std::move(rows));
}

void BrowseListManager::cellTextInto(size_t column, std::string& out) const {
  const BrowseColumn& c = columns_[column];
  const TableAccessBase& from = c.join.table ? *c.join.table : table_;
  if (c.text || c.field < 0 || from.desc().fields[size_t(c.field)].type != FieldType::Text) {
    out = cellText(column);
    return;
  }
  ui::assignFieldText(out, from.desc(), from.record(), c.field);
  formats_[column].textInPlace(out);
}

std::string BrowseListManager::cellText(size_t column) const {
  const BrowseColumn& c = columns_[column];
  if (c.text) return c.text();
  if (c.field < 0) return {};
  const TableAccessBase& from = c.join.table ? *c.join.table : table_;
  const FieldDesc& f = from.desc().fields[size_t(c.field)];
  switch (valueKindOf(f.type)) {
    case ValueKind::Number:
      return formats_[column].text(ui::fieldNumber(from.desc(), from.record(), c.field));
    case ValueKind::Date: return formats_[column].text(ui::fieldDate(from.desc(), from.record(), c.field));
    default: return formats_[column].text(ui::fieldRaw(from.desc(), from.record(), c.field));
  }
}

// ---- update ----

bool BrowseListManager::primeNew(bool keepBuffer) {
  if (!keepBuffer) table_.clear();
  // A copy keeps every field but the numbers the access object gives.
  for (const KeyDesc& k : table_.desc().keys)
    if (k.autoNumber > 0) setFieldRaw(k.parts[size_t(k.autoNumber - 1)].field, "0");
  const BrowseOrder& o = orders_[size_t(order_)];
  if (o.range) o.range();  // a new record starts inside the tab's range
  if (prime_) prime_(keepBuffer);
  return table_.primeRecord(/*keepBuffer=*/true) == Status::Ok;
}

// The form on this thread, again and again while it leaves a navigation
// request: a move goes on with the same request on the row reached (a
// change, or a view), the toolbar's Insert with a new record.
void BrowseListManager::runForm(int request) {
  for (;;) {
    if (navigation_) *navigation_ = 0;
    int response;
    // The form shows the record whole: what it changes is the record as it
    // now is.
    if (request != request::Insert) takeHeldBack();
    {
      std::optional<ToolbarDispatcher::FormCall> awaiting;
      if (navigation_) awaiting.emplace();
      response = form_(request);
    }
    // A removal that fails leaves the record primed: saved after all it is
    // kept, else the next start removes it.
    if (request == request::Insert && response != response::Completed && table_.primed())
      (void)table_.cancelAutoInc();
    int next = navigation_ ? std::exchange(*navigation_, 0) : 0;
    locatorText_.clear();
    // A written record is the one the list stands on afterwards.
    reload(/*atBuffer=*/response == response::Completed);
    if (next == toolbar::Insert) {
      if (!primeNew(false)) return;
      request = request::Insert;
      continue;
    }
    if (!toolbar::isMove(next) || !move(next)) return;
    if (request != request::View) request = request::Change;
  }
}

void BrowseListManager::insert(bool keepBuffer) {
  if (!finishEditing()) return;
  if (!primeNew(keepBuffer)) return;
  if (form_) return runForm(request::Insert);
  editOriginal_.assign(static_cast<const char*>(table_.record()),
                       static_cast<const char*>(table_.record()) + table_.desc().structSize);
  TablePosition at = positionOfBuffer();
  // A table that numbers nothing adds nothing when priming: the new record
  // is in no file yet, and the record held before is not it.
  if (!table_.primed()) at.id = 0;
  buildView();
  readPage(&at);
  // The page's reading moved the buffer on. The new record, when it cannot
  // be read back, is edited as it was primed: its save goes over the primed
  // record whatever the buffer held last (TableAccessBase::insert).
  if (!at.id || table_.file().getById(at.id) != Status::Ok)
    std::memcpy(table_.record(), editOriginal_.data(), editOriginal_.size());
  bool onPage = false;
  for (auto& p : positions_) onPage = onPage || p.id == at.id;
  if (!onPage) {
    // A new record whose key fields are still blank stays out of its key
    // until it is saved: it is edited on a row of its own at the top.
    positions_.insert(positions_.begin(), at);
    page().rows.insert(page().rows.begin(), rowOf(/*decorated=*/false));
    if (int(positions_.size()) > pageSize_) {
      positions_.pop_back();
      page().rows.pop_back();
    }
    page().selected = 1;
    loose_ = at.id;
  }
  show();
  updateButtonStates();
  if (int col = firstEditableColumn()) {
    editNew_ = true;
    openEditor(page().selected, col);
  }
}

void BrowseListManager::change() {
  if (empty() || !finishEditing()) return;
  loadSelected();
  if (form_) return runForm(request::Change);
  editOriginal_.assign(static_cast<const char*>(table_.record()),
                       static_cast<const char*>(table_.record()) + table_.desc().structSize);
  editNew_ = false;
  loose_.reset();
  if (int col = firstEditableColumn()) openEditor(page().selected, col);
}

int BrowseListManager::firstEditableColumn() const {
  for (size_t col = 0; col < columns_.size(); ++col)
    if (columns_[col].edit.on) return int(col) + 1;
  return 0;
}

void BrowseListManager::remove() {
  if (empty() || !finishEditing()) return;
  loadSelected();
  if (form_) form_(request::Delete);  // the form asks, refuses or deletes
  else if (relations_) relations_->deleteRecord(/*confirm=*/true);
  reload();
}

// ---- the frame's standard buttons ----

std::vector<int> BrowseListManager::toolbarCommands() const {
  std::vector<int> out;
  if (editRow_) return out;  // the cell editor has the keys
  auto usable = [](const Control* c) { return c && c->enabled() && !c->hidden(); };
  bool rows = !empty();
  if (usable(insert_) && !options_.viewOnly) out.push_back(toolbar::Insert);
  if (rows && usable(change_) && !options_.viewOnly) out.push_back(toolbar::Change);
  if (rows && usable(remove_) && !options_.viewOnly) out.push_back(toolbar::Delete);
  if (rows && usable(select_)) out.push_back(toolbar::Select);
  if (rows)
    for (int c = toolbar::Bottom; c <= toolbar::Up; ++c) out.push_back(c);
  return out;
}

void BrowseListManager::toolbarCommand(int command) {
  // The update buttons are pressed, so that what the procedure does on them
  // (a copy flag, its own checks) happens for the toolbar too.
  switch (command) {
    case toolbar::Insert: w_.post(event::Accepted, insert_->id()); break;
    case toolbar::Change: w_.post(event::Accepted, change_->id()); break;
    case toolbar::Delete: w_.post(event::Accepted, remove_->id()); break;
    case toolbar::Select: w_.post(event::Accepted, select_->id()); break;
    default: move(command); break;
  }
}

bool BrowseListManager::move(int command) {
  if (positions_.empty() || !view_ || editRow_) return false;
  loadSelected();
  int64_t before = table_.file().heldId();
  int at = page().selected;
  // What the move reaches is acted on: read whole now.
  auto scrollTo = [this](int request) {
    scroll(request);
    loadSelected();
  };
  switch (command) {
    case toolbar::Top: scrollTo(scroll::Top); break;
    case toolbar::Bottom: scrollTo(scroll::Bottom); break;
    case toolbar::PageDown: scrollTo(scroll::PageDown); break;
    case toolbar::PageUp: scrollTo(scroll::PageUp); break;
    case toolbar::Down:
      if (at < int(positions_.size())) {
        list_->select(at + 1);
        loadSelected();
      } else {
        scrollTo(scroll::LineDown);
      }
      break;
    case toolbar::Up:
      if (at > 1) {
        list_->select(at - 1);
        loadSelected();
      } else {
        scrollTo(scroll::LineUp);
      }
      break;
    default: return false;
  }
  return table_.file().heldId() != before;
}

// ---- the cell editor ----

void BrowseListManager::openEditor(int row, int column) {
  const BrowseColumn& c = columns_[size_t(column - 1)];
  const FieldDesc& f = table_.desc().fields[size_t(c.field)];
  CellEditor ed;
  ed.row = row;
  ed.column = column;
  ed.spin = c.edit.spin;
  ed.picture = c.edit.picture.empty() ? c.picture : c.edit.picture;
  ed.valueKind = valueKindOf(f.type);
  ed.maxChars = f.type == FieldType::Text ? f.width : 0;
  ed.min = c.edit.min;
  ed.max = c.edit.max;
  ed.value = fieldRaw(c.field);
  // What the editor can show of the value: a stored text longer than the
  // editor's picture is written back only when the user changed the cell.
  ControlSpec as;
  as.kind = ControlKind::Entry;
  as.picture = ed.picture;
  as.valueKind = ed.valueKind;
  as.maxChars = ed.maxChars;
  editInitial_ = parseInput(as, displayText(as, ed.value)).value_or(ed.value);
  ed.value = editInitial_;
  editRow_ = row;
  editColumn_ = column;
  page().editor = ed;
  page().selected = row;
  show();
}

void BrowseListManager::closeEditor() {
  if (!editRow_) return;
  editRow_ = editColumn_ = 0;
  page().editor = {};
  show();
}

bool BrowseListManager::saveRow() {
  for (int col = 0; col < int(columns_.size()); ++col) {
    const BrowseColumn& c = columns_[size_t(col)];
    if (c.edit.on && c.edit.required && fieldBlank(c.field)) {
      openEditor(editRow_, col + 1);  // back to the empty cell, nothing written
      return false;
    }
  }
  if (!editNew_ && !rowChanged()) return true;
  Status s = editNew_ ? table_.insert() : table_.update();
  if (s == Status::RecordChanged && table_.file().reget() == Status::Ok) {
    // Another user wrote the row meanwhile: it is edited again as it now is.
    editOriginal_.assign(static_cast<const char*>(table_.record()),
                         static_cast<const char*>(table_.record()) + table_.desc().structSize);
    page().rows[size_t(editRow_ - 1)] = rowOf();
  }
  if (s != Status::Ok) {
    openEditor(editRow_, editColumn_);
    return false;
  }
  editNew_ = false;
  loose_.reset();
  return true;
}

bool BrowseListManager::rowChanged() const {
  const char* rec = static_cast<const char*>(table_.record());
  return editOriginal_.size() != table_.desc().structSize ||
         std::memcmp(rec, editOriginal_.data(), editOriginal_.size()) != 0;
}

// Gives up the row being edited: a new one leaves no record behind (or,
// when it cannot be removed, stays primed until the next start removes it).
void BrowseListManager::cancelRow() {
  if (editNew_ && table_.primed()) (void)table_.cancelAutoInc();
  editNew_ = false;
  loose_.reset();
  closeEditor();
  reload();
}

// The editor leaves its row: the row is saved, or first asked about when
// `ask` and the list asks (a new or changed row). False when it stays: a
// required cell is blank, the write failed or the user chose to go on.
bool BrowseListManager::leaveRow(bool ask) {
  if (ask && (editNew_ || rowChanged())) {
    int answer = AppErrorReporter().show(FrameworkMessage::SaveRecord);
    if (answer == ErrorReporter::Cancel) {
      openEditor(editRow_, editColumn_);
      return false;
    }
    if (answer == ErrorReporter::No) {
      cancelRow();
      return true;
    }
  }
  if (!saveRow()) return false;
  closeEditor();
  reload();
  return true;
}

bool BrowseListManager::finishEditing() { return !editRow_ || leaveRow(/*ask=*/false); }

// What the editor held when a key or a click ended its typing goes into the
// buffer (a stored text longer than the editor shows stays whole unless
// the user changed it).
void BrowseListManager::takeEditorValue(const Event& e) {
  const BrowseColumn& c = columns_[size_t(editColumn_ - 1)];
  if (e.value != editInitial_) setFieldRaw(c.field, e.value);
  page().rows[size_t(editRow_ - 1)].cells[size_t(editColumn_ - 1)].text = cellText(size_t(editColumn_ - 1));
}

// The editable column after (or before) the editor's, 0 when there is none.
int BrowseListManager::nextEditableColumn(int step) const {
  for (int col = editColumn_ + step; col >= 1 && col <= int(columns_.size()); col += step)
    if (columns_[size_t(col - 1)].edit.on) return col;
  return 0;
}

void BrowseListManager::editKey(const Event& e) {
  if (!editRow_) return;
  const int code = int(e.param);
  if (code == key::Esc) return cancelRow();
  // A character the text field cannot hold is refused with a word, and the
  // cell is edited again as it was.
  const BrowseColumn& c = columns_[size_t(editColumn_ - 1)];
  if (table_.desc().fields[size_t(c.field)].type == FieldType::Text)
    if (std::string_view foreign = firstForeignChar(e.value, CodePage::Cp1251); !foreign.empty()) {
      message(" Символ «" + std::string(foreign) + "» не может быть записан в это поле !", "Сообщение",
              MessageIcon::Exclamation);
      return openEditor(editRow_, editColumn_);
    }
  takeEditorValue(e);
  switch (code) {
    case key::MouseLeft:  // the focus went elsewhere: the row is still being edited
      return;
    case key::Tab:
    case key::Backtab:
      if (int col = nextEditableColumn(code == key::Tab ? 1 : -1)) return openEditor(editRow_, col);
      leaveRow(/*ask=*/options_.askOnTab);
      return;
    case key::Up:
    case key::Down: {
      const int column = editColumn_;
      if (!leaveRow(/*ask=*/false)) return;
      int target = page().selected + (code == key::Down ? 1 : -1);
      if (target < 1) {
        scroll(scroll::LineUp);
        target = 1;
      } else if (target > int(positions_.size())) {
        scroll(scroll::LineDown);
        target = int(positions_.size());
      }
      if (target >= 1 && target <= int(positions_.size())) {
        list_->select(target);
        page().selected = target;
        loadSelected();
        editOriginal_.assign(static_cast<const char*>(table_.record()),
                             static_cast<const char*>(table_.record()) + table_.desc().structSize);
        openEditor(target, column);
      }
      return;
    }
    default:  // Enter
      leaveRow(/*ask=*/false);
  }
}

// A click while a row is edited: another cell of the row takes the editor,
// another row is where the user goes once this one is saved.
void BrowseListManager::editClick(int row, int column) {
  if (!editRow_ || row < 1 || row > int(positions_.size())) return;
  if (row == editRow_) {
    bool editable = column >= 1 && column <= int(columns_.size()) && columns_[size_t(column - 1)].edit.on;
    return openEditor(editRow_, editable ? column : editColumn_);
  }
  const int64_t chosen = positions_[size_t(row - 1)].id;
  if (!leaveRow(/*ask=*/options_.askOnTab)) return;
  for (size_t i = 0; i < positions_.size(); ++i)
    if (positions_[i].id == chosen) {
      list_->select(int(i) + 1);
      loadSelected();
    }
}

// ---- the popup menu ----

void BrowseListManager::showPopup() {
  std::vector<Control*> pressed;
  std::vector<std::function<void()>> acts;
  std::string menu;
  auto add = [&](Control* c) {
    if (!c || c->hidden()) return;
    if (!menu.empty()) menu += "|";
    menu += (c->enabled() ? "" : "~") + (c->spec().icon.empty() ? "" : "[" + c->spec().icon + "]") +
            plainCaption(c->caption());
    pressed.push_back(c);
  };
  add(select_);
  add(insert_);
  add(change_);
  add(remove_);
  for (auto& [text, c] : popupExtra_) {
    if (!c) {
      if (!menu.empty()) menu += "|-";
      continue;
    }
    if (c->hidden()) continue;
    if (!menu.empty()) menu += "|";
    menu += (c->enabled() ? "" : "~") + text;
    pressed.push_back(c);
  }
  for (auto& entries : popupEntries_)
    for (PopupEntry& e : entries()) {
      if (e.text == "-") {
        if (!menu.empty()) menu += "|-";
        continue;
      }
      if (!menu.empty()) menu += "|";
      menu += std::string(e.enabled ? "" : "~") + (e.checked ? "+" : "") + e.text;
      acts.push_back(std::move(e.act));
    }
  if (menu.empty()) return;
  int item = popup(menu);
  if (item >= 1 && item <= int(pressed.size())) w_.post(event::Accepted, pressed[size_t(item - 1)]->id());
  else if (item > int(pressed.size()) && item <= int(pressed.size() + acts.size()))
    if (auto& act = acts[size_t(item) - pressed.size() - 1]) act();
}

ListButtons addListButtons(BrowseListManager& list, UpdateOptions o) {
  auto& row = list.place().row();
  auto& copy = row.button("Копия", {.name = "?COPY", .icon = "copy"});
  row.stretch();
  ListButtons b{copy, row.button("Добавить", {.name = "?INSERT", .icon = "insert"}),
                row.button("Изменить", {.name = "?CHANGE", .icon = "change"}),
                row.button("Удалить", {.name = "?DELETE", .icon = "delete"}), row};
  list.updateButtons(&b.insert, &b.change, &b.remove, o);
  if (list.viewOnly()) b.copy.hide();
  return b;
}

}  // namespace ui

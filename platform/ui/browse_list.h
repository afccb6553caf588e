#pragma once
// The framework's list over a view of a table: a page of rows read from a
// ViewReader (so a list over a million records opens at once), with a scroll
// bar whose place is estimated from the order's values, sort orders per tab
// with their range and filter, update buttons that insert, change and delete
// through a form on the same thread or through the cell editors of the list
// itself, buttons that wait for rows, a popup menu that mirrors the buttons,
// the frame's standard toolbar buttons, and a reload whenever the refresh
// flag flips or, when its window is activated, the file has been written
// since the list read it.
//
//   BrowseListManager list(w, chem, &chem.relations(),
//                          {{.title = "Наименование", .field = CHE::NAME, .picture = "s40",
//                            .width = 600, .edit = {.on = true, .required = true}}},
//                          {{.tab = "По &наименованию", .key = CHE::BY_NAME}});
//   list.updateButtons(&insert, &change, &remove, {.viewOnly = request == 6});
//   // or, for the usual row of Копия / Добавить / Изменить / Удалить:
//   auto& copy = addListButtons(list, {.viewOnly = request == 6}).copy;
//
// Request and response codes are the framework's: 1 insert, 2 change,
// 3 delete, 4 select, 6 view; 1 completed, 2 cancelled.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/store/database.h"
#include "platform/store/table_access.h"
#include "platform/store/table_relations.h"
#include "platform/runtime/value_text.h"
#include "platform/store/view_reader.h"
#include "platform/ui/procedure.h"
#include "platform/ui/toolbar_dispatcher.h"
#include "platform/ui/view_scale.h"
#include "platform/ui/window_controller.h"

namespace ui {

struct CellEdit {
  bool on = false;
  bool spin = false;
  std::string picture = {};        // the editor's; the column's when empty
  std::string min = {}, max = {};  // spin range
  bool required = false;           // not blank, not 0
};

// A partner of each row, read with the page through the view: the first
// record of `table` whose leading components of `key` equal the row's
// fields `links` (its buffer cleared when there is none); the fields are
// those of partner `from` when given (a line's document's counterparty),
// which some column joins before this one.
struct Join {
  TableAccessBase* table = nullptr;
  int key = 0;
  std::vector<int> links = {};
  TableAccessBase* from = nullptr;
  // The partner's fields the rows need besides those its columns show (a
  // filter's, a row's marks): given, the partner is read for these, its
  // columns' and what links it alone, the rest of its buffer cleared, as
  // one name of a wide record costs its every column otherwise. For a
  // partner nothing but the rows reads; what acts on a row fetches it.
  std::optional<std::vector<int>> reads = std::nullopt;
  bool operator==(const Join& o) const {
    return table == o.table && key == o.key && links == o.links && from == o.from;
  }
};

struct BrowseColumn {
  std::string title = {};
  int field = -1;  // of the primary table, or of the join's; -1 with text
  std::string picture = {};
  int width = 0;
  Align align = Align::Left;
  std::function<std::string()> text = {};  // a computed column
  CellEdit edit = {};
  std::string group = {};  // the title over this and its neighbours of the same group
  Join join = {};          // a column of a partner's field
};

struct BrowseOrder {
  std::string tab = {};              // the tab's caption
  int key = 0;                       // of the primary table; -1 file order
  int fixed = 0;                     // leading key components fixed from the buffer
  std::function<void()> range = {};  // puts the fixed values into the buffer
  // Bounds the component after the fixed ones: puts the lowest and the
  // highest value into two copies of the buffer (the fixed values in).
  std::function<void(void* low, void* high)> between = {};
  std::function<bool()> filter = {};
  // Whether the filter has anything to do now, asked at every reload (it
  // always has without): a view without one reads less.
  std::function<bool()> filtering = {};
  // Only records linked to records of another table by a key of theirs
  // (TableFile::setLink), asked at every reload; none when it names no
  // partner. Where the filter would pass a few records of many, this reads
  // those few alone.
  std::function<TableFile::Link()> link = {};
  int locator = -1;  // the field typed characters look for
  // The order of a table without a key for it (a scratch table): these
  // fields, then file order; `key` is then not read.
  std::vector<KeyPart> fields = {};
};

// An item that a framework class adds to a list's popup menu.
struct PopupEntry {
  std::string text = {};  // "-" a separator
  bool enabled = true;
  bool checked = false;
  std::function<void()> act = {};
};

struct UpdateOptions {
  bool viewOnly = false;  // no insert, change or delete at all
  // Leaving a new or changed row by Tab past its last editable column, by
  // a click on another row or by closing the window asks whether to save
  // it; without, the row is saved (closing the window always asks).
  bool askOnTab = false;
};

class BrowseListManager : public ToolbarTarget {
 public:
  // The list (with its sheet of orders) goes into `place`, the window when
  // none is given (a list on a tab of the window's own sheet names the tab).
  BrowseListManager(WindowController& w, TableAccessBase& table, TableRelationsBase* relations,
                    std::vector<BrowseColumn> columns, std::vector<BrowseOrder> orders,
                    ControlOptions list = {}, Container* place = nullptr);
  ~BrowseListManager() override;
  BrowseListManager(const BrowseListManager&) = delete;
  BrowseListManager& operator=(const BrowseListManager&) = delete;

  ListControl& list() { return *list_; }
  WindowController& window() { return w_; }
  // Where the list stands: its buttons go there too.
  Container& place() { return *place_; }
  // The tabs of the orders; none for one order without a caption.
  Sheet* sheet() { return sheet_; }
  // The tab of an order (1-based), for the controls that go with it: a
  // locator entry, a choice that gives the order its range.
  Group& tab(int order) { return *tabs_.at(size_t(order - 1)); }

  // A table open for reading only makes the list view only.
  void updateButtons(Control* insert, Control* change, Control* remove, UpdateOptions o = {});
  bool viewOnly() const { return options_.viewOnly; }
  // The select button: shown only for request 4, and then the list opens
  // at the record the caller left in the buffer (the first at or after it
  // in the tab's order) and Enter on a row selects; completes with
  // response 1, the chosen record in the buffer.
  void selectButton(Control& select, int requestCode);
  // Inserts, changes and deletes through a form procedure called on this
  // thread (callProcedure) instead of the cell editors and the relation
  // object: a form asked to delete asks and deletes itself. The form's
  // navigation request is the thread's PendingVcrRequest.
  void setForm(WindowProcedure form);
  // The same through a function that gets the request and answers the
  // response.
  void setForm(std::function<int(int request)> form);
  // The navigation request the form may leave (one of the toolbar's moves,
  // or its Insert) once it completed: the list moves, or primes a new
  // record, and calls the form again on the row it reached. The list clears
  // it before each call.
  void navigation(int32_t* request) { navigation_ = request; }
  // Colours and icons of a row, with its record in the buffers.
  void onRow(std::function<void(Row&)> decorate);
  // What the computed columns of a row show, worked out once for the row
  // with its record in the buffers, before its cells are made.
  void onRowRead(std::function<void()> compute);
  // The primary's fields the rows need besides those its columns show: what
  // its marks, colours and computed columns read. Given, a page reads those,
  // its columns', its order key's and its locator's alone while the tab's
  // filter has nothing to do (BrowseOrder::filtering), as a wide record
  // costs its every column otherwise; the selected row is then read whole,
  // as what acts on it needs it so.
  void reads(std::vector<int> fields) { reads_ = std::move(fields); }
  void afterReload(std::function<void()> f);
  // Gives a new record its starting values once the buffer is cleared (or
  // kept, for a copy: `copy` is then true) and the tab's range is in it,
  // before the access object numbers it.
  void onPrime(std::function<void(bool copy)> prime) { prime_ = std::move(prime); }
  // A click on a column header sorts by that column within the tab's range
  // and filter, a second click the other way round, a third goes back to
  // the tab's order; a change of tab drops it (HeaderSorter keeps it).
  void headerSort(bool on = true) { headerSort_ = on; }
  // Sorts by a column (1-based; 0 the tab's order), as a header click does.
  void setHeaderSort(int column, bool descending);
  int sortColumn() const { return sortColumn_; }
  bool sortDescending() const { return sortDescending_; }
  // A tab whose order follows a choice of its window (a filter switched on
  // lists by that filter's key within its range): the tab's key, fixed key
  // components and range from now on, from the next reload; a header sort
  // is dropped.
  void reorder(int tab, int key, int fixed, std::function<void()> range);
  // Reloads when the flag changes (whoever flipped it).
  void watch(const Byte* flag);
  // Popup menu items after those of the update buttons.
  void popupSeparator();
  void popupItem(std::string text, Control& presses);
  // Items asked for each time the menu opens, after the others.
  void popupEntries(std::function<std::vector<PopupEntry>()> entries);

  // Moves to the first record whose locator field (the tab's) begins with
  // `text`, or to the first after where it would stand: a locator entry of
  // the window's own, rather than characters typed into the list. What is
  // typed into the list is looked for from the last pause of a second, move
  // of the selection or form on, and moves the list only to a row that
  // begins with it; the pauses are the user's, as every event carries the
  // moment the GUI took it (`sentAt`).
  void locateText(const std::string& text);

  // Saves the row being edited, if any, before the list (or a button of the
  // procedure's own that works on it) does anything else; false when it
  // stays being edited.
  bool finishEditing();

  // Priming keeps the buffer once (the copy of the selected record).
  void insert(bool keepBuffer = false);
  void change();
  void remove();

  bool empty() const { return positions_.empty(); }
  int rowCount() const { return int(positions_.size()); }
  int pageSize() const { return pageSize_; }
  void setPageSize(int rows) { pageSize_ = rows; }
  // Rereads the page, at the selected record when it is still there (or at
  // the record in the buffer: one a form has just written).
  void reload(bool atBuffer = false);
  // The response of the list's selection (request 4).
  int response() const { return response_; }

  // The frame's standard buttons.
  std::vector<int> toolbarCommands() const override;
  void toolbarCommand(int command) override;
  // Moves the selection as a toolbar move does; false when it stayed.
  bool move(int command);

 private:
  void buildView();
  int readPage(const TablePosition* at);
  void readEnd(bool bottom);
  void scroll(int request);
  void jump(int thousandths);
  void fitPage(int rows);
  void locate(const Event& e);
  void locateTyped();
  bool anyBeginsWith(const std::string& text);
  void readEnds();
  void estimatePlace();
  void runForm(int request);
  bool primeNew(bool keepBuffer);
  void show();
  // The page the list shows, kept in the list control itself (see editPage).
  ListPage& page() { return list_->editPage(); }
  // Puts the selected row's record into the buffer. Later: a row read in
  // part is read whole only once something may look at the buffer
  // (WindowController::owe), as a scroll's new page is shown before.
  // A record changed since its row was shown is held at the version shown
  // (heldBack_): the user acts on what he saw, and a write of it is refused
  // as another user's change.
  void loadSelected(bool later = false);
  // The held record as it now is, for a form that shows it whole.
  void takeHeldBack();
  TablePosition positionOfBuffer() const;
  // Keeps the row the view just read while a PageRead lasts.
  void keepRead();
  // The reads of one handler (a page, its ends, its selected record): in
  // one snapshot of the file, which takes its read lock once instead of for
  // each read, and the rows kept for the handler's end, so that the
  // selected record is taken from them rather than read again.
  struct PageRead {
    explicit PageRead(BrowseListManager& list);
    ~PageRead();
    BrowseListManager& list_;
    int stampsBefore_;
    std::optional<ReadSnapshot> snapshot_;
  };
  std::string cellText(size_t column) const;
  // The same into `out`, its room used again.
  void cellTextInto(size_t column, std::string& out) const;
  Row rowOf(bool decorated = true) const;
  void fillRow(Row& r, bool decorated) const;
  // The row of the records in the buffers, in the room of a row the list
  // showed before (spareRows_) when there is one.
  Row nextRow();
  // Where the view's last row read stands, in the room of a position of a
  // page before (sparePositions_) when there is one.
  TablePosition nextPosition();
  // What a view's page calls for each row it reads: the row and its
  // position appended to `rows` and `positions`, room made for `count`.
  std::function<void()> collectInto(std::vector<TablePosition>& positions, std::vector<Row>& rows, int count);
  // The page's rows and their positions, those it had kept for nextRow and
  // nextPosition.
  void replacePage(std::vector<TablePosition> positions, std::vector<Row> rows);
  std::string fieldRaw(int field) const;
  bool sortable(const BrowseColumn& c) const { return c.field >= 0 && !c.join.table; }
  void setFieldRaw(int field, const std::string& raw);
  bool fieldBlank(int field) const;
  void openEditor(int row, int column);
  int firstEditableColumn() const;  // 1-based; 0 when no column is edited in place
  void closeEditor();
  void editKey(const Event& e);
  void editClick(int row, int column);
  void takeEditorValue(const Event& e);
  int nextEditableColumn(int step) const;
  bool saveRow();
  bool rowChanged() const;
  void cancelRow();
  bool leaveRow(bool ask);
  void updateButtonStates();
  void showPopup();

  WindowController& w_;
  Container* place_;
  TableAccessBase& table_;
  TableRelationsBase* relations_;
  std::vector<BrowseColumn> columns_;
  std::vector<BrowseOrder> orders_;
  Sheet* sheet_ = nullptr;
  std::vector<Group*> tabs_;
  ListControl* list_ = nullptr;
  std::unique_ptr<ViewReader> view_;
  std::unique_ptr<ViewScale> scale_;
  // The view's first row, once a page was read from its start: the scroll
  // bar's estimate then reads only the last one.
  std::optional<TablePosition> top_;
  std::vector<TablePosition> positions_;
  struct ReadRow {
    int64_t id = 0, version = 0;
    std::vector<char> record;
  };
  std::vector<ReadRow> justRead_;
  int64_t heldBack_ = 0;  // the record held at the version its row showed, not its own
  // Rows of a page shown before, whose cells' texts a new page's rows are
  // written into rather than allocated anew each cell.
  std::vector<Row> spareRows_;
  std::vector<TablePosition> sparePositions_;
  bool keepingRead_ = false;
  int pageSize_ = 16;
  int order_ = 0;
  Control *insert_ = nullptr, *change_ = nullptr, *remove_ = nullptr, *select_ = nullptr;
  UpdateOptions options_;
  std::function<int(int)> form_;
  int32_t* navigation_ = nullptr;
  std::function<void(Row&)> decorate_;
  std::function<void()> rowRead_;
  std::optional<std::vector<int>> reads_;
  bool readsInPart_ = false;  // the view's rows hold the fields `reads_` names alone
  // Each column's picture, read once.
  std::vector<DisplayFormat> formats_;
  std::vector<std::function<void()>> afterReload_;
  std::function<void(bool)> prime_;
  const Byte* flag_ = nullptr;
  Byte seenFlag_ = 0;
  // The file as the list last read it whole (buildView).
  std::optional<Database::Stamp> readStamp_;
  int stampsTaken_ = 0;
  std::vector<std::pair<std::string, Control*>> popupExtra_;
  std::vector<std::function<std::vector<PopupEntry>()>> popupEntries_;
  bool keepBuffer_ = false;
  bool startAtBuffer_ = false;
  std::string locatorText_;
  std::chrono::steady_clock::time_point lastTyped_ = {};  // the locator's last key
  bool headerSort_ = false;
  int sortColumn_ = 0;  // 1-based; 0 the tab's key order
  bool sortDescending_ = false;
  int response_ = response::Cancelled;
  // The cell editor.
  int editRow_ = 0, editColumn_ = 0;
  bool editNew_ = false;
  std::optional<int64_t> loose_;  // a new record edited over the page, outside the order
  std::vector<char> editOriginal_;
  std::string editInitial_ = {};
};

// The row of buttons the program's lists end with: "Копия" at the left,
// "Добавить", "Изменить" and "Удалить" at the right as the list's update
// buttons; "Копия" is hidden with them when the list only shows. What a copy
// does, and where it stands in the popup menu, is the procedure's.
struct ListButtons {
  Control& copy;
  Control& insert;
  Control& change;
  Control& remove;
  Group& row;  // for a button of the procedure's own after them ("Справка")
};
ListButtons addListButtons(BrowseListManager& list, UpdateOptions o = {});

}  // namespace ui

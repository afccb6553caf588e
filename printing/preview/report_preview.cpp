/*
 * Shows a report in a modal window where the user pages, zooms, saves, exports or releases it for
 * printing. The view's state lives in ReportPreview; Window changes it there and refresh carries
 * it to the controls and the picture. While a feed still lays pages out, timer ticks add them, and
 * commands that need later pages go through whenLaidOut, which holds one waiting action at a time.
 * Print commands only set printOk_ and close the window; display then drops the pages not chosen
 * and returns the answer. initForReport must come before display.
 */
#include "printing/preview/report_preview.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

#include "core/work_files.h"
#include "printing/preview/document_export.h"
#include "printing/preview/export_choice.h"
#include "printing/preview/page_pictures.h"
#include "platform/report/pdf_export.h"
#include "platform/report/printing.h"
#include "platform/report/renderer.h"
#include "platform/runtime/dev_log.h"
#include "platform/runtime/settings_store.h"
#include "platform/ui/events.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/popup.h"
#include "platform/ui/window_controller.h"

namespace report {
namespace {

constexpr double kPixelsPerUnit = 2;  // a window unit is 1/48 inch, 96 pixels to the inch
constexpr uint32_t kViewBackground = 0x808080;

// Pages are laid out behind the preview this long between its events: a
// key waits for no more than that, and the timer's ticks leave the layout
// no idle time between its runs.
constexpr auto kLayOutBehind = std::chrono::milliseconds(40);
constexpr int kLayOutTick = 1;  // hundredths of a second
// The page field's bound while the count is not known yet: its picture's.
constexpr int kMostPages = 9999;

// The view's picture, handed to the window layer in memory.
ui::Bitmap bitmapOf(const QImage& image) {
  // Four bytes to a pixel, so that a line can be read as uint32_t values.
  QImage rgb = image.convertToFormat(QImage::Format_ARGB32);
  ui::Bitmap b;
  b.width = rgb.width();
  b.height = rgb.height();
  b.pixels.resize(size_t(b.width) * size_t(b.height));
  for (int y = 0; y < b.height; ++y) {
    // constScanLine finds each row by the image's own line length and, unlike scanLine, makes no
    // private copy of the pixels.
    auto* line = reinterpret_cast<const uint32_t*>(rgb.constScanLine(y));
    std::copy(line, line + b.width, b.pixels.begin() + ptrdiff_t(y) * b.width);
  }
  return b;
}

}  // namespace

// ---- the window -------------------------------------------------------------

class ReportPreview::Window {
 public:
  // Holds the preview by reference and keeps the view's state there, so the preview has to outlive
  // the window.
  explicit Window(ReportPreview& p) : p_(p) {}

  void run();

 private:
  int count() const { return p_.pageCount(); }
  // Pages are still being laid out behind the view.
  bool feeding() const { return p_.feed_ != nullptr; }
  // More than one page, or maybe so while the layout goes on.
  bool several() const { return count() > 1 || feeding(); }
  // zoomIndex_ is a 1-based row of zoomRows; the result is -2 for the whole page, -1 for the page
  // width, otherwise a percentage.
  int zoom() const { return zoomValue(p_.zoomIndex_); }
  // More pages laid out; what waited for them done.
  void layOutMore();
  void pagesCame(int before);
  // Runs `then` once page `page` is laid out (at once when it is), or
  // once the last page is when the report has fewer.
  void whenLaidOut(int page, std::function<void()> then);
  // Asks for a page one past what the page fields accept, so in a report within that bound the
  // wait ends only with the layout. goNext also tells this wait from a wait for a single page by
  // that number.
  void whenAllLaidOut(std::function<void()> then) { whenLaidOut(kMostPages + 1, std::move(then)); }
  void showPage(int page);
  void refresh();
  void refreshStates();
  void renderView();
  void pageEntered();
  void layoutChanged(bool acrossChanged);
  bool askPagesToPrint();
  // The page chosen, 0 when it is the current one or the dialog was
  // cancelled.
  int askJumpToPage();
  void askPageLayout();
  void saveAs();
  void saveTo(ReportExporter& target);
  // Whether the pages may go to the printer; without one the user is told
  // and offered a PDF file, and the preview stays.
  bool printerReady();
  bool writeWithProgress(ReportExporter& target, const std::string& file, std::string* error);
  void picturesInHtml();
  void chooseZoom(int row);
  // The zoom popup at the mouse; the chosen row, 0 when dismissed.
  int zoomPopup();
  // The page under a point of the view's picture, with the point in percent
  // of that page; page 0 when there is none.
  struct PagePoint {
    int page = 0, xPercent = 0, yPercent = 0;
  };
  PagePoint pageAt(ui::Point at) const;
  void leftClick(ui::Point at);
  void rightClick(ui::Point at);
  void resized();

  ReportPreview& p_;
  // Set only while run is on the stack; the timer's handler closes the window through it.
  ui::WindowController* w_ = nullptr;
  // The commands, each of the menu and, where it has one, of the toolbar.
  std::vector<ui::Control*> prev_, next_, jump_, change_;
  ui::Control *page_ = nullptr, *across_ = nullptr, *down_ = nullptr, *viewMenu_ = nullptr;
  ui::Spin* pageSpin_ = nullptr;
  ui::ImageControl* view_ = nullptr;
  // Copies bound to the toolbar's fields. refresh fills them from the preview, and the fields'
  // handlers carry the user's values back.
  Long current_ = 1, acrossValue_ = 1, downValue_ = 1;
  // One byte for each check item of the zoom menu, at row - 1; refreshStates sets them.
  Byte zoomChecks_[8] = {};
  std::string status2_, status3_;
  // What the view's picture shows: the whole-page view's placed pages (in
  // window units), and the size of the picture.
  std::vector<PlacedPage> placed_;
  // In pixels of the picture, which is what pageAt measures clicks against.
  ui::Size viewSize_;
  // The room the last picture was made for; resized compares with it to avoid drawing the same
  // thing again.
  ui::Size laidOutFor_;
  // A clicked point to scroll to when the next view shows (percent).
  std::optional<std::pair<int, int>> centre_;
  // What waits for pages not laid out yet, with the wait cursor.
  struct Waiting {
    int page = 0;
    std::function<void()> then;
  };
  // Holds a single action: a later request replaces it or, when it can run at once, drops it.
  std::optional<Waiting> waiting_;
  // Set and cleared together with waiting_, so the wait cursor shows just while something waits.
  std::optional<ui::WaitCursor> busy_;
};

// Builds the controls, ties the commands to them and blocks in w.run() until the window closes.
// The handlers refer to locals of this function, which works because they are called only while
// w.run() is going.
void ReportPreview::Window::run() {
  std::string title = "Предварительный просмотр";
  if (!p_.nameReport.empty()) title += " -> (" + p_.nameReport + ")";
  ui::WindowController w(title, {.procedure = "_PreviewWindow_", .minSize = {182, 80}});
  w_ = &w;
  // A single target is named in the menu itself, and saveAs then goes without asking for the
  // format.
  const bool oneTarget = p_.targets_.size() == 1;
  const std::string saveText =
      oneTarget ? "Экспорт в " + p_.targets_[0]->name() + "\tF6" : "Сохранить &как ...\tF6";

  auto& operations = w.menu("&Операции");
  auto& print =
      operations.item("&Печать отчета\tF2", {.name = "?PRINT", .tip = "Вывести отчет на устройство печати"});
  auto& printCurrent =
      operations.item("&Печать текущего листа отчета\tF3",
                      {.name = "?PRINTCURRENT", .tip = "Вывести текущий лист отчета на устройство печати"});
  auto& pagesToPrint = operations.item("Страницы &для печати...\tF5",
                                       {.name = "?PAGESTOPRINT", .tip = "Выбор страниц для печати"});
  operations.separator();
  auto& word = operations.item("&Экспорт в MS Word\tF4", {.name = "?WORD"});
  auto& writer = operations.item("Экспорт &в OO Writer\tF7", {.name = "?WRITER"});
  auto& save = operations.item(
      saveText, {.name = "?SAVEAS", .tip = "Сохранение отчета", .disabled = p_.targets_.empty()});
  auto& pictures = operations.item("Картинка в HTML", {.name = "?EXP"});
  operations.separator();
  auto& exit =
      operations.item("&Закрыть", {.name = "?EXIT", .tip = "Закрыть окно просмотра без печати отчета"});
  // With one page and nothing more to come there is nowhere to go; pagesCame enables the menu when
  // a second page arrives.
  auto& viewMenu = w.menu("П&росмотр", {.disabled = !several()});
  viewMenu_ = &viewMenu;
  next_.push_back(
      &viewMenu.item("&Следующий лист(-ы)", {.name = "?NEXT", .tip = "Просмотр следующих листов отчета"}));
  prev_.push_back(&viewMenu.item("&Предыдущий лист(-ы)",
                                 {.name = "?PREVIOUS", .tip = "Просмотр предыдущих листов отчета"}));
  jump_.push_back(&viewMenu.item("&Перейти на страницу",
                                 {.name = "?JUMP", .tip = "Переход на указанную страницу отчёта"}));
  change_.push_back(&viewMenu.item(
      "&Изменить экран", {.name = "?CHANGEDISPLAY", .tip = "Изменить количество отображаемых страниц"}));
  auto& zoomMenu = viewMenu.menu("&Масштаб", {.name = "?ZOOMMENU"});
  std::vector<ui::Control*> zoomItems;
  // Bounded by both the rows and zoomChecks_, so no item is bound to a byte outside the array.
  for (size_t i = 0; i < zoomRows().size() && i < std::size(zoomChecks_); ++i)
    zoomItems.push_back(&zoomMenu.check(zoomRows()[i].menuText, &zoomChecks_[i]));

  // The toolbar, in its own order; paging is the menu's and the keys' job.
  auto& bar = w.row();
  auto& tbZoom =
      bar.button("", {.name = "?TBARZOOM", .tip = "Изменить масштаб показываемого листа", .icon = "zoom-in"});
  auto& tbPrint = bar.button(
      "", {.name = "?TBARPRINT", .tip = "Вывести весь отчет на печать [F2]", .icon = "document-print"});
  auto& tbExit = bar.button("", {.name = "?TBAREXIT",
                                 .tip = "Закрыть окно без печати отчета",
                                 .icon = "window-close",
                                 .isCancel = true});
  auto& tbPrintCurrent = bar.button("", {.name = "?TBARPRINTCURRENT",
                                         .tip = "Вывести текущий лист отчета на печать [F3]",
                                         .icon = "document-print-preview"});
  auto& tbPages = bar.button("", {.name = "?TPAGESTOPRINT",
                                  .tip = "Вывести на печать указанные страницы [F5]",
                                  .icon = "document-page-setup"});
  bar.prompt("Лист:");
  // While pages still come the field accepts numbers beyond the present count, and showPage waits
  // for the page asked for.
  pageSpin_ = &bar.spin(
      &current_, {.min = "1", .max = std::to_string(feeding() ? kMostPages : count())}, "n_4b",
      {.name = "?CURRENTPAGE", .tip = "Укажите номер листа от 1 до " + std::to_string(count()), .width = 36});
  page_ = pageSpin_;
  bar.prompt("Раскладка:");
  across_ = &bar.spin(&acrossValue_, {.min = "1", .max = "10"}, "n2",
                      {.name = "?PAGESACROSS", .tip = "Выберите количество страниц", .width = 28});
  down_ = &bar.spin(&downValue_, {.min = "1", .max = "10"}, "n2",
                    {.name = "?PAGESDOWN", .tip = "Выберите количество страниц", .width = 28});
  auto& tbWord = bar.button(
      "", {.name = "?TBARWORD", .tip = "Экспорт отчета в MS Word [F4]", .icon = "x-office-document"});
  auto& tbWriter = bar.button(
      "",
      {.name = "?TBARWRITER", .tip = "Экспорт отчета в OO Writer [F7]", .icon = "accessories-text-editor"});
  auto& tbSave = bar.button("", {.name = "?TBAREXP",
                                 .tip = "Экспорт отчета в HTML [F6]",
                                 .icon = "document-save-as",
                                 .disabled = p_.targets_.empty()});
  bar.stretch();
  view_ = &w.image({}, {.name = "?PAGEVIEW", .background = kViewBackground});
  auto& status = w.row();
  status.text(&status2_, {}, {.name = "?STATUS2"});
  status.text(&status3_, {}, {.name = "?STATUS3"});

  // The printer is checked only after the last page is there, since printerReady may offer a PDF
  // file, which has to hold the whole report.
  auto printAll = [&] {
    whenAllLaidOut([&] {
      if (!printerReady()) return;
      p_.printOk_ = true;
      w.close();
    });
  };
  // Needs no wait: the current page is already laid out, and no other page is printed.
  auto printCurrentPage = [&] {
    if (!printerReady()) return;
    // Every entry but the current one leaves the list; the pages stay.
    PageRef keep = (*p_.pages_)[size_t(p_.currentPage_ - 1)];
    // This shortens the caller's own list, so the reference is copied out first. The one page left
    // is now page 1, hence the list "1" and both parities on: display's later clean-up must not
    // drop it.
    p_.pages_->assign(1, keep);
    p_.pagesToPrint = "1";
    p_.pagesToVid1 = p_.pagesToVid2 = true;
    p_.printOk_ = true;
    w.close();
  };
  // The dialog works with page numbers up to the last one, so it opens only when the count is
  // final.
  auto choosePages = [&] {
    whenAllLaidOut([&] {
      if (!printerReady() || !askPagesToPrint()) return;
      refresh();
      p_.printOk_ = true;
      w.close();
    });
  };
  auto goNext = [&] {
    // PgDn calls this directly, past the menu item, so the item's state is checked here. PgUp is
    // treated the same way in goPrevious.
    if (!next_[0]->enabled()) return;
    // Pressed again while a page is awaited: the one after that.
    showPage((waiting_ && waiting_->page <= kMostPages ? waiting_->page : p_.currentPage_) + 1);
  };
  auto goPrevious = [&] {
    if (!prev_[0]->enabled()) return;
    showPage(p_.currentPage_ - 1);
  };
  // askJumpToPage gives 0 for the page already shown, and then nothing moves.
  auto jump = [&] {
    if (int page = askJumpToPage()) showPage(page);
  };
  auto changeDisplay = [&] {
    askPageLayout();
    p_.currentPage_ = 1;
    refresh();
  };
  auto saving = [&] {
    // F6 arrives here even when the menu item is disabled for want of targets.
    if (!p_.targets_.empty()) whenAllLaidOut([&] { saveAs(); });
  };
  auto toWord = [&] {
    // The report and the current page are read when the wait is over, not when the key was
    // pressed.
    whenAllLaidOut([&] { AskReportExport({p_.pages_, p_.landscape}, p_.currentPage_, DocumentKind::Word); });
  };
  auto toWriter = [&] {
    whenAllLaidOut([&] {
      AskReportExport({p_.pages_, p_.landscape}, p_.currentPage_, DocumentKind::Writer);
    });
  };
  auto closeWithout = [&] {
    p_.printOk_ = false;
    w.close();
  };
  // A menu item and its toolbar button share one handler, so both behave alike.
  for (auto [control, handler] : std::initializer_list<std::pair<ui::Control*, std::function<void()>>>{
           {&print, printAll},
           {&tbPrint, printAll},
           {&printCurrent, printCurrentPage},
           {&tbPrintCurrent, printCurrentPage},
           {&pagesToPrint, choosePages},
           {&tbPages, choosePages},
           {&word, toWord},
           {&tbWord, toWord},
           {&writer, toWriter},
           {&tbWriter, toWriter},
           {&save, saving},
           {&tbSave, saving},
           {&exit, closeWithout},
           {&tbExit, closeWithout}})
    w.onAccepted(*control, handler);
  for (auto* c : next_) w.onAccepted(*c, goNext);
  for (auto* c : prev_) w.onAccepted(*c, goPrevious);
  for (auto* c : jump_) w.onAccepted(*c, jump);
  for (auto* c : change_) w.onAccepted(*c, changeDisplay);
  w.onAlertKey(key::F2, printAll);
  w.onAlertKey(key::F3, printCurrentPage);
  w.onAlertKey(key::F4, toWord);
  w.onAlertKey(key::F5, choosePages);
  w.onAlertKey(key::F6, saving);
  w.onAlertKey(key::F7, toWriter);
  w.onAlertKey(key::PgDn, goNext);
  w.onAlertKey(key::PgUp, goPrevious);
  // The arrows scroll a zoomed page: across by a fifth, down by a seventeenth.
  w.onAlertKey(key::Left, [this] { view_->scrollBy(-52, 0); });
  w.onAlertKey(key::Right, [this] { view_->scrollBy(52, 0); });
  w.onAlertKey(key::Up, [this] { view_->scrollBy(0, -15); });
  w.onAlertKey(key::Down, [this] { view_->scrollBy(0, 15); });
  w.onAccepted(pictures, [&] { whenAllLaidOut([&] { picturesInHtml(); }); });
  for (size_t i = 0; i < zoomItems.size(); ++i)
    w.onAccepted(*zoomItems[i], [this, i] { chooseZoom(int(i) + 1); });
  w.onAccepted(tbZoom, [&] {
    if (int row = zoomPopup()) chooseZoom(row);
  });
  w.onAccepted(*page_, [&] { showPage(int(current_)); });
  w.onAccepted(*across_, [&] { layoutChanged(true); });
  w.onAccepted(*down_, [&] { layoutChanged(false); });
  w.onFieldEvent(*view_, event::Clicked, [this](const Event& e) {
    if (e.param == key::MouseLeft) leftClick(ui::clickPoint(e));
    else if (e.param == key::MouseRight) rightClick(ui::clickPoint(e));
  });
  w.onFieldEvent(*view_, event::Sized, [this](const Event&) { resized(); });
  // Without a feed the list is complete from the start and no timer is needed.
  if (feeding()) {
    w.onTimer([this] { layOutMore(); });
    w.setTimer(kLayOutTick);
  }
  refresh();  // the window opens showing the first page
  w.run();
  // The window can close while an action still waits; the wait cursor must not stay on behind it.
  busy_.reset();
  w_ = nullptr;
}

// One slice of layout for each timer tick, up to the deadline of kLayOutBehind. Between the slices
// the window handles its own events.
void ReportPreview::Window::layOutMore() {
  if (!feeding()) return;
  const int before = count();
  const PageFeed::State state = p_.feed_->layOut(std::chrono::steady_clock::now() + kLayOutBehind);
  if (state == PageFeed::State::Failed) {
    // The preview closes as if refused: display returns false, and the action that was waiting is
    // not run.
    p_.feed_ = nullptr;
    p_.printOk_ = false;
    w_->close();
    return;
  }
  if (state == PageFeed::State::Done) {
    // Let go before pagesCame is called, because feeding() must already be false there: the
    // ranges, the buttons and the waiting action then go by the final count.
    p_.feed_ = nullptr;
    w_->setTimer(0);
  }
  pagesCame(before);
}

void ReportPreview::Window::pagesCame(int before) {
  const int n = count();
  // The last slice may bring no page and still changes things, since the count has become final.
  if (n != before || !feeding()) {
    // Every page is in the print list while pages come: the dialog that
    // changes it waits for the last one.
    p_.setDefaultPagesToPrint();
    viewMenu_->enable(several());
    // The bound falls from kMostPages to the true count once the layout is over.
    pageSpin_->setRange({.min = "1", .max = std::to_string(feeding() ? kMostPages : n)});
    page_->setTip("Укажите номер листа от 1 до " + std::to_string(n));
    // A whole-page view whose block was not full shows the pages that came.
    const bool blockGrew = zoom() == -2 && int(placed_.size()) < p_.pagesAcross_ * p_.pagesDown_ &&
                           before < p_.firstPage_ + p_.pagesAcross_ * p_.pagesDown_;
    // With page 1 first in a 2 by 2 block and two pages placed, a third one is drawn in. Only the
    // picture is renewed: a full refresh would overwrite a number the user is typing in the
    // toolbar.
    if (blockGrew) renderView();
    refreshStates();
  }
  // The end of the layout also releases an action whose page never came; showPage then clamps to
  // the last page.
  if (waiting_ && (n >= waiting_->page || !feeding())) {
    // Moved out and cleared before the call, because the action may itself start a new wait, which
    // a later reset would wipe out.
    std::function<void()> then = std::move(waiting_->then);
    waiting_.reset();
    busy_.reset();
    then();
  }
}

// Either runs the action now or leaves it for pagesCame. Waiting does not block: the window goes
// on taking events.
void ReportPreview::Window::whenLaidOut(int page, std::function<void()> then) {
  if (!feeding() || page <= count()) {
    // A command that can run at once cancels the one still waiting: going back a page while
    // printing waits for the last page calls the printing off.
    waiting_.reset();
    busy_.reset();
    then();
    return;
  }
  // Takes the place of an earlier wait, so only the newest command is carried out.
  waiting_ = Waiting{page, std::move(then)};
  if (!busy_) busy_.emplace();
}

void ReportPreview::Window::showPage(int page) {
  whenLaidOut(page, [this, page] {
    // Clamped only now, when the count is known far enough: page 50 asked of a report that ends at
    // 12 shows page 12.
    p_.currentPage_ = std::clamp(page, 1, std::max(1, count()));
    pageEntered();
  });
}

// To be called after each change of page, zoom or block, so that the fields, the picture and the
// enabled commands follow the preview's state.
void ReportPreview::Window::refresh() {
  current_ = p_.currentPage_;
  acrossValue_ = p_.pagesAcross_;
  downValue_ = p_.pagesDown_;
  renderView();
  refreshStates();
}

// Sets the commands and status texts without drawing the page; it reads firstPage_, currentPage_
// and the zoom row, so these must be final by then.
void ReportPreview::Window::refreshStates() {
  const int n = count();
  const bool whole = zoom() == -2;
  for (auto* c : prev_) c->enable(p_.currentPage_ > 1);
  // On the last page laid out so far the command stays on, since goNext can wait for the next one.
  for (auto* c : next_) c->enable(p_.currentPage_ < n || feeding());
  for (auto* c : jump_) c->enable(several());
  // The number of pages across and down matters only to the whole-page view.
  for (auto* c : change_) c->enable(whole && several());
  across_->enable(whole && several());
  down_->enable(whole && several());
  page_->enable(several());
  // The block may reach past the end: with first page 5, a 2 by 2 block and 7 pages the status
  // reads 5-7, not 5-8.
  const int last = std::min(n, p_.firstPage_ + p_.pagesAcross_ * p_.pagesDown_ - 1);
  if (whole && last > p_.firstPage_)
    status2_ =
        "Лист " + std::to_string(p_.firstPage_) + "-" + std::to_string(last) + " из " + std::to_string(n);
  else status2_ = "Лист " + std::to_string(p_.currentPage_) + " из " + std::to_string(n);
  int row = p_.zoomIndex_;
  status3_ = row >= 1 && row <= int(zoomRows().size()) ? zoomRows()[size_t(row - 1)].statusText : "";
  // The zoom menu checks exactly the row in use.
  for (size_t i = 0; i < std::size(zoomChecks_); ++i) zoomChecks_[i] = int(i) + 1 == row;
}

// The view as one picture: the whole-page view with its frames (red for the
// current page, grey for a page left out of the print list) drawn into the
// room the view has, or the current page at its zoom.
void ReportPreview::Window::renderView() {
  const int n = count();
  ui::Size room = view_->room();
  // A view that has no size yet falls back on the size kept in the preview, turned from window
  // units into pixels.
  if (room.width <= 0 || room.height <= 0)
    room = {int(p_.clientWidth * kPixelsPerUnit), int(p_.clientHeight * kPixelsPerUnit)};
  p_.clientWidth = int(room.width / kPixelsPerUnit);
  p_.clientHeight = int(room.height / kPixelsPerUnit);
  // Noted before anything is drawn, so a size event for the same room does not draw it again.
  laidOutFor_ = room;
  placed_.clear();
  QImage img;
  if (zoom() == -2) {
    std::vector<Decimal> ratios;
    // The layout finds a ratio by the page's place in the list, so every page needs one; the sizes
    // come from the references without loading any page.
    for (const PageRef& ref : *p_.pages_) ratios.push_back(aspectRatio(naturalSize(ref.size())));
    placed_ = layoutWholePages(p_.clientWidth, p_.clientHeight, p_.pagesAcross_, p_.pagesDown_, p_.firstPage_,
                               ratios);
    img = QImage(room.width, room.height, QImage::Format_RGB32);
    img.fill(QColor(128, 128, 128));
    QPainter painter(&img);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const PlacedPage& pp : placed_) {
      QRectF slot(pp.x * kPixelsPerUnit, pp.y * kPixelsPerUnit, pp.width * kPixelsPerUnit,
                  pp.height * kPixelsPerUnit);
      if (p_.pageInList(pp.page)) {
        painter.fillRect(slot, Qt::white);
        // Pages are loaded only when they are on view and in the print list; a page left out is
        // painted grey without loading it.
        Page page = (*p_.pages_)[size_t(pp.page - 1)].load();
        painter.save();
        painter.translate(slot.topLeft());
        // Drawing is in the page's own units, so it is scaled to the slot; save and restore keep
        // the scale from the frame and from the next page.
        painter.scale(slot.width() / page.width, slot.height() / page.height);
        drawPage(painter, page);
        painter.restore();
      } else {
        painter.fillRect(slot, QColor(128, 128, 128));
      }
      painter.setPen(QPen(pp.page == p_.currentPage_ ? QColor(255, 0, 0) : QColor(0, 0, 0), 2));
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(slot);
    }
    // The painter has to let go of the image before its pixels are copied.
    painter.end();
    view_->setFit(ui::ImageFit::Whole);
  } else if (n > 0) {
    Page page = (*p_.pages_)[size_t(p_.currentPage_ - 1)].load();
    // For the page width the resolution makes the page as wide as the room: 1000 pixels for a page
    // of 10 inches give 100 dots per inch. A percentage counts from 96, so 75% gives 72.
    double dpi = zoom() == -1 ? room.width * double(kMilsPerInch) / page.width : 96.0 * zoom() / 100.0;
    img = renderPage(page, dpi);
    view_->setFit(zoom() == -1 ? ui::ImageFit::Width : ui::ImageFit::Natural);
  }
  // With nothing drawn the former picture stays, and viewSize_ goes on describing it.
  if (img.isNull()) return;
  viewSize_ = {img.width(), img.height()};
  view_->setBitmap(bitmapOf(img));
  // The scrolling follows the new picture, since the percentages refer to that one; the whole-page
  // view has nothing to scroll.
  if (centre_ && zoom() != -2) view_->scrollTo(centre_->first, centre_->second);
  // Good for one drawing only; otherwise later page changes would jump to the old point.
  centre_.reset();
}

void ReportPreview::Window::resized() {
  // Resizing lays the view out again where the room matters to it.
  if (zoom() > 0) return;
  ui::Size room = view_->room();
  if (room == laidOutFor_) return;
  renderView();
  refreshStates();
}

void ReportPreview::Window::chooseZoom(int row) {
  if (row != p_.zoomIndex_) {
    p_.zoomIndex_ = row;
    refresh();
  } else {
    // Choosing a check item may switch its byte, so the bytes are set again though the zoom stays.
    refreshStates();  // the menu's check marks as they were
  }
}

// Joins the rows with "|" and puts "+" before the one in use. The popup's number is used directly
// as a row of zoomRows, so the order here must stay that of the table.
int ReportPreview::Window::zoomPopup() {
  std::string menu;
  for (size_t i = 0; i < zoomRows().size(); ++i) {
    if (i) menu += "|";
    if (int(i) + 1 == p_.zoomIndex_) menu += "+";
    menu += zoomRows()[i].menuText;
  }
  return ui::popup(menu);
}

// The point is in pixels of the view's picture, and the percentages carry over to a picture of
// another size, so a click can be found again after the zoom changes.
ReportPreview::Window::PagePoint ReportPreview::Window::pageAt(ui::Point at) const {
  if (viewSize_.width <= 0 || viewSize_.height <= 0) return {};
  if (zoom() != -2) {
    return {p_.currentPage_, std::clamp(at.x * 100 / viewSize_.width, 0, 100),
            std::clamp(at.y * 100 / viewSize_.height, 0, 100)};
  }
  for (const PlacedPage& pp : placed_) {
    // With a page at x 3 and 200 wide, pixel 206 is unit 103, 100 into the page, which makes 50
    // percent.
    double x = at.x / kPixelsPerUnit - pp.x, y = at.y / kPixelsPerUnit - pp.y;
    // A click in the gaps hits no page; pages without width or height are passed over, as the
    // percentages divide by them.
    if (x < 0 || y < 0 || x > pp.width || y > pp.height || pp.width <= 0 || pp.height <= 0) continue;
    return {pp.page, int(x * 100 / pp.width), int(y * 100 / pp.height)};
  }
  return {};
}

// Switches between two views: a page clicked in the whole-page view opens at 100%, and a click at
// any other zoom returns to the whole-page view.
void ReportPreview::Window::leftClick(ui::Point at) {
  PagePoint hit = pageAt(at);
  if (hit.page == 0) return;
  p_.currentPage_ = hit.page;
  if (zoom() == -2) {
    // Into the page at full size, at the height clicked.
    centre_ = std::pair{0, hit.yPercent};
    p_.zoomIndex_ = findZoomItem(100);
    refresh();
  } else {
    chooseZoom(findZoomItem(-2));
  }
}

void ReportPreview::Window::rightClick(ui::Point at) {
  // Found before the popup opens, while placed_ still belongs to the picture that was clicked.
  PagePoint hit = pageAt(at);
  int row = zoomPopup();
  if (row == 0 || hit.page == 0) return;
  p_.currentPage_ = hit.page;
  centre_ = std::pair{hit.xPercent, hit.yPercent};
  // chooseZoom would not draw for an unchanged row, but here the page or the point to scroll to
  // may be new.
  if (row == p_.zoomIndex_) {
    refresh();
    return;
  }
  p_.zoomIndex_ = row;
  if (zoom() == -2) centre_.reset();
  refresh();
}

// Settles the view after a change of page. With a zoomed page a refresh is enough; in the
// whole-page view the block moves only when the page lies outside it, so inside it just the red
// frame moves.
void ReportPreview::Window::pageEntered() {
  const int n = count();
  p_.currentPage_ = std::clamp(p_.currentPage_, 1, std::max(1, n));
  if (zoom() != -2) {
    refresh();
    return;
  }
  const int shown = p_.pagesAcross_ * p_.pagesDown_;
  if (p_.currentPage_ < p_.firstPage_ || p_.currentPage_ > p_.firstPage_ + shown - 1) {
    // The page becomes the first of its block, then the block is drawn back to stay full: with 10
    // pages and a 2 by 2 block, page 9 starts it at 9, and it moves back to 7 to show 7-10.
    p_.firstPage_ = p_.currentPage_;
    while (p_.firstPage_ + shown - 1 > n && p_.firstPage_ > 1) --p_.firstPage_;
  }
  refresh();
}

void ReportPreview::Window::layoutChanged(bool acrossChanged) {
  // The fields' values are limited again here, since everything after this counts on 1 to 10.
  p_.pagesAcross_ = std::clamp(int(acrossValue_), 1, 10);
  p_.pagesDown_ = std::clamp(int(downValue_), 1, 10);
  bool decreased = false;
  // A block reaching past the last page loses rows or columns in the direction just changed: 3 by
  // 2 over 5 pages becomes 2 by 2. While the layout goes on the count says nothing final, so the
  // block is left as asked.
  while (!feeding() && p_.firstPage_ + p_.pagesAcross_ * p_.pagesDown_ - 1 > count() && p_.pagesAcross_ > 1 &&
         p_.pagesDown_ > 1) {
    (acrossChanged ? p_.pagesAcross_ : p_.pagesDown_) -= 1;
    decreased = true;
  }
  acrossValue_ = p_.pagesAcross_;
  downValue_ = p_.pagesDown_;
  if (!decreased) refresh();
}

// Returns whether the choice was confirmed; only then do the list and the two parity flags in the
// preview differ from before.
bool ReportPreview::Window::askPagesToPrint() {
  // Kept because the reset button writes into the preview itself, through setDefaultPagesToPrint,
  // and cancelling afterwards must undo that.
  const std::string oldList = p_.pagesToPrint;
  const bool oldOdd = p_.pagesToVid1, oldEven = p_.pagesToVid2;
  // The dialog edits copies, so typing alone changes nothing in the preview.
  std::string list = p_.pagesToPrint;
  Byte odd = p_.pagesToVid1, even = p_.pagesToVid2;
  bool ok = false;
  ui::WindowController d("Страницы для печати", {.procedure = "_PreviewAskPagesWindow_", .dialog = true});
  d.prompt("Укажите:");
  d.prompt("- диапазон страниц (например: 2-5)");
  d.prompt("- набор страниц (например: 2,6,9)");
  d.prompt("Страницы &для печати:");
  auto& field = d.entry(&list, "s255", {.name = "?PAGESTOPRINT"});
  d.check("Нечетные (1, 3, 5, ...)", &odd, {.name = "?PAGESTOVID1"});
  d.check("Четные (2, 4, 6, ...)", &even, {.name = "?PAGESTOVID2"});
  auto& buttons = d.row();
  auto& okButton = buttons.button("&OK", {.name = "?OK", .isDefault = true});
  auto& reset = buttons.button("&Сброс", {.name = "?RESET"});
  auto& cancel = buttons.button("&Отменить", {.name = "?CANCEL", .isCancel = true});
  d.onAccepted(okButton, [&] {
    p_.pagesToPrint = list;
    p_.pagesToVid1 = odd;
    p_.pagesToVid2 = even;
    ok = true;
    d.close();
  });
  d.onAccepted(reset, [&] {
    // Builds the list "1-N" from the present count; the dialog's copies then take it over.
    p_.setDefaultPagesToPrint();
    list = p_.pagesToPrint;
    odd = even = 1;
    field.focus();
  });
  d.onAccepted(cancel, [&] { d.close(); });
  d.run();
  if (!ok) {
    p_.pagesToPrint = oldList;
    p_.pagesToVid1 = oldOdd;
    p_.pagesToVid2 = oldEven;
  }
  return ok;
}

int ReportPreview::Window::askJumpToPage() {
  Long page = p_.currentPage_;
  int changed = 0;
  ui::WindowController d("Переход на страницу отчёта", {.dialog = true});
  d.prompt("&Стр.:");
  d.spin(&page, {.min = "1", .max = std::to_string(feeding() ? kMostPages : count())}, "n5",
         {.name = "?JUMPPAGE", .tip = "Выбор страницы отчёта"});
  auto& ok = d.button("OK", {.name = "?OKBUTTON", .tip = "Переход на указанную страницу", .isDefault = true});
  auto& cancel =
      d.button("Отменить", {.name = "?CANCELBUTTON", .tip = "Отменить этот выбор", .isCancel = true});
  d.onAccepted(ok, [&] {
    // While pages still come a number above the count is allowed, and the caller's showPage waits
    // for it.
    const int chosen = std::clamp(int(page), 1, feeding() ? kMostPages : count());
    if (chosen != p_.currentPage_) changed = chosen;
    d.close();
  });
  d.onAccepted(cancel, [&] { d.close(); });
  d.run();
  return changed;
}

// Writes the new block into the preview itself, and only on confirmation; the caller draws it.
void ReportPreview::Window::askPageLayout() {
  Long across = p_.pagesAcross_, down = p_.pagesDown_;
  ui::WindowController d("Изменение отображения отчёта на экране", {.dialog = true});
  auto& g = d.group("Отображаемые страницы");
  g.prompt("С лева направо");
  auto& acrossField = g.spin(&across, {.min = "1", .max = "10"}, "N2b", {.name = "?PAGESACROSS"});
  g.prompt("С верху вниз");
  g.spin(&down, {.min = "1", .max = "10"}, "N2b", {.name = "?PAGESDOWN"});
  auto& ok = d.button("OK", {.name = "?OK", .isDefault = true});
  d.onAccepted(ok, [&] {
    // A block with more places than the report has pages is refused and the dialog stays open.
    // Before the layout ends the count cannot decide that.
    if (!feeding() && across * down > count()) {
      acrossField.focus();
      return;
    }
    p_.pagesAcross_ = int(std::clamp<Long>(across, 1, 10));
    p_.pagesDown_ = int(std::clamp<Long>(down, 1, 10));
    d.close();
  });
  d.run();
}

// The export target chooser and the saving exporter.
void ReportPreview::Window::saveAs() {
  // Stays null when there are several targets, and the dialog then decides.
  ReportExporter* target = p_.targets_.size() == 1 ? p_.targets_[0] : nullptr;
  if (!target) {
    Long chosen = 1;
    bool ok = false;
    std::vector<ui::Item> items;
    // The values are numbers from 1 in the order of targets_, and the chosen one is turned back
    // into an index below.
    for (size_t i = 0; i < p_.targets_.size(); ++i)
      items.push_back({.text = p_.targets_[i]->name(), .value = std::to_string(i + 1)});
    ui::WindowController d("Сохранение отчета", {.dialog = true});
    d.prompt("Формат:");
    d.dropList(&chosen, items, {.name = "?TARGET"});
    auto& buttons = d.row();
    auto& yes = buttons.button("OK", {.name = "?OK", .isDefault = true});
    auto& no = buttons.button("Отменить", {.name = "?CANCEL", .isCancel = true});
    d.onAccepted(yes, [&] {
      ok = true;
      d.close();
    });
    d.onAccepted(no, [&] { d.close(); });
    d.run();
    // The number is checked before it serves as an index; a cancelled dialog saves nothing.
    if (!ok || chosen < 1 || chosen > Long(p_.targets_.size())) return;
    target = p_.targets_[size_t(chosen - 1)];
  }
  saveTo(*target);
}

void ReportPreview::Window::saveTo(ReportExporter& target) {
  // A target with a file of its own is written there without asking; otherwise the dialog offers
  // the report's name, and cancelling it ends the saving without a message.
  std::string file = target.outputFile();
  if (file.empty()) {
    auto path = ui::askFileSave("Сохранение отчета", target.filter(),
                                ReportFileName(p_.nameReport, target.extension()));
    if (!path) return;
    file = *path;
  }
  std::string error;
  if (!writeWithProgress(target, file, &error)) {
    // The exporter's reason goes to the log, while the user is told only which file failed.
    qCWarning(logReport, "report export to %s failed: %s", file.c_str(), error.c_str());
    ui::message(" Не удалось сохранить отчет в файл " + file + " !", "Ошибка", ui::MessageIcon::Exclamation);
  }
}

// Also offers the way out: on consent it saves a PDF file. It returns false even when that worked,
// so the caller does not go on to print.
bool ReportPreview::Window::printerReady() {
  if (PrinterAvailable()) return true;
  if (ui::message(NoPrinterQuestion(), "Печать", ui::MessageIcon::Question, ui::button::Yes | ui::button::No,
                  ui::button::Yes) != ui::button::Yes)
    return false;
  // The report's own PDF settings when it has them (its document texts).
  auto pdf = std::find_if(p_.targets_.begin(), p_.targets_.end(),
                          [](ReportExporter* t) { return t->extension() == "pdf"; });
  // Used when no target writes PDF; it is declared here so that it lives until saveTo returns.
  PdfReportExporter plain;
  saveTo(pdf != p_.targets_.end() ? **pdf : plain);
  return false;
}

// The export runs inside the progress window's opening, which shows each
// page as it is written.
bool ReportPreview::Window::writeWithProgress(ReportExporter& target, const std::string& file,
                                              std::string* error) {
  const int n = count();
  // The window's texts are bound to these strings by address, so they are declared before it and
  // outlive it.
  std::string fileText = file;
  std::string pageText = "Сохранение листа 1 из " + std::to_string(n);
  std::string percentText = "Выполнено 0%";
  bool ok = false;
  ui::WindowController w("Сохранение отчета ...", {.dialog = true, .resizable = false});
  w.text(&fileText, {}, {.name = "?FILE"});
  auto& thermometer = w.progress({.name = "?PROGRESS:THERMOMETER", .width = 200});
  w.text(&pageText, {}, {.name = "?PROGRESS:USERSTRING"});
  w.text(&percentText, {}, {.name = "?PROGRESS:PCTTEXT"});
  // The whole export runs in this handler, so w.run() returns only after the file is written or
  // has failed, and ok and error are set by then.
  w.onOpen([&] {
    {
      // The block ends the wait cursor before the window closes.
      ui::WaitCursor busy;
      target.onPage([&](int done, int total) {
        // With 3 of 8 pages done this gives 37 percent and names page 4 as the one being saved;
        // after the last page the number stays at the total. A total of zero counts as finished.
        const int percent = total > 0 ? done * 100 / total : 100;
        thermometer.setPercent(percent);
        pageText =
            "Сохранение листа " + std::to_string(std::min(done + 1, total)) + " из " + std::to_string(total);
        percentText = "Выполнено " + std::to_string(percent) + "%";
        // The window's own loop stands still during the export, so the new texts are pushed to the
        // screen here.
        w.flush();
      });
      ok = target.write(*p_.pages_, file, error);
      // The callback refers to locals of this function while the exporter lives on, so it is taken
      // away at once.
      target.onPage(nullptr);
    }
    w.close();
  });
  w.run();
  return ok;
}

// Every page as a picture in an HTML page of the program's temporary folder;
// a page that cannot be written is told of and the next one follows.
void ReportPreview::Window::picturesInHtml() {
  const std::string folder = TempFolder();  // with its separator
  // Without the closing separator, for the message only; a folder that is a single separator stays
  // as it is.
  const std::string named = folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder;
  PicturesExport result = exportPagesAsPictures(
      *p_.pages_, folder, [](int page, const std::string& file, const std::string& reason) {
        ui::message(PageNotWrittenText(page, file, reason), kPageNotWrittenCaption,
                    ui::MessageIcon::Exclamation);
      });
  if (result.html.empty()) {
    ui::message(" Не удалось создать файл отчета в папке " + named + ":| " + result.htmlError + " !",
                "Невозможно создать HTML файл", ui::MessageIcon::Exclamation);
    return;
  }
  // The page is opened even when some pictures failed: each of those was already reported during
  // the export.
  if (!openDocument(result.html))
    ui::message(HtmlNotOpenedText(result.html), "Просмотр отчета", ui::MessageIcon::Exclamation);
}

// ---- ReportPreview -------------------------------------------------------------

bool PrinterAvailable() {
  // Output sent to a file needs no device, so a file name in the thread's settings is enough.
  return !threadPrinterSettings().outputFile.empty() || !currentPrinterName().empty();
}

std::string NoPrinterQuestion() {
  return " Принтер не установлен: вывести отчет на печать нельзя.|| Сохранить отчет в файл PDF ?";
}

std::string HtmlNotOpenedText(const std::string& file) {
  return " Не найдена программа для просмотра HTML: отчет не открыт.|| Он сохранен в файле " + file + " !";
}

ReportPreview::ReportPreview() = default;
ReportPreview::~ReportPreview() = default;

// Keeps only the addresses of the list, the exporters and the feed, so the caller must keep them
// alive until display has returned. The list is changed in place, and a null feed means that it is
// complete.
void ReportPreview::initForReport(PageList& pages, std::vector<ReportExporter*> targets, PageFeed* feed) {
  pages_ = &pages;
  targets_ = std::move(targets);
  feed_ = feed;
}

void ReportPreview::setDefaultPagesToPrint() {
  // Both parities are switched on with the full range, so every page passes the check in
  // dropPagesNotToPrint.
  pagesToPrint = "1-" + std::to_string(pageCount());
  pagesToVid1 = pagesToVid2 = true;
}

bool ReportPreview::deletePage(int page) {
  if (!pages_ || page < 1 || page > pageCount()) return false;
  // The pages after it move down by one number.
  pages_->erase(pages_->begin() + (page - 1));
  return true;
}

void ReportPreview::dropPagesNotToPrint() {
  // Goes from the last page to the first, because a deletion renumbers the pages behind it, while
  // the list speaks of the numbers the user saw.
  for (int n = pageCount(); n >= 1; --n) {
    bool odd = n % 2 == 1;
    // A page must pass both tests: "2-5" with only odd pages on leaves 3 and 5 of six.
    if ((odd && !pagesToVid1) || (!odd && !pagesToVid2) || !pageInList(n)) deletePage(n);
  }
}

bool ReportPreview::display(int zoom, int firstPage, int across, int down) {
  printOk_ = false;
  // At least one page must be laid out beforehand, even when a feed brings the rest; without any
  // no window opens.
  if (!pages_ || pages_->empty()) return false;
  zoomIndex_ = findZoomItem(zoom == 0 ? -2 : zoom);
  // A value that has no row, such as 60, shows the page at 100%.
  if (zoomIndex_ > int(zoomRows().size())) zoomIndex_ = findZoomItem(100);
  firstPage_ = currentPage_ = std::clamp(firstPage, 1, pageCount());
  pagesAcross_ = std::clamp(across, 1, 10);
  pagesDown_ = std::clamp(down, 1, 10);
  // A choice left from an earlier showing must not carry over to this list.
  setDefaultPagesToPrint();
  {
    // The window is gone at the end of this block, before the list is cut down, because its
    // picture and page numbers refer to the uncut one.
    Window window(*this);
    window.run();
  }
  if (printOk_) dropPagesNotToPrint();
  return printOk_;
}

}  // namespace report

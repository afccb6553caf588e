#include "platform/report/report_preview.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>

#include "platform/report/page_pictures.h"
#include "platform/report/renderer.h"
#include "platform/runtime/settings_store.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_controller.h"

namespace report {
namespace {

constexpr double kPixelsPerUnit = 2;  // a window unit is 1/48 inch, 96 pixels to the inch

std::string viewFileName() {
  static std::atomic<unsigned> counter{0};
  char name[96];
  std::snprintf(name, sizeof name, "tallix-preview-%d-%u.png", int(getpid()), counter.fetch_add(1));
  std::error_code ec;
  auto dir = std::filesystem::temp_directory_path(ec);
  return ((ec ? std::filesystem::path("/tmp") : dir) / name).string();
}

}  // namespace

// ---- the window -------------------------------------------------------------

class ReportPreview::Window {
 public:
  explicit Window(ReportPreview& p) : p_(p) {}
  ~Window() {
    if (!viewFile_.empty()) std::remove(viewFile_.c_str());
  }

  void run();

 private:
  int count() const { return p_.pageCount(); }
  int zoom() const { return zoomValue(p_.zoomIndex_); }
  void refresh();
  void refreshStates();
  void renderView();
  void pageEntered();
  void layoutChanged(bool acrossChanged);
  bool askPagesToPrint();
  bool askJumpToPage();
  void askPageLayout();
  void saveAs();
  void picturesInHtml();

  ReportPreview& p_;
  ui::WindowController* w_ = nullptr;
  ui::Control *prev_ = nullptr, *next_ = nullptr, *jump_ = nullptr, *change_ = nullptr;
  ui::Control *page_ = nullptr, *across_ = nullptr, *down_ = nullptr, *view_ = nullptr;
  Long current_ = 1, acrossValue_ = 1, downValue_ = 1, zoomRow_ = 5;
  std::string status2_, status3_;
  std::string viewFile_;
};

void ReportPreview::Window::run() {
  std::string title = "Предварительный просмотр";
  if (!p_.nameReport.empty()) title += " -> (" + p_.nameReport + ")";
  ui::WindowController w(title, {.procedure = "_PreviewWindow_", .minSize = {182, 80}});
  w_ = &w;

  auto& bar = w.row();
  // A toolbar: pictures with their tips; the keys do what the menu's items did.
  auto& print = bar.button("", {.name = "?PRINT", .tip = "Вывести весь отчет на печать [F2]",
                                .icon = "document-print"});
  auto& printCurrent = bar.button("", {.name = "?PRINTCURRENT", .tip = "Вывести текущий лист отчета на печать [F3]",
                                      .icon = "document-print-preview"});
  auto& pagesToPrint = bar.button("", {.name = "?PAGESTOPRINT", .tip = "Вывести на печать указанные страницы [F5]",
                                      .icon = "document-page-setup"});
  std::vector<ui::Item> zooms;
  for (size_t i = 0; i < zoomRows().size(); ++i)
    zooms.push_back({.text = zoomRows()[i].menuText, .value = std::to_string(i + 1)});
  auto& zoomList = bar.dropList(&zoomRow_, zooms,
                                {.name = "?ZOOMMENU", .tip = "Изменить масштаб показываемого листа", .width = 80});
  prev_ = &bar.button("", {.name = "?PREVIOUS", .tip = "Просмотр предыдущих листов отчета", .icon = "go-previous"});
  next_ = &bar.button("", {.name = "?NEXT", .tip = "Просмотр следующих листов отчета", .icon = "go-next"});
  jump_ = &bar.button("", {.name = "?JUMP", .tip = "Переход на указанную страницу отчёта", .icon = "go-jump"});
  change_ = &bar.button("", {.name = "?CHANGEDISPLAY", .tip = "Изменить количество отображаемых страниц",
                             .icon = "view-grid"});
  bar.prompt("Лист:");
  page_ = &bar.spin(&current_, {.min = "1", .max = std::to_string(count())}, "n_4b",
                    {.name = "?CURRENTPAGE", .tip = "Укажите номер листа от 1 до " + std::to_string(count()),
                     .width = 36});
  bar.prompt("Раскладка:");
  across_ = &bar.spin(&acrossValue_, {.min = "1", .max = "10"}, "n2",
                      {.name = "?PAGESACROSS", .tip = "Выберите количество страниц", .width = 28});
  down_ = &bar.spin(&downValue_, {.min = "1", .max = "10"}, "n2",
                    {.name = "?PAGESDOWN", .tip = "Выберите количество страниц", .width = 28});
  // The document exports come later: their buttons stand disabled.
  auto& word = bar.button("", {.name = "?WORD", .tip = "Экспорт отчета в MS Word [F4]",
                               .icon = "x-office-document", .disabled = true});
  auto& writer = bar.button("", {.name = "?WRITER", .tip = "Экспорт отчета в OO Writer [F7]",
                                 .icon = "accessories-text-editor", .disabled = true});
  std::string saveTip = p_.targets_.size() == 1 ? "Экспорт в " + p_.targets_[0]->name() + " [F6]"
                                                : "Сохранение отчета [F6]";
  auto& save = bar.button("", {.name = "?SAVEAS", .tip = saveTip, .icon = "document-save-as",
                               .disabled = p_.targets_.empty()});
  auto& pictures = bar.button("", {.name = "?EXP", .tip = "Картинка в HTML", .icon = "text-html"});
  auto& exit = bar.button("", {.name = "?EXIT", .tip = "Закрыть окно без печати отчета",
                               .icon = "window-close", .isCancel = true});
  view_ = &w.image({}, {.name = "?PAGEVIEW"});
  auto& status = w.row();
  static_cast<ui::Container&>(status).text(&status2_, {}, {.name = "?STATUS2"});
  static_cast<ui::Container&>(status).text(&status3_, {}, {.name = "?STATUS3"});
  (void)word;
  (void)writer;

  auto printAll = [&] {
    p_.printOk_ = true;
    w.close();
  };
  auto printCurrentPage = [&] {
    // Every entry but the current one leaves the list; the pages stay.
    PageRef keep = (*p_.pages_)[size_t(p_.currentPage_ - 1)];
    p_.pages_->assign(1, keep);
    p_.pagesToPrint = "1";
    p_.pagesToVid1 = p_.pagesToVid2 = true;
    p_.printOk_ = true;
    w.close();
  };
  auto choosePages = [&] {
    if (!askPagesToPrint()) return;
    refresh();
    p_.printOk_ = true;
    w.close();
  };
  w.onAccepted(print, printAll);
  w.onAlertKey(key::F2, printAll);
  w.onAccepted(printCurrent, printCurrentPage);
  w.onAlertKey(key::F3, printCurrentPage);
  w.onAccepted(pagesToPrint, choosePages);
  w.onAlertKey(key::F5, choosePages);
  w.onAccepted(zoomList, [&] {
    if (zoomRow_ != p_.zoomIndex_) {
      p_.zoomIndex_ = int(zoomRow_);
      refresh();
    }
  });
  auto goNext = [&] {
    if (!next_->enabled()) return;
    ++p_.currentPage_;
    pageEntered();
  };
  auto goPrevious = [&] {
    if (!prev_->enabled()) return;
    --p_.currentPage_;
    pageEntered();
  };
  w.onAccepted(*next_, goNext);
  w.onAccepted(*prev_, goPrevious);
  w.onAlertKey(key::PgDn, goNext);
  w.onAlertKey(key::PgUp, goPrevious);
  w.onAccepted(*page_, [&] {
    p_.currentPage_ = std::clamp(int(current_), 1, count());
    pageEntered();
  });
  w.onAccepted(*jump_, [&] {
    if (askJumpToPage()) pageEntered();
  });
  w.onAccepted(*change_, [&] {
    askPageLayout();
    p_.currentPage_ = 1;
    refresh();
  });
  w.onAccepted(*across_, [&] { layoutChanged(true); });
  w.onAccepted(*down_, [&] { layoutChanged(false); });
  w.onAccepted(save, [&] { saveAs(); });
  w.onAlertKey(key::F6, [&] {
    if (!p_.targets_.empty()) saveAs();
  });
  w.onAccepted(pictures, [&] { picturesInHtml(); });
  w.onAccepted(exit, [&] {
    p_.printOk_ = false;
    w.close();
  });
  refresh();  // the window opens showing the first page
  w.run();
  w_ = nullptr;
}

void ReportPreview::Window::refresh() {
  current_ = p_.currentPage_;
  acrossValue_ = p_.pagesAcross_;
  downValue_ = p_.pagesDown_;
  zoomRow_ = p_.zoomIndex_;
  renderView();
  refreshStates();
}

void ReportPreview::Window::refreshStates() {
  const int n = count();
  const bool whole = zoom() == -2;
  prev_->enable(p_.currentPage_ > 1);
  next_->enable(p_.currentPage_ < n);
  jump_->enable(n > 1);
  change_->enable(whole && n > 1);
  across_->enable(whole && n > 1);
  down_->enable(whole && n > 1);
  page_->enable(n > 1);
  const int last = std::min(n, p_.firstPage_ + p_.pagesAcross_ * p_.pagesDown_ - 1);
  if (whole && last > p_.firstPage_)
    status2_ = "Лист " + std::to_string(p_.firstPage_) + "-" + std::to_string(last) + " из " + std::to_string(n);
  else
    status2_ = "Лист " + std::to_string(p_.currentPage_) + " из " + std::to_string(n);
  int row = p_.zoomIndex_;
  status3_ = row >= 1 && row <= int(zoomRows().size()) ? zoomRows()[size_t(row - 1)].statusText : "";
}

// The view as one picture: the whole-page view with its frames (red for the
// current page, grey for a page left out of the print list), or the current
// page at its zoom.
void ReportPreview::Window::renderView() {
  const int n = count();
  QImage img;
  if (zoom() == -2) {
    std::vector<Decimal> ratios;
    for (const PageRef& ref : *p_.pages_) ratios.push_back(aspectRatio(naturalSize(ref.size())));
    auto placed = layoutWholePages(p_.clientWidth, p_.clientHeight, p_.pagesAcross_, p_.pagesDown_,
                                   p_.firstPage_, ratios);
    img = QImage(int(p_.clientWidth * kPixelsPerUnit), int(p_.clientHeight * kPixelsPerUnit), QImage::Format_RGB32);
    img.fill(QColor(128, 128, 128));
    QPainter painter(&img);
    for (const PlacedPage& pp : placed) {
      QRectF slot(pp.x * kPixelsPerUnit, pp.y * kPixelsPerUnit, pp.width * kPixelsPerUnit,
                  pp.height * kPixelsPerUnit);
      if (p_.pageInList(pp.page)) {
        painter.fillRect(slot, Qt::white);
        Page page = (*p_.pages_)[size_t(pp.page - 1)].load();
        painter.save();
        painter.translate(slot.topLeft());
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
  } else if (n > 0) {
    Page page = (*p_.pages_)[size_t(p_.currentPage_ - 1)].load();
    double dpi = zoom() == -1 ? p_.clientWidth * kPixelsPerUnit * kMilsPerInch / page.width
                              : 96.0 * zoom() / 100.0;
    img = renderPage(page, dpi);
  }
  std::string file = viewFileName();
  if (!img.isNull() && img.save(QString::fromStdString(file), "PNG")) {
    if (!viewFile_.empty()) std::remove(viewFile_.c_str());
    viewFile_ = file;
    view_->setIcon(file);
  }
}

void ReportPreview::Window::pageEntered() {
  const int n = count();
  p_.currentPage_ = std::clamp(p_.currentPage_, 1, std::max(1, n));
  if (zoom() != -2) {
    refresh();
    return;
  }
  const int shown = p_.pagesAcross_ * p_.pagesDown_;
  if (p_.currentPage_ < p_.firstPage_ || p_.currentPage_ > p_.firstPage_ + shown - 1) {
    p_.firstPage_ = p_.currentPage_;
    while (p_.firstPage_ + shown - 1 > n && p_.firstPage_ > 1) --p_.firstPage_;
  }
  refresh();
}

void ReportPreview::Window::layoutChanged(bool acrossChanged) {
  p_.pagesAcross_ = std::clamp(int(acrossValue_), 1, 10);
  p_.pagesDown_ = std::clamp(int(downValue_), 1, 10);
  bool decreased = false;
  while (p_.firstPage_ + p_.pagesAcross_ * p_.pagesDown_ - 1 > count() && p_.pagesAcross_ > 1 &&
         p_.pagesDown_ > 1) {
    (acrossChanged ? p_.pagesAcross_ : p_.pagesDown_) -= 1;
    decreased = true;
  }
  acrossValue_ = p_.pagesAcross_;
  downValue_ = p_.pagesDown_;
  if (!decreased) refresh();
}

bool ReportPreview::Window::askPagesToPrint() {
  const std::string oldList = p_.pagesToPrint;
  const bool oldOdd = p_.pagesToVid1, oldEven = p_.pagesToVid2;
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

bool ReportPreview::Window::askJumpToPage() {
  Long page = p_.currentPage_;
  bool changed = false;
  ui::WindowController d("Переход на страницу отчёта", {.dialog = true});
  d.prompt("&Стр.:");
  d.spin(&page, {.min = "1", .max = std::to_string(count())}, "n5",
         {.name = "?JUMPPAGE", .tip = "Выбор страницы отчёта"});
  auto& ok = d.button("OK", {.name = "?OKBUTTON", .tip = "Переход на указанную страницу", .isDefault = true});
  auto& cancel = d.button("Отменить", {.name = "?CANCELBUTTON", .tip = "Отменить этот выбор", .isCancel = true});
  d.onAccepted(ok, [&] {
    int chosen = std::clamp(int(page), 1, count());
    changed = chosen != p_.currentPage_;
    p_.currentPage_ = chosen;
    d.close();
  });
  d.onAccepted(cancel, [&] { d.close(); });
  d.run();
  return changed;
}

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
    if (across * down > count()) {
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
  ReportExporter* target = p_.targets_.size() == 1 ? p_.targets_[0] : nullptr;
  if (!target) {
    Long chosen = 1;
    bool ok = false;
    std::vector<ui::Item> items;
    for (size_t i = 0; i < p_.targets_.size(); ++i)
      items.push_back({.text = p_.targets_[i]->name(), .value = std::to_string(i + 1)});
    ui::WindowController d("Сохранение отчета", {.dialog = true});
    d.prompt("Формат:");
    d.dropList(&chosen, items, {.name = "?TARGET"});
    auto& yes = d.button("OK", {.name = "?OK", .isDefault = true});
    auto& no = d.button("Отменить", {.name = "?CANCEL", .isCancel = true});
    d.onAccepted(yes, [&] {
      ok = true;
      d.close();
    });
    d.onAccepted(no, [&] { d.close(); });
    d.run();
    if (!ok || chosen < 1 || chosen > Long(p_.targets_.size())) return;
    target = p_.targets_[size_t(chosen - 1)];
  }
  std::string file = target->outputFile();
  if (file.empty()) {
    std::string suggested = (p_.nameReport.empty() ? std::string("report") : p_.nameReport) + "." +
                            target->extension();
    auto path = ui::askFileSave("Сохранение отчета", target->filter(), suggested);
    if (!path) return;
    file = *path;
  }
  std::string error;
  if (!target->write(*p_.pages_, file, &error)) {
    std::fprintf(stderr, "report export to %s failed: %s\n", file.c_str(), error.c_str());
    ui::message(" Не удалось сохранить отчет в файл " + file + " !", "Ошибка", ui::MessageIcon::Exclamation);
  }
}

void ReportPreview::Window::picturesInHtml() {
  PicturesExport result = exportPagesAsPictures(*p_.pages_, QDir::tempPath().toStdString());
  if (!result.ok()) {
    ui::message(result.error,
                result.failure == PicturesExport::Failure::CreateHtml ? "Невозможно создать HTML файл"
                                                                      : "Ошибка копирования листов отчета",
                ui::MessageIcon::Exclamation);
    return;
  }
  openDocument(result.html);
}

// ---- ReportPreview -------------------------------------------------------------

ReportPreview::ReportPreview() = default;
ReportPreview::~ReportPreview() = default;

void ReportPreview::initForReport(PageList& pages, std::vector<ReportExporter*> targets) {
  pages_ = &pages;
  targets_ = std::move(targets);
}

void ReportPreview::setDefaultPagesToPrint() {
  pagesToPrint = "1-" + std::to_string(pageCount());
  pagesToVid1 = pagesToVid2 = true;
}

bool ReportPreview::deletePage(int page) {
  if (!pages_ || page < 1 || page > pageCount()) return false;
  pages_->erase(pages_->begin() + (page - 1));
  return true;
}

void ReportPreview::dropPagesNotToPrint() {
  for (int n = pageCount(); n >= 1; --n) {
    bool odd = n % 2 == 1;
    if ((odd && !pagesToVid1) || (!odd && !pagesToVid2) || !pageInList(n)) deletePage(n);
  }
}

bool ReportPreview::display(int zoom, int firstPage, int across, int down) {
  printOk_ = false;
  if (!pages_ || pages_->empty()) return false;
  zoomIndex_ = findZoomItem(zoom == 0 ? -2 : zoom);
  if (zoomIndex_ > int(zoomRows().size())) zoomIndex_ = findZoomItem(100);
  firstPage_ = currentPage_ = std::clamp(firstPage, 1, pageCount());
  pagesAcross_ = std::clamp(across, 1, 10);
  pagesDown_ = std::clamp(down, 1, 10);
  setDefaultPagesToPrint();
  {
    Window window(*this);
    window.run();
  }
  if (printOk_) dropPagesNotToPrint();
  return printOk_;
}

}  // namespace report

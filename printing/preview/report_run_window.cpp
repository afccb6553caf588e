#include "printing/preview/report_run_window.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>

#include "platform/report/pdf_export.h"
#include "platform/report/printing.h"
#include "platform/runtime/dev_log.h"
#include "platform/ui/messages.h"
#include "printing/preview/export_choice.h"

namespace report {
namespace {

// A batch runs this long before the window takes its events again, so that
// "Пауза" and "Отменить" act well within a fifth of a second.
constexpr auto kBatchTime = std::chrono::milliseconds(100);

std::mutex watcherLock;
FinishedPagesWatcher& watcher() {
  static FinishedPagesWatcher* w = new FinishedPagesWatcher;
  return *w;
}

std::atomic<std::chrono::milliseconds::rep> previewAfter{kPreviewAfter.count()};

}  // namespace

void WatchFinishedPages(FinishedPagesWatcher w) {
  std::lock_guard lock(watcherLock);
  watcher() = std::move(w);
}

void SetPreviewAfter(std::chrono::milliseconds running) { previewAfter = running.count(); }

ReportRunWindow::ReportRunWindow(ReportLayout& layout, ViewRecordProcessor& walker, ReportPreview& preview,
                                 ReportRunOptions options)
    : ui::WindowController("Создание отчета ...", {.procedure = options.procedure, .help = options.help}),
      layout_(layout),
      walker_(walker),
      preview_(preview),
      options_(std::move(options)) {
  userText_ = options_.shortTitle;
  thermometer_ = &progress({.name = "?PROGRESS:THERMOMETER"});
  userString_ = &text(&userText_, {}, {.name = "?PROGRESS:USERSTRING"});
  pctText_ = &text(&pctValue_, {}, {.name = "?PROGRESS:PCTTEXT"});
  standardControls_ = pctText_->id();
}

ReportRunWindow::~ReportRunWindow() = default;

void ReportRunWindow::declareButtons() {
  auto& row = this->row();
  pause_ = &row.button("Пауза", {.name = "?PAUSE", .icon = "ok", .isDefault = true});
  cancel_ = &row.button("Отменить", {.name = "?PROGRESS:CANCEL", .icon = "cancel", .isCancel = true});
  onAccepted(*pause_, [this] { togglePause(); });
  onAccepted(*cancel_, [this] {
    cancelled_ = true;
    close();
  });
  onTimer([this] {
    if (!shown() && std::chrono::steady_clock::now() >= showAt_) show();
    if (!paused_) batch();
  });
  // The first batch at once, not a timer's interval after the window opens:
  // a print set of many short forms waited that interval for every form.
  onOpen([this] {
    if (!paused_) batch();
  });
}

int ReportRunWindow::run() {
  lastParameter_ = standardControls_;
  while (control(lastParameter_ + 1)) ++lastParameter_;
  const bool parameters = lastParameter_ > standardControls_;
  declareButtons();
  if (parameters) {
    // Waiting for the user's parameters: the timer stands until "Создать".
    pctValue_ = "Укажите параметры отчета ...";
    savedTimer_ = kTimer;
    setTimer(0);
    pause_->setText("Создать");
    paused_ = true;
  } else {
    setTimer(kTimer);
    if (options_.hiddenFor.count() > 0) {
      hide();
      showAt_ = std::chrono::steady_clock::now() + options_.hiddenFor;
    }
  }
  ui::WindowController::run();
  if ((!done_ && !behind_) || cancelled_) {
    if (engine_ || started_) walker_.close();
    return kCancelled;
  }
  if (done_ && options_.nothingPrinted && engine_->detailCount() == 0) {
    pages_.clear();
    options_.nothingPrinted();
    return kCancelled;
  }
  previewAndPrint();
  if (behind_ && !done_ && !failedBehind_) walker_.close();  // the preview closed before the last page
  return failedBehind_ ? kCancelled : kCompleted;
}

void ReportRunWindow::togglePause() {
  if (paused_) {
    setTimer(savedTimer_);
    pause_->setText("Пауза");
  } else {
    savedTimer_ = kTimer;
    setTimer(0);
    pause_->setText("Продолжить");
  }
  paused_ = !paused_;
}

// From "Создать" on the run goes by the parameters as they were then: a
// change made while it is paused would print some records by one choice
// and the rest by another.
void ReportRunWindow::freezeParameters() {
  for (int id = standardControls_ + 1; id <= lastParameter_; ++id)
    if (ui::Control* c = control(id)) c->enable(false);
}

// Steps of the computation until it is done or `until`; true once it is
// done, false while it goes on or when it failed (the window then closes).
bool ReportRunWindow::computeSteps(std::chrono::steady_clock::time_point until) {
  Computed state;
  do state = compute_.step();
  while (state == Computed::More && std::chrono::steady_clock::now() < until);
  if (compute_.percent) thermometer_->setPercent(compute_.percent());
  if (compute_.status) pctValue_ = compute_.status();
  if (state == Computed::Failed) {
    cancelled_ = true;
    close();
    return false;
  }
  if (state == Computed::More) return false;
  computed_ = true;
  thermometer_->setPercent(0);
  return true;
}

void ReportRunWindow::start() {
  if (prepare_ && !prepare_()) {
    cancelled_ = true;
    close();
    return;
  }
  engine_ = std::make_unique<ReportEngine>(layout_);
  if (!walker_.open()) {
    cancelled_ = true;
    close();
  }
}

void ReportRunWindow::batch() {
  if (done_) return;
  const auto began = std::chrono::steady_clock::now();
  // The run's time is its batches', the computation's among them: a pause
  // does not count towards its preview.
  struct Tally {
    std::chrono::steady_clock::duration& running;
    std::chrono::steady_clock::time_point began;
    ~Tally() { running += std::chrono::steady_clock::now() - began; }
  } tally{running_, began};
  try {
    const auto until = began + kBatchTime;
    if (!started_) {
      started_ = true;
      freezeParameters();
      if (compute_.step) pctValue_ = compute_.text;
    }
    if (compute_.step && !computed_ && !computeSteps(until)) return;
    if (!engine_) {
      start();
      if (cancelled_) return;
    }
    // Past its time the run shows its preview as soon as a page is there.
    const auto previewAt = skipPreview ? std::chrono::steady_clock::time_point::max()
                                       : began + std::chrono::milliseconds(previewAfter) - running_;
    const Walked walked = walk(until, previewAt);
    thermometer_->setPercent(walker_.percent());
    pctValue_ = "Выполнено " + std::to_string(walker_.percent()) + "%";
    if (walked == Walked::Failed) {
      cancelled_ = true;
      close();
    } else if (walked == Walked::Done) {
      takeFinishedPages();
      done_ = true;
      setTimer(0);
      close();
    } else if (walked == Walked::FirstPage) {
      takeFinishedPages();
      behind_ = true;
      setTimer(0);
      close();
    }
  } catch (const std::exception& e) {
    tellNoRoom(e);
    cancelled_ = true;
    close();
  }
}

// A page that cannot be spooled (a full disk) ends the run, told plainly.
void ReportRunWindow::tellNoRoom(const std::exception& e) const {
  qCWarning(logReport, "report %s: %s", options_.procedure.c_str(), e.what());
  ui::message(" Не удалось создать отчет: нет места для его листов !", "Ошибка",
              ui::MessageIcon::Exclamation);
}

ReportRunWindow::Walked ReportRunWindow::walk(std::chrono::steady_clock::time_point until,
                                              std::chrono::steady_clock::time_point previewAt) {
  auto now = std::chrono::steady_clock::now();
  const auto firstPage = [&] { return now >= previewAt && engine_->pageCount() > 0; };
  if (firstPage()) return Walked::FirstPage;
  while (walker_.takeRecord()) {
    now = std::chrono::steady_clock::now();
    if (firstPage()) return Walked::FirstPage;
    if (now >= until) break;
  }
  if (walker_.atEnd() && walker_.failed()) {
    // A report that silently lacks records would pass for a whole one.
    ui::message(" Не удалось прочитать все данные для отчета !", "Ошибка", ui::MessageIcon::Exclamation);
    walker_.close();
    return Walked::Failed;
  }
  if (!walker_.atEnd()) return Walked::More;
  engine_->finish();
  walker_.close();
  return Walked::Done;
}

void ReportRunWindow::takeFinishedPages() {
  for (int i = int(taken_); i < engine_->pageCount(); ++i) pages_.emplace_back(engine_->spool(), i);
  taken_ = size_t(engine_->pageCount());
}

PageFeed::State ReportRunWindow::layOut(std::chrono::steady_clock::time_point until) {
  Walked walked;
  try {
    walked = walk(until, std::chrono::steady_clock::time_point::max());
  } catch (const std::exception& e) {
    tellNoRoom(e);
    walker_.close();
    walked = Walked::Failed;
  }
  if (walked == Walked::Failed) {
    failedBehind_ = true;
    return State::Failed;
  }
  takeFinishedPages();
  if (walked != Walked::Done) return State::More;
  done_ = true;
  allPagesLaidOut();
  return State::Done;
}

void ReportRunWindow::allPagesLaidOut() {
  FinishedPagesWatcher watch;
  {
    std::lock_guard lock(watcherLock);
    watch = watcher();
  }
  if (watch) watch(options_.procedure, pages_);
  if (preview_.countCopy > 1) {
    // Copies by repeating the pages: 1, 2, …, n, 1, 2, …, n.
    const size_t n = pages_.size();
    for (int c = 1; c < preview_.countCopy; ++c)
      for (size_t i = 0; i < n; ++i) pages_.push_back(pages_[i]);
  }
}

bool ReportRunWindow::savePdf() {
  auto pdf = std::find_if(exporters_.begin(), exporters_.end(),
                          [](ReportExporter* t) { return t->extension() == "pdf"; });
  PdfReportExporter plain;
  ReportExporter& target = pdf != exporters_.end() ? **pdf : plain;
  std::string file = target.outputFile();
  if (file.empty()) {
    auto path = ui::askFileSave("Сохранение отчета", target.filter(),
                                ReportFileName(preview_.nameReport, target.extension()));
    if (!path) return false;
    file = *path;
  }
  std::string error;
  bool ok;
  {
    ui::WaitCursor busy;
    ok = target.write(pages_, file, &error);
  }
  if (!ok) {
    qCWarning(logReport, "report %s: export to %s failed: %s", options_.procedure.c_str(), file.c_str(),
              error.c_str());
    ui::message(" Не удалось сохранить отчет в файл " + file + " !", "Ошибка", ui::MessageIcon::Exclamation);
  }
  return ok;
}

bool ReportRunWindow::previewAndPrint() {
  if (done_) allPagesLaidOut();
  preview_.landscape = layout_.pageSize().width > layout_.pageSize().height;
  bool print = true;
  if (!skipPreview) {
    preview_.initForReport(pages_, exporters_, behind_ && !done_ ? this : nullptr);
    print = preview_.display(100, 1, 1, 1) && !failedBehind_;
  }
  bool ok = true;
  if (print && !pages_.empty() && !PrinterAvailable()) {
    // Printed without its preview (which asks itself): the pages may still
    // go to a PDF file.
    print = false;
    if (ui::message(NoPrinterQuestion(), "Печать", ui::MessageIcon::Question,
                    ui::button::Yes | ui::button::No, ui::button::Yes) == ui::button::Yes)
      ok = savePdf();
  }
  if (print && !pages_.empty()) {
    const PrinterSettings& printer = threadPrinterSettings();
    std::string error;
    ok = printPages(pages_,
                    {.printer = printer.printer,
                     .title = preview_.nameReport,
                     .copies = printer.copies,
                     .collate = printer.collate,
                     .outputFile = printer.outputFile},
                    &error);
    if (!ok) {
      qCWarning(logReport, "report %s: %s", options_.procedure.c_str(), error.c_str());
      // A print set prints many forms of many documents: the one that failed is named.
      const std::string what =
          preview_.nameReport.empty() ? std::string("отчет") : "«" + preview_.nameReport + "»";
      ui::message(" Не удалось вывести на печать " + what + " !", "Ошибка", ui::MessageIcon::Exclamation);
    }
  }
  pages_.clear();
  return ok;
}

}  // namespace report

#pragma once
// The report run: the progress window "Создание отчета ...", the walk over
// the report's records in timer-driven batches, and the hand-over of the
// finished pages to the preview or the printer.
//
// A run still going after 300 ms of running (kPreviewAfter) shows its
// preview as soon as it has a page, with the pages laid out so far, and
// lays out the rest behind it (ReportPreview, PageFeed): a year's register
// is on screen well within a second, where laying out its thousands of
// pages takes seconds. A shorter run opens its preview whole, as a moment
// is not worth a count that grows. Printing without the preview waits for
// every page.
//
// A report with parameter controls of its own (added to this window after
// construction) waits with the button reading "Создать" until the user
// starts it; the button then pauses ("Продолжить") and resumes ("Пауза")
// the walk. The parameter controls are greyed from the start on: the run
// goes by the parameters as they were when it started. "Отменить", the close box and the close-down end the run
// without printing; while the program's closing flag is set the close-down
// closes the window without a question.

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/report/engine.h"
#include "platform/report/exporter.h"
#include "printing/preview/report_preview.h"
#include "platform/report/view_record_processor.h"
#include "platform/ui/window_controller.h"

namespace report {

// How far a step of a report's computation has brought it.
enum class Computed { More, Done, Failed };

// A report's computation before its records (a walk of the documents into
// its work table), done a step at a time, so that the window takes its
// events between steps: "Пауза" and "Отменить" act at once, the progress
// shows. A failed computation has told the user why.
struct Computation {
  std::function<Computed()> step;
  std::function<int()> percent = {};  // 0..100, when the computation knows
  std::string text = "Расчет по документам ...";
  std::function<std::string()> status = {};  // the text as it goes on, when it tells one
};

struct ReportRunOptions {
  std::string procedure = {};   // window position key and error-reporter name ("Report_KJR")
  std::string shortTitle = {};  // the progress window's second line
  std::string help = {};        // help topic
  // The progress window stays hidden this long after the run starts (a
  // printed form's short run never shows it); not while it waits for
  // parameters of its own.
  std::chrono::milliseconds hiddenFor{0};
  // A run that printed no record has nothing to show: no preview opens and
  // nothing goes to the printer; this is called instead (a printed form
  // tells why). Without it such a run shows what its bands made.
  std::function<void()> nothingPrinted = {};
};

// Whoever looks at each run's finished pages (with its procedure's name)
// as the preview or the printer takes them: the tests' page check and the
// benchmarks. The program sets none. Any thread.
using FinishedPagesWatcher = std::function<void(const std::string& procedure, const PageList& pages)>;
void WatchFinishedPages(FinishedPagesWatcher watcher);

// How long a run runs (its pauses left out) before its preview shows the
// pages laid out so far. Tests shorten it to see a short report laid out
// behind its preview; the program keeps this one. Any thread.
inline constexpr std::chrono::milliseconds kPreviewAfter{300};
void SetPreviewAfter(std::chrono::milliseconds running = kPreviewAfter);

class ReportRunWindow : public ui::WindowController, private PageFeed {
 public:
  static constexpr int kCompleted = 1, kCancelled = 2;
  static constexpr int kTimer = 10;  // hundredths of a second between batches

  ReportRunWindow(ReportLayout& layout, ViewRecordProcessor& walker, ReportPreview& preview,
                  ReportRunOptions options = {});
  ~ReportRunWindow() override;

  // Controls 1 to 3: the thermometer, the report's name, the progress text.
  ui::Progress& thermometer() { return *thermometer_; }
  ui::Control& userString() { return *userString_; }
  ui::Control& pctText() { return *pctText_; }
  void setUserText(std::string text) { userText_ = std::move(text); }
  void setPctText(std::string text) { pctValue_ = std::move(text); }

  // The report's preparation when the run starts, before the first record
  // (titles, computations, group orders, the report font); false ends the
  // run without printing.
  void onPrepare(std::function<bool()> prepare) { prepare_ = std::move(prepare); }
  // The computation before the preparation.
  void onCompute(Computation computation) { compute_ = std::move(computation); }
  // Exporters offered by the preview's saving command.
  void addExporter(ReportExporter& exporter) { exporters_.push_back(&exporter); }

  bool skipPreview = false;  // print at once, without the preview

  // Runs the window and then the preview or the printing; the response:
  // kCompleted, or kCancelled when the run was cancelled or closed.
  int run();

  // "Создать", then "Пауза" and "Продолжить"; null until the run has
  // declared it (a report disables it while its options allow no run).
  ui::Control* pauseButton() { return pause_; }
  bool paused() const { return paused_; }
  bool started() const { return started_; }
  ReportEngine* engine() { return engine_.get(); }
  // The pages of the finished run (the preview's page list).
  PageList& pages() { return pages_; }

 private:
  void declareButtons();
  void togglePause();
  void batch();
  bool computeSteps(std::chrono::steady_clock::time_point until);
  // Records walked and printed until `until`, or from `previewAt` on
  // until a page is laid out (FirstPage); Done when the walk ended and the
  // last page is laid out, Failed when it ended on a failure it told of.
  enum class Walked { More, FirstPage, Done, Failed };
  Walked walk(std::chrono::steady_clock::time_point until, std::chrono::steady_clock::time_point previewAt);
  // The rest of the pages behind the preview.
  State layOut(std::chrono::steady_clock::time_point until) override;
  // The engine's finished pages not in the page list yet, into it.
  void takeFinishedPages();
  // The pages all there: the watcher told, the copies added.
  void allPagesLaidOut();
  void tellNoRoom(const std::exception& e) const;
  void freezeParameters();
  void start();
  bool previewAndPrint();
  // The pages into a PDF file the user names, in place of a printer.
  bool savePdf();

  ReportLayout& layout_;
  ViewRecordProcessor& walker_;
  ReportPreview& preview_;
  ReportRunOptions options_;
  std::function<bool()> prepare_;
  Computation compute_;
  std::vector<ReportExporter*> exporters_;
  std::unique_ptr<ReportEngine> engine_;
  PageList pages_;
  size_t taken_ = 0;  // of the engine's pages, in the page list

  ui::Progress* thermometer_ = nullptr;
  ui::Control* userString_ = nullptr;
  ui::Control* pctText_ = nullptr;
  ui::Control* pause_ = nullptr;
  ui::Control* cancel_ = nullptr;
  std::string userText_, pctValue_;
  int standardControls_ = 0, lastParameter_ = 0;

  bool paused_ = false, started_ = false, computed_ = false, done_ = false, cancelled_ = false;
  // The preview shows the first pages while the rest are laid out; the
  // layout failed behind it.
  bool behind_ = false, failedBehind_ = false;
  std::chrono::steady_clock::duration running_{};  // in batches, pauses left out
  std::chrono::steady_clock::time_point showAt_;
  int savedTimer_ = kTimer;
};

}  // namespace report

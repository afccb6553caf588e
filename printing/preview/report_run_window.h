#pragma once
// The report run: the progress window "Создание отчета ...", the walk over
// the report's records in timer-driven batches, and the hand-over of the
// finished pages to the preview or the printer.
//
// A report with parameter controls of its own (added to this window after
// construction) waits with the button reading "Создать" until the user
// starts it; the button then pauses ("Продолжить") and resumes ("Пауза")
// the walk. The parameter controls are greyed from the start on: the run
// goes by the parameters as they were when it started. "Отменить", the close box and the close-down end the run
// without printing; while the program's closing flag is set the close-down
// closes the window without a question.

#include <chrono>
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

class ReportRunWindow : public ui::WindowController {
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
  void freezeParameters();
  void start();
  void finish();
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

  ui::Progress* thermometer_ = nullptr;
  ui::Control* userString_ = nullptr;
  ui::Control* pctText_ = nullptr;
  ui::Control* pause_ = nullptr;
  ui::Control* cancel_ = nullptr;
  std::string userText_, pctValue_;
  int standardControls_ = 0, lastParameter_ = 0;

  bool paused_ = false, started_ = false, computed_ = false, done_ = false, cancelled_ = false;
  std::chrono::steady_clock::time_point showAt_;
  int savedTimer_ = kTimer;
};

}  // namespace report

#pragma once
// A report procedure's run, as every report of the program makes it: the
// parameter dialog first (before the report reads anything), then the
// progress window walking the report's records, the report font over the
// layout, the three exporters and the preview with its settings.
//
//   void Report_Banknot(const BanknoteCount& count) {
//     ReportRun report({.title = "Покупюрка", .procedure = "Report_Banknot"});
//     if (report.cancelled()) return;
//     ReportLayout layout(…);
//     auto& page = layout.detail(…);
//     FunctionSource source(…);
//     report.run(layout, source, [&](ReportEngine& e) { e.print(page); return true; });
//   }
//
// The procedure's name is with the error reporter for the run's life; the
// response (1 printed or previewed, 2 cancelled) is left in LastResponse.

#include <chrono>
#include <functional>
#include <string>

#include "platform/report/engine.h"
#include "platform/report/html_export.h"
#include "platform/report/layout.h"
#include "platform/report/pdf_export.h"
#include "platform/report/text_export.h"
#include "platform/report/view_record_processor.h"
#include "platform/runtime/error_reporter.h"
#include "printing/preview/report_run_window.h"
#include "shell/ask_report.h"

// What a report does besides printing its records.
struct ReportSteps {
  // Declares the report's own parameter controls in the progress window
  // before it opens; the run then waits for "Создать".
  std::function<void(report::ReportRunWindow&)> controls = {};
  // The report's computation when the run starts, a step at a time (a
  // document, an order), so that "Пауза" and "Отменить" act between steps.
  report::Computation compute = {};
  // The report's preparation when the run starts (after the computation),
  // before the report font and the first record; false ends the run
  // without printing.
  std::function<bool(report::ReportRunWindow&)> prepare = {};
  // The date of the record just read, when the progress goes by its place
  // within the period rather than by the count of records.
  std::function<Date()> stepDate = {};
  // A run that printed no record opens no preview and prints nothing; this
  // tells why (a printed form without its document or its lines).
  std::function<void()> nothingPrinted = {};
};

class ReportRun {
 public:
  struct Options {
    std::string title = {};  // the dialog's, the preview's and the HTML page's
    // The progress window's line and the exported document's name; the
    // title when empty.
    std::string shortTitle = {};
    // The exported HTML document's name, when it is not the short title.
    std::string documentName = {};
    std::string procedure = {};  // window positions and the error reporter ("Report_KJR")
    std::string help = {};       // the progress window's help topic
    bool askPeriod = false;
    Date start = {}, end = {};  // the period offered (blank: the last one used)
    bool offerEmail = false;
    // Copies given (a print set's run): no dialog and no preview, the
    // report printed at once that many times; 0 asks.
    Byte copies = 0;
    // The progress window stays hidden this long after the run starts (a
    // printed form's short run never shows it).
    std::chrono::milliseconds hiddenFor{0};
    // The settings' line width (SET:LW) replaces the layout's only when
    // above this: a bank form keeps its thin rules for the thinner widths.
    Byte thickerThan = 0;
  };

  // Takes the request and asks the report's parameters.
  explicit ReportRun(Options options);

  bool cancelled() const { return parameters_.cancelled; }
  // What the print job and the preview are called, when the report names
  // itself after what it prints ("Счет № 12 от 01.02.2007 г.").
  void setJobName(std::string name) { parameters_.reportName = std::move(name); }
  // What the dialog answered: the period, the e-mail flag, the copies …
  const ReportParameters& parameters() const { return parameters_; }

  // Runs the report over `source`, calling `record` for each record read
  // with the engine the pages are made by (false leaves the record out),
  // then shows the preview or prints; the response.
  int run(report::ReportLayout& layout, report::RecordSource& source,
          const std::function<bool(report::ReportEngine&)>& record, const ReportSteps& steps = {});

 private:
  Options options_;
  ProcedureName procedure_;
  ReportParameters parameters_;
};

// The three exporters as every report sets them up; the HTML document is
// named after the report's short title.
void SetUpReportExporters(report::HtmlReportExporter& html, report::TextReportExporter& text,
                          report::PdfReportExporter& pdf, const std::string& shortTitle);

// The report font over a layout: when a face was chosen, every text takes it
// with the chosen colour, every line, box and ellipse the colour and, when
// the current settings variant has one (SET:LW) above `thickerThan`, its
// line width.
void ApplyReportFont(report::ReportLayout& layout, const std::string& fontName, Long fontColor,
                     Byte thickerThan = 0);

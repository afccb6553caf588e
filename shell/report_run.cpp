/*
 * Drives a report from its parameter dialog to the preview or the printer. The constructor asks
 * the parameters and keeps them; run then joins the record source, the progress window, the
 * exporters and the caller's optional steps, and hands control to the window. Inside the window's
 * run the computation comes first, then the preparation and the font, then one call of the record
 * function for each record read. The caller has to check cancelled() between the two stages, since
 * run itself does not.
 */
#include "shell/report_run.h"

#include "core/tables.h"
#include "platform/runtime/settings_store.h"
#include "platform/ui/procedure.h"
#include "printing/preview/report_preview.h"

// The argument is moved from, so everything after it reads options_. That member is declared
// before procedure_ and is therefore already filled when the procedure's name is taken from it.
ReportRun::ReportRun(Options options) : options_(std::move(options)), procedure_(options_.procedure) {
  ui::takeRequest();
  if (options_.shortTitle.empty()) options_.shortTitle = options_.title;
  parameters_ = Ask_Report({.title = options_.title,
                            .askPeriod = options_.askPeriod,
                            .offerEmail = options_.offerEmail,
                            .silent = options_.copies != 0,
                            .start = options_.start,
                            .end = options_.end});
  // The silent call shows no dialog, so the number of copies given by the caller is put in here;
  // with 0 the dialog's answer stands.
  if (options_.copies != 0) parameters_.copies = options_.copies;
}

int ReportRun::run(report::ReportLayout& layout, report::RecordSource& source,
                   const std::function<bool(report::ReportEngine&)>& record, const ReportSteps& steps) {
  using namespace report;
  ReportPreview preview;
  preview.setIniManager(AppSettingsStore());
  // The copies and the job name are taken over now, so setJobName has an effect only when called
  // before run.
  preview.countCopy = parameters_.copies;
  preview.nameReport = parameters_.reportName;
  ViewRecordProcessor walker(source);
  ReportRunWindow w(layout, walker, preview,
                    {.procedure = options_.procedure,
                     .shortTitle = options_.shortTitle,
                     .help = options_.help,
                     .hiddenFor = options_.hiddenFor,
                     .nothingPrinted = steps.nothingPrinted});
  HtmlReportExporter html;
  TextReportExporter text;
  PdfReportExporter pdf;
  // The document's name falls back twice: documentName, then shortTitle, which the constructor has
  // already filled from title when it was empty.
  SetUpReportExporters(html, text, pdf,
                       options_.documentName.empty() ? options_.shortTitle : options_.documentName);
  w.addExporter(pdf);
  w.addExporter(text);
  w.addExporter(html);
  w.skipPreview = parameters_.noPreview;
  // The report's own controls must be added before w.run() opens the window.
  if (steps.controls) steps.controls(w);
  if (steps.compute.step) w.onCompute(steps.compute);
  // A false from the report's preparation ends the run before the font is touched. The font goes
  // on after the preparation so that it meets the layout as that step left it.
  w.onPrepare([&] {
    if (steps.prepare && !steps.prepare(w)) return false;
    ApplyReportFont(layout, parameters_.fontName, parameters_.fontColor, options_.thickerThan);
    return true;
  });
  // The engine is asked from the window at each record and not once here, before the run has
  // begun.
  walker.onRecord([&] { return record(*w.engine()); });
  if (steps.stepDate) walker.stepByDate(steps.stepDate, parameters_.start, parameters_.end);
  return LastResponse = Byte(w.run());
}

void SetUpReportExporters(report::HtmlReportExporter& html, report::TextReportExporter& text,
                          report::PdfReportExporter& pdf, const std::string& shortTitle) {
  html.settings = {.outputFile = {},
                   .documentName = shortTitle,
                   .navFirst = "Первый",
                   .navLast = "Последний",
                   .navNext = "Следующий",
                   .navPrior = "Предыдущий",
                   .navPage0 = "Выбрать",
                   .navPageText = "Лист_",
                   .navGoPage = "Загрузить",
                   .createSubdirectory = true,
                   .imagesFolder = "_Images"};
  // Starts from the defaults, so settings not named below keep them.
  text.settings = report::TextSettings{};
  text.settings.checkBox = "[X]";
  text.settings.uncheckedBox = "[_]";
  text.settings.leftLine = text.settings.rightLine = "|";
  text.settings.topLine = text.settings.bottomLine = "-";
  text.settings.leftTop = text.settings.rightBottom = "/";
  text.settings.rightTop = text.settings.leftBottom = "\\";
  // Blank, then light, medium and dark shade and the full block.
  const char* fills[5] = {" ", "░", "▒", "▓", "█"};
  for (int i = 0; i < 5; ++i) text.settings.fill[i] = fills[i];
  pdf.settings = {.outputFile = {},
                  .title = "Tallixor",
                  .appName = "Tallixor",
                  .progName = "Tallixor",
                  .subject = "Tallixor",
                  .author = "Tallixor",
                  .keywords = {},
                  .pagesAsParentBookmark = true};
}

void ApplyReportFont(report::ReportLayout& layout, const std::string& fontName, Long fontColor,
                     Byte thickerThan) {
  // The comparison is strict: with thickerThan at 10, a width of 10 gives 0 and the layout keeps
  // its rules, while 12 replaces them. With the default of 0, every width but 0 is applied.
  const Byte width = SetUp().rec.LW;
  layout.applyReportFont(fontName, uint32_t(fontColor), width > thickerThan ? report::Mil(width) : 0);
}

/*
 * Chooses a printer and sends report pages to it, or to a PDF file when the job names one. The
 * printer name comes from the job, then from the calling thread's settings, then from a
 * program-wide choice guarded by a mutex, and last from the system default. Pages are loaded from
 * their spool one at a time while printing, so the list of sheets holds only references, even when
 * copies repeat them.
 */
#include "platform/report/printing.h"

#include <mutex>

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/report/renderer.h"

namespace report {
namespace {

QPageLayout layoutFor(PaperSize size) {
  // QPageSize gets the upright size and the orientation does the turning; a square page counts as
  // Portrait.
  Mil shortSide = std::min(size.width, size.height), longSide = std::max(size.width, size.height);
  QPageSize page(QSizeF(shortSide / kMilsPerInch, longSide / kMilsPerInch), QPageSize::Inch, QString(),
                 QPageSize::FuzzyMatch);
  return QPageLayout(page, size.width > size.height ? QPageLayout::Landscape : QPageLayout::Portrait,
                     QMarginsF(0, 0, 0, 0));
}

std::mutex chosenMutex;
std::string& chosen() {
  static std::string* name = new std::string;  // read by report threads until the end
  return *name;
}

}  // namespace

QPrinter& programPrinter() {
  static QPrinter* printer = new QPrinter(QPrinter::HighResolution);  // lives for the process
  return *printer;
}

std::string chosenPrinterName() {
  // The name is copied under the lock, because another thread may replace it as soon as the lock
  // is released.
  std::lock_guard lock(chosenMutex);
  return chosen();
}

void setChosenPrinterName(std::string name) {
  std::lock_guard lock(chosenMutex);
  chosen() = std::move(name);
}

// Each thread has its own settings, starting from the defaults, so a change made through this
// reference affects only the thread that asked for it.
PrinterSettings& threadPrinterSettings() {
  thread_local PrinterSettings settings;
  return settings;
}

std::vector<std::string> printerNames() {
  std::vector<std::string> names;
  for (const QString& n : QPrinterInfo::availablePrinterNames()) names.push_back(n.toStdString());
  return names;
}

std::string defaultPrinterName() { return QPrinterInfo::defaultPrinterName().toStdString(); }

// The result is empty only when all three sources are, which printPages reports as no printer
// installed.
std::string currentPrinterName() {
  const std::string& chosen = threadPrinterSettings().printer;
  if (!chosen.empty()) return chosen;
  std::string setUp = chosenPrinterName();  // the frame's printer set-up
  return setUp.empty() ? defaultPrinterName() : setUp;
}

bool printPages(const PageList& pages, const PrintJob& job, std::string* error) {
  if (pages.empty()) return true;
  QPrinter printer(QPrinter::HighResolution);
  if (!job.outputFile.empty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(job.outputFile));
  } else {
    std::string name = job.printer.empty() ? currentPrinterName() : job.printer;
    if (name.empty()) {
      if (error) *error = "no printer is installed";
      return false;
    }
    printer.setPrinterName(QString::fromStdString(name));
  }
  printer.setDocName(QString::fromStdString(job.title));
  printer.setFullPage(true);

  const int copies = std::max(1, job.copies);
  PageList sheets;
  // The printer makes the copies itself where it can, and each page is then sent once. Otherwise,
  // and for file output, the pages are repeated in the list.
  if (copies > 1 && job.outputFile.empty() && printer.supportsMultipleCopies()) {
    printer.setCopyCount(copies);
    printer.setCollateCopies(job.collate);
    sheets = pages;
  } else if (job.collate) {
    for (int c = 0; c < copies; ++c) sheets.insert(sheets.end(), pages.begin(), pages.end());
  } else {
    // For pages A and B in two copies this gives A A B B, where the collated branch gives A B A B.
    for (const PageRef& p : pages)
      for (int c = 0; c < copies; ++c) sheets.push_back(p);
  }

  QPainter painter;
  for (size_t i = 0; i < sheets.size(); ++i) {
    Page page = sheets[i].load();
    // Set before begin() or newPage(), so that each sheet starts with its own size and
    // orientation.
    printer.setPageLayout(layoutFor({page.width, page.height}));
    if (i == 0) {
      if (!painter.begin(&printer)) {
        if (error) *error = "the printer cannot be used: " + printer.printerName().toStdString();
        return false;
      }
    } else if (!printer.newPage()) {
      if (error) *error = "the printer refused a page";
      painter.end();
      return false;
    }
    // The painter keeps its transform from sheet to sheet, so it is reset before the units are set
    // up again.
    painter.resetTransform();
    useMils(painter);
    drawPage(painter, page);
  }
  if (!painter.end()) {
    if (error) *error = "the print job could not be finished";
    return false;
  }
  return true;
}

}  // namespace report

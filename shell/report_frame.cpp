/*
 * Holds the set-up that reports share: fixed settings for the HTML, text and PDF exporters, and
 * the chosen font laid over a finished layout. The only value that differs between reports in the
 * exporters is the HTML document's name.
 */
#include "shell/report_frame.h"

#include "core/tables.h"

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
  text.settings = report::TextSettings{};
  text.settings.checkBox = "[X]";
  text.settings.uncheckedBox = "[_]";
  text.settings.leftLine = text.settings.rightLine = "|";
  text.settings.topLine = text.settings.bottomLine = "-";
  // Opposite corners share a character, so a box has "/" at top left and bottom right and "\" at
  // the other two.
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

void ApplyReportFont(report::ReportLayout& layout, const std::string& fontName, Long fontColor) {
  // The width comes from the settings record as it stands in the buffer, so the settings must be
  // loaded by then. A width of 10 is passed on as 10; 0 leaves the layout's own line widths.
  const Byte width = SetUp().rec.LW;
  layout.applyReportFont(fontName, uint32_t(fontColor), width > 0 ? report::Mil(width) : 0);
}

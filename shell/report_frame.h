#pragma once
// What every report procedure does alike around the report run: the
// exporters' settings and the report font chosen in the parameter dialog.

#include <string>

#include "platform/report/html_export.h"
#include "platform/report/layout.h"
#include "platform/report/pdf_export.h"
#include "platform/report/text_export.h"
#include "platform/store/schema.h"

// The three exporters as every report sets them up; the HTML document is
// named after the report's short title.
void SetUpReportExporters(report::HtmlReportExporter& html, report::TextReportExporter& text,
                          report::PdfReportExporter& pdf, const std::string& shortTitle);

// The report font over a layout: when a face was chosen, every text takes it
// with the chosen colour, every line, box and ellipse the colour and, when
// the current settings variant has one (SET:LW), its line width.
void ApplyReportFont(report::ReportLayout& layout, const std::string& fontName, Long fontColor);

#pragma once
// A chart of the window layer put on a report's page: its columns as
// filled boxes over a scale of round steps, drawn with the report engine's
// lines, boxes and texts, so that the preview, the printer and the exports
// show it alike.

#include <string>

#include "platform/report/layout.h"
#include "platform/ui/spec.h"

// Declares the chart's controls in `band` within `area`.
void DrawChart(report::Band& band, const ui::Chart& chart, report::Rect area);

// The report of one chart on a landscape page headed by `title`, with the
// report's parameter dialog and preview.
void PrintChart(const ui::Chart& chart, const std::string& title);

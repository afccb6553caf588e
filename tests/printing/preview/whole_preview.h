#pragma once
// Guards of the time after which a report's preview shows the pages laid
// out so far, set back to the program's own when they go.

#include <chrono>

#include "printing/preview/report_run_window.h"

// While it lives, a report's preview opens once the report has run
// `running`: none, and it opens at its first page.
class PreviewsAfter {
 public:
  explicit PreviewsAfter(std::chrono::milliseconds running) { report::SetPreviewAfter(running); }
  ~PreviewsAfter() { report::SetPreviewAfter(); }
  PreviewsAfter(const PreviewsAfter&) = delete;
  PreviewsAfter& operator=(const PreviewsAfter&) = delete;
};

// While it lives, a report's preview opens only once every page is laid
// out, however slowly this machine runs the report: under a sanitizer a
// form of two pages outlasts the 300 ms after which the preview shows the
// pages laid out so far, and a test reading "Лист 1 из N" or closing the
// preview at once would see part of the report. Tests of the layout behind
// the preview set their own time over it.
class WholePreviews : public PreviewsAfter {
 public:
  WholePreviews() : PreviewsAfter(std::chrono::hours(1)) {}
};

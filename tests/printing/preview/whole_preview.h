#pragma once
// While it lives, a report's preview opens only once every page is laid
// out, however slowly this machine runs the report: under a sanitizer a
// form of two pages outlasts the 300 ms after which the preview shows the
// pages laid out so far, and a test reading "Лист 1 из N" or closing the
// preview at once would see part of the report. Tests of the layout behind
// the preview set their own time over it.

#include <chrono>

#include "printing/preview/report_run_window.h"

class WholePreviews {
 public:
  WholePreviews() { report::SetPreviewAfter(std::chrono::hours(1)); }
  ~WholePreviews() { report::SetPreviewAfter(); }
  WholePreviews(const WholePreviews&) = delete;
  WholePreviews& operator=(const WholePreviews&) = delete;
};

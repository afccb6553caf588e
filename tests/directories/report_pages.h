#pragma once
// A report of the directories laid out as its run lays it out, without the
// progress window and the preview: its pages as display lists.

#include <string>
#include <vector>

#include "platform/report/engine.h"
#include "tests/platform/report/report_fixture.h"

template <class Report>
std::vector<report::Page> layOut(Report& r) {
  report::ReportEngine engine(r.layout);
  report::RecordSource& source = r.source();
  if (source.open())
    while (source.next()) r.record(engine);
  source.close();
  engine.finish();
  std::vector<report::Page> pages;
  for (const report::PageRef& p : engine.pages()) pages.push_back(p.load());
  return pages;
}

// The texts of all pages, in the order they were placed.
inline std::vector<std::string> textLines(const std::vector<report::Page>& pages) {
  std::vector<std::string> out;
  for (const report::Page& p : pages)
    for (const report::Item* it : textsOf(p)) out.push_back(it->text);
  return out;
}

inline bool holds(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& l : lines)
    if (l == text) return true;
  return false;
}

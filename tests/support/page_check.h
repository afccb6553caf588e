#pragma once
// The check every printed page is put through, from its display list with
// the renderer's own font metrics (the same measure that lays a text out
// and draws it): a text wider or taller than its box (the renderer cuts it
// at the box), two texts over each other, anything outside the printable
// area, a rule through a line of text, a value printed as a row of '#'
// (its picture too narrow for it), a text that is not whole UTF-8 or holds
// the replacement character, a rule down that starts a little under the
// rule across it above (a grid that does not close), a table's first row
// whose rule across stands a little under the heading's grid (a doubled
// rule where the grids should meet), a table whose rows go
// on to a page without its heading over them, and a total on a page with no
// row of its table above it.
//
//   std::vector<report::Page> pages = LoadPages(run.pages);
//   EXPECT_TRUE(PassPageCheck(pages));
//
// Each finding is one readable line naming the page, the text and what is
// wrong, so a failed expectation shows the whole list. With the variable
// WORK_CHECKED_PAGES naming a folder, PassPageCheck also writes every run it
// is given there as a PDF and as text named after the test, to be rendered
// and looked at. Metrics need the
// test program's QGuiApplication (tests/platform/report/report_fixture.h).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/report/display_list.h"
#include "platform/report/page_spool.h"

struct PageCheckOptions {
  // What a printer cannot print at the paper's edges (a laser printer's is
  // about 4 mm on every side).
  report::Mil printableMargin = 160;
};

std::vector<std::string> CheckPages(const std::vector<report::Page>& pages,
                                    const PageCheckOptions& options = {});

// The same for EXPECT_TRUE: every finding on a line of its own.
::testing::AssertionResult PassPageCheck(const std::vector<report::Page>& pages,
                                         const PageCheckOptions& options = {});

// Where a text's ink lies: from the top of its ascent to the foot of its
// descent, across its measured width.
report::Rect TextInk(const report::Page& page, const report::Item& text);

// A run's pages as display lists.
std::vector<report::Page> LoadPages(const report::PageList& pages);

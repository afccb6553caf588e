// The preview's arithmetic: the print list, the zoom rows, the whole-page
// layout, and dropping pages from a list that holds copies.
#include <filesystem>
#include <ostream>

#include "platform/report/engine.h"
#include "printing/preview/report_preview.h"
#include "tests/platform/report/report_fixture.h"

using namespace report;

namespace {

struct ListCase {
  const char* list;
  std::vector<int> pages;  // pages 1..12 in the list
  friend std::ostream& operator<<(std::ostream& os, const ListCase& c) { return os << '"' << c.list << '"'; }
};

class PrintList : public ::testing::TestWithParam<ListCase> {};

TEST_P(PrintList, HoldsTheListedPagesAndRanges) {
  std::vector<int> in;
  for (int n = 1; n <= 12; ++n)
    if (pageInList(GetParam().list, n)) in.push_back(n);
  EXPECT_EQ(in, GetParam().pages);
}

INSTANTIATE_TEST_SUITE_P(Lists, PrintList,
                         ::testing::Values(ListCase{"2-5,9", {2, 3, 4, 5, 9}},
                                           ListCase{"1-12", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
                                           ListCase{"5-2", {}}, ListCase{"", {}}, ListCase{"3", {3}},
                                           ListCase{" 2 , 6,9 ", {2, 6, 9}}, ListCase{"0-2,11-", {}},
                                           ListCase{"4-4,a,-3,7-x,1.5", {4}},
                                           ListCase{"10-20", {10, 11, 12}}));

TEST(PreviewZoom, RowsAndTheirValues) {
  EXPECT_EQ(zoomRows().size(), 7u);
  EXPECT_EQ(findZoomItem(-2), 1);
  EXPECT_EQ(findZoomItem(100), 5);
  EXPECT_EQ(findZoomItem(150), 8);
  EXPECT_EQ(zoomValue(2), -1);
  EXPECT_EQ(zoomValue(7), 300);
  EXPECT_STREQ(zoomRows()[0].menuText, "Весь лист");
  EXPECT_STREQ(zoomRows()[4].statusText, "Масштаб: 100%");
}

TEST(PreviewLayout, PagesFitTheirSlotsKeepingTheirShape) {
  const Decimal portrait = aspectRatio(naturalSize(kA4));
  EXPECT_EQ(naturalSize(kA4).width, 396);
  EXPECT_EQ(naturalSize(kA4).height, 561);
  EXPECT_EQ(portrait, Decimal::fromUnits(14167, 4));
  const Decimal landscape = aspectRatio(naturalSize({kA4.height, kA4.width}));

  // Two across in 440 × 300: slots of 215 × 294; a portrait page is limited
  // by the height.
  auto two = layoutWholePages(440, 300, 2, 1, 1, {portrait, portrait, portrait});
  EXPECT_EQ(two, (std::vector<PlacedPage>{{1, 3, 3, 207, 294}, {2, 213, 3, 207, 294}}));

  // Two by two from page 2 of four: page 5 does not exist.
  auto grid = layoutWholePages(440, 300, 2, 2, 2, {portrait, portrait, portrait, portrait});
  ASSERT_EQ(grid.size(), 3u);
  EXPECT_EQ(grid[0], (PlacedPage{2, 3, 3, 102, 145}));
  EXPECT_EQ(grid[2].y, 3 + 145 + 3);

  // A landscape page is limited by the width; the next page is fitted to the
  // height of the one before it.
  auto mixed = layoutWholePages(440, 300, 2, 1, 1, {landscape, portrait});
  EXPECT_EQ(mixed[0], (PlacedPage{1, 3, 3, 215, 151}));
  EXPECT_EQ(mixed[1].height, 151);
  EXPECT_EQ(mixed[1].x, 3 + 215 + 3);
}

// Dropping entries of a page list with copies takes no page from an entry
// that stays, and the page file goes only with the last entry.
TEST_F(ReportTest, DroppingPagesKeepsThePagesOfTheEntriesLeft) {
  Long n = 0;
  ReportLayout layout;
  auto& row = layout.detail(11193);  // a page each
  row.field(&n, "n_3", {0, 0, 500, 180});
  ReportEngine engine(layout);
  for (n = 1; n <= 2; ++n) engine.print(row);
  engine.finish();
  PageList pages = engine.pages();
  pages.push_back(pages[0]);  // two copies: 1 2 1 2
  pages.push_back(pages[1]);
  const std::string spool = engine.spool()->path();

  ReportPreview preview;
  preview.initForReport(pages, {});
  preview.pagesToPrint = "2-3";
  preview.dropPagesNotToPrint();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(textsOf(pages[0].load())[0]->text, "2");
  EXPECT_EQ(textsOf(pages[1].load())[0]->text, "1");  // the second copy of page 1

  preview.pagesToPrint = "1-2";
  preview.pagesToVid2 = false;
  preview.dropPagesNotToPrint();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(textsOf(pages[0].load())[0]->text, "2");
  EXPECT_FALSE(preview.deletePage(2));
  EXPECT_TRUE(std::filesystem::exists(spool));
  EXPECT_TRUE(preview.deletePage(1));
  EXPECT_TRUE(pages.empty());
  EXPECT_TRUE(std::filesystem::exists(spool)) << "the engine still holds its pages";
}

}  // namespace

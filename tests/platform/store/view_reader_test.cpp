#include "platform/store/view_reader.h"

#include <gtest/gtest.h>

#include "tests/platform/store/store_fixture.h"
#include "tests/platform/store/test_tables.h"

namespace {

// Documents 1..n (NOMER = NUMBER, YEAR 2024, ACTION 1 for odd and 2 for
// even numbers, SUM = NUMBER) and for each document but the last three
// lines 1..3.
class ViewReaderTest : public StoreTest {
 protected:
  DocRecord doc;
  LineRecord line;
  TableFile docs{DocTable, &doc};
  TableFile lines{LineTable, &line};

  void fill(Long n) {
    ASSERT_EQ(docs.open(), Status::Ok);
    ASSERT_EQ(lines.open(), Status::Ok);
    ASSERT_EQ(docs.stream(), Status::Ok);
    for (Long d = 1; d <= n; ++d) {
      doc = DocRecord{};
      doc.NUMBER = doc.NOMER = d;
      doc.YEAR = 2024;
      doc.ACTION = d % 2 ? 1 : 2;
      doc.SUM = Decimal(d);
      doc.NAME = "Документ " + std::to_string(d);
      ASSERT_EQ(docs.add(), Status::Ok);
      for (Long i = 1; d < n && i <= 3; ++i) {
        line = LineRecord{};
        line.DOC = d;
        line.NPP = i;
        line.QTY = Decimal(d * 10 + i);
        ASSERT_EQ(lines.add(), Status::Ok);
      }
    }
    ASSERT_EQ(docs.flush(), Status::Ok);
  }
};

TEST_F(ViewReaderTest, RowsComeWithTheirPartnersOrACleared) {
  fill(4);
  line = LineRecord{};
  line.DOC = 99;  // names a document that does not exist
  line.NPP = 1;
  ASSERT_EQ(lines.add(), Status::Ok);

  ViewReader view(lines);
  view.order(LIN::BY_DOC).join(docs, DOC::BY_NUMBER, {LIN::DOC});
  std::vector<std::pair<Long, std::string>> rows;
  while (view.next()) rows.emplace_back(line.DOC, doc.NAME.str());
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[0], std::make_pair(Long(1), std::string("Документ 1")));
  EXPECT_EQ(rows[8], std::make_pair(Long(3), std::string("Документ 3")));
  EXPECT_EQ(rows[9], std::make_pair(Long(99), std::string()));  // no partner: cleared
  EXPECT_EQ(view.status(), Status::EndOfFile);
}

TEST_F(ViewReaderTest, PartnerByLeadingComponentsIsTheFirstInKeyOrder) {
  fill(3);
  ViewReader view(docs);
  view.order(DOC::BY_NUMBER).join(lines, LIN::BY_DOC, {DOC::NUMBER});
  std::vector<std::pair<Long, Long>> rows;  // document, its first line's NPP (0: none)
  while (view.next()) rows.emplace_back(doc.NUMBER, line.NPP);
  EXPECT_EQ(rows, (std::vector<std::pair<Long, Long>>{{1, 1}, {2, 1}, {3, 0}}));
}

TEST_F(ViewReaderTest, RangeAndFilterNarrowTheRows) {
  fill(20);
  ViewReader view(docs);
  doc.YEAR = 2024;
  doc.ACTION = 2;
  view.order(DOC::BY_YEAR).range(2).filter([&] { return doc.SUM.value() > Decimal(10); });
  std::vector<Long> numbers;
  while (view.next()) numbers.push_back(doc.NUMBER);
  EXPECT_EQ(numbers, (std::vector<Long>{12, 14, 16, 18, 20}));
  numbers.clear();
  view.reset();
  while (view.previous()) numbers.push_back(doc.NUMBER);
  EXPECT_EQ(numbers, (std::vector<Long>{20, 18, 16, 14, 12}));
}

TEST_F(ViewReaderTest, FieldOrderSortsByFieldsThenFileOrder) {
  fill(6);
  ViewReader view(docs);
  view.orderBy({{DOC::ACTION, true}, {DOC::SUM}});
  std::vector<Long> numbers;
  while (view.next()) numbers.push_back(doc.NUMBER);
  EXPECT_EQ(numbers, (std::vector<Long>{2, 4, 6, 1, 3, 5}));
}

TEST_F(ViewReaderTest, PagesFollowEachOtherBothWays) {
  fill(1000);
  ViewReader view(docs);
  view.order(DOC::BY_SUM);  // SUM descending
  std::vector<Long> page;
  auto collect = [&] { page.push_back(doc.NUMBER); };

  ASSERT_EQ(view.page(nullptr, 10, true, collect), 10);
  EXPECT_EQ(page.front(), 1000);
  EXPECT_EQ(page.back(), 991);
  TablePosition bottom = view.position();

  page.clear();
  ASSERT_EQ(view.page(&bottom, 10, true, collect), 10);
  EXPECT_EQ(page.front(), 990);
  EXPECT_EQ(page.back(), 981);

  view.page(nullptr, 1, true, nullptr);
  TablePosition top;
  page.clear();
  view.page(&bottom, 1, true, [&] { top = view.position(); });
  ASSERT_EQ(view.page(&top, 5, false, collect), 5);  // up from 990
  EXPECT_EQ(page, (std::vector<Long>{991, 992, 993, 994, 995}));

  page.clear();
  ASSERT_EQ(view.page(nullptr, 3, false, collect), 3);  // the last page, read upward
  EXPECT_EQ(page, (std::vector<Long>{1, 2, 3}));
}

TEST_F(ViewReaderTest, WalkingAViewLeavesTheFilesOwnPositionAlone) {
  fill(5);
  docs.setOrder(DOC::BY_NUMBER);
  ASSERT_EQ(docs.next(), Status::Ok);
  ASSERT_EQ(docs.next(), Status::Ok);

  ViewReader view(docs);
  view.order(DOC::BY_NUMBER);
  while (view.next()) {
  }
  ASSERT_EQ(docs.next(), Status::Ok);
  EXPECT_EQ(doc.NUMBER, 3);
}

}  // namespace

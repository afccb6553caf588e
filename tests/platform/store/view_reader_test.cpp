#include "platform/store/view_reader.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/codepage.h"
#include "tests/platform/store/statements_run.h"
#include "tests/platform/store/store_fixture.h"
#include "tests/platform/store/test_tables.h"
#include "tests/support/pg_server.h"
#include "tests/support/raw_store.h"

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

  // Parties 1..`count` ("Сторона N") and documents 1..`documents`, each
  // naming the party `partyOf` gives it (0: none).
  void fillNamingParties(TableFile& parties, PartyRecord& party, Long count, Long documents,
                         const std::function<Long(Long)>& partyOf) {
    ASSERT_EQ(parties.open(), Status::Ok);
    ASSERT_EQ(parties.stream(), Status::Ok);
    for (Long p = 1; p <= count; ++p) {
      party = PartyRecord{};
      party.NOMER = p;
      party.NAME = "Сторона " + std::to_string(p);
      ASSERT_EQ(parties.add(), Status::Ok);
    }
    ASSERT_EQ(parties.flush(), Status::Ok);
    fill(0);
    ASSERT_EQ(docs.stream(), Status::Ok);
    for (Long d = 1; d <= documents; ++d) {
      doc = DocRecord{};
      doc.NUMBER = doc.NOMER = d;
      doc.NAME = "Документ " + std::to_string(d);
      doc.PARTY = partyOf(d);
      ASSERT_EQ(docs.add(), Status::Ok);
    }
    ASSERT_EQ(docs.flush(), Status::Ok);
  }

  // Party `nomer` renamed `name` and, when `erased` is given, that party
  // gone: by this program, or by another one, past the lag a read ahead
  // may take to notice it.
  void changeParties(bool otherProgram, Long nomer, const std::string& name, Long erased = 0) {
    if (otherProgram) {
      RawStore other(kDatabaseFileName);
      EXPECT_EQ(other.run("UPDATE \"Party\" SET _v=_v+1,\"NAME\"=? WHERE \"NOMER\"=" + std::to_string(nomer),
                          {toCp1251(name)}),
                SQLITE_DONE);
      if (erased) {
        EXPECT_EQ(other.exec("DELETE FROM \"Party\" WHERE \"NOMER\"=" + std::to_string(erased)), SQLITE_OK);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      return;
    }
    PartyRecord party;
    TableFile f(PartyTable, &party);
    ASSERT_EQ(f.open(), Status::Ok);
    party.NOMER = nomer;
    ASSERT_EQ(f.get(PAR::BY_NUMBER), Status::Ok);
    party.NAME = name;
    ASSERT_EQ(f.put(), Status::Ok);
    if (!erased) return;
    party.NOMER = erased;
    ASSERT_EQ(f.get(PAR::BY_NUMBER), Status::Ok);
    ASSERT_EQ(f.erase(), Status::Ok);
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

// The partners of a page are read with its records; a change made while the
// page is being read (here by the row's own handler) still shows in the rows
// after it, whoever made it.
TEST_F(ViewReaderTest, PartnersReadAheadFollowChangesMadeMeanwhile) {
  PartyRecord party;
  TableFile parties(PartyTable, &party);
  for (bool otherProgram : {false, true}) {
    SCOPED_TRACE(otherProgram ? "another program" : "this program");
    fill(6);  // lines of documents 1..5
    ASSERT_EQ(parties.open(), Status::Ok);
    ASSERT_EQ(parties.empty(), Status::Ok);
    for (Long d = 1; d <= 6; ++d) {
      doc.NUMBER = d;
      ASSERT_EQ(docs.get(DOC::BY_NUMBER), Status::Ok);
      doc.PARTY = d;
      ASSERT_EQ(docs.put(), Status::Ok);
      party = PartyRecord{};
      party.NOMER = d;
      party.NAME = "Сторона " + std::to_string(d);
      ASSERT_EQ(parties.add(), Status::Ok);
    }

    ViewReader view(lines);
    view.order(LIN::BY_DOC)
        .join(docs, DOC::BY_NUMBER, {LIN::DOC})
        .join(parties, PAR::BY_NUMBER, {DOC::PARTY}, &docs);
    std::vector<std::string> names;
    view.page(nullptr, 100, true, [&] {
      EXPECT_EQ(doc.NUMBER, line.DOC);
      names.push_back(party.NAME.str());
      if (names.size() > 1) return;
      // Document 3's party renamed, document 4's gone.
      changeParties(otherProgram, 3, "Новая", 4);
    });
    std::vector<std::string> expected;
    for (const char* name : {"Сторона 1", "Сторона 2", "Новая", "", "Сторона 5"})
      expected.insert(expected.end(), 3, name);
    EXPECT_EQ(names, expected);
    ASSERT_EQ(lines.empty(), Status::Ok);
    ASSERT_EQ(docs.empty(), Status::Ok);
  }
}

// A list keeps its row over a reload whose range changed (a new period):
// read from a place now outside the range, every page holds the range's
// records alone, though records of the place's own key values lie there.
TEST_F(ViewReaderTest, APlaceOutsideTheRangeReadsTheRangeAlone) {
  fill(6);
  for (Long d = 1; d <= 6; ++d) {  // parties 1, 1, 2, 2, 3, 3
    doc.NUMBER = d;
    ASSERT_EQ(docs.get(DOC::BY_NUMBER), Status::Ok);
    doc.PARTY = (d + 1) / 2;
    ASSERT_EQ(docs.put(), Status::Ok);
  }
  TablePosition second;  // document 2, of party 1
  {
    ViewReader all(docs);
    all.order(DOC::BY_PARTY);
    ASSERT_EQ(all.page(nullptr, 2, true, [&] { second = all.position(); }), 2);
    ASSERT_EQ(doc.NUMBER, 2);
  }
  DocRecord low{}, high{};
  low.PARTY = 2;
  high.PARTY = 3;
  ViewReader view(docs);
  view.order(DOC::BY_PARTY).range(0, &low, &high);
  std::vector<Long> numbers;
  auto collect = [&] { numbers.push_back(doc.NUMBER); };
  view.pageAt(second, 10, collect);
  EXPECT_EQ(numbers, (std::vector<Long>{3, 4, 5, 6})) << "from the place on";
  numbers.clear();
  view.page(&second, 10, true, collect);
  EXPECT_EQ(numbers, (std::vector<Long>{3, 4, 5, 6})) << "after the place";
  numbers.clear();
  view.page(&second, 10, false, collect);
  EXPECT_EQ(numbers, std::vector<Long>{}) << "before the place";
}

// The lines of a document stand together in its key: each takes the
// document the line before it took, read once; a line whose document is
// gone still comes with a cleared one.
TEST_F(ViewReaderTest, LinesOfOneDocumentTakeItReadOnce) {
  fill(101);  // three lines of each of documents 1..100
  for (Long npp : {1, 2}) {
    line = LineRecord{};
    line.DOC = 999;  // no such document
    line.NPP = npp;
    ASSERT_EQ(lines.add(), Status::Ok);
  }
  ViewReader view(lines);
  view.order(LIN::BY_DOC).join(docs, DOC::BY_NUMBER, {LIN::DOC});
  StatementsRun documents(lines.database(), "Doc");
  int rows = 0, wrong = 0;
  while (view.next()) {
    ++rows;
    const bool gone = line.DOC == 999;
    if (doc.NUMBER != (gone ? 0 : line.DOC) ||
        doc.NAME.str() != (gone ? "" : "Документ " + std::to_string(line.DOC)))
      ++wrong;
  }
  EXPECT_EQ(rows, 302);
  EXPECT_EQ(wrong, 0);
  // One read a document, and one more at the start of each read ahead.
  EXPECT_LT(documents.count(), 120);
}

// Documents naming a few parties in turn: each party is read once in a read
// ahead, whatever stands between its rows, and each row still comes with
// its own party.
TEST_F(ViewReaderTest, PartiesNamedInTurnAreReadOnceAReadAhead) {
  PartyRecord party;
  TableFile parties(PartyTable, &party);
  // 0 names no party.
  ASSERT_NO_FATAL_FAILURE(fillNamingParties(parties, party, 3, 300, [](Long d) { return d % 4; }));
  ViewReader view(docs);
  view.order(DOC::BY_NUMBER).join(parties, PAR::BY_NUMBER, {DOC::PARTY});
  StatementsRun reads(docs.database(), "Party");
  int rows = 0, wrong = 0;
  while (view.next()) {
    ++rows;
    const std::string name = doc.PARTY ? "Сторона " + std::to_string(doc.PARTY) : "";
    if (party.NOMER != doc.PARTY || party.NAME.str() != name) ++wrong;
  }
  EXPECT_EQ(rows, 300);
  EXPECT_EQ(wrong, 0);
  // Four values a read ahead, in some ten read aheads.
  EXPECT_LT(reads.count(), 60);
}

// The partners of a read ahead by a key of one component come in one
// statement however many rows name how many of them, each row with its own
// (the first in file order of a key with duplicates, a cleared one where
// there is none).
TEST_F(ViewReaderTest, AReadAheadsPartnersComeInOneStatement) {
  PartyRecord party;
  TableFile parties(PartyTable, &party);
  // 0 names no party; 1..6 twice.
  ASSERT_NO_FATAL_FAILURE(
      fillNamingParties(parties, party, 300, 400, [](Long d) { return d <= 300 ? d : d % 7; }));

  {
    ViewReader view(docs);
    view.order(DOC::BY_NUMBER).join(parties, PAR::BY_NUMBER, {DOC::PARTY});
    StatementsRun reads(docs.database(), "Party");
    int rows = 0, wrong = 0;
    while (view.next()) {
      ++rows;
      const std::string name = doc.PARTY ? "Сторона " + std::to_string(doc.PARTY) : "";
      if (party.NOMER != doc.PARTY || party.NAME.str() != name) ++wrong;
    }
    EXPECT_EQ(rows, 400);
    EXPECT_EQ(wrong, 0);
    // One a read ahead (4, 8, … 256 rows), where a look-up each made 300.
    EXPECT_LT(reads.count(), 20);
  }
  // Each party's first document: 1..6 have a second one after the first.
  ViewReader view(parties);
  view.order(PAR::BY_NUMBER).join(docs, DOC::BY_PARTY, {PAR::NOMER});
  std::vector<std::pair<Long, Long>> firsts;
  while (view.next() && party.NOMER <= 7) firsts.emplace_back(party.NOMER, doc.NUMBER);
  EXPECT_EQ(firsts,
            (std::vector<std::pair<Long, Long>>{{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}}));
}

// Lines naming documents over and over, the documents read whole or in
// part, each with its party read from the document: every row comes with
// its own document and party, a document read in part with the fields asked
// and what links on from it, the rest of its buffer cleared, whatever the
// procedure wrote into the buffers between rows; a line of no document
// comes with a cleared one and no party.
TEST_F(ViewReaderTest, PartnersComeWithWhatWasReadAndTheRestClearedAReadAheadAfterAnother) {
  PartyRecord party;
  TableFile parties(PartyTable, &party);
  // 0 names no party.
  ASSERT_NO_FATAL_FAILURE(fillNamingParties(parties, party, 7, 300, [](Long d) { return d % 8; }));
  ASSERT_EQ(docs.stream(), Status::Ok);
  for (Long d = 1; d <= 300; ++d) {
    doc.NUMBER = d;
    ASSERT_EQ(docs.get(DOC::BY_NUMBER), Status::Ok);
    doc.SUM = Decimal(d);
    doc.YEAR = 2024;
    ASSERT_EQ(docs.put(), Status::Ok);
  }
  ASSERT_EQ(docs.flush(), Status::Ok);
  // In file order, the documents in turns across many read aheads; every
  // hundredth line names a document there is not.
  ASSERT_EQ(lines.stream(), Status::Ok);
  for (Long n = 1; n <= 1500; ++n) {
    line = LineRecord{};
    line.DOC = n % 100 == 0 ? 999 : (n * 37) % 300 + 1;
    line.NPP = n;
    ASSERT_EQ(lines.add(), Status::Ok);
  }
  ASSERT_EQ(lines.flush(), Status::Ok);

  struct Case {
    const char* what;
    std::vector<int> fields;  // of the document; none: every one
  };
  for (const Case& c : {Case{"whole", {}}, Case{"in part", {DOC::SUM}}}) {
    SCOPED_TRACE(c.what);
    ViewReader view(lines);
    view.join(docs, DOC::BY_NUMBER, {LIN::DOC}).join(parties, PAR::BY_NUMBER, {DOC::PARTY}, &docs);
    if (!c.fields.empty()) view.fields(docs, c.fields);
    int rows = 0, wrong = 0;
    while (view.next()) {
      ++rows;
      const bool gone = line.DOC == 999;
      const Long d = gone ? 0 : line.DOC;
      const Long p = d % 8;
      const bool whole = c.fields.empty() && !gone;
      if (doc.NUMBER != d || doc.PARTY != p || doc.SUM.value() != Decimal(d) ||
          doc.YEAR != (whole ? 2024 : 0) || doc.NOMER != (whole ? d : 0) ||
          doc.NAME.str() != (whole ? "Документ " + std::to_string(d) : "") || party.NOMER != p ||
          party.NAME.str() != (p ? "Сторона " + std::to_string(p) : ""))
        ++wrong;
      // What a procedure may leave in the buffers before the next row.
      doc.NAME = "Чужое";
      doc.YEAR = 1999;
      doc.NOMER = 77;
      party.NAME = "Чужая";
    }
    EXPECT_EQ(rows, 1500);
    EXPECT_EQ(wrong, 0);
  }
}

// A long walk over documents naming the same few parties reads each party
// once, not once a read ahead; a party changed between two read aheads, by
// this program or by another, comes changed in the rows after the change.
TEST_F(ViewReaderTest, PartiesAreKeptFromOneReadAheadToTheNextWhileUnchanged) {
  PartyRecord party;
  TableFile parties(PartyTable, &party);
  // 0 names no party.
  ASSERT_NO_FATAL_FAILURE(fillNamingParties(parties, party, 5, 2000, [](Long d) { return d % 6; }));
  struct Case {
    const char* what;
    const char* renamed;  // party 3's name from document 1000 on; none unchanged
    bool otherProgram;
  };
  std::string before = "Сторона 3";
  for (const Case& c : {Case{"unchanged", nullptr, false}, Case{"this program", "Новая", false},
                        Case{"another program", "Другая", true}}) {
    SCOPED_TRACE(c.what);
    const std::string after = c.renamed ? c.renamed : before;
    StatementsRun reads(docs.database(), "Party");
    ViewReader walk(docs);
    walk.order(DOC::BY_NUMBER).join(parties, PAR::BY_NUMBER, {DOC::PARTY});
    int rows = 0, wrong = 0;
    while (walk.next()) {
      ++rows;
      const std::string name = doc.PARTY == 0      ? ""
                               : doc.PARTY != 3    ? "Сторона " + std::to_string(doc.PARTY)
                               : doc.NUMBER > 1000 ? after
                                                   : before;
      if (party.NOMER != doc.PARTY || party.NAME.str() != name) ++wrong;
      if (doc.NUMBER == 1000 && c.renamed) changeParties(c.otherProgram, 3, after);
    }
    EXPECT_EQ(rows, 2000);
    EXPECT_EQ(wrong, 0);
    // The read aheads that first name a party (the first two), where one a
    // read ahead made a dozen.
    if (!c.renamed) {
      EXPECT_LE(reads.count(), 2);
    }
    before = after;
  }
}

// A view asked for some fields reads those, its order's and what links its
// partners, and leaves the rest of each buffer cleared; its pages still
// follow each other both ways by the order's values.
TEST_F(ViewReaderTest, AViewOfSomeFieldsReadsThoseAndWhatItsOrderAndLinksNeed) {
  PartyRecord party;
  TableFile parties(PartyTable, &party);
  ASSERT_EQ(parties.open(), Status::Ok);
  party = PartyRecord{};
  party.NOMER = 1;
  party.NAME = "Сторона";
  ASSERT_EQ(parties.add(), Status::Ok);
  fill(30);
  ASSERT_EQ(docs.stream(), Status::Ok);
  for (Long d = 1; d <= 30; ++d) {
    doc.NUMBER = d;
    ASSERT_EQ(docs.get(DOC::BY_NUMBER), Status::Ok);
    doc.PARTY = 1;
    ASSERT_EQ(docs.put(), Status::Ok);
  }
  ASSERT_EQ(docs.flush(), Status::Ok);

  ViewReader view(docs);
  doc.YEAR = 2024;
  view.order(DOC::BY_YEAR)
      .join(parties, PAR::BY_NUMBER, {DOC::PARTY})
      .fields(docs, {DOC::SUM})
      .fields(parties, {PAR::NAME})
      .range(1);
  std::vector<Long> numbers;
  int wrong = 0;
  while (view.next()) {
    numbers.push_back(doc.NOMER);
    // Read: the order's fields, the sum and the link; cleared: the name.
    if (doc.YEAR != 2024 || doc.SUM.value() != Decimal(doc.NOMER) || doc.PARTY != 1 || !doc.NAME.isBlank() ||
        doc.NUMBER != 0 || party.NAME.str() != "Сторона")
      ++wrong;
  }
  EXPECT_EQ(wrong, 0);
  ASSERT_EQ(numbers.size(), 30u);
  EXPECT_EQ(numbers.front(), 1);  // the odd ones first (ACTION 1), then the even
  EXPECT_EQ(numbers[15], 2);

  // Pages of 7 both ways from the middle land where the whole order does.
  std::vector<Long> forward, backward;
  std::optional<TablePosition> at;
  view.page(nullptr, 12, true, [&] { at = view.position(); });
  ASSERT_TRUE(at);
  view.page(&*at, 7, true, [&] { forward.push_back(doc.NOMER); });
  view.page(&*at, 7, false, [&] { backward.push_back(doc.NOMER); });
  EXPECT_EQ(forward, std::vector<Long>(numbers.begin() + 12, numbers.begin() + 19));
  EXPECT_EQ(backward, std::vector<Long>(numbers.rend() - 11, numbers.rend() - 4));
}

// Rows of a work file in their own file take their partners from the
// program's file: a row linked as the row before it takes that row's
// partner again while the partner's table is unchanged, and the partner as
// it is now once it changed.
TEST_F(ViewReaderTest, AWorkFilesRowsTakeAnUnchangedPartnerAgain) {
  PartyRecord party;
  TableFile parties(PartyTable, &party);
  ASSERT_EQ(parties.open(), Status::Ok);
  for (Long p = 1; p <= 2; ++p) {
    party = PartyRecord{};
    party.NOMER = p;
    party.NAME = "Сторона " + std::to_string(p);
    ASSERT_EQ(parties.add(), Status::Ok);
  }
  ScratchRecord row;
  TableFile work(ScratchTable, &row);
  work.setNameHook([] { return std::string("partners.tmp"); });
  ASSERT_EQ(work.open(), Status::Ok);
  for (Long r = 0; r < 100; ++r) {
    row = ScratchRecord{};
    row.NUMBER = r < 50 ? 1 : 2;  // fifty rows of each party, in turn
    ASSERT_EQ(work.add(), Status::Ok);
  }
  PartyRecord other;
  TableFile rename(PartyTable, &other);
  ASSERT_EQ(rename.open(), Status::Ok);
  ViewReader view(work);
  view.join(parties, PAR::BY_NUMBER, {SCR::NUMBER});
  StatementsRun reads(parties.database(), "Party");
  std::vector<std::string> names;
  while (view.next()) {
    names.push_back(party.NAME.str());
    if (names.size() == 20) {
      // Another window of the thread renames the first party meanwhile.
      other = PartyRecord{};
      other.NOMER = 1;
      ASSERT_EQ(rename.get(PAR::BY_NUMBER), Status::Ok);
      other.NAME = "Переименована";
      ASSERT_EQ(rename.put(), Status::Ok);
    }
  }
  ASSERT_EQ(names.size(), 100u);
  EXPECT_EQ(names[19], "Сторона 1");
  EXPECT_EQ(names[20], "Переименована") << "the party as it is after the change";
  EXPECT_EQ(names[49], "Переименована");
  EXPECT_EQ(names[50], "Сторона 2");
  EXPECT_LE(reads.count(), 4) << "once a party, and once more after the change";
}

// The first and last rows of a view, for a scroll bar: without a filter the
// lines alone are read, with one their documents too, so that the filter
// judges each row whole.
TEST_F(ViewReaderTest, TheEndsOfAViewReadPartnersOnlyForItsFilter) {
  fill(11);  // lines of documents 1..10; even ones ACTION 2
  struct Case {
    const char* name;
    std::function<bool()> filter;
    std::optional<std::pair<Long, Long>> first, last;  // document, line
    bool readsDocuments;
  };
  const Case cases[] = {
      {"no filter", nullptr, std::pair{1, 1}, std::pair{10, 3}, false},
      {"documents of action 2", [&] { return doc.ACTION == 2; }, std::pair{2, 1}, std::pair{10, 3}, true},
      {"documents of action 1", [&] { return doc.ACTION == 1; }, std::pair{1, 1}, std::pair{9, 3}, true},
      {"none passes", [] { return false; }, std::nullopt, std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewReader view(lines);
    view.order(LIN::BY_DOC).join(docs, DOC::BY_NUMBER, {LIN::DOC});
    if (c.filter) view.filter(c.filter);
    ASSERT_EQ(view.open(), Status::Ok);
    StatementsRun documents(lines.database(), "Doc");
    auto end = [&](bool last) -> std::optional<std::pair<Long, Long>> {
      if (!view.end(last)) return std::nullopt;
      return std::pair{line.DOC, line.NPP};
    };
    EXPECT_EQ(end(false), c.first);
    EXPECT_EQ(end(true), c.last);
    EXPECT_EQ(documents.count() > 0, c.readsDocuments);
  }
}

// The statements a connection prepares on one table, from SQLite's own
// trace, each once.
class TableStatements {
 public:
  TableStatements(sqlite3* db, const char* table) : db_(db), from_(std::string("FROM \"") + table + "\"") {
    sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &TableStatements::traced, this);
  }
  ~TableStatements() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
  const std::vector<std::string>& sql() const { return sql_; }

  // SQLite's plan of `sql`, its lines joined.
  std::string plan(const std::string& sql) const {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &st, nullptr) != SQLITE_OK)
      return "not prepared: " + std::string(sqlite3_errmsg(db_));
    std::string out;
    while (sqlite3_step(st) == SQLITE_ROW)
      out += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 3))) + "; ";
    sqlite3_finalize(st);
    return out;
  }

 private:
  static int traced(unsigned, void* self, void*, void* text) {
    auto* s = static_cast<TableStatements*>(self);
    const std::string sql = static_cast<const char*>(text);
    if (sql.find(s->from_) != std::string::npos &&
        std::find(s->sql_.begin(), s->sql_.end(), sql) == s->sql_.end())
      s->sql_.push_back(sql);
    return 0;
  }
  sqlite3* db_;
  std::string from_;
  std::vector<std::string> sql_;
};

// A walk over a range of a key with duplicates reads ahead from its
// position: the records equal to it in file order, then those after it.
// Each of those reads seeks in the key from the position; one that sorted
// the range instead would pass again over the whole range for every read
// ahead, the walk costing the square of the rows.
TEST_F(ViewReaderTest, ReadsAheadOfARangeSeekFromThePosition) {
  SKIP_ON_SERVER_FILE_ONLY("SQLite's plan of a statement");
  fill(300);  // ACTION 1 for odd numbers, 2 for even ones; DATEX 0
  struct Case {
    const char* name;
    DOC::Key key;
    int fixed;  // leading components the range holds to one value
    Byte lowAction, highAction;
    Long lowNomer, highNomer;
    int rows;
  };
  const Case cases[] = {
      {"year fixed, actions in a range", DOC::BY_YEAR, 1, 1, 2, 0, 0, 300},
      {"year fixed, one action", DOC::BY_YEAR, 1, 2, 2, 0, 0, 150},
      {"year and action fixed, numbers in a range", DOC::BY_YEAR, 2, 1, 1, 21, 279, 130},
      {"day in a range, nothing fixed", DOC::BY_DATE, 0, 0, 0, 0, 0, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocRecord low{}, high{};
    low.YEAR = high.YEAR = 2024;
    low.ACTION = c.lowAction;
    high.ACTION = c.highAction;
    low.NOMER = c.lowNomer;
    high.NOMER = c.highNomer;
    TableStatements statements(docs.database()->handle(), "Doc");
    ViewReader view(docs);
    view.order(c.key).range(c.fixed, &low, &high);
    int rows = 0;
    while (view.next()) ++rows;
    EXPECT_EQ(rows, c.rows);
    ASSERT_FALSE(statements.sql().empty());
    for (const std::string& sql : statements.sql()) {
      const std::string plan = statements.plan(sql);
      EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << sql << "\n" << plan;
      EXPECT_EQ(plan.find("SCAN"), std::string::npos) << sql << "\n" << plan;
    }
  }
}

// Pages of a key with duplicates, read on from a row inside a run of equal
// values either way: the rest of the run in file order, then the values
// beyond, each page the order's next rows. Where the key's free components
// run the way the file position does, a page is one statement that seeks
// from the row; a key with a component the other way round takes two.
TEST_F(ViewReaderTest, PagesOfAKeyWithDuplicatesAreOneStatementFromTheRow) {
  ASSERT_EQ(docs.open(), Status::Ok);
  ASSERT_EQ(docs.stream(), Status::Ok);
  std::vector<DocRecord> all;
  for (Long d = 1; d <= 40; ++d) {
    doc = DocRecord{};
    doc.NUMBER = d;
    doc.YEAR = d % 7 ? 2024 : 2025;  // outside the range of the fixed year
    doc.ACTION = d % 2 ? 1 : 2;
    doc.NOMER = d % 3 + 1;
    doc.SUM = Decimal(d % 4);
    doc.PARTY = d % 5 + 1;  // runs of equal values scattered in file order
    ASSERT_EQ(docs.add(), Status::Ok);
    all.push_back(doc);
  }
  ASSERT_EQ(docs.flush(), Status::Ok);
  struct Case {
    const char* name;
    DOC::Key key;
    int fixed;                                                       // leading components held to 2024
    std::function<bool(const DocRecord&, const DocRecord&)> before;  // the order, then file order
    int statements;                                                  // a page's, read on from a row
  };
  const Case cases[] = {
      {"one component", DOC::BY_PARTY, 0, [](auto& a, auto& b) { return a.PARTY < b.PARTY; }, 1},
      {"the year fixed, two free", DOC::BY_YEAR, 1,
       [](auto& a, auto& b) { return std::pair(a.ACTION, a.NOMER) < std::pair(b.ACTION, b.NOMER); }, 1},
      {"descending, then ascending", DOC::BY_SUM, 0,
       [](auto& a, auto& b) {
         return a.SUM.value() != b.SUM.value() ? a.SUM.value() > b.SUM.value() : a.NOMER < b.NOMER;
       },
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Long> expected;
    {
      std::vector<DocRecord> rows;
      for (const DocRecord& r : all)
        if (c.fixed == 0 || r.YEAR == 2024) rows.push_back(r);
      std::stable_sort(rows.begin(), rows.end(), c.before);
      for (const DocRecord& r : rows) expected.push_back(r.NUMBER);
    }
    DocRecord low{};
    low.YEAR = 2024;
    ViewReader view(docs);
    view.order(c.key);
    if (c.fixed) view.range(c.fixed, &low);
    ASSERT_EQ(view.open(), Status::Ok);
    for (const bool forward : {true, false}) {
      SCOPED_TRACE(forward ? "down" : "up");
      std::vector<Long> numbers;
      TablePosition at;
      int pages = 0, most = 0;
      for (int got = 1; got > 0; ++pages) {
        StatementsRun reads(docs.database(), "Doc");
        const TablePosition from = at;
        got = view.page(pages ? &from : nullptr, 3, forward, [&] {
          numbers.push_back(doc.NUMBER);
          at = view.position();
        });
        // A page short of the end asks once more to find it.
        if (pages && got == 3) most = std::max(most, reads.count());
      }
      if (!forward) std::reverse(numbers.begin(), numbers.end());
      EXPECT_EQ(numbers, expected);
      EXPECT_EQ(most, c.statements);
    }
  }
}

// A list's reads, as a list makes them: its stamp and first page when it
// opens, a page down and up, a move to a far place, its last page, by a
// unique key and by one with duplicates, each row with its party's name.
// Each costs a few statements, however many rows the page shows: on a
// server every statement is a round trip, and a statement a row (a party
// read by each, a stamp of each) would make a list of 40 rows wait for 40.
TEST_F(ViewReaderTest, AListsPageCostsAFewStatementsWhateverItsRows) {
  // A look at other copies' commits serves the whole page, however slowly
  // this machine takes its rows (under a sanitizer, more than the 1 ms a
  // look serves): the count is then the page's statements, not the clock's.
  const LooksServeAMinute looks;
  PartyRecord party;
  TableFile parties(PartyTable, &party);
  // Eight documents of each party, scattered.
  ASSERT_NO_FATAL_FAILURE(fillNamingParties(parties, party, 50, 400, [](Long d) { return d % 50 + 1; }));
  Database& db = *docs.database();

  struct Case {
    const char* name;
    DOC::Key key;
    int rows;  // the page's
  };
  const Case cases[] = {
      {"unique key, 16 rows", DOC::BY_NUMBER, 16},
      {"unique key, 40 rows", DOC::BY_NUMBER, 40},
      {"key with duplicates, 16 rows", DOC::BY_PARTY, 16},
      {"key with duplicates, 40 rows", DOC::BY_PARTY, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TablePosition> shown;
    int wrong = 0;
    auto take = [&](ViewReader& view) {
      return [&] {
        shown.push_back(view.position());
        if (party.NAME.str() != "Сторона " + std::to_string(doc.PARTY)) ++wrong;
      };
    };
    // What each move cost, and the rows it showed.
    struct Move {
      std::string name;
      int statements, rows;
    };
    // The first time round a connection prepares each statement it has not
    // run yet: a round trip more on a server, once.
    for (const bool again : {false, true}) {
      SCOPED_TRACE(again ? "again" : "the first time");
      std::vector<Move> moves;
      auto move = [&](const char* name, const std::function<int()>& read) {
        StatementsRun all(&db);
        shown.clear();
        const int rows = read();
        moves.push_back({name, all.count(), rows});
      };
      std::optional<ViewReader> view;
      move("open", [&] {
        [[maybe_unused]] const Database::Stamp listStamp = db.stamp();
        view.emplace(docs);
        view->order(c.key).join(parties, PAR::BY_NUMBER, {DOC::PARTY}).fields(parties, {PAR::NAME});
        EXPECT_EQ(view->open(), Status::Ok);
        return view->page(nullptr, c.rows, true, take(*view));
      });
      ASSERT_FALSE(shown.empty());
      TablePosition first = shown.front(), last = shown.back();
      move("page down", [&] { return view->page(&last, c.rows, true, take(*view)); });
      ASSERT_FALSE(shown.empty());
      first = shown.front();
      move("page up", [&] { return view->page(&first, c.rows, false, take(*view)); });
      // A place far down, as the scroll bar's thumb gives one: its values.
      TablePosition far;
      view->page(&last, 5 * c.rows, true, [&] { far = view->position(); });
      far.id = 0;
      move("a far page", [&] { return view->pageAt(far, c.rows, take(*view)); });
      move("last page", [&] { return view->page(nullptr, c.rows, false, take(*view)); });

      for (const Move& m : moves) {
        EXPECT_EQ(m.rows, c.rows) << m.name;
        // The page's statement and its partners', in a snapshot begun and
        // ended, after a look whether what the view read ahead still holds;
        // the list's own stamp besides when it opens. On a server the
        // snapshot's BEGIN goes with the page's statement and its COMMIT with
        // the next round trip, and the list's stamp is the snapshot's; the
        // looks (the rows' and the kept partners') cost a round trip each of
        // their own when the last was a while ago, as on a loaded machine.
        const int most = serverEngine() ? 5 : m.name == "open" ? 6 : 5;
        EXPECT_LE(m.statements, !again ? c.rows : most) << m.name;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

// Lines of the documents a key of theirs finds: those alone, in the lines'
// own order either way, a component without a value taking every value its
// key holds; a document changed in the middle of a walk leaves the lines
// after it as it now stands.
TEST_F(ViewReaderTest, ALinkReadsTheLinesOfTheDocumentsAKeyFinds) {
  fill(8);                 // lines of documents 1..7; odd ones ACTION 1, even ones 2
  for (Long d : {3, 6}) {  // of another year
    doc.NUMBER = d;
    ASSERT_EQ(docs.get(DOC::BY_NUMBER), Status::Ok);
    doc.YEAR = 2023;
    ASSERT_EQ(docs.put(), Status::Ok);
  }
  line = LineRecord{};
  line.DOC = 99;  // of no document
  line.NPP = 1;
  ASSERT_EQ(lines.add(), Status::Ok);
  using Values = std::vector<std::optional<int64_t>>;
  struct Case {
    Values values;
    std::vector<Long> documents;  // of the lines, each once
  };
  const Case cases[] = {
      {{2024, 1}, {1, 5, 7}}, {{std::nullopt, 1}, {1, 3, 5, 7}}, {{std::nullopt, 2}, {2, 4, 6}},
      {{2023}, {3, 6}},       {{}, {1, 2, 3, 4, 5, 6, 7}},       {{2025, 1}, {}},
  };
  for (const Case& c : cases) {
    ViewReader view(lines);
    view.order(LIN::BY_DOC)
        .link({.partner = &DocTable,
               .key = DOC::BY_YEAR,
               .link = DOC::NUMBER,
               .field = LIN::DOC,
               .values = c.values});
    std::vector<Long> forward, backward, expected;
    for (Long d : c.documents) expected.insert(expected.end(), {d, d, d});
    while (view.next()) forward.push_back(line.DOC);
    view.reset();
    while (view.previous()) backward.insert(backward.begin(), line.DOC);
    EXPECT_EQ(forward, expected) << c.values.size();
    EXPECT_EQ(backward, expected) << c.values.size();
  }

  ViewReader view(lines);
  view.order(LIN::BY_DOC)
      .link({.partner = &DocTable,
             .key = DOC::BY_YEAR,
             .link = DOC::NUMBER,
             .field = LIN::DOC,
             .values = {2024, 1}});
  ASSERT_TRUE(view.next());  // the rest read ahead with it
  DocRecord other;
  TableFile f(DocTable, &other);
  ASSERT_EQ(f.open(), Status::Ok);
  other.NUMBER = 5;
  ASSERT_EQ(f.get(DOC::BY_NUMBER), Status::Ok);
  other.ACTION = 2;
  ASSERT_EQ(f.put(), Status::Ok);
  std::vector<Long> rest;
  while (view.next()) rest.push_back(line.DOC);
  EXPECT_EQ(rest, (std::vector<Long>{1, 1, 7, 7, 7}));
}

// A list builds its view anew at every reload and reads with several
// queries: the documents a link finds are looked up once, not by each of
// them, for as long as no document changes, whether this program or
// another one changes it.
TEST_F(ViewReaderTest, ALinksDocumentsAreLookedUpOnceWhileUnchanged) {
  constexpr Long kDocuments = 2000;
  fill(kDocuments + 1);
  const bool server = lines.database()->handle() == nullptr;
  // What looking the documents up cost: on the file the pages the
  // connection has looked at (each document takes a few, in its key and in
  // the table), on a server the statements run on the documents.
  std::optional<StatementsRun> documentReads;
  if (server) documentReads.emplace(lines.database(), "Doc");
  auto pages = [db = lines.database()->handle(), &documentReads]() -> int64_t {
    if (documentReads) return documentReads->count();
    int hits = 0, misses = 0, highest = 0;
    sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_HIT, &hits, &highest, 0);
    sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_MISS, &misses, &highest, 0);
    return int64_t(hits) + misses;
  };
  // The first lines of the documents of action 1 as a new view reads them,
  // and what that cost.
  auto firstLines = [&] {
    ViewReader view(lines);
    view.order(LIN::BY_DOC)
        .link({.partner = &DocTable,
               .key = DOC::BY_YEAR,
               .link = DOC::NUMBER,
               .field = LIN::DOC,
               .values = {2024, 1}});
    const int64_t before = pages();
    std::vector<Long> read;
    while (read.size() < 4 && view.next()) read.push_back(line.DOC);
    return std::pair{read, pages() - before};
  };
  const auto [first, lookedUp] = firstLines();
  EXPECT_EQ(first, (std::vector<Long>{1, 1, 1, 3}));
  const auto [again, kept] = firstLines();
  EXPECT_EQ(again, first);
  EXPECT_GT(lookedUp, server ? 0 : kDocuments / 2);
  EXPECT_LT(kept, server ? 1 : 100);

  doc.NUMBER = 2;
  ASSERT_EQ(docs.get(DOC::BY_NUMBER), Status::Ok);
  doc.ACTION = 1;
  ASSERT_EQ(docs.put(), Status::Ok);
  EXPECT_EQ(firstLines().first, (std::vector<Long>{1, 1, 1, 2}));

  EXPECT_EQ(RawStore(kDatabaseFileName).exec("UPDATE \"Doc\" SET _v=_v+1,\"ACTION\"=2 WHERE \"NUMBER\"=1"),
            SQLITE_OK);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));  // past the lag allowed
  EXPECT_EQ(firstLines().first, (std::vector<Long>{2, 2, 2, 3}));
}

// ---- orders no key holds ----------------------------------------------------------
//
// SQLite has to sort the table for such an order; the view orders every
// record once and reads on from that while the file stays as it was. Its
// pages must be those of the order itself, however they are reached.

struct FieldOrderCase {
  const char* name;
  std::vector<KeyPart> order;
};

std::ostream& operator<<(std::ostream& out, const FieldOrderCase& c) { return out << c.name; }

class FieldOrderPaging : public ViewReaderTest, public ::testing::WithParamInterface<FieldOrderCase> {
 protected:
  struct Row {
    DocRecord rec;
    int64_t id;
  };

  // Records with many equal values in every field an order uses.
  void fillForOrders(Long n) {
    ASSERT_EQ(docs.open(), Status::Ok);
    ASSERT_EQ(docs.stream(), Status::Ok);
    for (Long d = 1; d <= n; ++d) addForOrders(d);
    ASSERT_EQ(docs.flush(), Status::Ok);
  }
  void addForOrders(Long d) {
    doc = DocRecord{};
    doc.NUMBER = doc.NOMER = d;
    doc.ACTION = Byte(d % 2);
    doc.R = double(d * 7 % 5) / 2;
    doc.DATEX = Date(int32_t(d % 4));
    doc.NAME = "Вид " + std::to_string(d * 37 % 1009);
    ASSERT_EQ(docs.add(), Status::Ok) << docs.errorText();
  }

  // -1, 0, 1 as `a` comes before, with or after `b` in the order.
  static int compare(const Row& a, const Row& b, const std::vector<KeyPart>& order) {
    for (const KeyPart& p : order) {
      int c = 0;
      switch (p.field) {
        case DOC::ACTION: c = int(a.rec.ACTION) - int(b.rec.ACTION); break;
        case DOC::R: c = a.rec.R < b.rec.R ? -1 : a.rec.R > b.rec.R; break;
        case DOC::DATEX: c = a.rec.DATEX.number() - b.rec.DATEX.number(); break;
        case DOC::NAME: {
          auto clip = [](std::string_view s) { return s.substr(0, s.find_last_not_of(' ') + 1); };
          c = collateRu1251(clip(a.rec.NAME.bytes()), clip(b.rec.NAME.bytes()));
          break;
        }
        default: ADD_FAILURE() << "no comparison for field " << p.field;
      }
      c = (c > 0) - (c < 0);
      if (c) return p.descending ? -c : c;
    }
    return (a.id > b.id) - (a.id < b.id);
  }

  // The records now in the file, in the order.
  std::vector<Row> ordered(const std::vector<KeyPart>& order) {
    DocRecord r;
    TableFile all(DocTable, &r);
    EXPECT_EQ(all.open(), Status::Ok);
    std::vector<Row> rows;
    while (all.next() == Status::Ok) rows.push_back({r, all.heldId()});
    std::sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) { return compare(a, b, order) < 0; });
    return rows;
  }
  std::vector<Long> expected(const std::vector<KeyPart>& order) {
    std::vector<Long> numbers;
    for (const Row& row : ordered(order)) numbers.push_back(row.rec.NUMBER);
    return numbers;
  }

  // Reads a page, keeping the position of its first and last rows.
  std::vector<Long> page(ViewReader& view, const TablePosition* from, int count, bool forward) {
    std::vector<Long> rows;
    view.page(from, count, forward, [&] {
      rows.push_back(doc.NUMBER);
      if (rows.size() == 1) first = view.position();
      last = view.position();
    });
    if (!forward) {
      std::reverse(rows.begin(), rows.end());
      std::swap(first, last);
    }
    return rows;
  }
  TablePosition first, last;
};

TEST_P(FieldOrderPaging, PagesBothWaysAreThoseOfTheOrder) {
  fillForOrders(300);
  const std::vector<Long> all = expected(GetParam().order);
  ViewReader view(docs);
  view.orderBy(GetParam().order);

  std::vector<Long> down = page(view, nullptr, 7, true);
  TablePosition firstPageEnd = last;
  for (std::vector<Long> more; !(more = page(view, &last, 7, true)).empty();)
    down.insert(down.end(), more.begin(), more.end());
  EXPECT_EQ(down, all);

  std::vector<Long> up = page(view, nullptr, 7, false);
  for (std::vector<Long> more; !(more = page(view, &first, 7, false)).empty();)
    up.insert(up.begin(), more.begin(), more.end());
  EXPECT_EQ(up, all);

  // A position read long ago, met again only by searching the order for it.
  auto slice = [&](long from, long to) { return std::vector<Long>(all.begin() + from, all.begin() + to); };
  EXPECT_EQ(page(view, &firstPageEnd, 5, true), slice(7, 12));
  EXPECT_EQ(page(view, &firstPageEnd, 5, false), slice(1, 6));

  // Values in the buffer: the file reads forward from the first record with
  // them, backward from the last; a page from their position forward from the
  // first, backward from the one before the first.
  std::vector<Row> rows = ordered(GetParam().order);
  Row probe = rows[150];
  auto firstAfter = [&](int64_t id) {
    probe.id = id;
    return std::partition_point(rows.begin(), rows.end(),
                                [&](const Row& r) { return compare(r, probe, GetParam().order) < 0; }) -
           rows.begin();
  };
  long firstEqual = firstAfter(INT64_MIN), lastEqual = firstAfter(INT64_MAX) - 1;
  TableFile& file = view.primary();
  auto walk = [&](int count, bool forward) {
    doc = rows[150].rec;
    file.positionAtBuffer();
    std::vector<Long> numbers;
    while (int(numbers.size()) < count && (forward ? file.next() : file.previous()) == Status::Ok)
      numbers.push_back(doc.NUMBER);
    return numbers;
  };
  EXPECT_EQ(walk(3, true), slice(firstEqual, firstEqual + 3));
  EXPECT_EQ(walk(3, false), (std::vector<Long>{all[size_t(lastEqual)], all[size_t(lastEqual - 1)],
                                               all[size_t(lastEqual - 2)]}));
  doc = rows[150].rec;
  file.positionAtBuffer();
  TablePosition values = file.position();
  EXPECT_EQ(page(view, &values, 3, true), slice(firstEqual, firstEqual + 3));
  EXPECT_EQ(page(view, &values, 3, false), slice(firstEqual - 3, firstEqual));
}

TEST_P(FieldOrderPaging, PagesFollowTheFileAsOthersChangeIt) {
  fillForOrders(200);
  const std::vector<KeyPart>& order = GetParam().order;
  ViewReader view(docs);
  view.orderBy(order);
  std::vector<Long> seen = page(view, nullptr, 10, true);
  seen = page(view, &last, 10, true);  // read on: the view orders every record now

  // Another program deletes, adds and changes records: one the next page
  // would show, one that belongs anywhere, and one moved to an end.
  RawStore other(kDatabaseFileName);
  std::vector<Long> before = expected(order);
  Long next = *(std::find(before.begin(), before.end(), seen.back()) + 1);
  ASSERT_EQ(other.exec("DELETE FROM \"Doc\" WHERE \"NUMBER\"=" + std::to_string(next)), SQLITE_OK);
  ASSERT_EQ(other.run("INSERT INTO \"Doc\"(_v,\"NUMBER\",\"NOMER\",\"ACTION\",\"R\",\"DATEX\",\"NAME\") "
                      "VALUES(1,1000,1000,0,1.0,2,?)",
                      {"A"}),
            SQLITE_DONE);
  ASSERT_EQ(
      other.exec(
          "UPDATE \"Doc\" SET _v=_v+1,\"ACTION\"=0,\"R\"=-1,\"DATEX\"=-1,\"NAME\"='' WHERE \"NUMBER\"=150"),
      SQLITE_OK);

  // Read on from the same place, page after page, up and down.
  std::vector<Long> now = expected(order);
  auto after = [&](Long number, int count) {
    auto it = std::find(now.begin(), now.end(), number) + 1;
    return std::vector<Long>(it, it + std::min<long>(count, now.end() - it));
  };
  std::vector<Long> rows = page(view, &last, 10, true);
  EXPECT_EQ(rows, after(seen.back(), 10));
  for (int i = 0; i < 3; ++i) {
    Long from = rows.back();
    rows = page(view, &last, 10, true);
    EXPECT_EQ(rows, after(from, 10));
  }
  rows = page(view, &first, 10, false);
  auto it = std::find(now.begin(), now.end(), rows.back());
  ASSERT_NE(it, now.end());
  EXPECT_EQ(rows, std::vector<Long>(it - 9, it + 1));
  EXPECT_EQ(page(view, nullptr, 1, true), std::vector<Long>{now.front()});
  EXPECT_EQ(page(view, nullptr, 1, false), std::vector<Long>{now.back()});
}

INSTANTIATE_TEST_SUITE_P(
    Orders, FieldOrderPaging,
    ::testing::Values(FieldOrderCase{"real", {{DOC::R}}}, FieldOrderCase{"real_descending", {{DOC::R, true}}},
                      FieldOrderCase{"byte_then_real_descending", {{DOC::ACTION}, {DOC::R, true}}},
                      FieldOrderCase{"text_descending", {{DOC::NAME, true}}},
                      FieldOrderCase{"date_of_a_key_with_more", {{DOC::DATEX}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

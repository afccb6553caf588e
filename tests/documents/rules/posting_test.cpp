// Posting a stock document to stock and undoing it: stock, move dates,
// lines, the payment made or removed and the paid sum, all in one
// transaction that either happens whole or not at all.
#include "documents/rules/stock_posting.h"
#include <sqlite3.h>

#include <future>
#include <thread>

#include "platform/store/read_fault.h"
#include "platform/store/transaction.h"
#include "tests/documents/rules/posting_fixture.h"
#include "tests/platform/store/statements_run.h"
#include "tests/support/next_start.h"

namespace {

// A document with two lines of goods A (3 and 4), a service, a goods item
// missing from the directory, a free-text line and a line of quantity 0.
struct Sample {
  Long doc = 0, a = 0, b = 0, service = 0;
};

class Posting : public PostingTest {
 protected:
  // Stock not demanded; the persons the payments' orders name.
  void paymentSettings() {
    settings([](SetUpRecord& r) {
      r.REQOST = 0;
      r.L_KA = 5;
      r.LNOPRINT = 6;
    });
  }
  Sample sample(Byte action, Decimal stockA = 10, Decimal price = 100, bool missing = true,
                Decimal reserveA = 0) {
    Sample s;
    s.a = addGoods("Гвозди", stockA, reserveA);
    s.b = addGoods("Болты", 5);
    s.service = addGoods("Доставка", 0, 0, /*service=*/true);
    ShetRecord d;
    d.OSNOVA = "Договор № 7";
    d.L0 = 3;
    d.L1 = 4;
    s.doc = addDocument(action, d);
    addLine(s.doc, s.a, 3, "Гвозди", price);
    addLine(s.doc, s.service, 1, "Услуга", price);
    if (missing) addLine(s.doc, 999, 2, "Шурупы", price);
    addLine(s.doc, 0, 1, "Анкер", price);
    addLine(s.doc, s.b, 0, "Болты", price);
    addLine(s.doc, s.a, 4, "Гвозди", price);
    load(s.doc);
    return s;
  }
};

TEST_F(Posting, TableOfRuns) {
  struct Run {
    Byte payment = 1;
    bool tidy = false;
    Byte reqost = 0;
  };
  struct Case {
    const char* name;
    Byte action;
    std::vector<Run> runs;
    Decimal stockA = 10;
    bool missing = true;  // a line of goods missing from the directory
    Decimal price = 100;
    PostingOutcome last = PostingOutcome::Done;
    // expected afterwards
    Decimal stock;
    bool posted;
    size_t lines;
    int orders, statements;
    Decimal paid;
    bool paymentDate;
  };
  using enum PostingOutcome;
  const Decimal total = 1320;  // 11 × 120.00
  const Case cases[] = {
      {"issue", 1, {{}}, 10, true, 100, Done, 3, true, 6, 0, 0, 0, false},
      {"receipt", 2, {{}}, 10, true, 100, Done, 17, true, 6, 0, 0, 0, false},
      {"issue undone", 1, {{}, {}}, 10, true, 100, Done, 10, false, 6, 0, 0, 0, false},
      {"receipt undone", 2, {{}, {}}, 10, true, 100, Done, 10, false, 6, 0, 0, 0, false},
      {"stock demanded, enough", 1, {{.reqost = 1}}, 20, false, 100, Done, 13, true, 5, 0, 0, 0, false},
      {"stock demanded, short", 1, {{.reqost = 1}}, 5, true, 100, Short, 5, false, 6, 0, 0, 0, false},
      {"stock demanded, receipt", 2, {{.reqost = 1}}, 0, true, 100, Done, 7, true, 6, 0, 0, 0, false},
      {"stock demanded, undoing", 1, {{}, {.reqost = 1}}, 5, true, 100, Done, 5, false, 6, 0, 0, 0, false},
      {"tidy", 1, {{.tidy = true}}, 10, true, 100, Done, 3, true, 5, 0, 0, 0, false},
      {"cash order", 1, {{.payment = 2}}, 10, true, 100, Done, 3, true, 6, 1, 0, total, true},
      {"bank statement", 2, {{.payment = 3}}, 10, true, 100, Done, 17, true, 6, 0, 1, total, true},
      {"cash order, total 0", 1, {{.payment = 2}}, 10, true, 0, Done, 3, true, 6, 0, 0, 0, false},
      {"undone keeping payments",
       1,
       {{.payment = 2}, {}},
       10,
       true,
       100,
       Done,
       10,
       false,
       6,
       1,
       0,
       total,
       true},
      {"undone with payments",
       2,
       {{.payment = 3}, {.tidy = true}},
       10,
       true,
       100,
       Done,
       10,
       false,
       6,
       0,
       0,
       0,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    paymentSettings();
    const Sample s = sample(c.action, c.stockA, c.price, c.missing);
    const size_t ordersBefore = all(Kass()).size(), statementsBefore = all(Bank()).size();
    PostingOutcome outcome = Done;
    std::vector<ShortageRow> shortage;
    for (const Run& r : c.runs) {
      settings([&](SetUpRecord& set) { set.REQOST = r.reqost; });
      load(s.doc);
      int steps = 0;
      outcome = MoveDocument({.payment = r.payment, .tidy = r.tidy, .step = [&] { ++steps; }}, &shortage);
      if (outcome == Done) {
        EXPECT_EQ(steps, c.missing ? 6 : 5);
      }
    }
    EXPECT_EQ(outcome, c.last);
    const ShetRecord d = document(s.doc);
    EXPECT_EQ(goods(s.a).KOLVO.value(), c.stock);
    EXPECT_EQ(goods(s.b).KOLVO.value(), Decimal(5));
    EXPECT_EQ(goods(s.service).KOLVO.value(), Decimal(0));
    EXPECT_EQ(d.SPISANO != 0, c.posted);
    const auto lines = linesOf(s.doc);
    ASSERT_EQ(lines.size(), c.lines);
    Decimal sum = 0;
    for (const SpisokRecord& l : lines) {
      EXPECT_EQ(l.D_MOVE, c.posted ? d.DATE_N : Date()) << l.NAME.str();
      sum += l.VSEGONDS;
    }
    EXPECT_EQ(d.S1.value(), sum);
    EXPECT_EQ(all(Kass()).size() - ordersBefore, size_t(c.orders));
    EXPECT_EQ(all(Bank()).size() - statementsBefore, size_t(c.statements));
    EXPECT_EQ(d.SOPLATA.value(), c.paid);
    EXPECT_EQ(d.SFOPLATA, c.paymentDate ? kToday : Date());
    if (c.last == Short) {
      ASSERT_EQ(shortage.size(), 2u);
      EXPECT_EQ(shortage[0].goods, s.a);
      EXPECT_EQ(shortage[0].wanted, Decimal(7));
      EXPECT_EQ(shortage[1].goods, 999);
      EXPECT_EQ(shortage[1].wanted, Decimal(2));
    }
    // A service once posted is free text under its own name.
    bool freed = false;
    for (const SpisokRecord& l : lines) freed |= l.NAME == "Доставка" && l.TOVAR == 0;
    EXPECT_EQ(freed, c.posted || c.runs.size() > 1);
  }
}

TEST_F(Posting, ShortageCountsLinesOfOneGoodsAgainstStockLessReserve) {
  // 3 + 4 wanted against 10 in stock of which 4 reserved.
  const Sample s = sample(1, 10, 100, /*missing=*/false, /*reserveA=*/4);
  const auto rows = FindShortage();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].goods, s.a);
  EXPECT_EQ(rows[0].wanted, Decimal(7));
  settings([](SetUpRecord& r) { r.REQOST = 1; });
  load(s.doc);
  std::vector<ShortageRow> shortage;
  EXPECT_EQ(MoveDocument({}, &shortage), PostingOutcome::Short);
  EXPECT_EQ(shortage.size(), 1u);
  EXPECT_EQ(goods(s.a).KOLVO.value(), Decimal(10));
}

TEST_F(Posting, TidyPostingRenumbersByName) {
  const Sample s = sample(1);
  EXPECT_EQ(MoveDocument({.tidy = true}, nullptr), PostingOutcome::Done);
  std::vector<std::string> names;
  Long npp = 0;
  for (const SpisokRecord& l : linesOf(s.doc)) {
    names.push_back(l.NAME.str());
    EXPECT_EQ(l.NPP, ++npp);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Анкер", "Гвозди", "Гвозди", "Доставка", "Шурупы"}));
}

// The order by name looks at a name's first 80 characters, whatever their
// bytes: a Cyrillic name is not cut at its 40th letter nor inside a letter.
TEST_F(Posting, TidyPostingSortsByTheFirstEightyCharacters) {
  const std::string cyrillic40 = "Саморез кровельный с шайбой ЭПДМ оцинков";  // 40 letters
  const std::string latin79(79, 'M');
  struct Case {
    const char* name;
    std::string entered, other;  // in the order typed
    bool swapped;                // the second comes first after posting
  };
  const Case cases[] = {
      {"a letter past the 80th byte of a Cyrillic name", cyrillic40 + "ый Б", cyrillic40 + "ый А", true},
      {"a letter at the 80th character, after 79 Latin ones", latin79 + "Б", latin79 + "А", true},
      {"a difference past the 80th character", latin79 + "ЖБ", latin79 + "ЖА", false},
  };
  for (const Case& c : cases) {
    const Long doc = addDocument(1);
    addLine(doc, 0, 1, c.entered);
    addLine(doc, 0, 1, c.other);
    load(doc);
    ASSERT_EQ(MoveDocument({.tidy = true}, nullptr), PostingOutcome::Done) << c.name;
    const std::vector<SpisokRecord> lines = linesOf(doc);
    ASSERT_EQ(lines.size(), 2u) << c.name;
    EXPECT_EQ(lines[0].NAME.str(), c.swapped ? c.other : c.entered) << c.name;
  }
}

TEST_F(Posting, PaymentsCarryTheDocument) {
  settings([](SetUpRecord& r) {
    r.L_KA = 5;
    r.LNOPRINT = 6;
  });
  const Sample s = sample(1);
  ASSERT_EQ(MoveDocument({.payment = 2}, nullptr), PostingOutcome::Done);
  const KassRecord k = all(Kass()).at(0);
  EXPECT_EQ(k.ACTIONX, 2);  // a receipt order for an issue
  EXPECT_EQ(k.SPISANO, 1);
  EXPECT_EQ(k.SHET, s.doc);
  EXPECT_EQ(k.SUMMA.value(), Decimal(1320));
  EXPECT_EQ(k.SUMMANDS.value(), Decimal(220));
  EXPECT_EQ(k.DATEX, kToday);
  EXPECT_EQ(k.YEAR, 2007);
  EXPECT_EQ(k.NOMER, 1);
  EXPECT_EQ(k.OSNOVA_1.str(), "Документ № 12 от 5.11.2007 г.");
  EXPECT_EQ(k.PRIL_1.str(), "Договор № 7");
  EXPECT_EQ(k.CHIF, 3);
  EXPECT_EQ(k.L_GB, 4);
  EXPECT_EQ(k.L_KA, 5);
  EXPECT_EQ(k.LIZ, 6);
  EXPECT_EQ(k.PAY, 1);
  EXPECT_EQ(k.POTREB, 2);
  // Everything the path added is still there when the program starts again.
  EXPECT_EQ(LostAtNextStart(folder_), "");
}

TEST_F(Posting, UndoingLeavesLinesWithoutMoveDateAlone) {
  const Sample s = sample(1);
  ASSERT_EQ(MoveDocument({}, nullptr), PostingOutcome::Done);
  EXPECT_EQ(goods(s.a).KOLVO.value(), Decimal(3));
  // One line's move date lost (old data): undoing returns only the other.
  auto& spisok = Spisok();
  TableFile& f = spisok.file();
  f.setOrder(SPI::BY_NUMBER);
  spisok.clear();
  spisok.rec.NUMBER = s.doc;
  f.setRange(1);
  while (f.next() == Status::Ok)
    if (spisok.rec.KOLVO.value() == Decimal(4)) break;
  spisok.rec.D_MOVE = Date();
  ASSERT_EQ(spisok.tryUpdate(), Status::Ok);
  load(s.doc);
  ASSERT_EQ(MoveDocument({}, nullptr), PostingOutcome::Done);
  EXPECT_EQ(goods(s.a).KOLVO.value(), Decimal(6));
}

TEST_F(Posting, FailureAtTheLastLineRollsEverythingBack) {
  const Sample s = sample(1);
  refuseUpdates(Spisok(), "KOLVO", "4000");  // the last line, quantity 4 in thousandths
  const auto before = linesOf(s.doc);
  EXPECT_EQ(MoveDocument({.payment = 2}, nullptr), PostingOutcome::Failed);
  EXPECT_EQ(goods(s.a).KOLVO.value(), Decimal(10));
  EXPECT_EQ(document(s.doc).SPISANO, 0);
  EXPECT_EQ(all(Kass()).size(), 0u);
  for (const SpisokRecord& l : linesOf(s.doc)) EXPECT_EQ(l.D_MOVE, Date());
  EXPECT_EQ(linesOf(s.doc).size(), before.size());
}

TEST_F(Posting, StockBeyondItsFieldRollsBack) {
  const Sample s = sample(2, Decimal::fromUnits(Decimal::Units(9999999999995LL), 3));
  EXPECT_EQ(MoveDocument({}, nullptr), PostingOutcome::Failed);
  EXPECT_EQ(goods(s.a).KOLVO.value(), Decimal::fromUnits(Decimal::Units(9999999999995LL), 3));
  EXPECT_EQ(document(s.doc).SPISANO, 0);
}

TEST_F(Posting, DocumentChangedMeanwhileIsNotPostedTwice) {
  const Sample s = sample(1);
  const ShetRecord stale = Shet().rec;
  const int64_t id = Shet().file().heldId(), version = Shet().file().heldVersion();
  // Another copy posts it first …
  ASSERT_EQ(MoveDocument({}, nullptr), PostingOutcome::Done);
  // … while this one still holds the document as it read it before.
  Shet().rec = stale;
  Shet().file().hold(id, version);
  EXPECT_EQ(MoveDocument({}, nullptr), PostingOutcome::Failed);
  EXPECT_EQ(goods(s.a).KOLVO.value(), Decimal(3));
  EXPECT_EQ(document(s.doc).SPISANO, 1);
}

// A line costs no statement of its own: the lines are read by a walk and
// written together, each goods item read and written once. On a server each
// statement is a round trip, as slow as the network between.
TEST_F(Posting, StatementsDoNotGrowWithTheLines) {
  const LooksServeAMinute looks;  // a thousand lines outlast its millisecond under a sanitizer
  std::vector<Long> items;
  for (int i = 0; i < 10; ++i) items.push_back(addGoods("Товар " + std::to_string(i), 1000));
  auto statements = [&](int lines) {
    const Long doc = addDocument(2);
    {
      Transaction tx({&Spisok().file()}, std::chrono::seconds(5));
      EXPECT_TRUE(tx.started());
      for (int i = 0; i < lines; ++i)
        addLine(doc, items[size_t(i) % items.size()], 1 + i % 3, "Строка " + std::to_string(i));
      EXPECT_EQ(tx.commit(), Status::Ok);
    }
    load(doc);
    StatementsRun run(Shet().file().database());
    EXPECT_EQ(MoveDocument({}, nullptr), PostingOutcome::Done);
    EXPECT_EQ(MoveDocument({}, nullptr), PostingOutcome::Done);  // and undone
    return run.count();
  };
  const Decimal before = goods(items[0]).KOLVO;
  // What only the first postings prepare and open, of either size.
  statements(600);
  const int few = statements(100);
  const int many = statements(1000);
  // Ten times the lines: a few statements more for each 512 read or written
  // together, never one a line.
  EXPECT_LE(many, few + 16) << few;
  EXPECT_LT(many, 120);
  EXPECT_EQ(goods(items[0]).KOLVO.value(), before);
}

// The stock check before an issue reads the document's goods items at once,
// however many it names, and still finds the one short among them.
TEST_F(Posting, TheStockCheckReadsItsGoodsAtOnce) {
  auto statements = [&](int kinds) {
    std::vector<Long> items;
    for (int i = 0; i < kinds; ++i) items.push_back(addGoods("Товар " + std::to_string(i), 5));
    const Long doc = addDocument(1);
    {
      Transaction tx({&Spisok().file()}, std::chrono::seconds(5));
      EXPECT_TRUE(tx.started());
      for (size_t i = 0; i < items.size(); ++i) addLine(doc, items[i], i == 0 ? 6 : 2, "Строка");
      EXPECT_EQ(tx.commit(), Status::Ok);
    }
    load(doc);
    StatementsRun run(Shet().file().database());
    const auto rows = FindShortage();
    EXPECT_EQ(rows.size(), 1u);
    if (!rows.empty()) {
      EXPECT_EQ(rows[0].goods, items[0]);
    }
    return run.count();
  };
  statements(3);  // what only the first check prepares
  const int few = statements(5);
  const int many = statements(300);
  EXPECT_LE(many, few + 4) << few;
}

// A walk the posting makes (the document's lines, its payments) whose read
// fails part way moves nothing: the posting or its undoing is not made, and
// the failed read is told, never taken for the end of the document.
TEST_F(Posting, AWalkWhoseReadFailsMovesNothing) {
  struct Case {
    const char* name;
    Byte action;
    std::vector<PostingOptions> made;  // runs made whole first
    const TableDesc* failing;
    int after;  // walk reads that succeed before the failing one
    PostingOptions run;
    Byte reqost = 0;
    Decimal stockA = 10;
  };
  const Case cases[] = {
      {"issue, the first line", 1, {}, &SpisokTable, 0, {}},
      {"issue, a line in the middle", 1, {}, &SpisokTable, 3, {}},
      {"receipt, the last line", 2, {}, &SpisokTable, 5, {}},
      {"tidy issue", 1, {}, &SpisokTable, 2, {.tidy = true}},
      {"issue undone", 1, {{}}, &SpisokTable, 4, {}},
      // The check of the stock reads the lines first: the part read would
      // find nothing short.
      {"stock demanded, short", 1, {}, &SpisokTable, 1, {}, 1, 5},
      {"undone with its payments", 2, {{.payment = 2}}, &KassTable, 0, {.tidy = true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    paymentSettings();
    const Sample s = sample(c.action, c.stockA);
    for (const PostingOptions& o : c.made) {
      load(s.doc);
      ASSERT_EQ(MoveDocument(o, nullptr), PostingOutcome::Done);
    }
    settings([&](SetUpRecord& r) { r.REQOST = c.reqost; });
    load(s.doc);
    const Decimal stockA = goods(s.a).KOLVO.value();
    const Byte posted = document(s.doc).SPISANO;
    const Decimal paid = document(s.doc).SOPLATA.value();
    std::vector<Date> moved;
    for (const SpisokRecord& l : linesOf(s.doc)) moved.push_back(l.D_MOVE);
    const size_t orders = all(Kass()).size();
    const size_t told = messages().size();
    load(s.doc);

    failWalkReadForTests(c.failing, c.after, SQLITE_IOERR);
    EXPECT_EQ(MoveDocument(c.run, nullptr), PostingOutcome::Failed);
    failWalkReadForTests(nullptr, 0, 0);

    EXPECT_EQ(goods(s.a).KOLVO.value(), stockA);
    EXPECT_EQ(document(s.doc).SPISANO, posted);
    EXPECT_EQ(document(s.doc).SOPLATA.value(), paid);
    std::vector<Date> movedAfter;
    for (const SpisokRecord& l : linesOf(s.doc)) movedAfter.push_back(l.D_MOVE);
    EXPECT_EQ(movedAfter, moved);
    EXPECT_EQ(all(Kass()).size(), orders);
    const std::vector<std::string> titles = messages(), shown = texts();
    EXPECT_GT(titles.size(), told);
    if (titles.size() > told) {
      EXPECT_EQ(titles[told], "Ошибка чтения записи");
      EXPECT_NE(shown[told].find(c.failing->title), std::string::npos) << shown[told];
    }
  }
}

TEST_F(Posting, NoWriteLockChangesNothing) {
  const Sample s = sample(1);
  // Every table made before the other holds the lock.
  ASSERT_EQ(Kass().useFile(), Status::Ok);
  ASSERT_EQ(Bank().useFile(), Status::Ok);
  std::promise<void> locked, done;
  std::thread other([&] {
    InitDictionary();
    {
      Transaction tx(std::chrono::seconds(1));
      locked.set_value();
      done.get_future().wait();
    }
    KillDictionary();
  });
  locked.get_future().wait();
  EXPECT_EQ(MoveDocument({}, nullptr), PostingOutcome::NoAccess);
  done.set_value();
  other.join();
  EXPECT_EQ(goods(s.a).KOLVO.value(), Decimal(10));
  EXPECT_EQ(document(s.doc).SPISANO, 0);
}

}  // namespace

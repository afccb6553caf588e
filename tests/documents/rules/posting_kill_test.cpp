// A posting killed midway, or kept out by another copy of the program that
// holds the file: every table is either fully posted or untouched.
#include <fstream>
#include <thread>

#include "documents/rules/stock_posting.h"
#include "platform/store/transaction.h"
#include "tests/documents/rules/posting_fixture.h"
#include "tests/platform/store/helper_process.h"
#include "tests/support/fill_table.h"

namespace fs = std::filesystem;

namespace {

// Lines enough that the file holds the posting's pages long before it could
// commit; a server keeps uncommitted writes to itself whatever their number.
int documentLines() { return serverEngine() ? 500 : 10'000; }

class PostingKilled : public PostingTest {
 protected:
  // An issue of documentLines() lines over 100 goods items, each with a
  // stock of 1000.
  Long bigDocument() {
    for (int i = 0; i < 100; ++i) addGoods("Товар " + std::to_string(i), 1000);
    const Long doc = addDocument(1);
    EXPECT_EQ(fillTable(Spisok().file(), documentLines(),
                        [&](int i) {
                          SpisokRecord& l = Spisok().rec;
                          l.NUMBER = doc;
                          l.NPP = i + 1;
                          l.TOVAR = 1 + i % 100;
                          l.NAME = "Товар";
                          l.KOLVO = 1;
                          l.PRICE = 10;
                          l.CALC = 2;
                        }),
              Status::Ok);
    EXPECT_EQ(Kass().useFile(), Status::Ok);
    EXPECT_EQ(Bank().useFile(), Status::Ok);
    return doc;
  }

  // Stock taken, lines with a move date, and the document's flag.
  struct State {
    Decimal stock = 0;
    int moved = 0;
    Byte posted = 0;
  };
  State state(Long doc) {
    State s;
    for (const TovarRecord& t : all(Tovar())) s.stock += t.KOLVO;
    for (const SpisokRecord& l : linesOf(doc)) s.moved += l.D_MOVE ? 1 : 0;
    s.posted = document(doc).SPISANO;
    return s;
  }

  // Nothing of the broken posting is there, and the posting then goes
  // through whole.
  void expectUntouchedThenPostedWhole(Long doc) {
    const State s = state(doc);
    EXPECT_EQ(s.posted, 0);
    EXPECT_EQ(s.moved, 0);
    EXPECT_EQ(s.stock, Decimal(100 * 1000));
    load(doc);
    ASSERT_EQ(MoveDocument({}, nullptr), PostingOutcome::Done);
    const State after = state(doc);
    EXPECT_EQ(after.posted, 1);
    EXPECT_EQ(after.moved, documentLines());
    EXPECT_EQ(after.stock, Decimal(100 * 1000 - documentLines()));
  }
};

TEST_F(PostingKilled, KilledMidwayLeavesAllOrNothing) {
  const Long doc = bigDocument();
  KillDictionary();
  closeThreadDatabases();
  const fs::path marker = folder_ / "posting";
  Helper helper = Helper::start("PostingHelper.DISABLED_Run", "post-and-wait", folder_, std::to_string(doc));
  ASSERT_TRUE(helper.waitFor(marker, std::chrono::seconds(60)));
  helper.kill();

  InitDictionary();
  expectUntouchedThenPostedWhole(doc);
}

// The server cuts the posting's connection midway (its session ended by
// the administrator): the posting fails whole, told as the lost
// connection, and the same window posts it on a new session.
TEST_F(PostingKilled, CutByTheServerMidwayLeavesNothing) {
  if (!serverEngine()) GTEST_SKIP() << "a server's connection";
  const Long doc = bigDocument();
  load(doc);
  int lines = 0;
  const auto cut = [&] {
    if (++lines == documentLines() / 2) cutSessions(testStoreAddress());
  };
  EXPECT_EQ(MoveDocument({.step = cut}, nullptr), PostingOutcome::Failed);
  EXPECT_EQ(messages(), std::vector<std::string>{"Связь с сервером потеряна"});
  expectUntouchedThenPostedWhole(doc);
  EXPECT_EQ(messages().size(), 1u);
}

TEST_F(PostingKilled, AnotherCopyHoldingTheFileKeepsThePostingOut) {
  const Long doc = addDocument(1);
  addLine(doc, addGoods("Гвозди", 10), 3, "Гвозди");
  ASSERT_EQ(Kass().useFile(), Status::Ok);
  ASSERT_EQ(Bank().useFile(), Status::Ok);
  load(doc);
  const fs::path marker = folder_ / "holding";
  Helper helper = Helper::start("PostingHelper.DISABLED_Run", "hold-lock", folder_);
  ASSERT_TRUE(helper.waitFor(marker));
  EXPECT_EQ(MoveDocument({}, nullptr), PostingOutcome::NoAccess);
  helper.kill();
  EXPECT_EQ(document(doc).SPISANO, 0);
}

TEST(PostingHelper, DISABLED_Run) {
  fs::current_path(Helper::folder());
  useTestStore();  // on a server, the parent's database
  InstallThreadDictionary();
  PassThreadOne();
  InitDictionary();
  const fs::path marker =
      fs::path(Helper::folder()) / (Helper::mode() == "hold-lock" ? "holding" : "posting");
  if (Helper::mode() == "hold-lock") {
    Transaction tx(std::chrono::seconds(5));
    std::ofstream(marker) << "holding";
    std::this_thread::sleep_for(std::chrono::minutes(1));
    return;
  }
  // A cache of a few pages: the posting's pages reach the file long before
  // it could commit. A server keeps them to itself until then.
  Database& db = *Shet().file().database();
  if (!db.onServer()) {
    ASSERT_EQ(db.exec("PRAGMA cache_size=8"), 0);
  }
  postUntilKilled(std::stoi(Helper::argument()), documentLines() - 10, marker);
}

}  // namespace

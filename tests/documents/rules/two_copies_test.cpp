// Two copies of the program on one data at once, each in a process of its
// own (two workstations on one server, or two copies on one computer):
// postings, undone postings, erased documents and cash orders interleaved
// lose nothing and hand out no number twice; a copy killed in the middle of
// a posting, with a form open, leaves the other copy's work whole, and the
// next start removes only the killed copy's half-made records.
#include <fstream>
#include <map>
#include <set>
#include <thread>
#include <tuple>

#include "documents/rules/stock_posting.h"
#include "tests/documents/rules/posting_fixture.h"
#include "tests/platform/store/helper_process.h"

namespace fs = std::filesystem;

namespace {

constexpr int kGoods = 3;  // numbered 1 to 3, shared by both copies
constexpr int kRounds = 24;
const Decimal kStock = 100'000;

// What a copy does in one round: a document of one to three lines over the
// shared goods, posted (with a cash order every third time), and then left
// posted, undone, or undone and erased; besides it, a cash order of its own.
enum class Fate { Posted, Undone, Erased };
struct PlannedLine {
  Long goods;
  Decimal quantity, price;
};
struct Round {
  Byte action;   // 1 an issue, 2 a receipt
  Byte payment;  // 1 none, 2 a cash order
  Fate fate;
  std::vector<PlannedLine> lines;
};

Round roundOf(int copy, int round) {
  Round r;
  r.action = (round + copy) % 4 == 0 ? 2 : 1;
  r.payment = round % 3 == 0 ? 2 : 1;
  r.fate = round % 5 == 4 ? Fate::Erased : round % 5 == 2 ? Fate::Undone : Fate::Posted;
  for (int j = 0; j <= (round + copy) % 3; ++j)
    r.lines.push_back({1 + (round + j + copy) % kGoods,
                       Decimal::fromUnits(1000 + 37 * round + 11 * j + copy, 3),
                       Decimal::fromUnits(10'000 + 99 * round + j, 2)});
  return r;
}

// The documents a copy made, by round, as its report says ("round number"
// a line); empty when the report is missing.
std::map<int, Long> reported(const fs::path& report) {
  std::map<int, Long> documents;
  std::ifstream in(report);
  int round;
  Long number;
  while (in >> round >> number) documents[round] = number;
  return documents;
}

class TwoCopies : public PostingTest {
 protected:
  void SetUp() override {
    PostingTest::SetUp();
    for (int g = 1; g <= kGoods; ++g) ASSERT_EQ(addGoods("Товар " + std::to_string(g), kStock), g);
    // The tables are there before both copies start.
    ASSERT_EQ(Spisok().useFile(), Status::Ok);
    ASSERT_EQ(Kass().useFile(), Status::Ok);
    ASSERT_EQ(Bank().useFile(), Status::Ok);
  }

  Helper copy(const std::string& mode, const std::string& argument = {}) {
    return Helper::start("TwoCopiesHelper.DISABLED_Run", mode, folder_, argument);
  }
};

// A copy of the program in a helper process, on the data of its parent's
// folder; what it does is its mode's.
class TwoCopiesHelper : public PostingTest {
 protected:
  void SetUp() override {
    fs::current_path(Helper::folder());
    useTestStore();  // on a server, the parent's database
    InstallThreadDictionary();
    PassThreadOne();
    InitDictionary();
    AppErrorReporter().setShowHook([](const ErrorReporter::Box& b) {
      ADD_FAILURE() << b.title << ": " << b.text;
      return int(ErrorReporter::No);
    });
    SetWorkDate(kToday);
    // The settings variant the parent made, read and not written: the other
    // copy reads it at the same moment.
    auto& set = ::SetUp();
    set.clear();
    set.rec.CURRENTX = 1;
    ASSERT_EQ(set.tryFetch(SET::BY_CURRENT), Status::Ok);
  }
  void TearDown() override {
    KillDictionary();
    closeThreadDatabases();
  }

  static bool exists(const std::string& name) { return fs::exists(fs::path(Helper::folder()) / name); }
  static void say(const std::string& name) { std::ofstream(fs::path(Helper::folder()) / name) << name; }
  static void waitFor(const std::string& name) {
    while (!exists(name)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  // A document of `action` whose form is open: primed, its lines added, not
  // yet saved.
  static Long openForm(Byte action, const std::vector<PlannedLine>& lines) {
    auto& shet = Shet();
    shet.clear();
    shet.rec.ACTIONX = action;
    shet.rec.DATEX = shet.rec.DATE_N = Date::fromYmd(2007, 11, 5);
    shet.rec.YEAR = 2007;
    EXPECT_EQ(shet.primeRecord(/*keepBuffer=*/true), Status::Ok);
    const Long doc = shet.rec.NUMBER;
    for (const PlannedLine& l : lines) addLine(doc, l.goods, l.quantity, "Товар", l.price);
    return doc;
  }
  // The posting of the document in the Shet buffer, pressed again while
  // the other copy's write keeps it out, as the user would: that outcome
  // changes nothing.
  static PostingOutcome post(const PostingOptions& options) {
    PostingOutcome outcome = PostingOutcome::NoAccess;
    for (int tries = 0; tries < 5 && outcome == PostingOutcome::NoAccess; ++tries)
      outcome = MoveDocument(options, nullptr);
    return outcome;
  }
  static void saveForm(Long doc) {
    auto& shet = Shet();
    ASSERT_TRUE(shet.primed());
    ASSERT_EQ(shet.rec.NUMBER, doc);
    ASSERT_EQ(shet.tryInsert(), Status::Ok);
  }
};

TEST_F(TwoCopies, PostingsErasesAndCashOrdersAtOnceLoseNothingAndNumberNothingTwice) {
  Helper first = copy("rounds", "1");
  Helper second = copy("rounds", "2");
  std::ofstream(folder_ / "go") << "go";
  ASSERT_EQ(first.wait(), 0) << "see the copy's output above";
  ASSERT_EQ(second.wait(), 0) << "see the copy's output above";

  std::map<Long, std::pair<int, int>> made;  // number: copy, round
  std::map<Long, Decimal> stock;
  for (Long g = 1; g <= kGoods; ++g) stock[g] = kStock;
  size_t orders = 0, kept = 0;
  for (int c : {1, 2}) {
    const std::map<int, Long> documents = reported(folder_ / ("report-" + std::to_string(c)));
    ASSERT_EQ(documents.size(), size_t(kRounds)) << "copy " << c;
    for (const auto& [round, number] : documents) {
      EXPECT_TRUE(made.emplace(number, std::pair(c, round)).second) << "number " << number << " given twice";
      const Round r = roundOf(c, round);
      SCOPED_TRACE("copy " + std::to_string(c) + ", round " + std::to_string(round));
      orders += 1 + (r.fate == Fate::Posted && r.payment == 2 ? 1 : 0);
      if (r.fate == Fate::Erased) {
        Shet().clear();
        Shet().rec.NUMBER = number;
        EXPECT_EQ(Shet().tryFetch(SHE::BY_NUMBER), Status::NotFound);
        EXPECT_TRUE(linesOf(number).empty());
        continue;
      }
      ++kept;
      const ShetRecord d = document(number);
      EXPECT_EQ(d.SPISANO, r.fate == Fate::Posted ? 1 : 0);
      EXPECT_EQ(linesOf(number).size(), r.lines.size());
      // Paid to the kopeck by its cash order while that stays.
      const bool paid = r.fate == Fate::Posted && r.payment == 2;
      EXPECT_EQ(d.SOPLATA.value(), paid ? d.S1.value() : Decimal(0));
      if (r.fate == Fate::Posted)
        for (const PlannedLine& l : r.lines) stock[l.goods] += r.action == 1 ? -l.quantity : l.quantity;
    }
  }
  for (const auto& [g, expected] : stock) EXPECT_EQ(goods(g).KOLVO.value(), expected) << "goods " << g;

  // Numbers of the documents and orders that stay: none twice, whichever
  // copy gave it.
  const std::vector<ShetRecord> documents = all(Shet());
  EXPECT_EQ(documents.size(), kept);
  std::set<std::tuple<Long, Byte, Long>> documentNumbers;
  for (const ShetRecord& d : documents) documentNumbers.emplace(d.YEAR, d.ACTIONX, d.NOMER);
  EXPECT_EQ(documentNumbers.size(), documents.size());
  const std::vector<KassRecord> cash = all(Kass());
  EXPECT_EQ(cash.size(), orders);
  std::set<Long> orderRecords;
  std::set<std::tuple<Long, Byte, Long>> orderNumbers;
  for (const KassRecord& k : cash) {
    orderRecords.insert(k.NUMBER);
    orderNumbers.emplace(k.YEAR, k.ACTIONX, k.NOMER);
  }
  EXPECT_EQ(orderRecords.size(), cash.size());
  EXPECT_EQ(orderNumbers.size(), cash.size());
}

TEST_F(TwoCopies, ACopyKilledMidPostingWithAFormOpenLeavesTheOtherCopysWorkWhole) {
  const Long waiting = addDocument(1);
  for (Long g = 1; g <= kGoods; ++g) addLine(waiting, g, 5, "Товар");
  Helper form = copy("form");
  ASSERT_TRUE(form.waitFor(folder_ / "form-open"));
  Helper killed = copy("form-and-posting", std::to_string(waiting));
  ASSERT_TRUE(killed.waitFor(folder_ / "posting"));
  ASSERT_TRUE(killed.kill());

  // Nothing of the killed copy's posting.
  EXPECT_EQ(document(waiting).SPISANO, 0);
  for (Long g = 1; g <= kGoods; ++g) EXPECT_EQ(goods(g).KOLVO.value(), kStock);
  ASSERT_EQ(all(Shet()).size(), 3u) << "the waiting document and the two open forms'";

  // The killed copy's next start takes its open form away, lines and all,
  // and leaves the form still open in the other copy.
  EXPECT_EQ(copy("start").wait(), 0);
  std::vector<ShetRecord> documents = all(Shet());
  ASSERT_EQ(documents.size(), 2u);
  const Long open = documents[0].NUMBER == waiting ? documents[1].NUMBER : documents[0].NUMBER;
  EXPECT_EQ(linesOf(open).size(), 1u);
  EXPECT_EQ(all(Spisok()).size(), size_t(kGoods) + 1);

  // The other copy saves its form and posts it; the waiting document posts
  // as well.
  std::ofstream(folder_ / "save") << "save";
  EXPECT_EQ(form.wait(), 0);
  EXPECT_EQ(document(open).SPISANO, 1);
  EXPECT_EQ(goods(1).KOLVO.value(), kStock - Decimal::fromUnits(2500, 3));
  load(waiting);
  ASSERT_EQ(MoveDocument({}, nullptr), PostingOutcome::Done);
  EXPECT_EQ(goods(1).KOLVO.value(), kStock - Decimal::fromUnits(7500, 3));
  EXPECT_EQ(goods(2).KOLVO.value(), kStock - 5);
}

TEST_F(TwoCopiesHelper, DISABLED_Run) {
  const std::string mode = Helper::mode();
  if (mode == "rounds") {
    const int c = std::stoi(Helper::argument());
    std::ofstream report(fs::path(Helper::folder()) / ("report-" + std::to_string(c)));
    waitFor("go");
    for (int i = 0; i < kRounds; ++i) {
      SCOPED_TRACE("round " + std::to_string(i));
      const Round r = roundOf(c, i);
      const Long doc = openForm(r.action, r.lines);
      saveForm(doc);
      load(doc);
      ASSERT_EQ(post({.payment = r.payment}), PostingOutcome::Done);
      if (r.fate != Fate::Posted) {
        ASSERT_EQ(post({.tidy = true}), PostingOutcome::Done);
      }
      if (r.fate == Fate::Erased) {
        auto& shet = Shet();
        shet.clear();
        shet.rec.NUMBER = doc;
        ASSERT_EQ(shet.tryFetch(SHE::BY_NUMBER), Status::Ok);
        ASSERT_EQ(shet.deleteWithRelations(false), TableRelationsBase::Outcome::Done);
      }
      auto& kass = Kass();
      kass.clear();
      kass.rec.YEAR = 2007;
      kass.rec.ACTIONX = Byte(1 + i % 2);
      ASSERT_EQ(kass.primeRecord(/*keepBuffer=*/true), Status::Ok);
      kass.rec.SUMMA = Decimal::fromUnits(100 + i, 2);
      ASSERT_EQ(kass.insert(), Status::Ok);
      report << i << ' ' << doc << std::endl;
    }
  } else if (mode == "form") {
    const Long doc = openForm(1, {{1, Decimal::fromUnits(2500, 3), 100}});
    say("form-open");
    waitFor("save");
    saveForm(doc);
    load(doc);
    ASSERT_EQ(MoveDocument({}, nullptr), PostingOutcome::Done);
  } else if (mode == "form-and-posting") {
    openForm(1, {{2, 7, 100}});
    postUntilKilled(std::stoi(Helper::argument()), 2, fs::path(Helper::folder()) / "posting");
  } else if (mode == "start") {
    ASSERT_EQ(Shet().useFile(), Status::Ok);
  }
}

}  // namespace

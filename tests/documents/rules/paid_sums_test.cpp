// The paid sum of a stock document follows the posting of its cash orders
// and bank statements, in every direction, exactly to the kopeck.
#include <sqlite3.h>

#include <functional>
#include <optional>
#include <random>

#include "documents/rules/paid_sums.h"
#include "documents/rules/stock_posting.h"
#include "platform/store/database.h"
#include "platform/store/read_fault.h"
#include "platform/store/transaction.h"
#include "tests/documents/rules/posting_fixture.h"
#include "tests/support/raw_store.h"

namespace {

class PaidSums : public PostingTest {
 protected:
  static Long addOrder(Long document, Byte action, Decimal amount, Byte posted = 0) {
    KassRecord k;
    k.SHET = document;
    k.ACTIONX = action;
    k.SUMMA = amount;
    k.SPISANO = posted;
    k.DATEX = kToday;
    k.YEAR = 2007;
    return add(Kass(), k);
  }
  static Long addStatement(Long document, Byte action, Decimal amount, Byte posted = 0) {
    BankRecord b;
    b.SHET = document;
    b.ACTIONX = action;
    b.S1 = amount;
    b.PROVODKA = posted;
    b.DATEX = kToday;
    return add(Bank(), b);
  }
  template <class R>
  static void read(Table<R>& table, Long number) {
    table.clear();
    setFieldDecimal(&table.rec, table.desc().fields[0], number);
    ASSERT_EQ(table.tryFetch(0), Status::Ok);
  }
  // Posts or unposts a payment in a transaction of its own, as a list does.
  static Byte flip(bool cash, Long number) {
    Byte toggle = 0, error = 0;
    Transaction tx({&Shet().file(), cash ? &Kass().file() : &Bank().file()}, std::chrono::seconds(1));
    EXPECT_TRUE(tx.started());
    if (cash) {
      read(Kass(), number);
      OplataKass(toggle, error);
    } else {
      read(Bank(), number);
      OplataBank(toggle, error);
    }
    if (error == 0) {
      EXPECT_EQ(tx.commit(), Status::Ok);
      EXPECT_EQ(toggle, 1);
    } else {
      EXPECT_EQ(toggle, 0);
    }
    return error;
  }
  static Decimal paid(Long document) { return PostingTest::document(document).SOPLATA; }
};

TEST_F(PaidSums, EachDirectionPairPostsAndUnposts) {
  struct Case {
    Byte payment, document;
    Decimal afterPosting;  // from 50.00, with 100.25
  };
  const Case cases[] = {
      {2, 1, Decimal::fromUnits(15025, 2)},  // money in for an issue
      {1, 2, Decimal::fromUnits(15025, 2)},  // money out for a receipt
      {1, 1, Decimal::fromUnits(-5025, 2)},  // refund of an issue
      {2, 2, Decimal::fromUnits(-5025, 2)},  // refund of a receipt
  };
  for (const Case& c : cases) {
    for (bool cash : {true, false}) {
      SCOPED_TRACE(std::to_string(c.payment) + "/" + std::to_string(c.document) + (cash ? " cash" : " bank"));
      ShetRecord d;
      d.SOPLATA = 50;
      const Long doc = addDocument(c.document, d);
      const Decimal amount = Decimal::fromUnits(10025, 2);
      const Long p = cash ? addOrder(doc, c.payment, amount) : addStatement(doc, c.payment, amount);
      EXPECT_EQ(flip(cash, p), 0);
      EXPECT_EQ(paid(doc), c.afterPosting);
      EXPECT_EQ(Shet().rec.NUMBER, doc);  // the document stays in the buffer
      if (cash) {
        read(Kass(), p);
        EXPECT_EQ(Kass().rec.SPISANO, 1);
      } else {
        read(Bank(), p);
        EXPECT_EQ(Bank().rec.PROVODKA, 1);
      }
      EXPECT_EQ(flip(cash, p), 0);
      EXPECT_EQ(paid(doc), Decimal(50));
    }
  }
}

TEST_F(PaidSums, MissingOrNoDocumentOnlyPostsThePayment) {
  const Long doc = addDocument(1);
  for (Long link : {Long(0), Long(999)}) {
    const Long p = addOrder(link, 2, 30);
    EXPECT_EQ(flip(true, p), 0);
    EXPECT_EQ(Shet().rec.NUMBER, 0);  // cleared
    read(Kass(), p);
    EXPECT_EQ(Kass().rec.SPISANO, 1);
  }
  EXPECT_EQ(paid(doc), Decimal(0));
}

TEST_F(PaidSums, FailedWriteOfTheDocumentRollsBothBack) {
  const Long doc = addDocument(1);
  const Long p = addStatement(doc, 2, 100);
  refuseUpdates(Shet());
  EXPECT_EQ(flip(false, p), 1);
  read(Bank(), p);
  EXPECT_EQ(Bank().rec.PROVODKA, 0);
  EXPECT_EQ(paid(doc), Decimal(0));
}

TEST_F(PaidSums, FailedWriteOfThePaymentTouchesNoDocument) {
  const Long doc = addDocument(1);
  const Long p = addOrder(doc, 2, 100);
  refuseUpdates(Kass());
  Byte toggle = 0, error = 0;
  read(Kass(), p);
  OplataKass(toggle, error);
  EXPECT_EQ(error, 1);
  EXPECT_EQ(toggle, 0);
  EXPECT_EQ(Kass().rec.SPISANO, 0);  // the buffer as stored
  EXPECT_EQ(paid(doc), Decimal(0));
}

TEST_F(PaidSums, PaidSumBeyondItsFieldIsRefused) {
  ShetRecord d;
  d.SOPLATA = Decimal::fromUnits(Decimal::Units(9999999999999LL), 2);  // 99 999 999 999.99
  const Long doc = addDocument(1, d);
  const Long p = addOrder(doc, 2, 1);
  EXPECT_EQ(flip(true, p), 1);
  EXPECT_EQ(paid(doc), Decimal(d.SOPLATA));
  read(Kass(), p);
  EXPECT_EQ(Kass().rec.SPISANO, 0);
}

// A document that could not be read is not one missing: the payment is
// neither posted, unposted nor detached without its paid sum, the failed
// read is told naming the documents, and nothing is written.
TEST_F(PaidSums, ADocumentThatCannotBeReadStopsThePosting) {
  struct Case {
    const char* name;
    bool cash;
    Byte posted;
    bool detach;
  };
  const Case cases[] = {
      {"cash order posted", true, 0, false},   {"cash order unposted", true, 1, false},
      {"statement posted", false, 0, false},   {"statement unposted", false, 1, false},
      {"posted cash order detached", true, 1, true}, {"posted statement detached", false, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShetRecord d;
    d.SOPLATA = 40;
    const Long doc = addDocument(1, d);
    const Long p = c.cash ? addOrder(doc, 2, 25, c.posted) : addStatement(doc, 2, 25, c.posted);
    const size_t told = messages().size();
    failLookupForTests(&ShetTable, 0, SQLITE_IOERR);
    Byte error = 0;
    if (c.detach) {
      Transaction tx({&Shet().file(), c.cash ? &Kass().file() : &Bank().file()}, std::chrono::seconds(1));
      ASSERT_TRUE(tx.started());
      if (c.cash) {
        read(Kass(), p);
        DetachKass(error);
      } else {
        read(Bank(), p);
        DetachBank(error);
      }
      if (error == 0) {
        EXPECT_EQ(tx.commit(), Status::Ok);
      }
    } else {
      error = flip(c.cash, p);
    }
    failLookupForTests(nullptr, 0, 0);
    EXPECT_EQ(error, 1);
    EXPECT_EQ(paid(doc), Decimal(40));
    if (c.cash) {
      read(Kass(), p);
      EXPECT_EQ(Kass().rec.SPISANO, c.posted);
      EXPECT_EQ(Kass().rec.SHET, doc);
    } else {
      read(Bank(), p);
      EXPECT_EQ(Bank().rec.PROVODKA, c.posted);
      EXPECT_EQ(Bank().rec.SHET, doc);
    }
    const std::vector<std::string> titles = messages(), shown = texts();
    ASSERT_GT(titles.size(), told);
    EXPECT_EQ(titles[told], "Ошибка чтения записи");
    EXPECT_NE(shown[told].find(ShetTable.title), std::string::npos) << shown[told];
  }
}

// A posting in a transaction of its own, as a list posts its highlighted
// payment: whatever stops it leaves the data and the payment's buffer as
// they were, a refused paid sum names its document in the Shet buffer.
TEST_F(PaidSums, APostingOfItsOwnIsWholeOrNothing) {
  struct Case {
    const char* what;
    const char* paid;                 // the document's paid sum before
    std::function<void()> meanwhile;  // what stands in the way, and its end
    std::function<void()> over;
    PaymentPosting outcome;
    const char* after;  // the paid sum after
  };
  std::optional<RawStore> other;
  const Case cases[] = {
      {"posted", "10.00", [] {}, [] {}, PaymentPosting::Done, "35.00"},
      {"another copy writing", "10.00",
       [&] {
         other.emplace(folder_ / kDatabaseFileName);
         ASSERT_TRUE(other->holdWriteLock());
       },
       [&] { other.reset(); }, PaymentPosting::NoAccess, "10.00"},
      {"beyond the field", "99999999990.00", [] {}, [] {}, PaymentPosting::Outgrows, "99999999990.00"},
      {"the document's write refused", "10.00", [] { refuseUpdates(Shet()); }, [] { allowUpdates(Shet()); },
       PaymentPosting::Refused, "10.00"},
  };
  for (const Case& c : cases) {
    for (bool cash : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (cash ? " cash" : " bank"));
      ShetRecord d;
      d.SOPLATA = *Decimal::parse(c.paid);
      const Long doc = addDocument(1, d);
      const Decimal amount = Decimal::fromUnits(2500, 2);
      const Long p = cash ? addOrder(doc, 2, amount) : addStatement(doc, 2, amount);
      cash ? read(Kass(), p) : read(Bank(), p);
      Shet().clear();
      c.meanwhile();
      Byte toggle = 0;
      const PaymentPosting outcome = cash ? PostOrUnpostKass(toggle, std::chrono::milliseconds(50))
                                          : PostOrUnpostBank(toggle, std::chrono::milliseconds(50));
      c.over();
      EXPECT_EQ(outcome, c.outcome);
      const Byte buffered = cash ? Kass().rec.SPISANO : Bank().rec.PROVODKA;
      EXPECT_EQ(buffered, c.outcome == PaymentPosting::Done ? 1 : 0);
      EXPECT_EQ(toggle, buffered);
      if (c.outcome == PaymentPosting::Outgrows) {
        EXPECT_EQ(Shet().rec.NUMBER, doc);
      }
      cash ? read(Kass(), p) : read(Bank(), p);
      EXPECT_EQ(cash ? Kass().rec.SPISANO : Bank().rec.PROVODKA, buffered);
      EXPECT_EQ(paid(doc), *Decimal::parse(c.after));
    }
  }
}

// Whatever is posted, unposted or detached in whatever order, the paid sum
// is the signed sum of the posted payments linked to the document.
TEST_F(PaidSums, RandomSequencesKeepThePaidSumEqualToItsPayments) {
  std::mt19937 random(20071105);
  const Long docs[] = {addDocument(1), addDocument(2)};
  for (Long doc : docs) addLine(doc, 0, 2, "Работа", Decimal::fromUnits(12345, 2));
  struct Payment {
    bool cash;
    Long number;
  };
  std::vector<Payment> payments;
  for (int i = 0; i < 12; ++i) {
    const Long doc = docs[i % 2];
    const Byte action = Byte(1 + random() % 2);
    const Decimal amount = Decimal::fromUnits(Decimal::Units(1 + random() % 100000), 2);
    payments.push_back(i % 3 ? Payment{true, addOrder(doc, action, amount)}
                             : Payment{false, addStatement(doc, action, amount)});
  }
  for (int step = 0; step < 200; ++step) {
    const Payment& p = payments[random() % payments.size()];
    const int what = int(random() % 8);
    // Undoing a stock posting may have deleted it.
    auto gone = [](auto& table, Long number) {
      table.clear();
      setFieldDecimal(&table.rec, table.desc().fields[0], number);
      return table.tryFetch(0) != Status::Ok;
    };
    if (what != 1 && (p.cash ? gone(Kass(), p.number) : gone(Bank(), p.number))) continue;
    if (what == 0) {
      Transaction tx({&Shet().file(), &Kass().file(), &Bank().file()}, std::chrono::seconds(1));
      Byte error = 0;
      if (p.cash) {
        read(Kass(), p.number);
        DetachKass(error);
      } else {
        read(Bank(), p.number);
        DetachBank(error);
      }
      EXPECT_EQ(error, 0);
      EXPECT_EQ(tx.commit(), Status::Ok);
    } else if (what == 1) {
      // The stock posting of a document: its payment made and posted, or
      // on undoing every payment of it unposted and deleted.
      load(docs[random() % 2]);
      const PostingOptions options{.payment = Byte(2 + random() % 2), .tidy = random() % 2 == 0};
      EXPECT_EQ(MoveDocument(options, nullptr), PostingOutcome::Done);
    } else {
      EXPECT_EQ(flip(p.cash, p.number), 0);
    }
  }
  for (Long doc : docs) {
    const Byte action = document(doc).ACTIONX;
    Decimal expected = 0;
    for (const KassRecord& k : all(Kass()))
      if (k.SHET == doc && k.SPISANO) expected += PaymentEffect(k.ACTIONX, action, k.SUMMA);
    for (const BankRecord& b : all(Bank()))
      if (b.SHET == doc && b.PROVODKA) expected += PaymentEffect(b.ACTIONX, action, b.S1);
    EXPECT_EQ(paid(doc), expected);
  }
}

}  // namespace

/*
 * Deletes records through relation objects and checks what happens to the records that name them.
 * The fixture binds each table access to a record buffer, gives each access a relation object, and
 * declares the links between them in SetUp. A test adds records, puts a key value in a buffer,
 * fetches so that the record is held, then calls deleteRecord and reads the tables back. The
 * helpers share those buffers, so a record must be fetched again after other records of its table
 * were added.
 */
#include "platform/store/table_relations.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/platform/store/store_fixture.h"
#include "tests/platform/store/test_tables.h"

namespace {

// A relation object whose relations the test declares.
class Relations : public TableRelationsBase {
 public:
  using TableRelationsBase::TableRelationsBase;
  std::function<void(Relations&)> declare;

 protected:
  void addRelations() override {
    // Calling an empty std::function throws, so the check lets lineRel, payRel and entryRel, which
    // get no declaration, stand as tables without children.
    if (declare) declare(*this);
  }
};

// Parties referred to by documents (as counterparty through Party, as own
// enterprise through Party2); documents with lines (deleted with them),
// payments (kept, their link cleared) and set entries (which refuse).
class TableRelationsTest : public StoreTest {
 protected:
  // The buffers come before the accesses that take their addresses, and those before the relations
  // built on them; destruction runs the other way, so nothing outlives what it refers to.
  PartyRecord party, party2;
  DocRecord doc;
  LineRecord line;
  PayRecord pay;
  EntryRecord entry;
  TableAccessBase parties{PartyTable, &party}, parties2{Party2Table, &party2};
  TableAccessBase docs{DocTable, &doc}, lines{LineTable, &line}, pays{PayTable, &pay},
      entries{EntryTable, &entry};
  Relations partyRel{parties}, party2Rel{parties2}, docRel{docs}, lineRel{lines}, payRel{pays},
      entryRel{entries};

  void SetUp() override {
    StoreTest::SetUp();
    answerQuestions(ErrorReporter::Yes);  // confirmations
    partyRel.declare = [this](Relations& r) {
      // Each pair links a parent field to the child field holding its value, and the key is the
      // child's, led by that field: party 5 is matched with documents whose PARTY is 5.
      r.addChild(docRel, DOC::BY_PARTY, {{PAR::NOMER, DOC::PARTY}}, DeleteRule::Restrict);
    };
    party2Rel.declare = [this](Relations& r) {
      r.addChild(docRel, DOC::BY_OWN, {{PAR::NOMER, DOC::OWN}}, DeleteRule::Restrict);
    };
    docRel.declare = [this](Relations& r) {
      r.addChild(lineRel, LIN::BY_DOC, {{DOC::NUMBER, LIN::DOC}}, DeleteRule::Cascade);
      r.addChild(payRel, PAY::BY_DOC, {{DOC::NUMBER, PAY::DOC}}, DeleteRule::Clear);
      // Declared last, so the refusing child is reached after the lines are deleted and the
      // payments cleared; the rollback test depends on this order.
      r.addChild(entryRel, ENT::BY_SET, {{DOC::NUMBER, ENT::SET}}, DeleteRule::Restrict);
      r.addParent(partyRel);
    };
  }

  void addParty(Long nomer) {
    party = PartyRecord{};
    party.NOMER = nomer;
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(parties.insert(), Status::Ok);
  }
  void addDoc(Long number, Long partyNomer = 0, Long own = 0) {
    doc = DocRecord{};
    doc.NUMBER = number;
    doc.PARTY = partyNomer;
    doc.OWN = own;
    ASSERT_EQ(docs.insert(), Status::Ok);
    for (Long i = 1; i <= 2; ++i) {
      line = LineRecord{};
      line.DOC = number;
      line.NPP = i;
      ASSERT_EQ(lines.insert(), Status::Ok);
    }
    pay = PayRecord{};
    pay.NUMBER = number * 10;
    pay.DOC = number;
    ASSERT_EQ(pays.insert(), Status::Ok);
  }
  Status holdDoc(Long number) {
    doc.NUMBER = number;
    return docs.fetch(DOC::BY_NUMBER);
  }
  // Counts by walking BY_DOC with its first part fixed, so for document 1 both (1, 1) and (1, 2)
  // count. The walk overwrites the line buffer and moves its position, so a line held before the
  // call is lost.
  int64_t linesOf(Long number) {
    int64_t n = 0;
    TableFile& f = lines.file();
    line.DOC = number;
    f.setOrder(LIN::BY_DOC);
    f.setRange(1);
    while (f.next() == Status::Ok) ++n;
    return n;
  }
  // A function returning a value cannot use ASSERT, so a missing payment fails the test but
  // whatever pay.DOC holds is still returned.
  Long payDoc(Long number) {
    pay.NUMBER = number;
    EXPECT_EQ(pays.fetch(PAY::BY_NUMBER), Status::Ok);
    return pay.DOC;
  }
};

TEST_F(TableRelationsTest, DeleteCascadesToLinesAndClearsPayments) {
  addDoc(1);
  addDoc(2);
  ASSERT_EQ(holdDoc(1), Status::Ok);
  EXPECT_EQ(docRel.deleteRecord(), TableRelationsBase::Outcome::Done);
  EXPECT_EQ(messages(), std::vector<std::string>{"Подтвердите Удаление"});

  EXPECT_EQ(holdDoc(1), Status::NotFound);
  EXPECT_EQ(linesOf(1), 0);
  EXPECT_EQ(payDoc(10), 0);  // kept, no longer naming the document
  EXPECT_EQ(linesOf(2), 2);  // another document's children untouched
  EXPECT_EQ(payDoc(20), 2);
}

TEST_F(TableRelationsTest, RefusalNamesTheChildAndLeavesEverythingAsItWas) {
  addParty(5);
  addDoc(1, 5);
  party.NOMER = 5;
  ASSERT_EQ(parties.fetch(PAR::BY_NUMBER), Status::Ok);
  // Passing false skips the confirmation, which is why the refusal is the only message expected
  // below.
  EXPECT_EQ(partyRel.deleteRecord(false), TableRelationsBase::Outcome::Failed);
  EXPECT_EQ(messages(), std::vector<std::string>{"Ошибка удаления связанной записи"});
  EXPECT_EQ(ThreadErrorState().file, "Doc");
  EXPECT_EQ(parties.tryFetch(PAR::BY_NUMBER), Status::Ok);
}

TEST_F(TableRelationsTest, LaterRefusalRollsBackAnEarlierCascadeAndClear) {
  addDoc(1);
  entry.SET = 1;  // names the document: refuses its delete
  entry.PRIORITET = 1;
  ASSERT_EQ(entries.insert(), Status::Ok);

  ASSERT_EQ(holdDoc(1), Status::Ok);
  EXPECT_EQ(docRel.deleteRecord(false), TableRelationsBase::Outcome::Failed);
  EXPECT_EQ(ThreadErrorState().file, "Entry");
  EXPECT_EQ(holdDoc(1), Status::Ok);
  EXPECT_EQ(linesOf(1), 2);  // the cascade, done first, is undone
  EXPECT_EQ(payDoc(10), 1);  // and so is the clear
}

TEST_F(TableRelationsTest, CascadeAppliesTheChildsOwnRulesDepthFirst) {
  // For this test deleting a party deletes its documents, each with its
  // lines and payments handled by the document's rules.
  partyRel.declare = [this](Relations& r) {
    r.addChild(docRel, DOC::BY_PARTY, {{PAR::NOMER, DOC::PARTY}}, DeleteRule::Cascade);
  };
  addParty(5);
  addDoc(1, 5);
  addDoc(2, 5);
  // Document 3 names party 6, so deleting party 5 must pass it by; one document, two lines and
  // payment 30 remain.
  addDoc(3, 6);
  party.NOMER = 5;
  ASSERT_EQ(parties.fetch(PAR::BY_NUMBER), Status::Ok);
  EXPECT_EQ(partyRel.deleteRecord(false), TableRelationsBase::Outcome::Done);
  EXPECT_EQ(docs.file().records(), 1);
  EXPECT_EQ(linesOf(1) + linesOf(2), 0);
  EXPECT_EQ(linesOf(3), 2);
  EXPECT_EQ(payDoc(10), 0);
  EXPECT_EQ(payDoc(20), 0);
  EXPECT_EQ(payDoc(30), 3);

  // A refusal deep down undoes it all.
  addParty(6);
  // Only document 3 has an entry. Document 4 has none, yet it must keep its lines and payment
  // because both belong to the single delete of party 6.
  entry.SET = 3;
  entry.PRIORITET = 1;
  ASSERT_EQ(entries.insert(), Status::Ok);
  addDoc(4, 6);
  party.NOMER = 6;
  ASSERT_EQ(parties.fetch(PAR::BY_NUMBER), Status::Ok);
  EXPECT_EQ(partyRel.deleteRecord(false), TableRelationsBase::Outcome::Failed);
  EXPECT_EQ(docs.file().records(), 2);  // documents 3 and 4, whose party refused
  EXPECT_EQ(linesOf(4), 2);
  EXPECT_EQ(payDoc(40), 4);
}

TEST_F(TableRelationsTest, DeleteLeavesTheProceduresBuffersAndPositionsAlone) {
  addDoc(1);
  addDoc(2);
  line.DOC = 2;
  line.NPP = 2;
  ASSERT_EQ(lines.fetch(LIN::BY_DOC), Status::Ok);
  ASSERT_EQ(holdDoc(1), Status::Ok);
  ASSERT_EQ(docRel.deleteRecord(false), TableRelationsBase::Outcome::Done);
  EXPECT_EQ(line.DOC, 2);
  EXPECT_EQ(line.NPP, 2);
  line.NAME = "Своя строка";
  EXPECT_EQ(lines.update(), Status::Ok);  // still holds its record
}

TEST_F(TableRelationsTest, NoToTheConfirmationDeletesNothing) {
  addDoc(1);
  // Overrides the Yes from SetUp; a declined question gives Cancelled, distinct from the Failed of
  // a refusal.
  answerQuestions(ErrorReporter::No);
  ASSERT_EQ(holdDoc(1), Status::Ok);
  EXPECT_EQ(docRel.deleteRecord(), TableRelationsBase::Outcome::Cancelled);
  EXPECT_EQ(holdDoc(1), Status::Ok);
  EXPECT_EQ(linesOf(1), 2);
}

TEST_F(TableRelationsTest, TransactionThatCannotBeginIsToldAndOfferedAgain) {
  addDoc(1);
  ASSERT_EQ(entries.useFile(), Status::Ok);  // every table exists before the lock is taken
  ASSERT_EQ(holdDoc(1), Status::Ok);
  docRel.logoutTimeout = std::chrono::milliseconds(300);
  Helper helper = startStoreHelper("hold-write-lock", folder_);
  ASSERT_TRUE(helper.waitFor(folder_ / "locked"));
  // No turns down the offer to try again, so the delete ends as Failed while the helper still has
  // the lock.
  answerQuestions(ErrorReporter::No);
  EXPECT_EQ(docRel.deleteRecord(false), TableRelationsBase::Outcome::Failed);
  EXPECT_EQ(messages(), (std::vector<std::string>{"Транзакция отменена", "Ошибка удаления записи"}));
  helper.kill();

  answerQuestions(ErrorReporter::Yes);
  // The document is still held after the failed attempt, so no new fetch is needed.
  EXPECT_EQ(docRel.deleteRecord(false), TableRelationsBase::Outcome::Done);
}

TEST_F(TableRelationsTest, ForcedOpenOpensEveryRelatedTable) {
  docRel.setForceOpen(true);
  ASSERT_EQ(docRel.open(), Status::Ok);
  // The children are reached through addChild and parties through addParent. Party2 stays closed
  // because only party2Rel declares that link, though it shares its data file with Party.
  for (TableAccessBase* t : {&docs, &lines, &pays, &entries, &parties})
    EXPECT_TRUE(t->isOpen()) << t->desc().label;
  EXPECT_FALSE(parties2.isOpen());
  docRel.close();
  EXPECT_FALSE(lines.isOpen());
}

}  // namespace

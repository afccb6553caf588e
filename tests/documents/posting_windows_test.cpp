// Posting from the document list through its windows: the checks before,
// "Проводка по складу" in both layouts, the shortage list, and what the
// user is told when the posting cannot happen.
#include <future>
#include <thread>

#include "core/work_date.h"
#include "core/later_procedures.h"
#include "documents/rules/quantity_text.h"
#include "documents/stock_posting_windows.h"
#include "platform/store/transaction.h"
#include "platform/ui/messages.h"
#include "platform/store/table_sql.h"
#include "tests/documents/windows_fixture.h"
#include "tests/support/no_access.h"
#include "tests/support/shared_value.h"
#include "tests/support/refusal.h"

namespace {

// Drives the posting windows from the test thread while CheckMove runs on another. A test makes
// goods and an issue, starts check(), answers the windows through `driver`, waits for ended(), and
// only then reads the stock and the document back. That order matters: reload_ and the stored
// records have their final values only once the thread of CheckMove has finished.
class PostingWindows : public ExchangeWindows {
 protected:
  // The base goes first, since settings() needs the tables it prepares. The fixed work date keeps
  // the results independent of the day the tests run.
  void SetUp() override {
    ExchangeWindows::SetUp();
    SetWorkDate(Date::fromYmd(2007, 12, 23));
    settings(0);
  }
  // The hooks in Later() may hold lambdas that refer to locals of the finished test body, so they
  // are dropped before anything else is taken down.
  void TearDown() override {
    Later() = {};
    ExchangeWindows::TearDown();
  }

  // Makes the current settings record hold these two values, adding the record if there is none.
  // The `::` is needed because the fixture's own SetUp method hides the table accessor of that
  // name.
  static void settings(Byte reqost, Byte setKolvo = 1) {
    auto& set = ::SetUp();
    set.clear();
    set.rec.CURRENTX = 1;
    const bool existing = set.tryFetch(SET::BY_CURRENT) == Status::Ok;
    // The fetch used the record buffer as its key, so the buffer is cleared and filled again
    // before a new record is added from it.
    if (!existing) {
      set.clear();
      set.rec.CURRENTX = 1;
      ASSERT_EQ(set.addNumbered(), Status::Ok);
    }
    set.rec.REQOST = reqost;
    set.rec.SETKOLVO = setKolvo;
    ASSERT_EQ(set.tryUpdate(), Status::Ok);
  }

  // Adds a goods item and returns the number it was given, which the lines of issue() and
  // stockOf() refer to it by.
  static Long goods(const std::string& name, Decimal stock, Decimal reserve = 0) {
    auto& t = Tovar();
    t.clear();
    t.rec.NAME = name;
    t.rec.KOLVO = stock;
    t.rec.REZERV = reserve;
    EXPECT_EQ(t.addNumbered(), Status::Ok);
    return t.rec.NUMBER;
  }
  // Reads the stock from the file again, because the posting ran on another thread and this
  // thread's buffer may hold older values.
  static Decimal stockOf(Long number) {
    auto& t = Tovar();
    t.clear();
    t.rec.NUMBER = number;
    EXPECT_EQ(t.tryFetch(TOV::BY_NUMBER), Status::Ok);
    return t.rec.KOLVO;
  }
  static ShetRecord stored(Long number) {
    auto& s = Shet();
    s.clear();
    s.rec.NUMBER = number;
    EXPECT_EQ(s.tryFetch(SHE::BY_NUMBER), Status::Ok);
    return s.rec;
  }

  // An issue of 12 of 05.11.2007 ready for posting, with lines of 3 and 4
  // of one goods item; `change` adjusts its header first.
  Long issue(Long item, std::function<void(ShetRecord&)> change = {}) {
    auto& shet = Shet();
    shet.clear();
    // A reference into the table's buffer, not a copy: addNumbered() puts the new number into
    // d.NUMBER, and the totals added to `d` below are what tryUpdate() stores.
    ShetRecord& d = shet.rec;
    d.ACTIONX = 1;
    d.DATEX = d.DATE_N = Date::fromYmd(2007, 11, 5);
    d.YEAR = 2007;
    d.NOMER_N = 12;
    d.PAY = 1;
    d.POTREB = 2;
    // Runs before the insert, so the document is already stored with the changed header. Totals
    // set here would be lost, as SumNDS starts them afresh.
    if (change) change(d);
    EXPECT_EQ(shet.addNumbered(), Status::Ok);
    SumNDS(d, {}, 1);
    // At 100 a piece with 20 % on top the lines come to 360 and 480, so the document totals 840
    // and takes 7 from stock.
    for (int q : {3, 4}) {
      auto& spisok = Spisok();
      spisok.clear();
      spisok.rec.NUMBER = d.NUMBER;
      spisok.rec.TOVAR = item;
      spisok.rec.NAME = "Гвозди";
      spisok.rec.CALC = 2;
      spisok.rec.KOLVO = q;
      spisok.rec.PRICE = 100;
      spisok.rec.NDS = 20;
      CalcSpisok(spisok.rec, SetUpRecord{}, 1, 1);
      EXPECT_EQ(spisok.addNumbered(), Status::Ok);
      SumNDS(d, spisok.rec, 2);
    }
    // The header was added before its lines, whose NUMBER it supplies, so the totals gathered
    // since need this second write.
    EXPECT_EQ(shet.tryUpdate(), Status::Ok);
    return d.NUMBER;
  }

  // CheckMove on a thread of its own, as the list calls it; the reload
  // flag it left.
  int check(Long number) {
    // Reset for each run, so that a flag left by an earlier check cannot pass for this one's.
    reload_ = 0;
    return run(number, [this] { CheckMove(reload_); });
  }
  static inline Byte reload_ = 0;
};

TEST_F(PostingWindows, DocumentNotReadyIsRefused) {
  const Long item = goods("Гвозди", 10);
  struct Case {
    std::function<void(ShetRecord&)> change;
    const char* text;
  };
  // Each case spoils one header field of an otherwise complete issue; the lines are present, so
  // the refusal can only come from the header.
  const Case cases[] = {
      {[](ShetRecord& d) { d.DATE_N = Date(); },
       " Документ еще не сформирован !\n Отсутствует дата накладной, предприятие или контрагент"},
      {[](ShetRecord& d) { d.POTREB = 0; },
       " Документ еще не сформирован !\n Отсутствует дата накладной, предприятие или контрагент"},
      {[](ShetRecord& d) { d.PAY = 0; },
       " Документ еще не сформирован !\n Отсутствует дата накладной, предприятие или контрагент"},
  };
  for (const Case& c : cases) {
    int t = check(issue(item, c.change));
    int m = driver.waitMessage("Сообщение");
    EXPECT_EQ(driver.messageText(m), c.text);
    driver.answer(m, ui::button::Ok);
    ASSERT_TRUE(ended(t));
  }
  // Without lines.
  auto& shet = Shet();
  // Built by hand because issue() adds two lines every time. The header is complete here, so the
  // check gets past it and stops at the missing lines.
  shet.clear();
  shet.rec.ACTIONX = 1;
  shet.rec.DATE_N = Date::fromYmd(2007, 11, 5);
  shet.rec.PAY = shet.rec.POTREB = 1;
  ASSERT_EQ(shet.addNumbered(), Status::Ok);
  int t = check(shet.rec.NUMBER);
  int m = driver.waitMessage("Сообщение");
  EXPECT_EQ(driver.messageText(m), " Нет выписанных позиций для проводки по складу !");
  driver.answer(m, ui::button::Ok);
  ASSERT_TRUE(ended(t));
  EXPECT_EQ(reload_, 0);
}

TEST_F(PostingWindows, PostingAndUndoingLayouts) {
  const Long item = goods("Гвозди", 10);
  const Long doc = issue(item, [](ShetRecord& d) { d.CASSATION = 1; });
  int t = check(doc);
  int w = driver.waitWindow("Списать товары со склада ?");
  EXPECT_FALSE(driver.control(w, "?LOC:OPLATA").hidden);
  EXPECT_EQ(driver.value(w, "?LOC:OPLATA"), "2");  // cash settlement, nothing paid yet
  EXPECT_EQ(driver.control(w, "?LOC:FLAG").text,
            "Удалить не выписанные позиции, сортировать по наименованию и пронумеровать [ &4 ]");
  EXPECT_EQ(driver.text(w, "?SHE:S1"), "840.00 руб.");
  // Accepted with the offered payment choice left as it is, so the posting also pays the document:
  // stock goes from 10 to 3 and SOPLATA becomes 840.
  driver.press(w, "?OKBUTTON");
  ASSERT_TRUE(ended(t));
  EXPECT_EQ(reload_, 1);
  EXPECT_EQ(stockOf(item), Decimal(3));
  EXPECT_EQ(stored(doc).SOPLATA.value(), Decimal(840));

  // Posted, with its cash order: undoing offers to remove the payments.
  t = check(doc);
  w = driver.waitWindow("Отменить списание товаров со склада ?");
  EXPECT_TRUE(driver.control(w, "?LOC:OPLATA").hidden);
  EXPECT_FALSE(driver.control(w, "?LOC:FLAG").hidden);
  EXPECT_EQ(driver.control(w, "?LOC:FLAG").text,
            "Отменить проводку и удалить все документы на оплату накладной [ &4 ]");
  EXPECT_EQ(driver.control(w, "?GROUP1").text, "Откат");
  EXPECT_EQ(driver.text(w, "?LOC:SK"), "840.00 руб.");
  // With this box ticked the undoing takes the payments away too, hence SOPLATA back at 0 and no
  // record left in Kass.
  driver.press(w, "?LOC:FLAG");
  driver.press(w, "?OKBUTTON");
  ASSERT_TRUE(ended(t));
  EXPECT_EQ(stockOf(item), Decimal(10));
  EXPECT_EQ(stored(doc).SOPLATA.value(), Decimal(0));
  EXPECT_EQ(Kass().file().records(), 0);

  // Posted without payments: no question of them.
  t = check(doc);
  w = driver.waitWindow("Списать товары со склада ?");
  EXPECT_EQ(driver.value(w, "?LOC:OPLATA"), "2");  // cash settlement, and its payments are gone
  // Declining payment posts the goods alone. The next undoing then has no payments to offer for
  // removal, which is why its ?LOC:FLAG is hidden.
  driver.press(w, "&1 - Нет");
  driver.press(w, "?OKBUTTON");
  ASSERT_TRUE(ended(t));
  t = check(doc);
  w = driver.waitWindow("Отменить списание товаров со склада ?");
  EXPECT_TRUE(driver.control(w, "?LOC:FLAG").hidden);
  driver.press(w, "?OKBUTTON");
  ASSERT_TRUE(ended(t));
  EXPECT_EQ(stockOf(item), Decimal(10));
}

TEST_F(PostingWindows, CancelChangesNothing) {
  const Long item = goods("Гвозди", 10);
  const Long doc = issue(item);
  int t = check(doc);
  driver.press(driver.waitWindow("Списать товары со склада ?"), "?CANCELBUTTON");
  ASSERT_TRUE(ended(t));
  EXPECT_EQ(reload_, 0);
  EXPECT_EQ(stockOf(item), Decimal(10));
  EXPECT_EQ(stored(doc).SPISANO, 0);
}

TEST_F(PostingWindows, ShortageListShowsWhyNothingWasPosted) {
  // With REQOST at 1 the reserve counts against the stock: 10 less 4 reserved leaves 6 for the 7
  // asked. Under the fixture's default of 0 the same issue of 7 is posted from a stock of 10.
  settings(1);
  const Long item = goods("Гвозди", 10, 4);
  const Long doc = issue(item);
  // Set by the hook on the window's thread and polled from the test's, so a plain bool would be a
  // data race.
  SharedValue<bool> viewed;
  Later().Form_Tovar = [&] { viewed = ui::takeRequest() == ui::request::View && Tovar().rec.NUMBER == item; };
  int t = check(doc);
  driver.press(driver.waitWindow("Списать товары со склада ?"), "?OKBUTTON");
  int list = driver.waitWindow("Перерасход товаров при попытке списании со склада !");
  const auto rows = [&] {
    // Takes a fresh copy of the page at each call, so waitUntil sees rows that arrive after the
    // window has opened.
    std::vector<std::vector<std::string>> out;
    for (const ui::Row& r : driver.control(list, "?BROWSE:1").page.rows) {
      out.emplace_back();
      for (const ui::Cell& c : r.cells) out.back().push_back(c.text);
    }
    return out;
  };
  ASSERT_TRUE(driver.waitUntil([&] { return rows().size() == 1; }));
  // The last five cells are stock 10, reserve 4, free 6, wanted 7 and the difference of -1. The
  // two lines of 3 and 4 are merged into one row for the item.
  EXPECT_EQ(rows()[0], (std::vector<std::string>{"Гвозди", "", "10", "4", "6", "7", "-1"}));
  EXPECT_EQ(driver.text(list, "?SHE:NOMER_N"), "12");
  driver.press(list, "?VIEW");
  ASSERT_TRUE(driver.waitUntil([&] { return viewed.get(); }));
  EXPECT_ANY_THROW(driver.control(list, "?INSERT"));  // nothing to add, change or delete
  driver.closeBox(list);
  ASSERT_TRUE(ended(t));
  EXPECT_EQ(stockOf(item), Decimal(10));
  EXPECT_EQ(stored(doc).SPISANO, 0);
  // Unlike a cancelled question, a refused posting asks the list to reload although nothing was
  // posted.
  EXPECT_EQ(reload_, 1);
  EXPECT_EQ(filesEndingWith(folder / "cache" / "Tallix" / "Work" / "tmp", ".tmp"), 0);
}

TEST_F(PostingWindows, QuantityTexts) {
  struct Case {
    Byte setKolvo;
    Decimal value;
    const char* text;
  };
  // The setting is one more than the places shown: 1 gives whole numbers and 4 gives three places
  // with trailing zeros kept. Zero becomes a word, and 1234.5 is rounded up to 1235 with its
  // thousands set apart.
  const Case cases[] = {{1, 0, "Нет"},
                        {1, 10, "10"},
                        {1, -1, "-1"},
                        {2, Decimal::fromUnits(25, 1), "2.5"},
                        {3, Decimal::fromUnits(125, 2), "1.25"},
                        {4, Decimal::fromUnits(1500, 3), "1.500"},
                        {1, Decimal::fromUnits(12345, 1), "1 235"}};
  // Only the buffer in memory is changed; nothing is written to the settings file.
  for (const Case& c : cases) {
    ::SetUp().rec.SETKOLVO = c.setKolvo;
    EXPECT_EQ(FormatKolvo(1, c.value), c.text) << int(c.setKolvo) << " " << c.value.toString();
  }
}

TEST_F(PostingWindows, FailureAndLockAreTold) {
  const Long item = goods("Гвозди", 10);
  const Long doc = issue(item);
  ASSERT_EQ(Kass().useFile(), Status::Ok);
  ASSERT_EQ(Bank().useFile(), Status::Ok);
  // Another writer holds the file.
  std::promise<void> locked, done;
  // The thread opens its own dictionary, and the inner block ends the transaction before that
  // dictionary is closed.
  std::thread other([&] {
    InitDictionary();
    {
      Transaction tx(std::chrono::seconds(1));
      locked.set_value();
      done.get_future().wait();
    }
    KillDictionary();
  });
  // The posting must not start until the transaction is really open, or it could get through
  // before the lock.
  locked.get_future().wait();
  int t = check(doc);
  driver.press(driver.waitWindow("Списать товары со склада ?"), "?OKBUTTON");
  int m = driver.waitMessage("Сообщение");
  EXPECT_EQ(driver.messageText(m), noAccessTold());
  driver.answer(m, ui::button::Ok);
  ASSERT_TRUE(ended(t));
  // The lock is let go only after the refusal was shown and CheckMove has ended, so the posting
  // cannot succeed on a late retry.
  done.set_value();
  other.join();
  EXPECT_EQ(stored(doc).SPISANO, 0);

  // The last line cannot be written.
  ASSERT_EQ(refuseWrites(*Spisok().file().database(), "refuse", "UPDATE", tableSql(SpisokTable)->table, "NEW",
                         "KOLVO", "4000"),
            0);
  t = check(doc);
  driver.press(driver.waitWindow("Списать товары со склада ?"), "?OKBUTTON");
  int framework = driver.waitMessage();
  // A message about the failed write may or may not come first, so the first one is taken whatever
  // its title and answered if it is not the posting's own.
  if (driver.messageText(framework) != " Не удалось изменить проводку документа склада !") {
    driver.answer(framework, ui::button::Ok);  // the write's own failure first
    framework = driver.waitMessage("Сообщение");
  }
  EXPECT_EQ(driver.messageText(framework), " Не удалось изменить проводку документа склада !");
  driver.answer(framework, ui::button::Ok);
  ASSERT_TRUE(ended(t));
  // Stock still at 10 shows that whatever was written before the failing line was undone with it.
  EXPECT_EQ(stockOf(item), Decimal(10));
  EXPECT_EQ(stored(doc).SPISANO, 0);
}

}  // namespace

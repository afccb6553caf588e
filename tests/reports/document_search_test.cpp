// The document search: which documents of the five kinds each criterion
// finds, the edges of the period and of the years stock documents are filed
// under, the window's list by kind, its period rules, the documents opened
// and printed from it, and the register of what it found.
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/program_state.h"
#include "core/work_date.h"
#include "core/work_files.h"
#include "core/later_procedures.h"
#include "platform/store/view_reader.h"
#include "reports/document_search.h"
#include "reports/found_documents_register.h"
#include "tests/printing/printed_form_fixture.h"
#include "tests/reports/directory_pick.h"
#include "tests/reports/report_months.h"
#include "tests/support/file_size_limit.h"

namespace {

class DocumentSearchTest : public PrintedFormTest {
 protected:
  void SetUp() override {
    PrintedFormTest::SetUp();
    client = addClient("ООО Ромашка");
    other = addClient("ООО Лютик");
    own = addClient("ООО Свое", [](ClientsRecord& c) { c.HOME = 1; });
    ownToo = addClient("ИП Второе", [](ClientsRecord& c) { c.HOME = 1; });
    kind = addActivity("Торговля");
    goods = add<TovarRecord>(Tovar, [](TovarRecord& t) { t.NAME = "Гвозди"; }).NUMBER;
    addSetUp([&](SetUpRecord& s) { s.PAY = own; });
  }

  // What each document is made with unless a case says otherwise.
  struct Doc {
    Date date = Date::fromYmd(2007, 3, 10);
    Long nomer = 10;
    const char* sum = "100.00";
    bool posted = true;
    Byte action = 2;
    Long potreb = 0, pay = 0, vid = 0;
    Long year = 0;   // stock documents: the date's year when 0
    Long goods = 0;  // stock documents: a line of this item
  };
  template <class R>
  void addDocument(Table<R>& (*table)(), const std::function<void(R&)>& fill) {
    onThread([&] {
      auto& t = table();
      ASSERT_EQ(t.open(), Status::Ok);
      t.clear();
      t.rec.NUMBER = ++numbers;
      fill(t.rec);
      ASSERT_EQ(t.file().add(), Status::Ok);
    });
  }
  template <class R>
  void common(R& r, const Doc& d) {
    r.DATEX = d.date;
    r.NOMER = d.nomer;
    r.POTREB = d.potreb ? d.potreb : client;
    r.PAY = d.pay ? d.pay : own;
    r.VID = d.vid;
  }
  void order(Doc d) {
    addDocument<PlatRecord>(Plat, [&](PlatRecord& p) {
      common(p, d);
      p.S1 = *Decimal::parse(d.sum);
      if (d.posted) p.D_BANK = d.date;
      p.NP = "Оплата по счету";
    });
  }
  void statement(Doc d) {
    addDocument<BankRecord>(Bank, [&](BankRecord& b) {
      common(b, d);
      b.S1 = *Decimal::parse(d.sum);
      b.PROVODKA = d.posted;
      b.ACTIONX = d.action;
      b.REMARK = "Выписка";
    });
  }
  void cash(Doc d) {
    addDocument<KassRecord>(Kass, [&](KassRecord& k) {
      common(k, d);
      k.SUMMA = *Decimal::parse(d.sum);
      k.SPISANO = d.posted;
      k.ACTIONX = d.action;
      k.OSNOVA_1 = "Оплата";
    });
  }
  void debt(Doc d) {
    addDocument<FallRecord>(Fall, [&](FallRecord& f) {
      common(f, d);
      f.S1 = *Decimal::parse(d.sum);
      f.PROVODKA = d.posted;
      f.ACTIONX = d.action;
      f.REMARK = "Долг";
    });
  }
  void stock(Doc d) {
    addDocument<ShetRecord>(Shet, [&](ShetRecord& s) {
      common(s, d);
      s.S1 = *Decimal::parse(d.sum);
      s.SPISANO = d.posted;
      s.ACTIONX = d.action;
      s.YEAR = d.year ? d.year : d.date.year();
      s.OSNOVA = "Договор";
    });
    if (d.goods)
      add<SpisokRecord>(Spisok, [&](SpisokRecord& l) {
        l.NUMBER = numbers;
        l.NPP = 1;
        l.TOVAR = d.goods;
        l.NAME = "Гвозди";
      });
  }
  // One document of each kind made alike.
  void eachKind(const Doc& d) {
    order(d);
    statement(d);
    cash(d);
    debt(d);
    stock(d);
  }

  // "kind nomer" of each row found, in date and number order.
  std::vector<std::string> search(const DocumentQuery& q) {
    std::vector<std::string> found;
    onThread([&] {
      const FreshWorkFile workFile;
      FoundDocumentRecord w{};
      TableFile rows(FoundDocumentTable, &w);
      rows.setNameHook([] { return WorkFileName; });
      ASSERT_EQ(rows.open(), Status::Ok);
      TableOpen plat(Plat()), bank(Bank()), kass(Kass()), fall(Fall()), shet(Shet()), spisok(Spisok());
      const long written = SearchDocuments(rows, q);
      ASSERT_EQ(written, rows.records());
      ViewReader view(rows);
      view.orderBy({{FND::DATEX}, {FND::TYPE}, {FND::NOMER}});
      ASSERT_EQ(view.open(), Status::Ok);
      while (view.next()) found.push_back(std::string(FoundKindName(w.TYPE)) + " " + std::to_string(w.NOMER));
    });
    return found;
  }
  DocumentQuery period() {
    DocumentQuery q;
    q.start = kMar1;
    q.end = kMar31;
    return q;
  }

  Long client = 0, other = 0, own = 0, ownToo = 0, kind = 0, goods = 0;
  Long numbers = 0;
};

std::vector<std::string> all(Long nomer) {
  const std::string n = std::to_string(nomer);
  return {"Платежка " + n, "Выписка " + n, "Ордер " + n, "Долг " + n, "Склад " + n};
}

TEST_F(DocumentSearchTest, EachCriterionFindsItsDocumentsOfEveryKind) {
  // Every document carries the activity kind but no. 4.
  const Long k = kind;
  eachKind({.nomer = 1, .vid = k});                   // matches everything
  eachKind({.nomer = 2, .potreb = other, .vid = k});  // another counterparty
  eachKind({.nomer = 3, .pay = ownToo, .vid = k});    // another own enterprise
  eachKind({.nomer = 4});                             // no activity kind
  eachKind({.nomer = 5, .sum = "0.00", .vid = k});    // nothing to pay
  eachKind({.nomer = 6, .posted = false, .vid = k});  // not posted
  eachKind({.nomer = 70, .vid = k});                  // outside the number range
  struct Case {
    const char* name;
    std::function<void(DocumentQuery&)> ask;
    std::vector<Long> nomers;
  };
  const Long otherClient = other, secondOwn = ownToo;
  const std::vector<Case> cases{
      {"период", [](DocumentQuery&) {}, {1, 2, 3, 4, 5, 6, 70}},
      {"номера",
       [](DocumentQuery& q) { q.useNumber = 1, q.numberFrom = 2, q.numberTo = 6; },
       {2, 3, 4, 5, 6}},
      {"предприятие", [&](DocumentQuery& q) { q.useEnterprise = 1, q.enterprise = secondOwn; }, {3}},
      {"контрагент", [&](DocumentQuery& q) { q.useClient = 1, q.client = otherClient; }, {2}},
      {"вид деятельности", [&](DocumentQuery& q) { q.useKind = 1, q.kind = k; }, {1, 2, 3, 5, 6, 70}},
      // The initial range begins at a kopeck: an amount of 0 is not found.
      {"сумма", [](DocumentQuery& q) { q.useAmount = 1; }, {1, 2, 3, 4, 6, 70}},
      {"сумма до 99.99",
       [](DocumentQuery& q) { q.useAmount = 1, q.amountTo = *Decimal::parse("99.99"); },
       {}},
      {"проведенные", [](DocumentQuery& q) { q.posting = 2; }, {1, 2, 3, 4, 5, 70}},
      {"непроведенные", [](DocumentQuery& q) { q.posting = 3; }, {6}},
      {"все вместе",
       [&](DocumentQuery& q) {
         q.useNumber = 1, q.numberFrom = 1, q.numberTo = 5, q.useAmount = 1, q.posting = 2, q.useKind = 1,
         q.kind = k;
       },
       {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocumentQuery q = period();
    c.ask(q);
    std::vector<std::string> expected;
    for (Long n : c.nomers)
      for (const std::string& row : all(n)) expected.push_back(row);
    std::vector<std::string> got = search(q);
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
  }
}

TEST_F(DocumentSearchTest, PeriodEdgesAndTheYearsStockDocumentsAreFiledUnder) {
  eachKind({.date = kMar1, .nomer = 1});
  eachKind({.date = kMar31, .nomer = 2});
  eachKind({.date = kMar1 - 1, .nomer = 3});
  eachKind({.date = kMar31 + 1, .nomer = 4});
  // Dated inside, filed under the year before: not found.
  stock({.nomer = 5, .year = 2006});
  const std::vector<std::string> expected{"Платежка 1", "Выписка 1", "Ордер 1", "Долг 1", "Склад 1",
                                          "Платежка 2", "Выписка 2", "Ордер 2", "Долг 2", "Склад 2"};
  EXPECT_EQ(search(period()), expected);
}

TEST_F(DocumentSearchTest, GoodsItemSearchesStockDocumentsWithItsLineOnly) {
  eachKind({.nomer = 1});
  stock({.nomer = 2, .goods = goods});
  DocumentQuery q = period();
  q.useGoods = 1;
  q.goods = goods;
  EXPECT_EQ(search(q), std::vector<std::string>{"Склад 2"});
  q.goods = 0;  // none chosen: nothing is found
  EXPECT_TRUE(search(q).empty());
}

TEST_F(DocumentSearchTest, PaymentOrderIsPostedExactlyWhenItPassedTheBank) {
  order({.nomer = 1, .posted = true});
  order({.nomer = 2, .posted = false});
  DocumentQuery q = period();
  q.posting = 2;
  EXPECT_EQ(search(q), std::vector<std::string>{"Платежка 1"});
  q.posting = 3;
  EXPECT_EQ(search(q), std::vector<std::string>{"Платежка 2"});
}

// Every value of every row, in the order the rows are written: the payment
// orders, statements, cash orders and debts by date, then the stock
// documents; a partner that does not exist, an unusual posted mark and a
// note of 1251 bytes past the row's width change nothing of it.
TEST_F(DocumentSearchTest, RowsHoldTheDocumentsValuesInTheOrderWritten) {
  const Long missing = 999;  // no counterparty has it
  // 118 letters, "№ё" on the row's edge, a blank, and what is cut off.
  const std::string purpose = [] {
    std::string p;
    for (int i = 0; i < 118; ++i) p += "а";
    return p + "№ё хвост, которого в строке нет";
  }();
  addDocument<PlatRecord>(Plat, [&](PlatRecord& p) {
    common(p, {.nomer = 3, .potreb = missing, .pay = ownToo, .vid = kind});
    p.S1 = *Decimal::parse("1234.56");
    p.D_BANK = kMar31 + 5;  // passed the bank after the period
    p.NP = purpose;
  });
  addDocument<PlatRecord>(Plat, [&](PlatRecord& p) {
    common(p, {.date = kMar1, .nomer = 4});
    p.S1 = *Decimal::parse("0.01");
    p.NP = "Аванс";
  });
  addDocument<BankRecord>(Bank, [&](BankRecord& b) {
    common(b, {.nomer = 7});
    b.S1 = *Decimal::parse("99999.99");
    b.ACTIONX = 1;
    b.REMARK = "Выписка «Банк» №7 — ёж";
  });
  addDocument<KassRecord>(Kass, [&](KassRecord& k) {
    common(k, {.date = kMar31, .nomer = 2});
    k.SUMMA = *Decimal::parse("-5.50");
    k.SPISANO = 2;
    k.ACTIONX = 2;
    k.OSNOVA_1 = "Возврат";
  });
  addDocument<FallRecord>(Fall, [&](FallRecord& f) {
    common(f, {.nomer = 1, .potreb = other});
    f.S1 = *Decimal::parse("10.00");
    f.PROVODKA = 1;
    f.ACTIONX = 2;
  });
  stock({.date = kMar31, .nomer = 8, .posted = false, .action = 1});
  stock({.date = kMar1, .nomer = 9});

  std::vector<std::string> rows;
  std::string note;
  onThread([&] {
    const FreshWorkFile workFile;
    FoundDocumentRecord w{};
    TableFile found(FoundDocumentTable, &w);
    found.setNameHook([] { return WorkFileName; });
    ASSERT_EQ(found.open(), Status::Ok);
    TableOpen plat(Plat()), bank(Bank()), kass(Kass()), fall(Fall()), shet(Shet()), spisok(Spisok());
    ASSERT_EQ(SearchDocuments(found, period()), 7);
    found.setOrder(-1);
    while (found.next() == Status::Ok) {
      rows.push_back(std::to_string(w.TYPE) + " " + std::to_string(w.NUMBER) + " " + std::to_string(w.NOMER) +
                     " " + std::to_string(w.DATEX - kMar1) + " " + std::to_string(w.PAY) + " " +
                     std::to_string(w.POTREB) + " " + std::to_string(w.VID) + " " +
                     w.SUMMA.value().toString() + " " + std::to_string(w.SPISANO) + " " +
                     std::to_string(w.ACTIONX) + " " + w.REMARK.str());
      if (w.TYPE == 1 && w.NOMER == 3) note = std::string(w.REMARK.bytes());
    }
  });
  const auto row = [&](int type, Long number, Long nomer, int day, Long pay, Long potreb, Long vid,
                       const char* sum, int posted, int action, const std::string& remark) {
    return std::to_string(type) + " " + std::to_string(number) + " " + std::to_string(nomer) + " " +
           std::to_string(day) + " " + std::to_string(pay) + " " + std::to_string(potreb) + " " +
           std::to_string(vid) + " " + sum + " " + std::to_string(posted) + " " + std::to_string(action) +
           " " + remark;
  };
  const std::vector<std::string> expected{
      row(1, 2, 4, 0, own, client, 0, "0.01", 0, 1, "Аванс"),
      row(1, 1, 3, 9, ownToo, missing, kind, "1234.56", 1, 1, purpose.substr(0, 118 * 2) + "№ё"),
      row(2, 3, 7, 9, own, client, 0, "99999.99", 0, 1, "Выписка «Банк» №7 — ёж"),
      row(3, 4, 2, 30, own, client, 0, "-5.50", 1, 2, "Возврат"),
      row(4, 5, 1, 9, own, other, 0, "10.00", 1, 2, ""),
      // By the year, then the direction.
      row(5, 6, 8, 30, own, client, 0, "100.00", 0, 1, "Договор"),
      row(5, 7, 9, 0, own, client, 0, "100.00", 1, 2, "Договор"),
  };
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(note.substr(118), "\xB9\xB8");  // "№ё" in 1251, the row's last two bytes
}

// The window: searching, its tabs, its caption, its buttons.
class SearchWindowTest : public DocumentSearchTest {
 protected:
  int openWindow() {
    thread_ = startThread([] { Browse_Request(1); });
    int w = driver.waitWindow("Запрос на поиск документов");
    driver.set(w, "?LOC:DATE_S", "01.03.2007");
    driver.set(w, "?LOC:DATE_E", "31.03.2007");
    return w;
  }
  void closeWindow(int w) {
    driver.closeBox(w);
    driver.waitClosed(w);
    EXPECT_TRUE(ended(thread_));
  }
  int searched(int w, const std::string& caption) {
    driver.press(w, "?SEARCH");
    return driver.waitWindow(caption);
  }
  // Column 0 (№) and 3 (Вид) of the rows shown.
  std::vector<std::string> shown(int w) {
    std::vector<std::string> out;
    for (const auto& r : rows(w)) out.push_back(r[3] + " " + r[0]);
    return out;
  }
  // Starts the register from the window and reads its pages back from a PDF.
  std::string registerText(int w) {
    driver.press(w, "?REGISTER");
    return createdRegister(driver.waitWindow("Создать отчет ?"));
  }
  // The register asked for earlier created, its text read back.
  std::string createdRegister(int ask) {
    driver.press(ask, "?OK");
    int preview = driver.waitWindow("Предварительный просмотр -> (Реестр документов по запросу)");
    driver.press(preview, "?SAVEAS");
    int chooser = driver.waitWindow("Сохранение отчета");
    driver.chooseItem(chooser, "?TARGET", 1);  // PDF
    driver.press(chooser, "?OK");
    const std::string pdf = (folder() / "register.pdf").string();
    std::filesystem::remove(pdf);
    driver.answerFile(driver.waitFileDialog(), pdf);
    EXPECT_TRUE(driver.waitUntil([&] {
      for (const ui::WindowSpec& s : backend.screen().windows())
        if (s.title == "Сохранение отчета ...") return false;
      return std::filesystem::exists(pdf);
    }));
    driver.closeBox(preview);
    driver.waitClosed(preview);
    return PdfText(pdf);
  }
  int thread_ = 0;
};

TEST_F(SearchWindowTest, ListsTheResultByKindOnItsTabs) {
  cash({.date = Date::fromYmd(2007, 3, 12), .nomer = 7, .sum = "250.50"});
  statement({.date = Date::fromYmd(2007, 3, 11), .nomer = 3});
  stock({.date = Date::fromYmd(2007, 3, 10), .nomer = 5});
  cash({.date = Date::fromYmd(2007, 3, 10), .nomer = 2});
  int w = openWindow();
  EXPECT_TRUE(driver.control(w, "?VIEW").disabled);
  w = searched(w, "Количество отобранных по запросу документов -> 4");
  driver.waitUntil([&] { return rows(w).size() == 4; });
  // All rows by date, then number.
  EXPECT_EQ(shown(w), (std::vector<std::string>{"Ордер 2", "Склад 5", "Выписка 3", "Ордер 7"}));
  const auto first = rows(w)[0];
  EXPECT_EQ(first[1], "10.03.2007");
  EXPECT_EQ(first[2], "Сб");
  EXPECT_EQ(first[5], "ООО Ромашка");
  EXPECT_EQ(first[6], "ООО Свое");
  EXPECT_EQ(rows(w)[3][4], "250.50");
  driver.chooseTab(w, "?CURRENTTAB", 4);
  driver.waitUntil([&] { return rows(w).size() == 2; });
  EXPECT_EQ(shown(w), (std::vector<std::string>{"Ордер 2", "Ордер 7"}));
  EXPECT_FALSE(driver.control(w, "?VIEW").disabled);
  closeWindow(w);
}

// More documents than a page: the first search opens the list on its first
// row, not on the last one the search wrote.
TEST_F(SearchWindowTest, FirstSearchOpensTheListAtItsFirstRow) {
  for (Long n = 1; n <= 40; ++n) cash({.date = kMar1 + int(n % 28), .nomer = n});
  int w = searched(openWindow(), "Количество отобранных по запросу документов -> 40");
  ASSERT_TRUE(driver.waitUntil([&] { return !rows(w).empty(); }));
  EXPECT_EQ(driver.control(w, "?BROWSE:1").page.selected, 1);
  EXPECT_EQ(rows(w)[0][0], "28");  // the only one of the 1st
  closeWindow(w);
}

TEST_F(SearchWindowTest, NothingFoundSaysSoAndLeavesTheButtonsOff) {
  cash({.date = Date::fromYmd(2007, 4, 2)});
  int w = openWindow();
  w = searched(w, "Нет документов по запросу");
  for (const char* b : {"?PRINTDOC", "?REGISTER", "?VIEW", "?VIEWCLIENT"})
    EXPECT_TRUE(driver.control(w, b).disabled) << b;
  closeWindow(w);
}

// A disk that fills up while the found rows are written: told, and no list
// of part of what the query found.
TEST_F(SearchWindowTest, RowsThatCannotBeWrittenEndTheSearchWithANotice) {
  onThread([&] {
    auto& kass = Kass();
    ASSERT_EQ(kass.open(), Status::Ok);
    ASSERT_EQ(fillTable(kass.file(), 3000,
                        [&](int i) {
                          kass.rec.NUMBER = 1000 + i;
                          kass.rec.NOMER = i + 1;
                          kass.rec.DATEX = Date::fromYmd(2007, 3, 1 + i % 28);
                          kass.rec.POTREB = client;
                          kass.rec.PAY = own;
                          kass.rec.SUMMA = Decimal(1);
                          kass.rec.OSNOVA_1 = "Оплата по счету за товары и услуги по договору поставки";
                        }),
              Status::Ok);
  });
  int w = openWindow();
  FileSizeLimit limit(64 * 1024);
  driver.press(w, "?SEARCH");
  const std::string text = answerMessage("Ошибка", ui::button::Ok);
  limit.lift();
  EXPECT_EQ(text, " Не удалось записать найденные документы в рабочий файл !");
  w = driver.waitWindow("Нет документов по запросу");
  EXPECT_TRUE(rows(w).empty());
  closeWindow(w);
}

// The period shown is 1.03 - 31.03.2007: the date typed stands, the other follows.
TEST_F(SearchWindowTest, TheDateTypedStandsAndTheOtherFollowsIt) {
  int w = openWindow();
  driver.type(w, "?LOC:DATE_S", "15.04.2007");
  driver.waitText(w, "?LOC:DATE_E", "15.04.2007");
  EXPECT_EQ(driver.text(w, "?LOC:DATE_S"), "15.04.2007");
  driver.type(w, "?LOC:DATE_E", "10.02.2007");
  driver.waitText(w, "?LOC:DATE_S", "10.02.2007");
  EXPECT_EQ(driver.text(w, "?LOC:DATE_E"), "10.02.2007");
  closeWindow(w);
}

TEST_F(SearchWindowTest, CriterionControlsShowWhileTheirBoxIsChecked) {
  int w = openWindow();
  EXPECT_TRUE(driver.control(w, "?LOC:NOMER_S").hidden);
  EXPECT_TRUE(driver.control(w, "?LOC:NCLIENT").hidden);
  driver.press(w, "?LOC:FNOMER");
  EXPECT_TRUE(driver.waitUntil([&] { return !driver.control(w, "?LOC:NOMER_S").hidden; }));
  EXPECT_TRUE(driver.control(w, "?LOC:NCLIENT").hidden);
  closeWindow(w);
}

// The counterparty and the goods item are picked from their lists, which
// read only the pages they show: the window reads neither directory to
// open, whatever its size.
TEST_F(SearchWindowTest, CounterpartyAndGoodsArePickedFromTheirLists) {
  cash({.nomer = 1});
  cash({.nomer = 2, .potreb = other});
  stock({.nomer = 3, .goods = goods});
  stock({.nomer = 4});
  int w = openWindow();
  for (const char* c : {"?LOC:NCLIENT", "?LOC:NTOVAR"}) {
    EXPECT_EQ(driver.control(w, c).kind, ui::ControlKind::Entry) << c;
    EXPECT_TRUE(driver.control(w, c).items.empty()) << c;
  }
  driver.press(w, "?LOC:FCLIENT");
  PickFromList(driver, w, "?CALLLOOKUP:LOC:NCLIENT", "Контрагенты", "ООО Лютик");
  EXPECT_TRUE(driver.waitUntil([&] { return driver.text(w, "?LOC:NCLIENT") == "ООО Лютик"; }));
  searched(w, "Количество отобранных по запросу документов -> 1");
  EXPECT_TRUE(driver.waitUntil([&] { return shown(w) == std::vector<std::string>{"Ордер 2"}; }))
      << shown(w).size();

  driver.press(w, "?LOC:FCLIENT");
  driver.press(w, "?LOC:FTOVAR");
  PickFromList(driver, w, "?CALLLOOKUP:LOC:NTOVAR", "Товары и услуги", "Гвозди", "?BROWSE");
  EXPECT_TRUE(driver.waitUntil([&] { return driver.text(w, "?LOC:NTOVAR") == "Гвозди"; }));
  driver.press(w, "?SEARCH");
  EXPECT_TRUE(driver.waitUntil([&] { return shown(w) == std::vector<std::string>{"Склад 3"}; }))
      << shown(w).size();
  closeWindow(w);
}

TEST_F(SearchWindowTest, OpensTheFoundDocumentInItsFormForViewing) {
  cash({.nomer = 7});
  stock({.date = Date::fromYmd(2007, 3, 11), .nomer = 5});
  int w = searched(openWindow(), "Количество отобранных по запросу документов -> 2");
  driver.waitUntil([&] { return rows(w).size() == 2; });
  struct Case {
    int row;
    const char* form;
  };
  for (const Case& c : {Case{1, "Просмотр кассового ордера"}, Case{2, "Просмотр приходного документа"}}) {
    SCOPED_TRACE(c.form);
    driver.chooseRow(w, "?BROWSE:1", c.row);
    driver.press(w, "?VIEW");
    int form = driver.waitWindow(c.form);
    driver.closeBox(form);
    driver.waitClosed(form);
  }
  closeWindow(w);
}

TEST_F(SearchWindowTest, PrintsTheDocumentsFormExceptADebts) {
  cash({.nomer = 7, .action = 1});
  debt({.date = Date::fromYmd(2007, 3, 11), .nomer = 8});
  std::atomic<int> printedKind{0}, printedOrder{0}, calls{0};
  const auto saved = Later().PrintCashOrder;
  Later().PrintCashOrder = [&](Byte k, Long& order, Long, Byte) {
    printedKind = k;
    printedOrder = order;
    ++calls;
  };
  int w = searched(openWindow(), "Количество отобранных по запросу документов -> 2");
  driver.waitUntil([&] { return rows(w).size() == 2; });
  driver.chooseRow(w, "?BROWSE:1", 2);  // the debt
  driver.press(w, "?PRINTDOC");
  driver.chooseRow(w, "?BROWSE:1", 1);
  driver.press(w, "?PRINTDOC");
  EXPECT_TRUE(driver.waitUntil([&] { return calls == 1; }));
  EXPECT_EQ(printedKind, 1);
  EXPECT_EQ(printedOrder, 1);
  closeWindow(w);
  Later().PrintCashOrder = saved;
  EXPECT_EQ(calls, 1);
}

TEST_F(SearchWindowTest, RegisterPrintsTheRowsLeftOnTheTabWithBothSides) {
  cash({.date = Date::fromYmd(2007, 3, 10), .nomer = 7, .sum = "250.50", .action = 2});
  cash({.date = Date::fromYmd(2007, 3, 11), .nomer = 8, .sum = "40.25", .action = 1});
  order({.date = Date::fromYmd(2007, 3, 12), .nomer = 3, .sum = "1000.00"});
  statement({.date = Date::fromYmd(2007, 3, 13), .nomer = 4, .sum = "17.01", .action = 2});
  cash({.date = Date::fromYmd(2007, 3, 14), .nomer = 9, .sum = "5.00", .action = 2});
  int w = searched(openWindow(), "Количество отобранных по запросу документов -> 5");
  driver.waitUntil([&] { return rows(w).size() == 5; });
  // A row removed from the result is not printed.
  driver.chooseRow(w, "?BROWSE:1", 5);
  driver.press(w, "?DELETE");
  driver.answer(driver.waitMessage("Подтвердите Удаление"), ui::button::Yes);
  driver.waitUntil([&] { return rows(w).size() == 4; });

  const std::string all = registerText(w);
  EXPECT_NE(all.find("Запрос на поиск документов за период с 01.03.2007 г. по 31.03.2007 г."),
            std::string::npos);
  // A receipt under "Приход", an expense and a payment order under "Расход".
  EXPECT_NE(lineWith(all, "250.50").find("Ордер"), std::string::npos);
  EXPECT_NE(lineWith(all, "Платежка").find("000.00"), std::string::npos);
  EXPECT_LT(lineWith(all, "250.50").find("250.50"), lineWith(all, "40.25").find("40.25"));
  EXPECT_EQ(lineWith(all, "5.00 "), "");
  const std::string total = lineWith(all, "ВСЕГО");
  EXPECT_NE(total.find("267.51"), std::string::npos) << total;
  EXPECT_NE(total.find("040.25"), std::string::npos) << total;

  // From the cash tab only the cash orders.
  driver.chooseTab(w, "?CURRENTTAB", 4);
  driver.waitUntil([&] { return rows(w).size() == 2; });
  const std::string cash = registerText(w);
  EXPECT_EQ(lineWith(cash, "Платежка"), "");
  EXPECT_EQ(lineWith(cash, "Выписка"), "");
  EXPECT_NE(lineWith(cash, "ВСЕГО").find("250.50"), std::string::npos);
  closeWindow(w);
}

// A one-day search made while the March register waits for its "Создать":
// the register prints March under March's title.
TEST_F(SearchWindowTest, RegisterPrintsTheListAsItWasHandedOver) {
  cash({.date = Date::fromYmd(2007, 3, 10), .nomer = 7, .sum = "250.50"});
  cash({.date = Date::fromYmd(2007, 3, 20), .nomer = 8, .sum = "40.25"});
  int w = searched(openWindow(), "Количество отобранных по запросу документов -> 2");
  ASSERT_TRUE(driver.waitUntil([&] { return rows(w).size() == 2; }));
  driver.press(w, "?REGISTER");
  int ask = driver.waitWindow("Создать отчет ?");
  driver.set(w, "?LOC:DATE_S", "20.03.2007");
  driver.set(w, "?LOC:DATE_E", "20.03.2007");
  w = searched(w, "Количество отобранных по запросу документов -> 1");
  ASSERT_TRUE(driver.waitUntil([&] { return rows(w).size() == 1; }));
  const std::string text = createdRegister(ask);
  EXPECT_NE(text.find("Запрос на поиск документов за период с 01.03.2007 г. по 31.03.2007 г."),
            std::string::npos)
      << text;
  EXPECT_NE(lineWith(text, "ВСЕГО").find("290.75"), std::string::npos) << text;
  closeWindow(w);
}

}  // namespace

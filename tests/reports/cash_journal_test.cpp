// The journal of cash orders: which orders it lists in which order, their
// notes and total, by direction and activity kind.
#include <string>
#include <vector>

#include "reports/cash_journal.h"
#include "core/load_setup.h"
#include "core/tables.h"
#include "tests/directories/report_pages.h"
#include "tests/reports/register_fixture.h"
#include "tests/reports/report_months.h"

namespace {

class CashJournalTest : public RegisterTest {
 protected:
  void SetUp() override {
    RegisterTest::SetUp();
    const Long own = addClient("ООО Свое", [](ClientsRecord& c) { c.INN = "7701000001"; });
    addSetUp([&](SetUpRecord& s) { s.PAY = own; });
    romashka = addClient("ООО Ромашка", [](ClientsRecord& c) {
      c.INN = "7707083893";
      c.ADRESS = "Москва, ул. Ленина, 1";
    });
    petrov = addClient("ИП Петров");
    trade = addActivity("Торговля");
    service = addActivity("Услуги");
    order(2, 5, kFeb1, "100.00", romashka, trade);
    order(2, 4, Date::fromYmd(2007, 2, 10), "0.01", 0, service);
    order(2, 3, Date::fromYmd(2007, 2, 10), "200.50", petrov, service);
    order(2, 9, kFeb28, "1000.00", petrov, trade, /*posted=*/false);
    order(2, 6, Date::fromYmd(2007, 1, 31), "7.00", petrov, trade);
    order(2, 7, Date::fromYmd(2007, 3, 1), "8.00", petrov, trade);
    order(1, 2, kFeb28, "300.25", romashka, trade);
  }
  void order(Byte action, Long number, Date date, const char* sum, Long client, Long kind,
             bool posted = true) {
    document<KassRecord>(Kass, [&](KassRecord& k) {
      k.ACTIONX = action;
      k.NOMER = number;
      k.DATEX = date;
      k.SUMMA = *Decimal::parse(sum);
      k.POTREB = client;
      k.VID = kind;
      k.SPISANO = posted;
    });
  }
  Long romashka = 0, petrov = 0, trade = 0, service = 0;
};

TEST_F(CashJournalTest, ListsThePostedOrdersOfTheChosenDirectionAndKind) {
  struct Case {
    const char* what;
    int direction;  // the radio: 1 "Расходным", 2 "Приходным"
    int kind;       // the row of the kind list ticked; 0 none
    bool untick;    // the kind chosen and the box then cleared
    const char* title;
    std::vector<std::string> lines;  // in this order
    std::vector<std::string> absent;
    const char* total;
  };
  const Case cases[] = {
      {"receipts, every kind",
       2,
       0,
       false,
       "Журнал регистрации приходных кассовых документов",
       {"01.02.2007 5 100.00 ИНН 7707083893 ООО Ромашка, Москва, ул. Ленина, 1",
        "10.02.2007 3 200.50 ИП Петров", "10.02.2007 4 0.01"},
       {"1 000.00", "7.00", "8.00", "300.25"},
       "300.51"},
      {"expenses",
       1,
       0,
       false,
       "Журнал регистрации расходных кассовых документов",
       {"28.02.2007 2 300.25 ИНН 7707083893 ООО Ромашка"},
       {"100.00", "200.50"},
       "300.25"},
      {"receipts of one kind",
       2,
       1,
       false,
       "Журнал регистрации приходных кассовых документов",
       {"01.02.2007 5 100.00"},
       {"200.50", "0.01"},
       "100.00"},
      {"a kind chosen and the box cleared again",
       2,
       1,
       true,
       "Журнал регистрации приходных кассовых документов",
       {"100.00", "200.50", "0.01"},
       {},
       "300.51"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = print(Report_KJR, "Журнал регистрации кассовых ордеров",
                             {.start = kFeb1, .end = kFeb28, .choose = [&](int run) {
                                driver.chooseItem(run, "?LOC:ACTION", c.direction);
                                if (c.kind == 0) return;
                                chooseFilter(run, "?LOC:FVD", "?LOC:NVD", c.kind);
                                if (c.untick) driver.press(run, "?LOC:FVD");
                              }});
    const std::string flat = Squeezed(text);
    EXPECT_NE(at(flat, c.title), std::string::npos) << text;
    EXPECT_NE(at(flat, "за период c 01.02.2007 г. по 28.02.2007 г."), std::string::npos);
    EXPECT_NE(at(flat, "Предприятие: ИНН 7701000001 ООО Свое"), std::string::npos);
    size_t last = 0;
    for (const std::string& line : c.lines) {
      const size_t found = at(flat, line);
      ASSERT_NE(found, std::string::npos) << line << "\n" << text;
      EXPECT_GT(found, last) << line;
      last = found;
    }
    for (const std::string& line : c.absent) EXPECT_EQ(at(flat, " " + line), std::string::npos) << line;
    EXPECT_NE(at(flat, std::string("ВСЕГО ") + c.total), std::string::npos) << text;
    EXPECT_NE(at(flat, "Главный бухгалтер"), std::string::npos);
    EXPECT_NE(at(flat, "Лист 1"), std::string::npos);
  }
}

// Enough orders for several pages: the column heads over the rows of each
// page, the total and the sheet of the last page at the end.
TEST_F(CashJournalTest, ThePagesOfALongJournal) {
  for (int i = 0; i < 60; ++i) order(2, 100 + i, Date::fromYmd(2007, 2, 1 + i % 27), "1.11", petrov, trade);
  std::string text = print(Report_KJR, "Журнал регистрации кассовых ордеров",
                           {.start = kFeb1, .end = kFeb28, .choose = [](int) {}});
  const std::string flat = Squeezed(text);
  EXPECT_EQ(lastPages(), "Лист 1 из 2");
  size_t heads = 0;
  for (size_t p = flat.find("Примечание"); p != std::string::npos; p = flat.find("Примечание", p + 1))
    ++heads;
  EXPECT_EQ(heads, 2u);
  // 60 × 1.11 + 100.00 + 200.50 + 0.01
  EXPECT_NE(at(flat, "ВСЕГО 367.11"), std::string::npos) << text;
  EXPECT_NE(at(flat, "Лист 2"), std::string::npos);
}

// A note of a name, codes and address wraps: the row and its rules grow
// with it, so that the rule under the row never strikes through its text.
TEST_F(CashJournalTest, TheRulesGrowWithAWrappedNote) {
  const Long long_ =
      addClient("Общество с ограниченной ответственностью \"Торговый дом Северо-Западного региона\"",
                [](ClientsRecord& c) {
                  c.INN = "7812000005";
                  c.KPP = "781201001";
                  c.ADRESS = "Санкт-Петербург, Невский проспект, дом 100, литера А, помещение 12-Н, офис 405";
                });
  order(2, 10, Date::fromYmd(2007, 2, 12), "5.00", long_, trade);
  std::vector<report::Page> pages;
  onThread([&] {
    RelationsOpen kassOpen(Kass().relations());
    TableOpen clientsOpen(Clients()), setUpOpen(::SetUp());
    LoadSetUp();
    CashJournal journal(kFeb1, kFeb28);
    journal.prepare();
    pages = layOut(journal);
  });
  ASSERT_FALSE(pages.empty());
  // The note's lines, and the rules across the page below its first line.
  std::vector<const report::Item*> note;
  for (const report::Item* it : textsOf(pages[0]))
    if (it->box.y > 0 && (note.empty() ? it->text.find("Общество") != std::string::npos
                                       : it->box.x == note[0]->box.x && it->box.y > note.back()->box.y &&
                                             it->box.y - note.back()->box.y < 300))
      note.push_back(it);
  ASSERT_GE(note.size(), 2u) << "the note wraps";
  const report::Mil noteBottom = note.back()->box.y + note.back()->box.height;
  report::Mil under = 0;
  for (const report::Item& it : pages[0].items)
    if (it.kind == report::ItemKind::Line && it.box.height == 0 && it.box.y > note[0]->box.y &&
        (under == 0 || it.box.y < under))
      under = it.box.y;
  EXPECT_GE(under, noteBottom) << "the rule under the row lies below the note's last line";
  int rules = 0;
  for (const report::Item& it : pages[0].items)
    if (it.kind == report::ItemKind::Line && it.box.width == 0 && it.box.y <= note[0]->box.y &&
        it.box.y + it.box.height > note[0]->box.y) {
      EXPECT_EQ(it.box.y + it.box.height, under) << "a column rule reaches the row's foot";
      ++rules;
    }
  EXPECT_EQ(rules, 5);
}

// Every amount an order holds, and the total of several such, in figures
// within their column: never a row of '#'.
TEST_F(CashJournalTest, AmountsAtTheFieldsLimitPrintInFigures) {
  for (Long n : {20, 21, 22}) order(2, n, Date::fromYmd(2007, 2, 14), "99999999999.99", petrov, trade);
  order(1, 23, Date::fromYmd(2007, 2, 14), "-99999999999.99", petrov, trade);
  for (const Byte action : {2, 1}) {
    SCOPED_TRACE(int(action));
    std::vector<report::Page> pages;
    onThread([&] {
      RelationsOpen kassOpen(Kass().relations());
      TableOpen clientsOpen(Clients()), setUpOpen(::SetUp());
      LoadSetUp();
      CashJournal journal(kFeb1, kFeb28);
      journal.action = action;
      journal.prepare();
      pages = layOut(journal);
    });
    EXPECT_TRUE(PassPageCheck(pages));
    const std::vector<std::string> texts = textLines(pages);
    EXPECT_TRUE(holds(texts, action == 2 ? "99 999 999 999.99" : "-99 999 999 999.99"));
    EXPECT_TRUE(holds(texts, action == 2 ? "300 000 000 300.48" : "-99 999 999 699.74"));
  }
}

}  // namespace

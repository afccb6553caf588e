// Print sets: which form each row of a set prints and with what, the rows
// left out or told, a group of marked documents printed set by set, and the
// choice window handing its choice to the print run.
#include <mutex>
#include <string>
#include <vector>

#include "core/tables.h"
#include "core/later_procedures.h"
#include "platform/runtime/codepage.h"
#include "platform/ui/messages.h"
#include "platform/report/printing.h"
#include "printing/print_sets.h"
#include "tests/directories/directory_fixture.h"

namespace {

TEST(PrintReportKindName, NamesTheKindsASetPrintsAndMarksTheOthers) {
  const std::pair<Byte, const char*> cases[] = {{1, "Счет-фактура"},
                                                {4, "Накладная"},
                                                {11, "Транспортная накладная"},
                                                {13, "Приходные КО на оплату"},
                                                {15, "Акт приема-сдачи работы"},
                                                {5, "??? - 005"},
                                                {20, "??? - 020"}};
  for (const auto& [kind, name] : cases) EXPECT_EQ(PrintReportKindName(kind), name) << int(kind);
}

class PrintSets : public DirectoryTest {
 protected:
  void SetUp() override {
    DirectoryTest::SetUp();
    // The runs go to a printer by name; the forms here only tell what they print.
    report::setChosenPrinterName("Тестовый принтер");
    Later() = {};
    // Each form only tells what it was asked to print: the document, the
    // variant, the copies.
    for (PrintedForm form :
         {PrintedForm::SF, PrintedForm::Nakl2, PrintedForm::Shet, PrintedForm::Nakl, PrintedForm::TNakl,
          PrintedForm::TCheck, PrintedForm::Garant, PrintedForm::AktWork})
      Later().reports[form] = [this, form](const PrintedFormRequest& r) {
        said(std::string(PrintedFormName(form)) + " " + std::to_string(r.number) + " " +
             std::to_string(r.variant) + " " + std::to_string(r.copies));
      };
    Later().PrintCashOrder = [this](Byte kind, Long& order, Long document, Byte copies) {
      said("КО " + std::to_string(kind) + " " + std::to_string(order) + " " + std::to_string(document) + " " +
           std::to_string(copies));
    };
  }
  void TearDown() override {
    Later() = {};
    report::setChosenPrinterName("");
    DirectoryTest::TearDown();
  }
  void said(const std::string& what) {
    std::lock_guard<std::mutex> lock(mutex_);
    printed_.push_back(what);
  }
  std::vector<std::string> printed() {
    std::lock_guard<std::mutex> lock(mutex_);
    return printed_;
  }
  void forgetPrinted() {
    std::lock_guard<std::mutex> lock(mutex_);
    printed_.clear();
  }

  // Answers the boxes a run shows until its thread ends: the question with
  // `answer`, a notice with its only button; their texts.
  std::vector<std::string> answerUntilEnded(int thread, int answer = ui::button::Yes) {
    std::vector<std::string> shown;
    while (driver.waitUntil([&] { return !threadAlive(thread) || box() != 0; }) && threadAlive(thread)) {
      const int b = box();
      if (!b) continue;
      shown.push_back(driver.messageText(b));
      const bool question = driver.window(b).title == "Вопрос";
      driver.answer(b, question ? answer : driver.window(b).controls.back().id);
      driver.waitClosed(b);
    }
    EXPECT_TRUE(ended(thread));
    return shown;
  }
  int box() {
    for (auto& w : backend.screen().windows())
      if (w.kind == ui::WindowKind::Message) return w.id;
    return 0;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> printed_;
};

TEST_F(PrintSets, EachRowPrintsItsFormWithItsCopies) {
  const Long doc = 7;
  const Long receipt = add<KassRecord>(Kass, [&](KassRecord& k) {
                         k.SHET = doc;
                         k.ACTIONX = 2;
                       }).NUMBER;
  const Long set =
      addPrintSet("Отгрузка", {{1, 2}, {4, 1}, {11, 1}, {2, 0}, {13, 1}, {12, 1}, {5, 1}, {20, 1}, {3, 3}});
  int t = startThread([&] {
    TableOpen forms(PrintNabor());
    RunPrintSet(set, doc);
  });
  // Copies 0 and kind 5 are left out, an expense order that is not there
  // prints nothing, kind 20 is told and the run goes on.
  EXPECT_EQ(answerUntilEnded(t), std::vector<std::string>{" Нет отчета с №: 20"});
  EXPECT_EQ(printed(),
            (std::vector<std::string>{"Report_SF 7 0 2", "Report_Nakl 7 1 1", "Report_Nakl 7 2 1",
                                      "КО 2 " + std::to_string(receipt) + " 7 1", "Report_Shet 7 0 3"}));
}

TEST_F(PrintSets, AGroupPrintsTheWholeSetForEachDocumentInTurn) {
  const Long set = addPrintSet("Пара", {{3, 1}, {6, 1}});
  std::string marks = "ZX       3";
  for (const char* n : {"11", "12", "13"}) marks += std::string(n) + std::string(8, ' ');
  auto run = [&](int answer) {
    const PrintSetRun asked{.set = set, .document = 11, .marks = marks, .name = "Пара"};
    return answerUntilEnded(startThread([asked] { AskRunPrintSet(asked); }), answer);
  };
  ASSERT_EQ(run(ui::button::No).size(), 1u);
  EXPECT_TRUE(printed().empty()) << "No prints nothing";
  run(ui::button::Yes);
  EXPECT_EQ(printed(),
            (std::vector<std::string>{"Report_Shet 11 0 1", "Report_TNakl 11 0 1", "Report_Shet 12 0 1",
                                      "Report_TNakl 12 0 1", "Report_Shet 13 0 1", "Report_TNakl 13 0 1"}));
}

TEST_F(PrintSets, TheChoiceWindowHandsTheChosenSetToTheRun) {
  addPrintSet("Отгрузка", {{3, 1}});
  const Long doc = add<ShetRecord>(Shet, [](ShetRecord& s) { s.S1 = Decimal(100); }).NUMBER;
  std::string marks = "ZX       2" + std::to_string(doc) + std::string(9, ' ') + "99        ";
  struct Case {
    int tab;
    std::vector<std::string> printed;
    Byte reset;
  };
  for (const Case& c : {Case{1, {"Report_Shet " + std::to_string(doc) + " 0 1"}, 0},
                        Case{2, {"Report_Shet " + std::to_string(doc) + " 0 1", "Report_Shet 99 0 1"}, 1}}) {
    SCOPED_TRACE(c.tab);
    Byte reset = 0;
    int t = startThread(
        [&] { ui::callProcedure([&] { Browse_PrintNabor(doc, marks, reset); }, ui::request::Select); });
    int win = driver.waitWindow("Наборы для печати");
    EXPECT_EQ(driver.control(win, "?SHEET1").value, "2") << "marked documents: their tab first";
    driver.waitUntil([&] { return !driver.control(win, "?BROWSE:1").page.rows.empty(); });
    driver.chooseTab(win, "?SHEET1", c.tab);
    driver.press(win, "?SELECT");
    ASSERT_TRUE(ended(t));
    EXPECT_EQ(reset, c.reset);
    // The run asks first, on a thread of its own.
    ASSERT_TRUE(driver.waitUntil([&] { return box() != 0; }));
    driver.answer(box(), ui::button::Yes);
    ASSERT_TRUE(driver.waitUntil([&] { return printed().size() == c.printed.size(); }));
    EXPECT_EQ(printed(), c.printed);
    driver.waitUntil([] { return liveThreadCount() == 0; });
    forgetPrinted();
  }
}

TEST_F(PrintSets, WithoutItsDocumentTheChoiceWindowDoesNotOpen) {
  addPrintSet("Отгрузка", {{3, 1}});
  Byte reset = 0;
  int t = startThread(
      [&] { ui::callProcedure([&] { Browse_PrintNabor(404, "", reset); }, ui::request::Select); });
  EXPECT_EQ(
      answerUntilEnded(t),
      std::vector<std::string>{" Неопределен документ склада по которому будет печататься набор отчетов !"});
}

// A set made from the choice window: its card, then a form added on it.
TEST_F(PrintSets, ASetAndItsFormsAreMadeThroughTheirCards) {
  const Long doc = add<ShetRecord>(Shet, [](ShetRecord&) {}).NUMBER;
  Byte reset = 0;
  int t = startThread(
      [&] { ui::callProcedure([&] { Browse_PrintNabor(doc, "", reset); }, ui::request::Select); });
  int win = driver.waitWindow("Наборы для печати");
  driver.press(win, "?INSERT");
  int card = driver.waitWindow("Добавить набор ?");
  driver.set(card, "?NAB:NAME", "Отгрузка");
  driver.press(card, "?INSERT");
  int entry = driver.waitWindow("Добавить отчет в набор ?");
  driver.chooseItem(entry, "?PNB:REPORTNAME", 5);  // "Товарная накладная"
  driver.set(entry, "?PNB:KOLVO", "2");
  driver.press(entry, "?OK");
  driver.waitClosed(entry);
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(card, "?LIST").page.rows.size() == 1; }));
  EXPECT_EQ(driver.control(card, "?LIST").page.rows[0].cells[1].text, "Товарная накладная");
  driver.press(card, "?OK");
  driver.waitClosed(card);
  driver.closeBox(win);
  ASSERT_TRUE(ended(t));
  EXPECT_EQ(stored<PrintNaborRecord>(PrintNabor, PNB::BYNUMBER,
                                     [](const PrintNaborRecord& r) {
                                       return std::to_string(r.REPORTNAME) + "x" + std::to_string(r.KOLVO);
                                     }),
            std::vector<std::string>{"6x2"});
  EXPECT_EQ(stored<NaborRecord>(Nabor, NAB::BY_NUMBER, [](const NaborRecord& n) { return n.NAME.str(); }),
            std::vector<std::string>{"Отгрузка"});
}

// Without a printer the run would end in a failed print for every form:
// the user is told instead of being asked to print on "?".
TEST_F(PrintSets, WithoutAPrinterTheRunSaysSoAndPrintsNothing) {
  if (!report::defaultPrinterName().empty()) GTEST_SKIP() << "this machine has a printer";
  report::setChosenPrinterName("");
  const Long set = addPrintSet("Отгрузка", {{3, 1}});
  const PrintSetRun asked{
      .set = set, .document = 11, .name = "Отгрузка", .description = "для документа № 11"};
  const std::vector<std::string> shown = answerUntilEnded(startThread([asked] { AskRunPrintSet(asked); }));
  EXPECT_EQ(shown, std::vector<std::string>{
                       " Набор отчетов: Отгрузка\n для документа № 11\n не напечатать: принтер не "
                       "установлен !"});
  EXPECT_TRUE(printed().empty());
}

// A set's name of Russian letters and a description of any length come to
// the run whole.
TEST_F(PrintSets, TheQuestionNamesTheSetWhole) {
  const Long set = addPrintSet("Отгрузка", {{3, 1}});
  const std::string name = "Комплект документов для покупателя Россия";  // 41 characters
  const std::string description =
      "для документа № 11 от 25.12.2024 г. сумма 10 000 000.00 руб. (с НДС)";  // 68 characters
  const PrintSetRun asked{.set = set, .document = 11, .name = name, .description = description};
  const std::vector<std::string> shown =
      answerUntilEnded(startThread([asked] { AskRunPrintSet(asked); }), ui::button::No);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0],
            " Отправить набор отчетов: " + name + "\n " + description + "\n на принтер: Тестовый принтер?");
}

}  // namespace

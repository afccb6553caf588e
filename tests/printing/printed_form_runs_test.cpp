// What every printed form of a stock document does besides its drawing: the
// copies a caller gives, a form with nothing to print (its document gone,
// no lines) from a list and in a print set, buffers that an earlier form of
// the same thread left behind, and one read of the document while another
// copy of the program changes it.
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "core/tables.h"
#include "platform/report/printing.h"
#include "platform/store/read_fault.h"
#include "platform/store/transaction.h"
#include "platform/ui/messages.h"
#include "printing/bills.h"
#include "printing/cash_order_forms.h"
#include "printing/goods_waybill.h"
#include "printing/payment_order_print.h"
#include "printing/pd4_receipt.h"
#include "printing/power_of_attorney.h"
#include "printing/stock_form.h"
#include "printing/vat_invoice.h"
#include "printing/waybills.h"
#include "printing/work_acts.h"
#include "tests/printing/printed_form_fixture.h"

namespace {

// A form as a caller starts it: the procedure and its variant.
struct Started {
  const char* name;  // the form's name in the dialog
  PrintedFormProcedure form;
  int variant = 0;  // Report_Nakl's
  bool inPrintSets = true;
};

const Started kStockForms[] = {
    {"Счет (юридический адрес)", Report_Shet},
    {"Счет (фактический адрес)", Report_Shet2},
    {"Счет - фактура", Report_SF},
    {"Накладная", Report_Nakl, 1},
    {"Накладная на отпуск", Report_Nakl2},
    {"Товарный чек", Report_TCheck},
    {"Товарная накладная", Report_TNakl},
    {"Акт приема - сдачи работы", Report_AktWork},
    {"Гарантийный талон", Report_Garant},
    {"Доверенность", Report_Dover, 0, false},
};

class PrintedFormRuns : public PrintedFormTest {
 protected:
  static PrintedFormRequest requestOf(const Started& s, Long doc, Byte copies) {
    return {.number = doc, .copies = copies, .variant = s.variant};
  }
  // Starts a form as a list does and answers its dialog; the notice it
  // shows instead of a preview, answered.
  std::string noticeOf(const Started& s, Long doc) {
    start(s.form, requestOf(s, doc, 0));
    std::string text = notice();
    EXPECT_TRUE(endedWithoutPages());
    return text;
  }
  // A document of the stress parties without a line.
  ShetRecord emptyDocument(const StressDocuments& docs) {
    return add<ShetRecord>(Shet, [&](ShetRecord& d) {
      d.ACTIONX = 1;
      d.PAY = docs.own;
      d.POTREB = docs.counterparty;
      d.DATEX = Date::fromYmd(2024, 12, 26);
    });
  }
};

TEST_F(PrintedFormRuns, AFormWithNothingToPrintStartedFromAListSaysSoAndOpensNoPreview) {
  const StressDocuments docs = addStressDocuments();
  const ShetRecord empty = emptyDocument(docs);
  const std::string none =
      "в документе № " + std::to_string(empty.NOMER) + " от 26.12.2024 г. нет строк для печати !";
  for (const Started& s : kStockForms) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(noticeOf(s, 999999),
              " Форма «" + std::string(s.name) + "» не печатается:\nдокумент склада не найден !");
    EXPECT_EQ(noticeOf(s, empty.NUMBER), " Форма «" + std::string(s.name) + "» не печатается:\n" + none);
    EXPECT_EQ(openPreview(), 0);
  }
  EXPECT_TRUE(runs().empty()) << "no page was laid out for the preview or the printer";
}

TEST_F(PrintedFormRuns, AMoneyDocumentThatIsGoneIsToldNotPrintedBlank) {
  addSetUp([](SetUpRecord&) {});
  const Started forms[] = {{"Приходный кассовый ордер", Report_KIn},
                           {"Расходный кассовый ордер", Report_KOut},
                           {"Квитанция (форма № ПД-4)", Report_PD4},
                           {"Платежное поручение в банк", Report_Plat}};
  const char* why[] = {"кассовый ордер не найден", "кассовый ордер не найден", "выписка из банка не найдена",
                       "платежное поручение не найдено"};
  for (size_t i = 0; i < std::size(forms); ++i) {
    SCOPED_TRACE(forms[i].name);
    EXPECT_EQ(noticeOf(forms[i], 999),
              " Форма «" + std::string(forms[i].name) + "» не печатается:\n" + why[i] + " !");
  }
  EXPECT_TRUE(runs().empty());
}

// A record of the form's own that cannot be read ends its run unprinted:
// told as the table's failure, then as the report's, and no page is laid
// out, never a form of the records read before it (a bill's total over
// part of its lines).
TEST_F(PrintedFormRuns, ARecordThatCannotBeReadPrintsNothing) {
  const StressDocuments docs = addStressDocuments();
  struct Case {
    Started form;
    Long number;
    const TableDesc* table;
    int after;  // reads of the table that succeed first
  };
  const Case cases[] = {
      {{"Счет (юридический адрес)", Report_Shet}, docs.document, &SpisokTable, 10},
      {{"Товарная накладная", Report_TNakl}, docs.document, &SpisokTable, 24},
      {{"Приходный кассовый ордер", Report_KIn}, docs.cashIn, &KassTable, 0},
      {{"Квитанция (форма № ПД-4)", Report_PD4}, docs.statement, &BankTable, 0},
      {{"Платежное поручение в банк", Report_Plat}, docs.paymentOrder, &PlatTable, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form.name);
    failWalkReadForTests(c.table, c.after, SQLITE_IOERR);
    start(c.form.form, requestOf(c.form, c.number, 0));
    const std::string told = answerMessage("Ошибка чтения записи", ui::button::Ok);
    EXPECT_NE(told.find(c.table->title), std::string::npos) << told;
    EXPECT_EQ(answerMessage("Ошибка", ui::button::Ok), " Не удалось прочитать все данные для отчета !");
    EXPECT_TRUE(endedWithoutPages());
    failWalkReadForTests(nullptr, 0, 0);
    EXPECT_EQ(openPreview(), 0);
  }
  EXPECT_TRUE(runs().empty()) << "no page was laid out for the preview or the printer";
}

// Forms of a print set share their thread and print at once; one with
// nothing to print is left out without a word, and what it finds in the
// buffers is never printed as its own.
TEST_F(PrintedFormRuns, InAPrintSetAFormWithNothingToPrintIsLeftOutAndTheRunGoesOn) {
  const StressDocuments docs = addStressDocuments();
  const Long empty = emptyDocument(docs).NUMBER;
  const std::string pdf = (folder() / "printed.pdf").string();
  int run = startThread([&] {
    report::threadPrinterSettings().outputFile = pdf;
    Report_TNakl({.number = docs.document, .copies = 1});
    for (const Started& s : kStockForms) {
      if (!s.inPrintSets) continue;
      s.form(requestOf(s, 999999, 1));
      s.form(requestOf(s, empty, 1));
    }
    Report_Shet({.number = docs.oneLine, .copies = 1});
  });
  EXPECT_TRUE(ended(run));
  for (const ui::WindowSpec& w : backend.screen().windows())
    ADD_FAILURE() << "a window was shown: " << w.title;
  const std::vector<Run> printed = runs();
  ASSERT_EQ(printed.size(), 2u);
  EXPECT_EQ(printed[0].procedure, "Report_TNakl");
  EXPECT_EQ(printed[1].procedure, "Report_Shet");
}

TEST_F(PrintedFormRuns, NoCountOfCopiesAsksInsteadOfPrinting) {
  const StressDocuments docs = addStressDocuments();
  const int form = StartPrintedForm(Report_TNakl, {.number = docs.oneLine, .copies = 0});
  driver.press(driver.waitWindow("Создать отчет ?"), "?CANCEL");
  EXPECT_TRUE(ended(form));
  EXPECT_TRUE(runs().empty());
}

// The bill's total in figures is the lines' sum, its words the document's
// total: both from one read while another copy rewrites the document.
TEST_F(PrintedFormRuns, TheTotalInFiguresAndInWordsAgreeWhileTheDocumentChanges) {
  const StressDocuments docs = addStressDocuments();
  std::atomic<bool> writing{true};
  std::atomic<int> writes{0};
  int writer = startThread([&] {
    auto& shet = Shet();
    auto& lines = Spisok();
    for (int round = 0; writing; ++round) {
      const Decimal total(round % 2 ? 200 : 100);
      Transaction tx({&shet.file(), &lines.file()}, std::chrono::seconds(5));
      ASSERT_TRUE(tx.started());
      lines.clear();
      lines.rec.NUMBER = docs.oneLine;
      lines.rec.NPP = 1;
      ASSERT_EQ(lines.tryFetch(SPI::BY_NUMBER), Status::Ok);
      lines.rec.VSEGONDS = total;
      ASSERT_EQ(lines.update(), Status::Ok);
      shet.clear();
      shet.rec.NUMBER = docs.oneLine;
      ASSERT_EQ(shet.tryFetch(SHE::BY_NUMBER), Status::Ok);
      shet.rec.S1 = total;
      ASSERT_EQ(shet.update(), Status::Ok);
      ASSERT_EQ(tx.commit(), Status::Ok);
      ++writes;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  ASSERT_TRUE(driver.waitUntil([&] { return writes > 0; }));
  static const std::regex kTotal(R"(^(100|200)\.00$)");
  for (int i = 0; i < 8; ++i) {
    const std::vector<report::Page> pages = laidOut(Report_Shet, {.number = docs.oneLine});
    ASSERT_EQ(pages.size(), 1u);
    std::string figures, words;
    for (const report::Item* t : textsOf(pages[0])) {
      if (std::regex_match(t->text, kTotal)) figures = t->text;
      if (t->text.rfind("Сто рублей", 0) == 0 || t->text.rfind("Двести рублей", 0) == 0) words = t->text;
    }
    EXPECT_EQ(figures == "100.00" ? "Сто" : "Двести", words.substr(0, words.find(' ')))
        << figures << " / " << words;
  }
  writing = false;
  EXPECT_TRUE(ended(writer));
}

// A form over several pages: every page after the first names the document
// and its sheet, and repeats the table's column numbers over the rows that
// go on there; the page check passes on every page.
TEST_F(PrintedFormRuns, LaterPagesOfAFormNameTheDocumentAndTheSheet) {
  const StressDocuments docs = addStressDocuments();
  const struct {
    PrintedFormProcedure form;
    const char* document;
  } forms[] = {{Report_TNakl, "Товарная накладная № 1024 от 25.12.2024 г."},
               {Report_SF, "Счет - фактура № 1024 от 25.12.2024 г."}};
  for (const auto& f : forms) {
    SCOPED_TRACE(f.document);
    const std::vector<report::Page> pages = laidOut(f.form, {.number = docs.document});
    ASSERT_GE(pages.size(), 2u);
    EXPECT_TRUE(PassPageCheck(pages));
    for (const report::Page& p : pages) {
      const bool named = findText(p, f.document) != nullptr;
      const bool sheet = findText(p, "Лист " + std::to_string(p.number)) != nullptr;
      EXPECT_EQ(named, p.number > 1) << "page " << p.number;
      EXPECT_EQ(sheet, p.number > 1) << "page " << p.number;
    }
  }
}

// A print set prints many forms of many documents: a print that fails says
// which form of which document it was.
TEST_F(PrintedFormRuns, APrintThatFailsNamesTheFormAndTheDocument) {
  const StressDocuments docs = addStressDocuments();
  int run = startThread([&] {
    report::threadPrinterSettings().outputFile = (folder() / "no such folder" / "printed.pdf").string();
    Report_TNakl({.number = docs.document, .copies = 1});
  });
  int box = driver.waitMessage("Ошибка");
  EXPECT_EQ(driver.messageText(box),
            " Не удалось вывести на печать «Товарная накладная  № 1024 от 25.12.2024 г.» !");
  driver.dismiss(box);
  EXPECT_TRUE(ended(run));
}

}  // namespace

// The report-parameter dialog: the period from the registry or the
// settings, its bounds and field rules, copies, the e-mail byte, the silent
// call, the font and the printer line, as a report on its own thread sees
// them.
#include <ostream>

#include "platform/report/printing.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "shell/ask_report.h"
#include "tests/shell/report_shell_fixture.h"

namespace {

// The e-mail byte of a report that offers no "Создать Email".
constexpr Byte kNoEmail = 137;

// What one call of Ask_Report gives back to its report.
struct Answer {
  Byte result = 99, noPreview = 99, email = kNoEmail, copies = 1;
  std::string fontName, reportName;
  Long fontColor = -1;
  Date start, end;
  report::PrinterSettings printer;
};

class AskReport : public ReportShellTest {
 protected:
  // Calls Ask_Report on a thread of its own, as a report does.
  int call(Answer& a, const std::string& title, Byte mode, Byte silent = 0) {
    return startThread([&a, title, mode, silent] {
      ReportParameters p = Ask_Report({.title = title,
                                       .askPeriod = mode == 1,
                                       .offerEmail = a.email != kNoEmail,
                                       .silent = silent != 0,
                                       .start = a.start,
                                       .end = a.end});
      a.result = p.cancelled;
      a.noPreview = p.noPreview;
      a.fontName = p.fontName;
      a.fontColor = p.fontColor;
      if (p.offerEmail) a.email = p.email;
      a.copies = p.copies;
      a.start = p.start;
      a.end = p.end;
      a.reportName = p.reportName;
      a.printer = report::threadPrinterSettings();
    });
  }
  int window() { return driver.waitWindow("Создать отчет ?"); }
};

const Date kWorkDate = Date::fromYmd(2007, 11, 22);

TEST_F(AskReport, WithoutDatesOrRegistryThePeriodRunsFromTheSettingsStartToTheWorkingDate) {
  addSetUp(93);  // the month of the working date
  Answer a;
  int t = call(a, "Кассовая книга", 1);
  int w = window();
  EXPECT_FALSE(driver.control(w, "?START").hidden);
  EXPECT_EQ(driver.text(w, "?START"), "1.11.2007");
  EXPECT_EQ(driver.text(w, "?END"), "22.11.2007");
  EXPECT_EQ(driver.text(w, "?TITLE"), "Кассовая книга");
  driver.press(w, "?OK");
  ASSERT_TRUE(ended(t));
  EXPECT_EQ(a.result, 0);
  EXPECT_EQ(a.start, Date::fromYmd(2007, 11, 1));
  EXPECT_EQ(a.end, kWorkDate);
  EXPECT_EQ(a.reportName, "Кассовая книга");
  EXPECT_EQ(AppSettingsStore().getNumber("", "DateStart"), Date::fromYmd(2007, 11, 1).number());
  EXPECT_EQ(AppSettingsStore().getNumber("", "DateEnd"), kWorkDate.number());
}

struct Bounds {
  const char* name;
  Date storedStart, storedEnd;
  Date start, end;  // what the dialog shows
  friend std::ostream& operator<<(std::ostream& os, const Bounds& b) { return os << b.name; }
};

class AskReportBounds : public AskReport, public ::testing::WithParamInterface<Bounds> {};

TEST_P(AskReportBounds, StoredPeriodsAreKeptWithinTheirBounds) {
  const Bounds& b = GetParam();
  addSetUp(91);  // the start of the working date's year
  AppSettingsStore().setNumber("", "DateStart", b.storedStart.number());
  AppSettingsStore().setNumber("", "DateEnd", b.storedEnd.number());
  Answer a;
  int t = call(a, "Отчет", 1);
  int w = window();
  driver.press(w, "?CANCEL");
  ASSERT_TRUE(ended(t));
  EXPECT_EQ(a.result, 1);
  EXPECT_EQ(a.start, b.start);
  EXPECT_EQ(a.end, b.end);
  // A cancelled dialog writes nothing.
  EXPECT_EQ(AppSettingsStore().getNumber("", "DateStart"), b.storedStart.number());
}

INSTANTIATE_TEST_SUITE_P(
    Periods, AskReportBounds,
    ::testing::Values(Bounds{"StartBefore1995", Date::fromYmd(1994, 12, 31), Date::fromYmd(2007, 3, 1),
                             Date::fromYmd(2007, 1, 1), Date::fromYmd(2007, 3, 1)},
                      Bounds{"StartOf1995Stays", Date::fromYmd(1995, 1, 1), Date::fromYmd(2007, 3, 1),
                             Date::fromYmd(1995, 1, 1), Date::fromYmd(2007, 3, 1)},
                      // The working date may be set up to 2090, so a later period stands.
                      Bounds{"EndAfter2015Stays", Date::fromYmd(2015, 1, 1), Date::fromYmd(2015, 1, 2),
                             Date::fromYmd(2015, 1, 1), Date::fromYmd(2015, 1, 2)},
                      Bounds{"EndOf2090Stays", Date::fromYmd(2089, 1, 1), Date::fromYmd(2090, 1, 1),
                             Date::fromYmd(2089, 1, 1), Date::fromYmd(2090, 1, 1)},
                      Bounds{"EndAfter2090IsTheWorkingDate", Date::fromYmd(2007, 1, 1),
                             Date::fromYmd(2090, 1, 2), Date::fromYmd(2007, 1, 1), kWorkDate},
                      Bounds{"EndBeforeStartMovesTheStart", Date::fromYmd(2007, 11, 30),
                             Date::fromYmd(2007, 11, 1), Date::fromYmd(2007, 11, 1),
                             Date::fromYmd(2007, 11, 1)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AskReport, DatesTheCallerGivesStayAndTheFieldRulesKeepTheOrder) {
  addSetUp(93);
  Answer a;
  a.start = Date::fromYmd(2007, 2, 1);
  a.end = Date::fromYmd(2007, 2, 28);
  int t = call(a, "Отчет", 1);
  int w = window();
  EXPECT_EQ(driver.text(w, "?START"), "1.02.2007");
  // The date changed stands: an end before the start moves the start to it,
  // a start after the end moves the end.
  driver.set(w, "?END", "15.01.2007");
  driver.waitText(w, "?START", "15.01.2007");
  driver.set(w, "?END", "28.02.2007");
  driver.set(w, "?START", "10.03.2007");
  driver.waitText(w, "?END", "10.03.2007");
  driver.set(w, "?END", "28.02.2007");
  driver.waitText(w, "?START", "28.02.2007");
  driver.set(w, "?START", "5.02.2007");
  driver.press(w, "?OK");
  ASSERT_TRUE(ended(t));
  EXPECT_EQ(a.start, Date::fromYmd(2007, 2, 5));
  EXPECT_EQ(a.end, Date::fromYmd(2007, 2, 28));
}

// The period typed as a user types it: the start, Tab, the end, then Enter
// (or a click on "Да"). A date its field refuses (no such day, a figure too
// many, cut short, blank) stays in the field and keeps the focus; the report
// does not run but says which date is wrong and puts the user back in it,
// and the date typed again runs the report for the period typed.
struct TypedPeriod {
  const char* name;
  const char* start;
  const char* end;
  const char* refused = nullptr;  // the field, nullptr when both are taken
  const char* told = nullptr;
  bool click = false;  // "Да" clicked rather than Enter
  friend std::ostream& operator<<(std::ostream& os, const TypedPeriod& c) { return os << c.name; }
};

class AskReportTypedPeriod : public AskReport, public ::testing::WithParamInterface<TypedPeriod> {};

TEST_P(AskReportTypedPeriod, ARefusedDateHoldsTheReportUntilTypedAgain) {
  const TypedPeriod& c = GetParam();
  addSetUp(93);
  // Mid-December: the question offers 1.12.2026 - 16.12.2026.
  SetWorkDate(Date::fromYmd(2026, 12, 16));
  const Date start = Date::fromYmd(2026, 12, 1), end = Date::fromYmd(2026, 12, 31);
  Answer a;
  int t = call(a, "Кассовая книга", 1);
  int w = window();
  const bool startRefused = c.refused && std::string(c.refused) == "?START";
  driver.typeWithoutLeaving(w, "?START", c.start);
  if (startRefused) {
    // Tab does not leave a date its field refuses, nor put the old one back.
    EXPECT_THROW(driver.typeWithoutLeaving(w, "?END", c.end), ui::DriverError);
    EXPECT_EQ(driver.focused(w), driver.control(w, "?START").id);
    EXPECT_EQ(driver.text(w, "?START"), c.start);
  } else {
    driver.typeWithoutLeaving(w, "?END", c.end);
  }
  auto act = [&] {
    if (c.click) driver.press(w, "?OK");
    else driver.key(w, key::Enter);
  };
  act();
  if (c.refused) {
    int box = driver.waitMessage("Сообщение");
    EXPECT_EQ(driver.messageText(box), c.told);
    driver.answer(box, ui::button::Ok);
    const int field = driver.control(w, c.refused).id;
    EXPECT_TRUE(driver.waitUntil([&] { return driver.focused(w) == field; }))
        << "the focus is back in the date";
    EXPECT_TRUE(driver.isOpen(w)) << "the report ran";
    EXPECT_EQ(a.result, 99);
    EXPECT_EQ(AppSettingsStore().getNumber("", "DateEnd", -1), -1) << "a period was kept";
    driver.typeWithoutLeaving(w, c.refused, startRefused ? "01.12.2026" : "31.12.2026");
    if (startRefused) driver.typeWithoutLeaving(w, "?END", c.end);
    act();
  }
  ASSERT_TRUE(ended(t));
  EXPECT_EQ(a.result, 0);
  EXPECT_EQ(a.start, start);
  EXPECT_EQ(a.end, end);
  EXPECT_EQ(AppSettingsStore().getNumber("", "DateEnd"), end.number());
}

INSTANTIATE_TEST_SUITE_P(
    Typed, AskReportTypedPeriod,
    ::testing::Values(TypedPeriod{"Valid", "01.12.2026", "31.12.2026"},
                      TypedPeriod{"ValidShort", "1.12.26", "311226"},
                      TypedPeriod{"ValidClicked", "01.12.2026", "31.12.2026", nullptr, nullptr, true},
                      TypedPeriod{"EndPastTheMonth", "01.12.2026", "32.12.2026", "?END",
                                  " Неверная дата «32.12.2026» в поле «по» !"},
                      TypedPeriod{"EndPastTheMonthClicked", "01.12.2026", "32.12.2026", "?END",
                                  " Неверная дата «32.12.2026» в поле «по» !", true},
                      TypedPeriod{"EndWithAFigureTooMany", "01.12.2026", "010.03.2026", "?END",
                                  " Неверная дата «010.03.2026» в поле «по» !"},
                      TypedPeriod{"EndCutShort", "01.12.2026", "31.12.202", "?END",
                                  " Неверная дата «31.12.202» в поле «по» !"},
                      TypedPeriod{"EndBlank", "01.12.2026", "", "?END", " Не указана дата в поле «по» !"},
                      TypedPeriod{"StartNoSuchDay", "31.02.2026", "31.12.2026", "?START",
                                  " Неверная дата «31.02.2026» в поле «с» !"},
                      TypedPeriod{"StartBlank", "", "31.12.2026", "?START", " Не указана дата в поле «с» !"}),
    [](const auto& info) { return std::string(info.param.name); });

// Both dates typed over the period last asked, in either order, are the
// period run: the first one typed may fall beyond the other's old value.
struct RetypedPeriod {
  const char* name;
  Date lastStart, lastEnd;
  bool endFirst;
  const char* typedStart;
  const char* typedEnd;
  Date start, end;
  friend std::ostream& operator<<(std::ostream& os, const RetypedPeriod& c) { return os << c.name; }
};

class AskReportRetypedPeriod : public AskReport, public ::testing::WithParamInterface<RetypedPeriod> {};

TEST_P(AskReportRetypedPeriod, TheTypedPeriodRunsWhateverWasAskedLast) {
  const RetypedPeriod& c = GetParam();
  addSetUp(93);
  SetWorkDate(Date::fromYmd(2026, 12, 16));
  AppSettingsStore().setNumber("", "DateStart", c.lastStart.number());
  AppSettingsStore().setNumber("", "DateEnd", c.lastEnd.number());
  Answer a;
  int t = call(a, "Кассовая книга", 1);
  int w = window();
  if (c.endFirst) {
    driver.typeWithoutLeaving(w, "?END", c.typedEnd);
    driver.typeWithoutLeaving(w, "?START", c.typedStart);
  } else {
    driver.typeWithoutLeaving(w, "?START", c.typedStart);
    driver.typeWithoutLeaving(w, "?END", c.typedEnd);
  }
  driver.key(w, key::Enter);
  ASSERT_TRUE(ended(t));
  EXPECT_EQ(a.result, 0);
  EXPECT_EQ(a.start, c.start);
  EXPECT_EQ(a.end, c.end);
}

INSTANTIATE_TEST_SUITE_P(
    Retyped, AskReportRetypedPeriod,
    ::testing::Values(RetypedPeriod{"NextMonthAfterNovember", Date::fromYmd(2026, 11, 1),
                                    Date::fromYmd(2026, 11, 30), false, "01.12.2026", "31.12.2026",
                                    Date::fromYmd(2026, 12, 1), Date::fromYmd(2026, 12, 31)},
                      RetypedPeriod{"EarlierMonthEndFirst", Date::fromYmd(2026, 12, 1),
                                    Date::fromYmd(2026, 12, 31), true, "01.11.2026", "30.11.2026",
                                    Date::fromYmd(2026, 11, 1), Date::fromYmd(2026, 11, 30)},
                      RetypedPeriod{"EarlierMonthStartFirst", Date::fromYmd(2026, 12, 1),
                                    Date::fromYmd(2026, 12, 31), false, "01.11.2026", "30.11.2026",
                                    Date::fromYmd(2026, 11, 1), Date::fromYmd(2026, 11, 30)},
                      RetypedPeriod{"LaterYearEndFirst", Date::fromYmd(2025, 1, 1),
                                    Date::fromYmd(2025, 12, 31), true, "01.01.2026", "31.12.2026",
                                    Date::fromYmd(2026, 1, 1), Date::fromYmd(2026, 12, 31)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AskReport, WithoutAPeriodTheGroupIsHiddenAndTheRegistryPeriodUntouched) {
  addSetUp(93);
  AppSettingsStore().setNumber("", "DateStart", Date::fromYmd(2006, 1, 1).number());
  Answer a;
  int t = call(a, "Покупюрка", 0);
  int w = window();
  EXPECT_TRUE(driver.control(w, "?PERIOD").hidden);
  driver.press(w, "?OK");
  ASSERT_TRUE(ended(t));
  EXPECT_EQ(a.result, 0);
  EXPECT_EQ(AppSettingsStore().getNumber("", "DateStart"), Date::fromYmd(2006, 1, 1).number());
  EXPECT_EQ(AppSettingsStore().getNumber("", "DateEnd", -1), -1);
}

struct CopiesCase {
  const char* name;
  Byte typeCopy;
  const char* copies;
  bool collate;
  Byte copiesByte;
  int printerCopies;
  friend std::ostream& operator<<(std::ostream& os, const CopiesCase& c) { return os << c.name; }
};

class AskReportCopies : public AskReport, public ::testing::WithParamInterface<CopiesCase> {};

TEST_P(AskReportCopies, CopiesGoToThePagesOrToThePrinterAsTheSettingsSay) {
  const CopiesCase& c = GetParam();
  addSetUp(93, c.typeCopy);
  Answer a;
  int t = call(a, "Счет", 0);
  int w = window();
  EXPECT_TRUE(driver.control(w, "?LOC:COLLATE").disabled) << "one copy: nothing to collate";
  driver.set(w, "?LOC:COPY", c.copies);
  ASSERT_TRUE(driver.waitUntil([&] { return !driver.control(w, "?LOC:COLLATE").disabled; }));
  if (c.collate) driver.press(w, "?LOC:COLLATE");
  driver.press(w, "?OK");
  ASSERT_TRUE(ended(t));
  EXPECT_EQ(a.copies, c.copiesByte);
  EXPECT_EQ(a.printer.copies, c.printerCopies);
  EXPECT_EQ(a.printer.collate, c.collate);
}

INSTANTIATE_TEST_SUITE_P(Copies, AskReportCopies,
                         ::testing::Values(CopiesCase{"RepeatedPages", 1, "2", true, 2, 1},
                                           CopiesCase{"PrinterCopies", 0, "3", true, 1, 3},
                                           CopiesCase{"PrinterCopiesUncollated", 0, "2", false, 1, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AskReport, TheEmailByteIsLeftAloneUnlessOffered) {
  addSetUp(93);
  Answer hidden;
  int t = call(hidden, "Отчет", 0);
  int w = window();
  EXPECT_TRUE(driver.control(w, "?LOC:EMAIL").hidden);
  driver.press(w, "?OK");
  ASSERT_TRUE(ended(t));
  EXPECT_EQ(hidden.email, kNoEmail);

  Answer offered;
  offered.email = 0;
  t = call(offered, "Счет", 0);
  w = window();
  EXPECT_FALSE(driver.control(w, "?LOC:EMAIL").hidden);
  driver.press(w, "?LOC:EMAIL");
  driver.press(w, "?OK");
  ASSERT_TRUE(ended(t));
  EXPECT_EQ(offered.email, 1);
}

TEST_F(AskReport, ASilentCallRunsAtOnceWithoutThePreviewInTheRegistryFont) {
  addSetUp(93);
  AppSettingsStore().set("", "FontName", "Arial");
  AppSettingsStore().setNumber("", "FontColor", 255);
  Answer a;
  int t = call(a, "Счет - фактура", 0, 3);
  ASSERT_TRUE(ended(t));
  EXPECT_EQ(a.result, 0);
  EXPECT_EQ(a.noPreview, 1);
  EXPECT_EQ(a.fontName, "Arial");
  EXPECT_EQ(a.fontColor, 255);
  EXPECT_EQ(a.reportName, "Счет - фактура");
  EXPECT_TRUE(backend.screen().windows().empty());
}

TEST_F(AskReport, ThePreviewBoxAndTheFontAreRememberedAndHandedBack) {
  addSetUp(93);
  AppSettingsStore().setNumber("", "Destinations", 1);
  Answer a;
  int t = call(a, "Отчет", 0);
  int w = window();
  EXPECT_EQ(driver.value(w, "?LOC:DESTINATIONS"), "0") << "the last report printed without a preview";
  EXPECT_EQ(driver.text(w, "?LOC:FONTNAME"), "Times New Roman") << "the default face";
  driver.press(w, "?LOC:DESTINATIONS");
  driver.press(w, "?FONT");
  int f = driver.waitWindow("Выберите шрифт и цвет для отчета ...");
  driver.chooseItem(f, "?FACE", 2);    // the runtime's faces come first: "Arial" second
  driver.chooseItem(f, "?COLOR", 10);  // "Красный"
  driver.press(f, "?OK");
  driver.waitClosed(f);
  driver.waitText(w, "?LOC:FONTNAME", "Arial");
  EXPECT_EQ(driver.control(w, "?LOC:FONTNAME").color, 0x0000ffu);
  driver.press(w, "?OK");
  ASSERT_TRUE(ended(t));
  EXPECT_EQ(a.noPreview, 0);
  EXPECT_EQ(AppSettingsStore().getNumber("", "Destinations", -1), 0);
  EXPECT_EQ(a.fontName, "Arial");
  EXPECT_EQ(a.fontColor, 0x0000ff);
}

}  // namespace

namespace {

TEST_F(AskReport, ThePrinterLineNamesThePrinterOrSaysNoneIsInstalled) {
  addSetUp(93);
  report::setChosenPrinterName("Kyocera FS-1020");
  Answer chosen;
  int t = call(chosen, "Отчет", 0);
  int w = window();
  EXPECT_EQ(driver.text(w, "?LOC:PNAME"), "Kyocera FS-1020");
  driver.press(w, "?CANCEL");
  ASSERT_TRUE(ended(t));
  report::setChosenPrinterName("");

  if (!report::defaultPrinterName().empty()) GTEST_SKIP() << "this machine has a printer";
  Answer none;
  t = call(none, "Отчет", 0);
  w = window();
  EXPECT_EQ(driver.text(w, "?LOC:PNAME"), "не установлен ни один принтер");
  // Choosing one says the same in a box, and the line stays as it was.
  driver.press(w, "?PRINTER");
  int box = driver.waitMessage("Сообщение");
  EXPECT_EQ(driver.messageText(box), " Не установлен ни один принтер !");
  driver.answer(box, ui::button::Ok);
  EXPECT_EQ(driver.text(w, "?LOC:PNAME"), "не установлен ни один принтер");
  driver.press(w, "?CANCEL");
  ASSERT_TRUE(ended(t));
}

}  // namespace

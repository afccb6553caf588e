// Every window that asks a period, typed as a keyboard user types it, with
// real keys on Qt (offscreen): the start date, Tab, the end date, then Tab,
// or Enter in a dialog whose default button takes the period. Tab goes from
// the start date to the end date, never to a calendar button between them,
// and both dates typed are the period taken, the end date too when Enter
// comes before anything took it.
// A date its field refuses (no such day, a figure too many, cut short) is
// never swapped for the old one: it stays in the field, which keeps the
// focus; a dialog's Enter then takes nothing and says what is wrong, and
// the date typed again is taken.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiArea>

#include <functional>
#include <optional>
#include <tuple>
#include <ostream>
#include <string>

#include "core/tables.h"
#include "core/work_date.h"
#include "directories/activity_kinds.h"
#include "directories/rate_list.h"
#include "documents/bank_list.h"
#include "documents/cash_order_list.h"
#include "documents/debt_list.h"
#include "documents/payment_order_list.h"
#include "documents/stock_list.h"
#include "platform/runtime/picture_text.h"
#include "platform/runtime/settings_store.h"
#include "platform/ui/messages.h"
#include "platform/ui/procedure.h"
#include "reports/document_search.h"
#include "reports/goods_turnover.h"
#include "reports/settlements.h"
#include "reports/turnover_by_day.h"
#include "service/erase_documents.h"
#include "shell/ask_report.h"
#include "tests/platform/ui/qt/qt_fixture.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/settings_folder.h"
#include "tests/support/shared_value.h"
#include "tests/support/thread_one.h"

namespace {

// A period as the user reads it: "01.02.2007 - 31.03.2007".
std::string period(Date start, Date end) { return pictured("d6.b", start) + " - " + pictured("d6.b", end); }

// What a dialog answered with: the period it handed back.
SharedValue<std::string> answered;

// A window that asks a period: how it is started, its title and its two
// dates' names; `enter`: a dialog taking the period with Enter, which
// answers it through `answered`.
struct PeriodWindow {
  const char* name;
  Procedure start;
  const char* title;
  const char* from = "?LOC:DATE_1";
  const char* to = "?LOC:DATE_2";
  bool enter = false;
  friend std::ostream& operator<<(std::ostream& os, const PeriodWindow& w) { return os << w.name; }
};

// What the user types: the start and the end, one of them perhaps refused.
struct Typed {
  const char* name;
  const char* start = "01.02.2007";
  const char* end = "31.03.2007";
  enum { None, Start, End } refused = None;
  friend std::ostream& operator<<(std::ostream& os, const Typed& t) { return os << t.name; }
};

class PeriodWindowsQt : public QtUi, public ::testing::WithParamInterface<std::tuple<PeriodWindow, Typed>> {
 protected:
  void SetUp() override {
    scratch_.emplace("period-windows-qt", ScratchFolder::Enter);
    UseTestProgramSettings();
    AppSettingsStore().deleteKey("");
    InstallThreadDictionary();
    PassThreadOne();
    SetWorkDate(Date::fromYmd(2007, 3, 5));
    answered = std::string();
    frame_.resize(1000, 700);
    frame_.show();
    backend->setMdiArea(&frame_);
  }
  void TearDown() override {
    driver.waitUntil([] { return liveThreadCount() == 0; });
    backend->setMdiArea(nullptr);
    SetWorkDate(Date());
    closeThreadDatabases();
    AppSettingsStore().deleteKey("");
    scratch_.reset();
  }

  // Whether the focus is in the control (a spin box's own entry counts).
  static bool holds(QWidget* control) {
    QWidget* f = QApplication::focusWidget();
    return f && (f == control || control->isAncestorOf(f));
  }
  // The line a date is typed into: the entry, or a spin box's own.
  static QLineEdit* lineOf(QWidget* control) {
    if (auto* line = qobject_cast<QLineEdit*>(control)) return line;
    return control->findChild<QLineEdit*>();
  }
  // What the focused date holds is typed over, as after a click and Ctrl+A.
  static void typeOver(const QString& date) {
    pressKey(Qt::Key_A, Qt::ControlModifier);
    typeKeys(date);
  }
  // The date refused stays as typed, whole, with the focus.
  static void expectKept(QWidget* control, const char* typed) {
    EXPECT_TRUE(holds(control)) << "the focus left a date its field refused";
    EXPECT_EQ(lineOf(control)->text().trimmed().toStdString(), typed) << "the date typed was put back";
  }

  QMdiArea frame_;
  std::optional<ScratchFolder> scratch_;
};

TEST_P(PeriodWindowsQt, StartTabEndIsThePeriodTaken) {
  const auto& [c, typed] = GetParam();
  const int t = startThread(c.start);
  const int win = driver.waitWindow(c.title);
  ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(win) != nullptr; }));
  QWidget* from = widgetOf(win, c.from);
  QWidget* to = widgetOf(win, c.to);
  ASSERT_TRUE(from && to);
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  driver.focus(win, c.from);
  ASSERT_TRUE(driver.waitUntil([&] { return holds(from); }));
  const std::string startBefore = driver.value(win, c.from), endBefore = driver.value(win, c.to);

  typeOver(typed.start);
  pressKey(Qt::Key_Tab);
  if (typed.refused == Typed::Start) {
    expectKept(from, typed.start);
    EXPECT_EQ(driver.value(win, c.from), startBefore);
    typeOver("01.02.2007");
    pressKey(Qt::Key_Tab);
  }
  EXPECT_TRUE(holds(to)) << "Tab from the start date goes to the end date";
  typeOver(typed.end);
  const Date start = Date::fromYmd(2007, 2, 1), end = Date::fromYmd(2007, 3, 31);
  if (c.enter) {
    pressKey(Qt::Key_Return);
    if (typed.refused == Typed::End) {
      const int box = driver.waitMessage("Сообщение");
      EXPECT_NE(driver.messageText(box).find(std::string("«") + typed.end + "»"), std::string::npos)
          << driver.messageText(box);
      EXPECT_EQ(answered.get(), "") << "the dialog took a date its field refused";
      driver.answer(box, ui::button::Ok);
      ASSERT_TRUE(driver.waitUntil([&] { return holds(to) && lineOf(to)->selectedText() == typed.end; }))
          << "the date refused is not selected in its field";
      typeOver("31.03.2007");
      pressKey(Qt::Key_Return);
    }
    ASSERT_TRUE(driver.waitUntil([] { return !answered.get().empty(); })) << "the dialog did not answer";
    EXPECT_EQ(answered.get(), period(start, end));
  } else {
    pressKey(Qt::Key_Tab);
    if (typed.refused == Typed::End) {
      expectKept(to, typed.end);
      EXPECT_EQ(driver.value(win, c.to), endBefore);
      typeOver("31.03.2007");
      pressKey(Qt::Key_Tab);
    }
    EXPECT_TRUE(driver.waitUntil([&] { return driver.value(win, c.to) == std::to_string(end.number()); }))
        << "the end date shows " << driver.text(win, c.to);
    EXPECT_EQ(driver.value(win, c.from), std::to_string(start.number()));
    driver.closeBox(win);
  }
  ASSERT_TRUE(ended(t));
}

// A kind of activity to change in its form, whose dates it hands back once
// saved.
void changeActivityKind() {
  auto& vid = Vid();
  if (vid.open() != Status::Ok) return;
  vid.clear();
  vid.rec.NAME = "Торговля";
  if (vid.primeRecord(/*keepBuffer=*/true) != Status::Ok || vid.insert() != Status::Ok) return;
  if (ui::callProcedure(Form_Project, ui::request::Change) == ui::response::Completed)
    answered = period(vid.rec.DATE_S, vid.rec.DATE_E);
}

// One goods item's turnover, as the goods list starts it for its row.
void goodsItemTurnover() {
  auto& tovar = Tovar();
  if (tovar.open() != Status::Ok) return;
  tovar.clear();
  tovar.rec.NAME = "Болты";
  if (tovar.primeRecord(/*keepBuffer=*/true) != Status::Ok || tovar.insert() != Status::Ok) return;
  Browse_TMove({.goods = tovar.rec.NUMBER});
}

void askReport() {
  const ReportParameters p = Ask_Report({.title = "Кассовая книга", .askPeriod = true});
  if (!p.cancelled) answered = period(p.start, p.end);
}

// The report question's two dates stand one under the other, their left
// edges in line, whatever the widths of their prompts "с" and "по".
TEST_F(PeriodWindowsQt, TheReportQuestionsDatesAreInLine) {
  const int t = startThread(askReport);
  const int win = driver.waitWindow("Создать отчет ?");
  ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(win) != nullptr; }));
  QWidget* top = backend->widget(win);
  QWidget* from = widgetOf(win, "?START");
  QWidget* to = widgetOf(win, "?END");
  ASSERT_TRUE(from && to);
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  const QPoint start = from->mapTo(top, QPoint(0, 0)), end = to->mapTo(top, QPoint(0, 0));
  EXPECT_EQ(start.x(), end.x());
  EXPECT_EQ(from->width(), to->width());
  EXPECT_GT(end.y(), start.y()) << "the end under the start";
  driver.closeBox(win);
  ASSERT_TRUE(ended(t));
}

INSTANTIATE_TEST_SUITE_P(
    Windows, PeriodWindowsQt,
    ::testing::Combine(
        ::testing::Values(PeriodWindow{"ReportQuestion", askReport, "Создать отчет ?", "?START", "?END",
                                       true},
                          PeriodWindow{"ActivityKindForm", changeActivityKind, "Изменить вид деятельности ?",
                                       "?VID:DATE_S", "?VID:DATE_E", true},
                          PeriodWindow{"Rates", [] { Browse_Curs(); }, "Курсы валюты расчетов"},
                          PeriodWindow{"Issues", [] { Browse_Sclad(1); }, "Расход склада"},
                          PeriodWindow{"Receipts", [] { Browse_Sclad(2); }, "Приход склада"},
                          PeriodWindow{"BankStatements", [] { Browse_Bank(); }, "Выписки из банка"},
                          PeriodWindow{"CashOrders", [] { Browse_Kass(); }, "Кассовые ордера", "?LOC:DATE_S",
                                       "?LOC:DATE_E"},
                          PeriodWindow{"Debts", [] { Browse_Fall(); }, "Долги"},
                          PeriodWindow{"PaymentOrders", [] { Browse_Plat(0); }, "Платежные документы в банк"},
                          PeriodWindow{"TurnoverByDay", [] { Browse_ODay(); }, "Обороты по дням"},
                          PeriodWindow{"Settlements", [] { Browse_Svod(); }, "Расчеты с контрагентами"},
                          PeriodWindow{"GoodsTurnover", [] { Browse_Move(); },
                                       "Оборот товаров и услуг за период", "?LOC:DATE_S", "?LOC:DATE_E"},
                          PeriodWindow{"GoodsItemTurnover", goodsItemTurnover, "Оборот товара -> Болты",
                                       "?LOC:DATE_S", "?LOC:DATE_E"},
                          PeriodWindow{"DocumentSearch", [] { Browse_Request(0); },
                                       "Запрос на поиск документов", "?LOC:DATE_S", "?LOC:DATE_E"},
                          PeriodWindow{"EraseDocuments", [] { Erase_Document(); },
                                       "Выполнить удаление документов ?", "?LOC:DATE_S", "?LOC:DATE_E"}),
        ::testing::Values(Typed{"Typed"}, Typed{"EndPastTheMonth", "01.02.2007", "32.03.2007", Typed::End},
                          Typed{"EndWithAFigureTooMany", "01.02.2007", "010.03.2007", Typed::End},
                          Typed{"EndCutShort", "01.02.2007", "31.03.200", Typed::End},
                          Typed{"StartNoSuchDay", "31.02.2007", "31.03.2007", Typed::Start})),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

}  // namespace

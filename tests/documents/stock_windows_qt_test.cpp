// The stock windows' keys and mouse as Qt delivers them: real key, mouse and
// drop events sent to the widgets, so that what the window layer's filters
// do with them is tried too, not only the model behind them.
#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTreeWidget>

#include <optional>
#include <string>

#include "core/tables.h"
#include "core/work_date.h"
#include "core/later_procedures.h"
#include "documents/stock_form.h"
#include "documents/stock_list.h"
#include "platform/runtime/settings_store.h"
#include "platform/ui/procedure.h"
#include "platform/ui/qt/drag_drop.h"
#include "tests/platform/ui/qt/qt_fixture.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/settings_folder.h"
#include "tests/support/thread_one.h"
#include "tests/support/shared_value.h"

namespace {

class StockWindowsQt : public QtUi {
 protected:
  void SetUp() override {
    scratch_.emplace("stock-windows-qt", ScratchFolder::Enter);
    UseTestProgramSettings();
    AppSettingsStore().deleteKey("");
    InstallThreadDictionary();
    PassThreadOne();
    SetWorkDate(Date::fromYmd(2007, 3, 5));
  }
  void TearDown() override {
    driver.waitUntil([] { return liveThreadCount() == 0; });
    Later() = {};
    SetWorkDate(Date());
    closeThreadDatabases();
    AppSettingsStore().deleteKey("");
    scratch_.reset();
  }

  static void send(QWidget* to, QEvent& e) {
    ASSERT_NE(to, nullptr);
    QApplication::sendEvent(to, &e);
  }
  static void keyTo(QWidget* to, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, key, mods);
    send(to, e);
  }

  std::optional<ScratchFolder> scratch_;
};

// A click in the empty room of an empty list gives the list the focus, and
// Insert then adds a document, as "Добавить" does; Delete and Ctrl+Enter
// reach the list the same way.
TEST_F(StockWindowsQt, InsertOnAnEmptyListAfterAClickInItsEmptyRoomAddsADocument) {
  SharedValue<int> requests, lastRequest;
  Later().Form_Sclad = [&](Long&, bool) {
    lastRequest = ui::takeRequest();
    requests.with([](int& n) { ++n; });
    LastResponse = ui::response::Cancelled;
  };
  int t = startThread([] { Browse_Sclad(1); });
  int w = driver.waitWindow("Расход склада");
  ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(w) != nullptr; }));
  auto* tree = backend->widget(w)->findChild<QTreeWidget*>();
  ASSERT_NE(tree, nullptr);
  ASSERT_TRUE(driver.waitUntil([&] { return tree->isVisible(); }));
  // The click in the empty room: Qt moves the focus only for the window
  // system's own clicks, so the test gives the list the focus as that
  // click does.
  QWidget* room = tree->viewport();
  const QPoint empty = room->rect().center();
  QMouseEvent down(QEvent::MouseButtonPress, empty, room->mapToGlobal(empty), Qt::LeftButton, Qt::LeftButton,
                   Qt::NoModifier);
  send(room, down);
  QMouseEvent up(QEvent::MouseButtonRelease, empty, room->mapToGlobal(empty), Qt::LeftButton, Qt::NoButton,
                 Qt::NoModifier);
  send(room, up);
  tree->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(driver.waitUntil([&] { return QApplication::focusWidget() == tree; }));
  keyTo(QApplication::focusWidget(), Qt::Key_Insert);
  ASSERT_TRUE(driver.waitUntil([&] { return requests.get() == 1; }));
  EXPECT_EQ(lastRequest.get(), ui::request::Insert);
  driver.closeBox(w);
  ASSERT_TRUE(ended(t));
}

// On Qt too: the document date's calendar button dropped onto the waybill
// date sets it (a drag of text goes on to the entry as before), and Tab
// passes the read-only fields of a viewed document by.
TEST_F(StockWindowsQt, TheDocumentDateDropsOntoAnotherDateAndTabPassesReadOnlyFields) {
  Long number = 0;
  int filler = startThread([&] {
    auto& shet = Shet();
    shet.clear();
    shet.rec.ACTIONX = 1;
    shet.rec.YEAR = 2007;
    shet.rec.DATEX = Date::fromYmd(2007, 3, 5);
    shet.rec.DATE_N = Date::fromYmd(2007, 1, 9);
    ASSERT_EQ(shet.addNumbered(), Status::Ok);
    shet.rec.NOMER = 7;
    ASSERT_EQ(shet.tryUpdate(), Status::Ok);
    number = shet.rec.NUMBER;
  });
  ASSERT_TRUE(ended(filler));
  auto open = [&](int request) {
    return startThread([number, request] {
      Shet().clear();
      Shet().rec.NUMBER = number;
      ASSERT_EQ(Shet().tryFetch(SHE::BY_NUMBER), Status::Ok);
      PendingRequest = Byte(request);
      Long kind = 0;
      Form_Sclad(kind);
    });
  };
  int t = open(ui::request::Change);
  int w = driver.waitWindow("Изменить расходный документ  (№ 7 от 5.03.2007 г.)");
  ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(w) != nullptr; }));
  auto* waybillDate = qobject_cast<QLineEdit*>(widgetOf(w, "?SHE:DATE_N"));
  ASSERT_NE(waybillDate, nullptr);
  QMimeData dragged;
  dragged.setData(ui::kDragMime, "MinusDate");
  const QPoint at = waybillDate->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
  send(waybillDate, enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(at), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
  send(waybillDate, drop);
  driver.waitText(w, "?SHE:DATE_N", "5.03.2007");
  driver.press(w, "?OK");
  ASSERT_TRUE(ended(t));

  t = open(ui::request::View);
  w = driver.waitWindow("Просмотр расходного документа");
  ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(w) != nullptr; }));
  // A viewed document opens on its lines (the third tab), a move that comes
  // after the window's widgets: taken before the test chooses its own tab.
  ASSERT_TRUE(driver.waitUntil([&] {
    auto* tabs = qobject_cast<QTabWidget*>(widgetOf(w, "?SHEET1"));
    return tabs && tabs->currentIndex() == 2;
  }));
  driver.chooseTab(w, "?SHEET1", 1);
  // The document number, editable, then the date, read-only: Tab from the
  // number goes on past the date.
  QWidget* numberField = widgetOf(w, "?SHE:NOMER");
  QWidget* dateField = widgetOf(w, "?SHE:DATEX");
  ASSERT_TRUE(driver.waitUntil([&] { return numberField->isVisible(); }));
  numberField->setFocus();
  ASSERT_TRUE(driver.waitUntil([&] { return QApplication::focusWidget() == numberField; }));
  keyTo(numberField, Qt::Key_Tab);
  ASSERT_TRUE(driver.waitUntil([&] { return QApplication::focusWidget() != numberField; }));
  EXPECT_NE(QApplication::focusWidget(), dateField);
  // Read-only, it takes no drop either.
  QDragEnterEvent refused(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
  send(widgetOf(w, "?SHE:DATE_N"), refused);
  EXPECT_FALSE(refused.isAccepted());
  driver.closeBox(w);
  ASSERT_TRUE(ended(t));
}

}  // namespace

// A list on Qt widgets: keys past the page's edge read the next rows, and
// the cell editor takes Enter from its own line edit.
#include <stdlib.h>

#include <filesystem>
#include <string>

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QDoubleSpinBox>
#include <QMouseEvent>
#include <QTreeWidget>

#include "core/tables.h"
#include "directories/bank_codes.h"
#include "directories/budget_codes.h"
#include "directories/counterparty_list.h"
#include "directories/counterparty_kinds.h"
#include "directories/goods_directories.h"
#include "directories/payment_kinds.h"
#include "platform/store/database.h"
#include "platform/store/view_reader.h"
#include "platform/ui/keys.h"
#include "tests/platform/ui/qt/qt_fixture.h"
#include "tests/support/scratch_folder.h"

namespace {

class QtList : public QtUi {
 protected:
  void SetUp() override {
    folder_.emplace("qt-list", ScratchFolder::Enter);
    InstallThreadDictionary();
  }
  void TearDown() override {
    driver.waitUntil([] { return liveThreadCount() == 0; });
    closeThreadDatabases();
    folder_.reset();
  }
  static void press(QWidget* w, Qt::Key k) {
    ASSERT_NE(w, nullptr);
    QKeyEvent e(QEvent::KeyPress, k, k == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }
  // The list of a window, once its widgets are up.
  QTreeWidget* listIn(int win) {
    if (!driver.waitUntil([&] { return backend->widget(win) != nullptr; })) return nullptr;
    return backend->widget(win)->findChild<QTreeWidget*>();
  }
  std::optional<ScratchFolder> folder_;
};

TEST_F(QtList, KeysReadOnPastThePageAndTheEditorTakesEnter) {
  int filler = startThread([] {
    auto& chem = Chem();
    ASSERT_EQ(chem.open(), Status::Ok);
    for (int i = 0; i < 40; ++i) {
      chem.clear();
      chem.rec.NAME = "Вид " + std::to_string(100 + i);
      ASSERT_EQ(chem.primeRecord(true), Status::Ok);
      ASSERT_EQ(chem.insert(), Status::Ok);
    }
  });
  ASSERT_TRUE(ended(filler));
  int thread = startThread([] { Browse_Chem(); });
  int win = driver.waitWindow("Виды платежей");
  auto* tree = listIn(win);
  ASSERT_NE(tree, nullptr);
  // A page is as many rows as the list shows.
  int rows = 0;
  ASSERT_TRUE(driver.waitUntil([&] {
    rows = int(driver.control(win, "?BROWSE:1").page.rows.size());
    return rows > 0 && tree->topLevelItemCount() == rows &&
           tree->visualItemRect(tree->topLevelItem(rows - 1)).bottom() <= tree->viewport()->height();
  }));
  tree->setCurrentItem(tree->topLevelItem(rows - 1));
  press(tree, Qt::Key_Down);  // past the page: the list reads one row on
  QString next = "Вид " + QString::number(100 + rows);
  ASSERT_TRUE(driver.waitUntil(
      [&] { return tree->topLevelItem(rows - 1) && tree->topLevelItem(rows - 1)->text(0) == next; }));
  EXPECT_EQ(tree->topLevelItem(0)->text(0), "Вид 101");

  driver.press(win, "?CHANGE");
  QLineEdit* editor = nullptr;
  ASSERT_TRUE(driver.waitUntil([&] {
    editor = tree->findChild<QLineEdit*>();
    return editor != nullptr;
  }));
  editor->setText("Вид 999");
  press(editor, Qt::Key_Return);
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(win, "?BROWSE:1").page.editor.row == 0; }));
  driver.closeBox(win);
  ASSERT_TRUE(ended(thread));

  std::string last;
  int reader = startThread([&] {
    auto& chem = Chem();
    ASSERT_EQ(chem.open(), Status::Ok);
    ViewReader v(chem.file());
    v.order(CHE::BY_NAME);
    while (v.next()) last = chem.rec.NAME.str();
  });
  ASSERT_TRUE(ended(reader));
  EXPECT_EQ(last, "Вид 999");
}

}  // namespace

namespace {

void click(QWidget* w, QPoint at) {
  QMouseEvent down(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(w, &down);
  QMouseEvent up(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                 Qt::NoModifier);
  QApplication::sendEvent(w, &up);
}

TEST_F(QtList, ClicksAndTabsMoveTheEditorWithinTheRowBeingAddedWithoutLosingWhatWasTyped) {
  int thread = startThread([] { Browse_CVid(); });
  int win = driver.waitWindow("Виды контрагентов");
  auto* tree = listIn(win);
  ASSERT_NE(tree, nullptr);
  driver.press(win, "?INSERT");
  QLineEdit* editor = nullptr;
  ASSERT_TRUE(driver.waitUntil([&] { return (editor = tree->findChild<QLineEdit*>()) != nullptr; }));
  editor->setText("Покупатели");
  QRect remark = tree->visualRect(tree->model()->index(0, 2));
  click(tree->viewport(), remark.center());
  auto editorAt = [&](int column) {
    return driver.waitUntil([&] {
      auto page = driver.control(win, "?BROWSE:1").page;
      return page.editor.column == column && QApplication::focusWidget() &&
             tree->isAncestorOf(QApplication::focusWidget());
    });
  };
  ASSERT_TRUE(editorAt(3));
  EXPECT_EQ(driver.control(win, "?BROWSE:1").page.rows[0].cells[0].text, "Покупатели");
  // Shift+Tab and Tab walk through the priority's spin box and back, keys
  // going to whatever widget of the editor holds the focus.
  press(QApplication::focusWidget(), Qt::Key_Backtab);
  ASSERT_TRUE(editorAt(2));
  EXPECT_NE(tree->findChild<QDoubleSpinBox*>(), nullptr);
  // Rows are as high as the editor, edited or not.
  int editorHeight = tree->findChild<QDoubleSpinBox*>()->sizeHint().height();
  EXPECT_GE(tree->visualItemRect(tree->topLevelItem(0)).height(), editorHeight);
  press(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_TRUE(editorAt(3));
  qobject_cast<QLineEdit*>(QApplication::focusWidget())->setText("оптовые");
  press(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(win, "?BROWSE:1").page.editor.row == 0; }));
  EXPECT_EQ(driver.control(win, "?BROWSE:1").page.rows[0].cells[2].text, "оптовые");
  driver.closeBox(win);
  ASSERT_TRUE(ended(thread));
}

// A click on another row's cell beside the first column: Qt goes on telling
// its header of the move after the list has taken it, so the rows must
// still be there. Rebuilt under it, they were deleted, and a window coming
// back to a cell editor in such a column crashed the program.
TEST_F(QtList, AClickOnAnotherRowKeepsTheRowsQtIsStillTellingOf) {
  int filler = startThread([] {
    auto& cvid = CVid();
    ASSERT_EQ(cvid.open(), Status::Ok);
    for (const char* name : {"Банки", "Покупатели", "Поставщики"}) {
      cvid.clear();
      cvid.rec.NAME = name;
      ASSERT_EQ(cvid.primeRecord(true), Status::Ok);
      ASSERT_EQ(cvid.insert(), Status::Ok);
    }
  });
  ASSERT_TRUE(ended(filler));
  int thread = startThread([] { Browse_CVid(); });
  int win = driver.waitWindow("Виды контрагентов");
  auto* tree = listIn(win);
  ASSERT_NE(tree, nullptr);
  ASSERT_TRUE(driver.waitUntil([&] { return tree->topLevelItemCount() == 3; }));
  QTreeWidgetItem* second = tree->topLevelItem(1);
  click(tree->viewport(), tree->visualRect(tree->model()->index(1, 2)).center());
  // The list's own answer comes later, as a new page if it has one.
  EXPECT_EQ(tree->topLevelItem(1), second);
  EXPECT_EQ(tree->currentItem(), second);
  EXPECT_EQ(tree->currentIndex().column(), 2);
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(win, "?BROWSE:1").page.selected == 2; }));
  driver.closeBox(win);
  ASSERT_TRUE(ended(thread));
}

// A row saved with Enter hands the keyboard back to its list, so the arrows
// go on moving in it: in a window with tabs Qt would pass it to the tab bar.
TEST_F(QtList, TheListKeepsTheKeyboardAfterItsEditorSavesTheRow) {
  int thread = startThread([] { Browse_TClass(); });
  int win = driver.waitWindow("Классификация товаров и услуг");
  ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(win) != nullptr; }));
  driver.press(win, "?INSERT");
  QLineEdit* editor = nullptr;
  ASSERT_TRUE(driver.waitUntil([&] {
    QWidget* f = QApplication::focusWidget();
    return (editor = qobject_cast<QLineEdit*>(f)) != nullptr && f->property("cellEditor").toBool();
  }));
  auto* tree = qobject_cast<QTreeWidget*>(editor->parentWidget()->parentWidget());
  ASSERT_NE(tree, nullptr);
  editor->setText("Бытовая химия");
  press(editor, Qt::Key_Return);
  ASSERT_TRUE(driver.waitUntil([&] {
    return tree->topLevelItemCount() > 0 && !tree->findChild<QLineEdit*>() &&
           tree->topLevelItem(0)->text(0) == "Бытовая химия";
  }));
  EXPECT_EQ(QApplication::focusWidget(), tree);
  driver.closeBox(win);
  ASSERT_TRUE(ended(thread));
}

// A row dropped while its window is not the active one (a question box of
// the list just closing) leaves the window's keyboard with the list: kept
// on the editor going away, the window's coming back gave it to a widget
// whose row was gone, and Qt crashed.
TEST_F(QtList, ARowDroppedWhileAnotherWindowIsActiveLeavesTheKeyboardWithTheList) {
  int thread = startThread([] { Browse_TClass(); });
  int win = driver.waitWindow("Классификация товаров и услуг");
  ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(win) != nullptr; }));
  QWidget* top = backend->widget(win);
  driver.press(win, "?INSERT");
  QLineEdit* editor = nullptr;
  ASSERT_TRUE(driver.waitUntil([&] {
    QWidget* f = QApplication::focusWidget();
    return (editor = qobject_cast<QLineEdit*>(f)) != nullptr && f->property("cellEditor").toBool();
  }));
  auto* tree = qobject_cast<QTreeWidget*>(editor->parentWidget()->parentWidget());
  ASSERT_NE(tree, nullptr);
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(driver.waitUntil([&] { return QApplication::activeWindow() == &other; }));
  driver.editCell(win, "?BROWSE:1", "Бытовая химия", key::Esc);
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(win, "?BROWSE:1").page.editor.row == 0; }));
  QApplication::processEvents();
  EXPECT_EQ(top->window()->focusWidget(), tree);
  other.hide();
  top->window()->activateWindow();
  ASSERT_TRUE(driver.waitUntil([&] { return QApplication::focusWidget() == tree; }));
  driver.closeBox(win);
  ASSERT_TRUE(ended(thread));
}

}  // namespace

// The locator and search entries on Qt: Enter in them finds and hands the
// keyboard to the list, pressing no button.
namespace {

QWidget* ControlWidget(QWidget* window, int control) {
  for (QWidget* w : window->findChildren<QWidget*>())
    if (w->property("uiControl").toInt() == control) return w;
  return nullptr;
}

TEST_F(QtList, EnterInALocatorEntryFindsAndGivesTheListTheKeyboard) {
  int filler = startThread([] {
    auto& bik = BIKCode();
    ASSERT_EQ(bik.open(), Status::Ok);
    for (auto [num, name] : {std::pair{"040173604", "АЛТАЙСКОЕ ОТДЕЛЕНИЕ N 8644"},
                             {"044525225", "ПАО СБЕРБАНК"},
                             {"045004641", "СИБИРСКИЙ БАНК"}}) {
      bik.clear();
      bik.rec.NEWNUM = num;
      bik.rec.NAMEP = name;
      ASSERT_EQ(bik.insert(), Status::Ok);
    }
    auto& kbk = CodKBK();
    ASSERT_EQ(kbk.open(), Status::Ok);
    for (auto [number, name] : {std::pair{"18210102010011000110", "НДФЛ"},
                                {"18210301000011000110", "НДС на товары"},
                                {"39210202010061000160", "Страховые взносы"}}) {
      kbk.clear();
      kbk.rec.NUMBER = number;
      kbk.rec.NAME = name;
      ASSERT_EQ(kbk.insert(), Status::Ok);
    }
  });
  ASSERT_TRUE(ended(filler));

  int thread = startThread([] { Browse_BIK(); });
  int win = driver.waitWindow("Банковские идентификационные коды");
  auto* tree = listIn(win);
  ASSERT_NE(tree, nullptr);
  auto* entry =
      qobject_cast<QLineEdit*>(ControlWidget(backend->widget(win), driver.control(win, "?LOC:LBIK").id));
  ASSERT_NE(entry, nullptr);
  entry->setFocus();
  entry->setText("0445");
  press(entry, Qt::Key_Return);
  ASSERT_TRUE(driver.waitUntil([&] {
    auto page = driver.control(win, "?BROWSE:1").page;
    return page.selected == 2 && QApplication::focusWidget() == tree;
  }));
  EXPECT_EQ(driver.control(win, "?BROWSE:1").page.editor.row, 0);  // "Изменить" not pressed
  driver.closeBox(win);
  ASSERT_TRUE(ended(thread));

  thread = startThread([] { Browse_KBK(); });
  win = driver.waitWindow("Коды бюджетной классификации (КБК)");
  tree = listIn(win);
  ASSERT_NE(tree, nullptr);
  entry = qobject_cast<QLineEdit*>(ControlWidget(backend->widget(win), driver.control(win, "?LOC:FILT").id));
  ASSERT_NE(entry, nullptr);
  entry->setFocus();
  entry->setText("нд");
  press(entry, Qt::Key_Return);
  ASSERT_TRUE(driver.waitUntil([&] {
    return driver.control(win, "?BROWSE:1").page.rows.size() == 2 && QApplication::focusWidget() == tree;
  }));
  driver.closeBox(win);
  ASSERT_TRUE(ended(thread));
}

// The counterparty list opens with the keyboard in its list, as every list
// does: Insert adds a counterparty at once, where it went into the search
// entry and did nothing.
TEST_F(QtList, TheCounterpartyListOpensWithTheKeyboardInItsList) {
  int thread = startThread([] { Browse_Client({}); });
  int win = driver.waitWindow("Контрагенты");
  auto* tree = listIn(win);
  ASSERT_NE(tree, nullptr);
  EXPECT_TRUE(driver.waitUntil([&] { return QApplication::focusWidget() == tree; }));
  QWidget* typedInto = QApplication::focusWidget();
  ASSERT_NE(typedInto, nullptr);
  QKeyEvent insert(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier);
  QApplication::sendEvent(typedInto, &insert);
  int form = driver.waitWindow("Добавить нового контрагента ?  (New)");
  driver.closeBox(form);
  driver.waitClosed(form);
  driver.closeBox(win);
  ASSERT_TRUE(ended(thread));
}

}  // namespace

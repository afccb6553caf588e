// A form's grid on Qt widgets: captions in one column, the fields they name
// lined up in the next whatever the captions' lengths, check boxes under the
// fields, a line of a field and its button beside its caption, and whatever
// else takes a row of its own across the grid.
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "platform/ui/keys.h"
#include "platform/ui/window_controller.h"
#include "tests/platform/ui/qt/qt_fixture.h"

namespace {

using namespace ui;

class QtGrid : public QtUi {
 protected:
  // Where a control stands in the window.
  QPoint at(int win, const char* name) {
    QWidget* w = widgetOf(win, name);
    return w ? w->mapTo(backend->widget(win), QPoint(0, 0)) : QPoint(-1, -1);
  }
  void settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
};

TEST_F(QtGrid, FieldsLineUpBesideTheirCaptions) {
  std::string name, code;
  Long count = 0;
  Byte flag = 0;
  int t = startThread([&] {
    WindowController w("Сетка", {.dialog = true});
    auto& g = w.grid();
    g.field("Н&аименование организации", &name, "s40", {.name = "?NAME"});
    g.field("&Код", &code, "s10", {.name = "?CODE"});
    auto& line = g.line("Ц&ена");
    line.entry(&code, "s10", {.name = "?PRICE"});
    line.button("Подобрать", {.name = "?PICK"});
    g.spin("Ко&личество", &count, {.min = "0", .max = "99"}, "n2", {.name = "?COUNT"});
    g.check("&Отметка", &flag, {.name = "?FLAG"});
    g.group(" Группа ", {.name = "?GROUP"}).prompt("внутри");
    w.run();
  });
  int win = driver.waitWindow("Сетка");
  settle();
  QPoint name_ = at(win, "?NAME"), code_ = at(win, "?CODE"), count_ = at(win, "?COUNT"),
         flag_ = at(win, "?FLAG"), group = at(win, "?GROUP");
  EXPECT_EQ(code_.x(), name_.x());
  // A line: the field in the fields' column, its button beside it.
  QPoint price = at(win, "?PRICE"), pick = at(win, "?PICK");
  EXPECT_EQ(price.x(), name_.x());
  EXPECT_GT(pick.x(), price.x());
  EXPECT_LT(code_.y(), price.y());
  EXPECT_LT(price.y(), count_.y());
  EXPECT_EQ(count_.x(), name_.x());
  EXPECT_EQ(flag_.x(), name_.x()) << "a check box stands under the fields";
  EXPECT_LT(group.x(), name_.x()) << "a group spans the captions too";
  EXPECT_LT(name_.y(), code_.y());
  EXPECT_LT(count_.y(), flag_.y());
  EXPECT_LT(flag_.y(), group.y());
  // The caption names its field: its hot key goes there.
  for (auto* label : backend->widget(win)->findChildren<QLabel*>())
    if (label->text() == "&Код") {
      EXPECT_EQ(label->buddy(), widgetOf(win, "?CODE"));
    }
  driver.key(win, key::Alt | 0x0415);  // Alt+Е: the line's field
  EXPECT_EQ(driver.focused(win), driver.control(win, "?PRICE").id);
  driver.closeBox(win);
  ASSERT_TRUE(ended(t));
}

// A window declaring a least size of its own still grows to what its
// controls need: a choice on a line, as "Операция:" of a cash order, shows
// its buttons whole inside its group.
TEST_F(QtGrid, ADeclaredLeastSizeNeverSqueezesTheControls) {
  Byte direction = 2, back = 0;
  std::string remark;
  int t = startThread([&] {
    WindowController w("Сетка", {.minSize = {150, 40}, .dialog = true});
    auto& g = w.sheet({}, {.name = "?SHEET"}).tab("Содержание документа").grid();
    auto& line = g.line("Операция:");
    auto& choice = line.options("", &direction, {.name = "?DIRECTION"});
    choice.radio(" Расход ", "1", {.name = "?OUT"});
    choice.radio(" Приход ", "2", {.name = "?IN"});
    line.check("Возврат", &back, {.name = "?BACK"});
    for (int i = 0; i < 12; ++i) g.field("Примечание " + std::to_string(i), &remark, "s40");
    w.run();
  });
  int win = driver.waitWindow("Сетка");
  settle();
  QWidget* group = widgetOf(win, "?DIRECTION");
  ASSERT_TRUE(group);
  for (const char* name : {"?OUT", "?IN"}) {
    QWidget* radio = widgetOf(win, name);
    ASSERT_TRUE(radio);
    EXPECT_GE(radio->height(), radio->minimumSizeHint().height()) << name;
    EXPECT_TRUE(group->rect().contains(QRect(radio->mapTo(group, QPoint(0, 0)), radio->size()))) << name;
  }
  QWidget* top = backend->widget(win);
  EXPECT_GE(top->height(), top->minimumSizeHint().height());
  EXPECT_GE(top->width(), int(150 * top->fontMetrics().averageCharWidth() / 4.0));
  driver.closeBox(win);
  ASSERT_TRUE(ended(t));
}

// Tab and Shift+Tab enter a choice at its chosen option, whichever had the
// focus before, and the arrows then move the choice itself.
TEST_F(QtGrid, TabEntersAChoiceAtItsChosenOption) {
  std::string before, after;
  Byte valuta = 2;
  int t = startThread([&] {
    WindowController w("Сетка", {.dialog = true});
    auto& g = w.grid();
    g.field("Перед", &before, "s10", {.name = "?BEFORE"});
    auto& choice = g.options(" Валюта ", &valuta, {.name = "?VALUTA"});
    choice.radio("Не изменять", "1", {.name = "?KEEP"});
    choice.radio("УЕ", "2", {.name = "?UE"});
    choice.radio("Рубли", "3", {.name = "?RUB"});
    g.field("После", &after, "s10", {.name = "?AFTER"});
    w.run();
  });
  int win = driver.waitWindow("Сетка");
  settle();
  auto focusedName = [&] {
    for (const char* name : {"?BEFORE", "?KEEP", "?UE", "?RUB", "?AFTER"})
      if (QApplication::focusWidget() == widgetOf(win, name)) return std::string(name);
    return std::string("elsewhere");
  };
  auto press = [&](Qt::Key key) {
    QTest::keyClick(QApplication::focusWidget(), key);
    settle();
  };
  widgetOf(win, "?BEFORE")->setFocus();
  settle();
  press(Qt::Key_Tab);
  EXPECT_EQ(focusedName(), "?UE");
  press(Qt::Key_Down);
  EXPECT_EQ(focusedName(), "?RUB");
  EXPECT_TRUE(qobject_cast<QAbstractButton*>(widgetOf(win, "?RUB"))->isChecked());
  press(Qt::Key_Tab);
  EXPECT_EQ(focusedName(), "?AFTER");
  // The choice made elsewhere, by the mouse on another option.
  qobject_cast<QAbstractButton*>(widgetOf(win, "?KEEP"))->click();
  settle();
  widgetOf(win, "?AFTER")->setFocus();
  settle();
  press(Qt::Key_Backtab);
  EXPECT_EQ(focusedName(), "?KEEP");
  press(Qt::Key_Down);
  EXPECT_TRUE(qobject_cast<QAbstractButton*>(widgetOf(win, "?UE"))->isChecked());
  driver.closeBox(win);
  ASSERT_TRUE(ended(t));
}

}  // namespace

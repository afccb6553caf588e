// A form opened for viewing shows every field that would take typing as
// read-only: it takes nothing typed and stands on the window's colour, as a
// field that takes nothing looks, where it looked like any field and
// silently ignored what was typed. A form that changes keeps them white.
#include <ostream>
#include <string>

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPalette>

#include "platform/ui/procedure.h"
#include "platform/ui/record_form.h"
#include "tests/platform/ui/list_fixture.h"
#include "tests/platform/ui/qt/qt_fixture.h"

namespace {

struct ViewCase {
  const char* name;
  int request;
  const char* title;
  bool readOnly;
  friend std::ostream& operator<<(std::ostream& os, const ViewCase& c) { return os << c.name; }
};

class QtViewedForm : public ListTests<QtUi>, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(QtViewedForm, ShowsItsFieldsReadOnlyWhenViewing) {
  const ViewCase& c = GetParam();
  const int t = startThread([] {
    Items items;
    TableOpen open(items.access);
    items.access.clear();
    ui::callProcedure(
        [&] {
          ui::RecordForm form(items.access, &items.relations, {.dialog = true});
          form.setTitles({.change = "Изменить товар ?", .view = "Просмотр товара"});
          auto& g = form.grid();
          g.field("&Наименование", &items.rec.NAME, "s30", {.name = "?ITM:NAME"});
          g.field("&Дата", &items.rec.DATEX, "d6.b", {.name = "?ITM:DATEX"});
          g.spin("&Сумма", &items.rec.SUM, {.min = "0", .max = "1000"}, "n-13.2", {.name = "?ITM:SUM"});
          form.run();
        },
        GetParam().request);
  });
  const int win = driver.waitWindow(c.title);
  ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(win) != nullptr; }));
  for (const char* field : {"?ITM:NAME", "?ITM:DATEX", "?ITM:SUM"}) {
    SCOPED_TRACE(field);
    QWidget* w = widgetOf(win, field);
    ASSERT_NE(w, nullptr);
    bool readOnly = false;
    if (auto* line = qobject_cast<QLineEdit*>(w)) readOnly = line->isReadOnly();
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) readOnly = spin->isReadOnly();
    EXPECT_EQ(readOnly, c.readOnly);
    const QPalette& p = w->palette();
    EXPECT_EQ(p.color(QPalette::Base) == p.color(QPalette::Window), c.readOnly)
        << "field " << p.color(QPalette::Base).name().toStdString() << " on the window's "
        << p.color(QPalette::Window).name().toStdString();
  }
  driver.closeBox(win);
  ASSERT_TRUE(ended(t));
}

INSTANTIATE_TEST_SUITE_P(Requests, QtViewedForm,
                         ::testing::Values(ViewCase{"Viewing", ui::request::View, "Просмотр товара", true},
                                           ViewCase{"Changing", ui::request::Change, "Изменить товар ?",
                                                    false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

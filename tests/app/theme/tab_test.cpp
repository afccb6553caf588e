// The themed tab strip: tab widths, the tab that replaces a disabled
// selected one, the Tab key and the arrows, on the rules and on a sheet.
#include <ostream>
#include <string>
#include <vector>

#include <QKeyEvent>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "look_fixture.h"
#include "app/theme/tab_rules.h"
#include "app/theme/themed_tab.h"
#include "app/theme/window_theming.h"
#include "app/theme/xp_style.h"

using namespace theme;

namespace {

// "E" an enabled tab, "d" a disabled one, "h" a hidden enabled one, "x" a
// hidden disabled one.
std::vector<TabState> strip(const std::string& s) {
  std::vector<TabState> tabs;
  for (char c : s) tabs.push_back({c == 'E' || c == 'd', c == 'E' || c == 'h'});
  return tabs;
}

struct ReplaceCase {
  const char* tabs;
  int active, chosen;
};

std::ostream& operator<<(std::ostream& os, const ReplaceCase& c) {
  return os << c.tabs << " selected " << c.active;
}

class Replacement : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(Replacement, DisabledSelectedTabGivesWay) {
  EXPECT_EQ(replacementTab(strip(GetParam().tabs), GetParam().active), GetParam().chosen);
}

INSTANTIATE_TEST_SUITE_P(
    Tabs, Replacement,
    ::testing::Values(ReplaceCase{"EdEdE", 2, 5},  // the last enabled tab from it to the end
                      ReplaceCase{"EdEdd", 2, 3},
                      ReplaceCase{"EEddd", 4, 2},  // none after it: the last one before it
                      ReplaceCase{"Eddd", 3, 1}, ReplaceCase{"dddd", 2, 2},  // all disabled: the choice stays
                      ReplaceCase{"EEEE", 2, 2},                             // an enabled choice stays
                      ReplaceCase{"EdhdE", 2, 5},  // hidden tabs count by their enabling
                      ReplaceCase{"EdEx", 2, 3}));

struct KeyCase {
  const char* tabs;
  int active, next, previous;
};

std::ostream& operator<<(std::ostream& os, const KeyCase& c) {
  return os << c.tabs << " selected " << c.active;
}

class TabKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(TabKey, NextAndPreviousSelectableTabWrapping) {
  auto tabs = strip(GetParam().tabs);
  EXPECT_EQ(nextTab(tabs, GetParam().active), GetParam().next);
  EXPECT_EQ(previousTab(tabs, GetParam().active), GetParam().previous);
}

INSTANTIATE_TEST_SUITE_P(Tabs, TabKey,
                         ::testing::Values(KeyCase{"EEEE", 2, 3, 1}, KeyCase{"EEEE", 4, 1, 3},
                                           KeyCase{"EEEE", 1, 2, 4},
                                           KeyCase{"EdhE", 1, 4, 4},  // disabled and hidden tabs are skipped
                                           KeyCase{"dEEd", 3, 2, 2}, KeyCase{"EddE", 4, 1, 1},
                                           KeyCase{"Eddd", 1, 1, 1},  // only itself: no change
                                           KeyCase{"dddd", 1, 0, 0}));

TEST(TabArrows, NearestSelectableTabWithoutWrapping) {
  auto tabs = strip("EdEhE");
  EXPECT_EQ(tabBefore(tabs, 3), 1);
  EXPECT_EQ(tabBefore(tabs, 1), 0);
  EXPECT_EQ(tabAfter(tabs, 3), 5);
  EXPECT_EQ(tabAfter(tabs, 5), 0);
}

TEST(TabArrows, DisabledAtTheFirstAndLastVisibleTab) {
  auto tabs = strip("hEEEh");
  EXPECT_EQ(arrowsDisabled(tabs, 2), (ArrowsDisabled{true, false}));
  EXPECT_EQ(arrowsDisabled(tabs, 3), (ArrowsDisabled{false, false}));
  EXPECT_EQ(arrowsDisabled(tabs, 4), (ArrowsDisabled{false, true}));
  EXPECT_EQ(arrowsDisabled(strip("E"), 1), (ArrowsDisabled{true, true}));
}

TEST(TabWidth, TextWidthPlusTenOrFortyForNoText) {
  EXPECT_EQ(tabWidth(0), 40);
  EXPECT_EQ(tabWidth(1), 11);
  EXPECT_EQ(tabWidth(57), 67);
}

// A window with a sheet of five tabs, themed with nothing excluded.
class ThemedSheet : public LookTest {
 protected:
  void SetUp() override {
    LookTest::SetUp();
    auto* layout = new QVBoxLayout(&window);
    sheet = new QTabWidget;
    for (const char* title : {"Общие", "", "Банк", "Адрес", "Прочее"}) {
      auto* page = new QWidget;
      new QLineEdit(page);
      sheet->addTab(page, QString::fromUtf8(title));
    }
    layout->addWidget(sheet);
    window.resize(420, 200);
    window.show();
    theming = applyWindowTheming(&window, {.excludeTypes = {}});
    ASSERT_NE(theming, nullptr);
    object = qobject_cast<XPTabClass*>(theming->FindControl(sheet));
    ASSERT_NE(object, nullptr);
  }
  QWidget window;
  QTabWidget* sheet = nullptr;
  XPWindowTheming* theming = nullptr;
  XPTabClass* object = nullptr;
};

TEST_F(ThemedSheet, TabsAreTheirTextWidthPlusTenAndTheStripHeight) {
  QTabBar* bar = sheet->tabBar();
  QFontMetrics fm(bar->font());
  EXPECT_EQ(bar->tabRect(0).width(), fm.horizontalAdvance(QString::fromUtf8("Общие")) + 10);
  EXPECT_EQ(bar->tabRect(1).width(), 40);
  EXPECT_EQ(bar->tabRect(0).height(), kTabStripHeight + 2);
  // Without the visual style the same sheet takes the plain measures.
  setLook({});
  broadcastThemeChange();
  EXPECT_NE(bar->tabRect(1).width(), 40);
}

TEST_F(ThemedSheet, DisablingTheSelectedTabSelectsByTheRule) {
  sheet->setTabEnabled(3, false);
  sheet->setCurrentIndex(1);
  sheet->setTabEnabled(1, false);
  // Qt alone would take the next tab (3); the rule takes the last enabled
  // one after it.
  EXPECT_EQ(sheet->currentIndex(), 4);
  EXPECT_EQ(object->ACTIVETAB, 5);
}

TEST_F(ThemedSheet, SheetWhoseTabsAreAllDisabledKeepsItsChoice) {
  sheet->setCurrentIndex(2);
  for (int i : {0, 1, 3, 4}) sheet->setTabEnabled(i, false);
  sheet->setTabEnabled(2, false);
  EXPECT_EQ(sheet->currentIndex(), 2);
}

TEST_F(ThemedSheet, TabKeyOnTheStripWrapsOverSelectableTabs) {
  sheet->setTabEnabled(1, false);
  sheet->setTabVisible(2, false);
  QTabBar* bar = sheet->tabBar();
  auto press = [&](Qt::KeyboardModifiers mods) {
    QKeyEvent e(QEvent::KeyPress, mods & Qt::ShiftModifier ? Qt::Key_Backtab : Qt::Key_Tab, mods);
    QApplication::sendEvent(bar, &e);
    return sheet->currentIndex();
  };
  sheet->setCurrentIndex(0);
  EXPECT_EQ(press(Qt::NoModifier), 3);
  EXPECT_EQ(press(Qt::NoModifier), 4);
  EXPECT_EQ(press(Qt::NoModifier), 0);
  EXPECT_EQ(press(Qt::ShiftModifier), 4);
}

TEST_F(ThemedSheet, StripArrowsSelectTheNeighbouringTab) {
  window.resize(120, 200);  // too narrow for the five tabs: the strip scrolls
  QApplication::processEvents();
  QToolButton* forward = sheet->tabBar()->findChild<QToolButton*>("ScrollRightButton");
  QToolButton* back = sheet->tabBar()->findChild<QToolButton*>("ScrollLeftButton");
  ASSERT_TRUE(forward && back);
  sheet->setTabEnabled(1, false);
  sheet->setCurrentIndex(0);
  forward->click();
  EXPECT_EQ(sheet->currentIndex(), 2);  // the disabled tab is passed over
  forward->click();
  back->click();
  EXPECT_EQ(sheet->currentIndex(), 2);
  back->click();
  EXPECT_EQ(sheet->currentIndex(), 0);
  back->click();  // nothing before the first: it stays
  EXPECT_EQ(sheet->currentIndex(), 0);
}

TEST_F(ThemedSheet, TabHandedOverAloneGetsNoObjectOfItsOwn) {
  QWidget* page = sheet->widget(0);
  size_t before = theming->controls().size();
  theming->AttachControl(page, true, false);
  EXPECT_EQ(theming->FindControl(page), nullptr);
  EXPECT_EQ(theming->controls().size(), before);
}

}  // namespace

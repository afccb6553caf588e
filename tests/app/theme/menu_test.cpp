// The frame's themed menus: item texts, the icon shown in each state, text
// colours, the popup border, which menus take the look, and the desktop's
// menu effects kept while the program is active.
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include <QAction>
#include <QApplicationStateChangeEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>

#include "look_fixture.h"
#include "app/theme/menu_rules.h"
#include "app/theme/menu_style.h"

using namespace theme;

namespace {

struct TextCase {
  const char* text;
  const char* label;
  const char* shortcut;
};

std::ostream& operator<<(std::ostream& os, const TextCase& c) { return os << '"' << c.text << '"'; }

class MenuText : public ::testing::TestWithParam<TextCase> {};

TEST_P(MenuText, LabelBeforeTheFirstTabShortcutAfterTheLast) {
  EXPECT_EQ(splitMenuText(QString::fromUtf8(GetParam().text)),
            (MenuItemText{QString::fromUtf8(GetParam().label), QString::fromUtf8(GetParam().shortcut)}));
}

INSTANTIATE_TEST_SUITE_P(
    Menus, MenuText,
    ::testing::Values(TextCase{"&Приход\tF6", "&Приход", "F6"}, TextCase{"Выход", "Выход", ""},
                      TextCase{"Печать\t   Ctrl+P", "Печать", "Ctrl+P"}, TextCase{"a\tb\tc", "a", "c"},
                      TextCase{"Длинная\tCtrl+Shift+Alt+F12 и ещё", "Длинная", "Ctrl+Shift+Alt+F12 "},
                      TextCase{"\tF1", "", "F1"}));

struct IconCase {
  const char* name;
  bool selected, checked, grey;
  bool hasIcon;
  MenuIconChoice choice;
};

std::ostream& operator<<(std::ostream& os, const IconCase& c) { return os << c.name; }

class MenuIcon : public ::testing::TestWithParam<IconCase> {};

TEST_P(MenuIcon, StateChoosesTheVariant) {
  const IconCase& c = GetParam();
  EXPECT_EQ(
      chooseMenuIcon(c.hasIcon ? "z_ok" : "", "xXPp_on.ico", "xXPp_onc.ico", c.selected, c.checked, c.grey),
      c.choice);
}

INSTANTIATE_TEST_SUITE_P(
    Menus, MenuIcon,
    ::testing::Values(IconCase{"SelectedChecked", true, true, false, true, {"xXPp_on_ICO", ""}},
                      IconCase{"SelectedGrey", true, false, true, true, {"z_ok_gray_ICO", "z_ok_ICO"}},
                      IconCase{"Selected", true, false, false, true, {"z_ok_ICO", ""}},
                      IconCase{"Checked", false, true, false, true, {"xXPp_onc_ICO", ""}},
                      IconCase{"Grey", false, false, true, true, {"z_ok_gray_ICO", "z_ok_ICO"}},
                      IconCase{"Plain", false, false, false, true, {"z_ok_cold_ICO", "z_ok_ICO"}},
                      IconCase{"CheckedWithoutIconOfItsOwn", false, true, false, false, {"xXPp_onc_ICO", ""}},
                      IconCase{"CheckedAndGrey", true, true, true, true, {"xXPp_on_ICO", ""}},
                      IconCase{"NoIcon", true, false, false, false, {"", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MenuColors, TextColourByFontOverrides) {
  const QColor none, blue(0, 0, 255), red(255, 0, 0);
  // The menu's own font: its colour, black without one, the item's own first.
  EXPECT_EQ(itemTextColor(true, blue, false, none), blue);
  EXPECT_EQ(itemTextColor(true, none, false, none), QColor(Qt::black));
  EXPECT_EQ(itemTextColor(true, blue, true, red), red);
  EXPECT_EQ(itemTextColor(true, blue, true, none), blue);
  EXPECT_EQ(itemTextColor(true, none, true, none), std::nullopt);
  // The system's font: the item's own colour or black.
  EXPECT_EQ(itemTextColor(false, blue, true, red), red);
  EXPECT_EQ(itemTextColor(false, blue, false, none), QColor(Qt::black));
}

TEST(MenuIcons, IconCentredInTheItem) {
  EXPECT_EQ(menuIconTop(100, 20), 102);
  EXPECT_EQ(menuIconTop(100, 21), 103);
  EXPECT_EQ(menuIconTop(0, 16), 0);
}

// Paints the border fills into a small image and reads it back.
std::map<std::pair<int, int>, BorderColor> paint(int w, int h, int bar, bool iconBar) {
  std::map<std::pair<int, int>, BorderColor> px;
  for (const BorderFill& f : popupBorderFills(w, h, bar, iconBar))
    for (int y = f.rect.top(); y <= f.rect.bottom(); ++y)
      for (int x = f.rect.left(); x <= f.rect.right(); ++x) px[{x, y}] = f.color;
  return px;
}

TEST(PopupBorder, OuterFrameRingAndIconBarReachingTheFrame) {
  auto px = paint(60, 40, 23, true);
  EXPECT_EQ(px.at({0, 0}), BorderColor::Shadow);
  EXPECT_EQ(px.at({59, 39}), BorderColor::Shadow);
  EXPECT_EQ(px.at({1, 20}), BorderColor::Background);  // the ring
  EXPECT_EQ(px.at({58, 20}), BorderColor::Background);
  EXPECT_EQ(px.at({1, 1}), BorderColor::MenuBar);  // the icon bar meets the frame
  EXPECT_EQ(px.at({25, 38}), BorderColor::MenuBar);
  EXPECT_EQ(px.at({26, 1}), BorderColor::Background);
  EXPECT_EQ(px.at({26, 2}), BorderColor::Background);
  EXPECT_FALSE(px.count({25, 2}));  // inside the icon bar: the panel's
  auto plain = paint(60, 40, 23, false);
  EXPECT_EQ(plain.at({1, 1}), BorderColor::Background);
  EXPECT_EQ(plain.at({2, 2}), BorderColor::Background);
  EXPECT_TRUE(paint(0, 0, 23, true).empty());
}

// A frame with a menu bar, a popup with a submenu, and the process-wide
// menu style (the one the application's style draws from) attached.
class FrameMenus : public LookTest {
 protected:
  void SetUp() override {
    LookTest::SetUp();
    frame = std::make_unique<QMainWindow>();
    frame->setCentralWidget(new QMdiArea);
    documents = frame->menuBar()->addMenu(QString::fromUtf8("&Документы"));
    receipt = documents->addAction(QString::fromUtf8("Приход"));
    separator = documents->addSeparator();
    registers = documents->addMenu(QString::fromUtf8("Реестры"));
    cashBook = registers->addAction(QString::fromUtf8("Кассовая книга"));
    menus.AttachToFrame(frame.get());
  }
  void TearDown() override {
    menus.DetachFromFrame();
    LookTest::TearDown();
  }
  XPMenuClass& menus = AppMenuStyle();
  std::unique_ptr<QMainWindow> frame;
  QMenu *documents = nullptr, *registers = nullptr;
  QAction *receipt = nullptr, *separator = nullptr, *cashBook = nullptr;
};

TEST_F(FrameMenus, ItemPathsRunFromTheMenuBarDown) {
  EXPECT_EQ(XPMenuClass::ItemPath(documents->menuAction()), QString::fromUtf8("\\#&Документы"));
  EXPECT_EQ(XPMenuClass::ItemPath(receipt), QString::fromUtf8("\\#&Документы\\#Приход"));
  EXPECT_EQ(XPMenuClass::ItemPath(separator), QString::fromUtf8("\\#&Документы\\#-"));
  EXPECT_EQ(XPMenuClass::ItemPath(cashBook), QString::fromUtf8("\\#&Документы\\#Реестры\\#Кассовая книга"));
}

TEST_F(FrameMenus, OnlyTheFramesMenusTakeTheLook) {
  EXPECT_TRUE(menus.isFrameMenu(frame->menuBar()));
  EXPECT_TRUE(menus.isFrameMenu(documents));
  EXPECT_TRUE(menus.isFrameMenu(registers));
  QMenu popup;  // a list's popup menu
  EXPECT_FALSE(menus.isFrameMenu(&popup));
  menus.DetachFromFrame();
  EXPECT_FALSE(menus.isFrameMenu(documents));
  EXPECT_EQ(menus.mdiClient(), nullptr);
}

TEST_F(FrameMenus, IconRegisteredOnceByPathAndReplaced) {
  EXPECT_NE(menus.mdiClient(), nullptr);
  menus.SetItemIcon(receipt, frame.get(), "z_in.ico");
  menus.SetItemIcon(receipt, frame.get(), "z_receipt.ico");
  ASSERT_EQ(menus.itemSetups().size(), size_t(1));
  const MenuItemSetup* setup = menus.itemSetup(XPMenuClass::ItemPath(receipt));
  ASSERT_NE(setup, nullptr);
  EXPECT_EQ(setup->iconName, "z_receipt");
}

TEST_F(FrameMenus, ItemsOfAChildWindowGoWithIt) {
  auto child = std::make_unique<QWidget>();
  menus.SetItemIcon(receipt, frame.get(), "z_in.ico");
  menus.SetItemIcon(cashBook, child.get(), "z_book.ico");
  child.reset();
  ASSERT_EQ(menus.itemSetups().size(), size_t(1));
  EXPECT_EQ(menus.itemSetups()[0].iconName, "z_in");
}

TEST_F(FrameMenus, PopupItemsAreTwentyHighSeparatorsThree) {
  QRect item = documents->actionGeometry(receipt);
  QRect line = documents->actionGeometry(separator);
  EXPECT_EQ(item.height(), 20);
  EXPECT_EQ(line.height(), 3);
  EXPECT_EQ(item.left(), 3);  // inside the three-pixel border
  QMenu popup;
  QAction* plain = popup.addAction(QString::fromUtf8("Копия"));
  EXPECT_NE(popup.actionGeometry(plain).height(), 20);
}

TEST_F(FrameMenus, MenuEffectsOffWhileActiveAndBackAfter) {
  QApplication::setEffectEnabled(Qt::UI_General, true);
  QApplication::setEffectEnabled(Qt::UI_AnimateMenu, true);
  QApplication::setEffectEnabled(Qt::UI_FadeMenu, false);
  auto stateChange = [](Qt::ApplicationState state) {
    QApplicationStateChangeEvent e(state);
    QCoreApplication::sendEvent(qApp, &e);
  };
  stateChange(Qt::ApplicationActive);
  EXPECT_FALSE(QApplication::isEffectEnabled(Qt::UI_AnimateMenu));
  stateChange(Qt::ApplicationActive);  // a second activation does not take "off" as found
  stateChange(Qt::ApplicationInactive);
  EXPECT_TRUE(QApplication::isEffectEnabled(Qt::UI_AnimateMenu));
  EXPECT_FALSE(QApplication::isEffectEnabled(Qt::UI_FadeMenu));
  stateChange(Qt::ApplicationActive);
  frame->close();  // closing the frame puts them back too
  EXPECT_TRUE(QApplication::isEffectEnabled(Qt::UI_AnimateMenu));
}

TEST_F(FrameMenus, IconsComeFromTheLoaderByName) {
  std::map<QString, QIcon> resources;
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::red);
  resources["z_in_ICO"] = QIcon(pixmap);
  menus.setIconLoader([&](const QString& name) {
    auto it = resources.find(name);
    return it == resources.end() ? QIcon() : it->second;
  });
  EXPECT_FALSE(menus.icon("z_in_ICO").isNull());
  EXPECT_TRUE(menus.icon("z_in_cold_ICO").isNull());
  EXPECT_TRUE(menus.icon("").isNull());
  menus.setIconLoader(nullptr);  // back to the program's resources, where there is none
  EXPECT_TRUE(menus.icon("z_in_ICO").isNull());
}

}  // namespace

// Per-window theming: which controls get which treatment, the white
// background of input controls, the window's and the workspace's colours,
// and what a change of theme does to them.
#include <memory>
#include <ostream>
#include <string>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "look_fixture.h"
#include "app/theme/background.h"
#include "app/theme/control_kind.h"
#include "app/theme/themed_control.h"
#include "app/theme/themed_tab.h"
#include "app/theme/window_theming.h"
#include "app/theme/xp_style.h"

using namespace theme;

namespace {

// ---------------------------------------------------------------- the rules

struct KindCase {
  const char* name;
  // Rows name only the traits that depart from the defaults, so a default changed in ControlTraits
  // changes what these rows test.
  ControlTraits traits;
  // The object's class together with its number; {None, 0} is the answer for a control that gets
  // no object from this rule.
  ThemedChoice choice;
  // The answer for the list kEveryWindow, independent of the choice above: an excluded entry still
  // has {Entry, 8} as its choice.
  bool excludedByEveryWindow;
  // The answer when white backgrounds are asked for; when they aren't, the test expects false for
  // all rows.
  bool whiteBackground;
};

std::ostream& operator<<(std::ostream& os, const KindCase& c) { return os << c.name; }

// The rules work on traits alone, so no widget, look or engine is set up here.
class KindRules : public ::testing::TestWithParam<KindCase> {};

// Written out here instead of being taken from WindowThemingOptions, so the rule is tested apart
// from the defaults that the window tests below rely on.
const std::vector<int> kEveryWindow = {ctype::Entry, ctype::Spin, ctype::Sheet, ctype::List};

TEST_P(KindRules, ObjectExclusionAndBackground) {
  const KindCase& c = GetParam();
  // Three separate questions about the same traits. Exclusion changes neither of the other
  // answers, which is why an excluded entry can still turn white.
  EXPECT_EQ(themedObjectFor(c.traits), c.choice);
  EXPECT_EQ(isExcluded(c.traits, kEveryWindow), c.excludedByEveryWindow);
  EXPECT_EQ(getsWhiteBackground(c.traits, true), c.whiteBackground);
  EXPECT_FALSE(getsWhiteBackground(c.traits, false));
}

using O = ThemedObject;
// A drop count turns a List into a drop-down: with 8 it becomes {Combo, 33} and is no longer
// excluded, although its type is on the list. A Combo needs a count to get an object, while a
// DropCombo gets one without. A background of its own or transparency keeps an entry from turning
// white but leaves its object as it was.
INSTANTIATE_TEST_SUITE_P(
    Theming, KindRules,
    ::testing::Values(
        KindCase{"Entry", {.type = ctype::Entry}, {O::Entry, 8}, true, true},
        KindCase{"ColouredEntry", {.type = ctype::Entry, .hasBackground = true}, {O::Entry, 8}, true, false},
        KindCase{"TransparentEntry", {.type = ctype::Entry, .transparent = true}, {O::Entry, 8}, true, false},
        KindCase{"List", {.type = ctype::List}, {O::List, 14}, true, true},
        KindCase{"ListThatDropsDown", {.type = ctype::List, .dropCount = 8}, {O::Combo, 33}, false, true},
        KindCase{"DropList", {.type = ctype::DropList, .dropCount = 8}, {O::Combo, 33}, false, true},
        KindCase{"ComboThatDropsDown", {.type = ctype::Combo, .dropCount = 5}, {O::Combo, 34}, false, true},
        KindCase{"ComboWithoutDropCount", {.type = ctype::Combo}, {O::None, 0}, false, true},
        KindCase{"DropCombo", {.type = ctype::DropCombo}, {O::Combo, 34}, false, true},
        KindCase{"Spin", {.type = ctype::Spin}, {O::Spin, 16}, true, true},
        KindCase{"Text", {.type = ctype::Text}, {O::None, 0}, false, true},
        KindCase{"OtherInput", {.type = ctype::OtherInput}, {O::None, 0}, false, true},
        KindCase{"Sheet", {.type = ctype::Sheet}, {O::Sheet, 37}, true, false},
        KindCase{"SheetWithoutFrame", {.type = ctype::Sheet, .noSheet = true}, {O::None, 0}, true, false},
        KindCase{"Tab", {.type = ctype::Tab}, {O::TabOfSheet, 0}, false, false},
        KindCase{"Prompt", {.type = ctype::Prompt}, {O::None, 0}, false, false},
        KindCase{"Button", {.type = ctype::Button}, {O::None, 0}, false, false},
        KindCase{"CheckBox", {.type = ctype::Check}, {O::None, 0}, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// What happens to a control because it lies on a themed sheet. A flat radio button or a check box
// with an icon is left alone, and a label with a background of its own keeps it, since making it
// transparent would lose that colour.
TEST(SheetContents, ButtonsThemedLabelsMadeTransparent) {
  EXPECT_EQ(onThemedSheet({.type = ctype::Check}), OnSheet::ThemedButton);
  EXPECT_EQ(onThemedSheet({.type = ctype::Radio}), OnSheet::ThemedButton);
  EXPECT_EQ(onThemedSheet({.type = ctype::Radio, .flat = true}), OnSheet::Nothing);
  EXPECT_EQ(onThemedSheet({.type = ctype::Check, .hasIcon = true}), OnSheet::Nothing);
  for (int type : {ctype::Group, ctype::Option, ctype::Prompt, ctype::String1, ctype::String}) {
    EXPECT_EQ(onThemedSheet({.type = type}), OnSheet::MadeTransparent) << type;
    EXPECT_EQ(onThemedSheet({.type = type, .hasBackground = true}), OnSheet::Nothing) << type;
  }
  EXPECT_EQ(onThemedSheet({.type = ctype::Entry}), OnSheet::Nothing);
}

// ---------------------------------------------------------------- Qt kinds

struct QtKindCase {
  const char* name;
  // A function, not a ready widget: widgets need a running QApplication and a parent, and both are
  // there once the test body runs. It returns the widget whose kind is asked, which need not be a
  // direct child of the window.
  std::function<QWidget*(QWidget*)> make;
  int type;
};

std::ostream& operator<<(std::ostream& os, const QtKindCase& c) { return os << c.name; }

// Shares the LookTest fixture because real widgets are created here, unlike in KindRules.
class QtKinds : public LookTest, public ::testing::WithParamInterface<QtKindCase> {};

TEST_P(QtKinds, WidgetClassGivesItsKind) {
  // Lives on the stack and owns what the factory makes, so the widgets are deleted with it at the
  // end of the test.
  QWidget window;
  QWidget* w = GetParam().make(&window);
  EXPECT_EQ(controlTypeOf(w), GetParam().type);
}

INSTANTIATE_TEST_SUITE_P(
    Theming, QtKinds,
    ::testing::Values(QtKindCase{"LineEdit", [](QWidget* p) { return new QLineEdit(p); }, ctype::Entry},
                      QtKindCase{"ComboBox", [](QWidget* p) { return new QComboBox(p); }, ctype::DropList},
                      QtKindCase{"EditableComboBox",
                                 [](QWidget* p) {
                                   auto* c = new QComboBox(p);
                                   // The same class has two kinds: a combo box counts as DropList
                                   // until it is editable, then as DropCombo.
                                   c->setEditable(true);
                                   return c;
                                 },
                                 ctype::DropCombo},
                      QtKindCase{"SpinBox", [](QWidget* p) { return new QSpinBox(p); }, ctype::Spin},
                      QtKindCase{"TextBox", [](QWidget* p) { return new QPlainTextEdit(p); }, ctype::Text},
                      QtKindCase{"TreeList", [](QWidget* p) { return new QTreeWidget(p); }, ctype::List},
                      QtKindCase{"CheckBox", [](QWidget* p) { return new QCheckBox(p); }, ctype::Check},
                      QtKindCase{"RadioButton", [](QWidget* p) { return new QRadioButton(p); }, ctype::Radio},
                      QtKindCase{"PushButton", [](QWidget* p) { return new QPushButton(p); }, ctype::Button},
                      QtKindCase{"TabWidget", [](QWidget* p) { return new QTabWidget(p); }, ctype::Sheet},
                      QtKindCase{"TabPage",
                                 [](QWidget* p) {
                                   auto* t = new QTabWidget(p);
                                   auto* page = new QWidget;
                                   // The page is created without a parent and adopted here. Its
                                   // kind, Tab, comes from its place in the tab widget; a bare
                                   // QWidget elsewhere gives None, as the PlainContainer row
                                   // shows.
                                   t->addTab(page, "A");
                                   return page;
                                 },
                                 ctype::Tab},
                      QtKindCase{"GroupBox", [](QWidget* p) { return new QGroupBox(p); }, ctype::Group},
                      QtKindCase{"Label", [](QWidget* p) { return new QLabel(p); }, ctype::String},
                      QtKindCase{"PromptOfAField",
                                 [](QWidget* p) {
                                   auto* l = new QLabel(p);
                                   // The buddy is what makes a label a Prompt; without one it
                                   // counts as String.
                                   l->setBuddy(new QLineEdit(p));
                                   return l;
                                 },
                                 ctype::Prompt},
                      QtKindCase{"Toolbar", [](QWidget* p) { return new QToolBar(p); }, ctype::Toolbar},
                      QtKindCase{"DeclaredKind",
                                 [](QWidget* p) {
                                   auto* w = new QLineEdit(p);
                                   // A declared kind wins over the class: this line edit would
                                   // otherwise be an Entry, but with 40 it counts as OtherInput.
                                   w->setProperty("controlType", 40);
                                   return w;
                                 },
                                 ctype::OtherInput},
                      QtKindCase{"PlainContainer", [](QWidget* p) { return new QWidget(p); }, ctype::None}),
    [](const auto& info) { return std::string(info.param.name); });

// Spin boxes, editable combo boxes and lists are built from child widgets of their own. Those must
// not be listed as controls, or the editor inside a spin box would be treated as a separate entry.
TEST_F(LookTest, PartsOfControlsAreNoControls) {
  QWidget window;
  auto* spin = new QSpinBox(&window);
  auto* combo = new QComboBox(&window);
  combo->setEditable(true);
  auto* list = new QListWidget(&window);
  auto* sheet = new QTabWidget(&window);
  auto* page = new QWidget;
  sheet->addTab(page, "A");
  auto* onPage = new QLineEdit(page);
  std::vector<QWidget*> controls = controlsOf(&window);
  // The order matters: a parent comes before its contents and siblings follow in order of
  // creation, so the page stands between its sheet and the field on it. The window itself is not
  // in the list.
  EXPECT_EQ(controls, (std::vector<QWidget*>{spin, combo, list, sheet, page, onPage}));
  // controlFor() goes the other way, from an inner part to the control that owns it. A real
  // control gives itself, even when it is nested in a page.
  EXPECT_EQ(controlFor(spin->findChild<QLineEdit*>()), spin);
  EXPECT_EQ(controlFor(combo->lineEdit()), combo);
  EXPECT_EQ(controlFor(list->viewport()), list);
  EXPECT_EQ(controlFor(onPage), onPage);
}

// ---------------------------------------------------------------- a window

// A form with one control of every kind the rules tell apart.
class ThemedWindow : public LookTest {
 protected:
  // Builds and shows the window but leaves it unthemed, so each test can choose its options and
  // look first. The check box and one label lie on the sheet's page and one combo box in the
  // toolbar, because the place of a control affects its treatment.
  void SetUp() override {
    LookTest::SetUp();
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->addWidget(prompt = new QLabel("Наименование"));
    layout->addWidget(entry = new QLineEdit);
    layout->addWidget(colouredEntry = new QLineEdit);
    // Set before any theming, so that the theming finds the colour as the control's own.
    setOwnBackground(colouredEntry, QColor(200, 255, 200));
    layout->addWidget(dropList = new QComboBox);
    dropList->addItems({"шт", "кг"});
    layout->addWidget(dropCombo = new QComboBox);
    dropCombo->setEditable(true);
    layout->addWidget(spin = new QSpinBox);
    layout->addWidget(text = new QPlainTextEdit);
    layout->addWidget(list = new QTreeWidget);
    layout->addWidget(sheet = new QTabWidget);
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(check = new QCheckBox("Флаг"));
    pageLayout->addWidget(pageLabel = new QLabel("Примечание"));
    sheet->addTab(page, "Общие");
    toolbar = new QToolBar(window.get());
    toolbar->addWidget(toolbarCombo = new QComboBox);
    layout->addWidget(toolbar);
    window->show();
  }
  // Gives null when the control has no theming object, which is how the tests recognise an
  // untouched control.
  XPControlClass* objectOf(QWidget* w) { return XPControlClass::find(w); }

  // Held by pointer so that a test can destroy the window halfway. The raw pointers below belong
  // to its widget tree and dangle once it is gone.
  std::unique_ptr<QWidget> window;
  QLabel *prompt = nullptr, *pageLabel = nullptr;
  QLineEdit *entry = nullptr, *colouredEntry = nullptr;
  QComboBox *dropList = nullptr, *dropCombo = nullptr, *toolbarCombo = nullptr;
  QSpinBox* spin = nullptr;
  QPlainTextEdit* text = nullptr;
  QTreeWidget* list = nullptr;
  QTabWidget* sheet = nullptr;
  QCheckBox* check = nullptr;
  QToolBar* toolbar = nullptr;
};

// Runs with the default options. Of the three combo boxes, the one in the toolbar gets no object,
// so a drop-down is themed only if it also lies outside the toolbar.
TEST_F(ThemedWindow, EveryWindowThemesOnlyItsDropDowns) {
  XPWindowTheming* theming = applyWindowTheming(window.get());
  ASSERT_NE(theming, nullptr);
  EXPECT_NE(qobject_cast<XPComboClass*>(objectOf(dropList)), nullptr);
  EXPECT_NE(qobject_cast<XPComboClass*>(objectOf(dropCombo)), nullptr);
  for (QWidget* w :
       std::initializer_list<QWidget*>{entry, spin, text, list, sheet, check, prompt, toolbarCombo})
    EXPECT_EQ(objectOf(w), nullptr) << w->metaObject()->className();
  ASSERT_EQ(theming->controls().size(), size_t(2));
  // The controls are kept in the order they were added to the form, the plain drop-down before the
  // editable one.
  EXPECT_EQ(theming->controls()[0].kind, ctype::DropList);
  EXPECT_EQ(theming->controls()[1].kind, ctype::DropCombo);
  EXPECT_TRUE(theming->subclassed());
  EXPECT_EQ(XPWindowTheming::find(window.get()), theming);
}

// Exclusion withholds the theming object, not the white background: entry, spin and list have no
// object under these options and turn white all the same.
TEST_F(ThemedWindow, UncolouredInputControlsTurnWhiteExcludedOnesToo) {
  applyWindowTheming(window.get());
  for (QWidget* w : std::initializer_list<QWidget*>{entry, dropList, dropCombo, spin, text, list})
    EXPECT_EQ(ownBackground(w), QColor(Qt::white)) << w->metaObject()->className();
  EXPECT_EQ(ownBackground(colouredEntry), QColor(200, 255, 200));
  // No value means the widget never got a background of its own, which differs from having one
  // that happens to match its surroundings.
  EXPECT_EQ(ownBackground(prompt), std::nullopt);
  EXPECT_EQ(ownBackground(toolbarCombo), std::nullopt);  // the toolbar's contents stay as they are
}

TEST_F(ThemedWindow, WindowTakesTheSchemesColourAndAThemeChangeRenewsIt) {
  applyWindowTheming(window.get());
  // This is entry 12 of the NormalColor column. No look is set beforehand, so the test relies on
  // the one LookTest starts with.
  EXPECT_EQ(ownBackground(window.get()), QColor(239, 235, 222));
  setLook(luna("Metallic"));
  // The look must be switched before the broadcast, since the window takes its new colour, entry
  // 12 of Metallic, while handling it.
  broadcastThemeChange();
  EXPECT_EQ(ownBackground(window.get()), QColor(222, 227, 231));
}

// The colour has to be set before the theming is applied. It must then survive two moments: the
// first colouring of the window and the renewal after a theme change.
TEST_F(ThemedWindow, WindowWithItsOwnColourKeepsItAcrossAThemeChange) {
  setOwnBackground(window.get(), QColor(250, 240, 200));
  applyWindowTheming(window.get());
  EXPECT_EQ(ownBackground(window.get()), QColor(250, 240, 200));
  setLook(luna("HomeStead"));
  broadcastThemeChange();
  EXPECT_EQ(ownBackground(window.get()), QColor(250, 240, 200));
}

// A null result is a normal outcome, so callers must check it before use. No objects, backgrounds
// or link to the window may be left behind.
TEST_F(ThemedWindow, WithoutAVisualStyleNothingChanges) {
  setLook({});
  EXPECT_EQ(applyWindowTheming(window.get()), nullptr);
  EXPECT_EQ(objectOf(dropList), nullptr);
  EXPECT_EQ(ownBackground(entry), std::nullopt);
  EXPECT_EQ(ownBackground(window.get()), std::nullopt);
  EXPECT_EQ(XPWindowTheming::find(window.get()), nullptr);
}

// An empty list replaces the default exclusions, so entries, spin boxes, lists and sheets get
// objects too. Once the sheet has one, the rules for sheet contents apply to the check box and the
// label on its page.
TEST_F(ThemedWindow, NothingExcludedThemesEveryKindAndTheSheetsContents) {
  XPWindowTheming* theming = applyWindowTheming(window.get(), {.excludeTypes = {}});
  EXPECT_NE(qobject_cast<XPEntryClass*>(objectOf(entry)), nullptr);
  EXPECT_NE(qobject_cast<XPSpinClass*>(objectOf(spin)), nullptr);
  EXPECT_NE(qobject_cast<XPListClass*>(objectOf(list)), nullptr);
  EXPECT_NE(qobject_cast<XPTabClass*>(objectOf(sheet)), nullptr);
  auto* button = qobject_cast<XPButtonClass*>(objectOf(check));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->BUTTONTYPE, 3);
  // The button refers to the object of the sheet it lies on, so that object must exist before the
  // contents of the page are handled.
  EXPECT_EQ(button->PSHEET, objectOf(sheet));
  EXPECT_TRUE(pageLabel->property("transparent").toBool());
  EXPECT_FALSE(prompt->property("transparent").toBool());  // not on the sheet
  EXPECT_EQ(objectOf(text), nullptr);                      // texts never get an object
  // The button belongs to the theming; the others go with their controls.
  delete theming;
  // Ownership is split: the button's object dies with the theming while its check box lives on,
  // but the entry's object stays until the entry itself is deleted.
  EXPECT_EQ(objectOf(check), nullptr);
  EXPECT_NE(objectOf(entry), nullptr);
}

TEST_F(ThemedWindow, ObjectsGoWithTheirControls) {
  applyWindowTheming(window.get());
  // A QPointer turns null when its object is deleted, so it can still be tested after the combo
  // box is gone; objectOf() would need the deleted widget.
  QPointer<XPControlClass> object = objectOf(dropList);
  ASSERT_TRUE(object);
  delete dropList;
  EXPECT_TRUE(object.isNull());
}

TEST_F(ThemedWindow, ThemingGoesWithItsWindow) {
  QPointer<XPWindowTheming> theming = applyWindowTheming(window.get(), {.excludeTypes = {}});
  ASSERT_TRUE(theming);
  // Destroying the window must be enough to free the theming; nobody else deletes it here.
  window.reset();
  EXPECT_TRUE(theming.isNull());
}

TEST_F(ThemedWindow, FreeingTheThemingGivesTheWindowBack) {
  XPWindowTheming* theming = applyWindowTheming(window.get());
  // The window outlives its theming here, so both the lookup and the property on the window must
  // be cleared, or later code would take it for a themed window.
  delete theming;
  EXPECT_EQ(XPWindowTheming::find(window.get()), nullptr);
  EXPECT_FALSE(window->property(XPWindowTheming::kProperty).isValid());
}

// The editors are created after the window was themed, so the first pass can't have seen them.
// themeEditor() receives just the widget and has to apply the window's rules from there.
TEST_F(ThemedWindow, InPlaceEditorIsThemedLikeTheWindowsControls) {
  applyWindowTheming(window.get());
  auto* editor = new QComboBox(list->viewport());
  themeEditor(editor);
  auto* object = qobject_cast<XPComboClass*>(objectOf(editor));
  ASSERT_NE(object, nullptr);
  // Set for editors inside a list; ThemedParts shows the effect, a square drop button.
  EXPECT_TRUE(object->ISEIP);
  auto* entryEditor = new QLineEdit(list->viewport());
  themeEditor(entryEditor);
  // The window's exclusions hold for editors as well: an entry gets no object but still turns
  // white, just like the form's own entries.
  EXPECT_EQ(objectOf(entryEditor), nullptr);  // entries are excluded
  EXPECT_EQ(ownBackground(entryEditor), QColor(Qt::white));
}

// With the frame options a theming exists from the start, but the frame is not subclassed while no
// control is themed.
TEST_F(LookTest, FrameIsWatchedOnlyOnceAControlIsThemedAndItsWorkspaceIsGrey) {
  QMainWindow frame;
  auto* workspace = new QMdiArea;
  frame.setCentralWidget(workspace);
  frame.show();
  XPWindowTheming* theming = applyWindowTheming(&frame, WindowThemingOptions::frame());
  ASSERT_NE(theming, nullptr);
  EXPECT_FALSE(theming->subclassed());
  // Entry 13 of the colour table, the same grey in all its columns. It goes to the workspace; the
  // frame itself gets no background.
  EXPECT_EQ(workspace->background().color(), QColor(132, 130, 132));
  EXPECT_EQ(ownBackground(&frame), std::nullopt);
  // Its first themed control has the frame watched after all.
  auto* combo = new QComboBox(&frame);
  // Controls may be added after the theming was applied, and the first one must switch the
  // watching on at that point.
  theming->AddControl(combo, false);
  EXPECT_TRUE(theming->subclassed());
}

// After addSubWindow() the child is a descendant of the frame in Qt's widget tree, so a plain
// search of the frame's children would reach its combo box. The walk must stop at the workspace,
// leaving that control to the child window.
TEST_F(LookTest, ControlsOfAChildWindowInTheWorkspaceAreNotTheFrames) {
  QMainWindow frame;
  auto* workspace = new QMdiArea;
  frame.setCentralWidget(workspace);
  auto* child = new QWidget;
  auto* childCombo = new QComboBox(child);
  workspace->addSubWindow(child);
  auto* frameCombo = new QComboBox(&frame);
  frame.show();
  applyWindowTheming(&frame, WindowThemingOptions::frame());
  EXPECT_NE(XPControlClass::find(frameCombo), nullptr);
  EXPECT_EQ(XPControlClass::find(childCombo), nullptr);
  // The child gets its own theming with the default options, and only then does its combo box have
  // an object.
  applyWindowTheming(child);
  EXPECT_NE(XPControlClass::find(childCombo), nullptr);
}

}  // namespace

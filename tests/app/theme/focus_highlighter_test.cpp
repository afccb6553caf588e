// The focus highlighter: the colour a focused control takes, the controls
// that never change, and the own colour ("none" included) coming back.
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "look_fixture.h"
#include "app/theme/background.h"
#include "app/theme/focus_highlighter.h"

using namespace theme;

namespace {

// Yellow is the highlight of an ordinary control and red that of a required one, as
// attachFocusHighlighter sets them up; green stands for a colour the control had before.
const QColor kYellow(255, 255, 192);
const QColor kRed(255, 192, 192);
const QColor kGreen(200, 255, 200);

// Builds a window with a layout and an attached highlighter for each test. Only the window is held
// by a smart pointer: the layout and the highlighter go with it, so neither raw pointer may be
// used after window.reset().
class Highlighter : public LookTest {
 protected:
  void SetUp() override {
    LookTest::SetUp();
    window = std::make_unique<QWidget>();
    layout = new QVBoxLayout(window.get());
    highlighter = attachFocusHighlighter(window.get());
  }
  template <class W>
  W* add(W* w) {
    // Adding to the layout of the window makes the window the parent of the widget, which
    // therefore must not be deleted separately. The caller gets its pointer back with the concrete
    // type.
    layout->addWidget(w);
    return w;
  }
  // Reports a selection straight to the highlighter, so most tests need neither a visible window
  // nor real keyboard focus.
  void select(QWidget* w) { highlighter->HandleEvent(focusevent::Selected, w); }

  std::unique_ptr<QWidget> window;
  QVBoxLayout* layout = nullptr;
  FocusHighlighter* highlighter = nullptr;
};

// One control, the state it starts in and the colour expected while it is selected.
struct ColorCase {
  // Also becomes the suffix of the test's name, so it must be unique and made of letters, digits
  // or underscores.
  const char* name;
  // A factory and not a widget, because the case list is built before the tests run, and a QWidget
  // can be created only once a QApplication exists.
  std::function<QWidget*()> make;
  bool required;
  // Without a value the control has no background of its own and follows its window.
  std::optional<QColor> own;
  std::optional<QColor> highlighted;  // none: the control never changes
};

std::ostream& operator<<(std::ostream& os, const ColorCase& c) { return os << c.name; }

class FocusColors : public Highlighter, public ::testing::WithParamInterface<ColorCase> {};

TEST_P(FocusColors, FocusedControlTakesItsColourAndGivesItBack) {
  const ColorCase& c = GetParam();
  QWidget* control = add(c.make());
  QWidget* other = add(new QLineEdit);
  // The highlighter reads this dynamic property to choose red over yellow.
  control->setProperty("required", c.required);
  if (c.own) setOwnBackground(control, *c.own);

  select(control);
  // A control that never changes must keep its own colour, or its lack of one.
  // RequiredColouredEntry goes from green to red, while List starts green and stays green.
  EXPECT_EQ(ownBackground(control), c.highlighted ? c.highlighted : c.own);
  EXPECT_EQ(highlighter->highlighted(), c.highlighted ? control : nullptr);

  // Selecting another control is what makes the highlighter restore the previous one.
  select(other);
  EXPECT_EQ(ownBackground(control), c.own);
}

// The required flag is set on some excluded controls too, such as DropCombo, to show that
// exclusion wins over it.
INSTANTIATE_TEST_SUITE_P(
    Focus, FocusColors,
    ::testing::Values(
        ColorCase{"Entry", [] { return new QLineEdit; }, false, std::nullopt, kYellow},
        ColorCase{"RequiredEntry", [] { return new QLineEdit; }, true, std::nullopt, kRed},
        ColorCase{"ColouredEntry", [] { return new QLineEdit; }, false, kGreen, kYellow},
        ColorCase{"RequiredColouredEntry", [] { return new QLineEdit; }, true, kGreen, kRed},
        ColorCase{"SpinBox", [] { return new QSpinBox; }, false, std::nullopt, kYellow},
        ColorCase{"TextBox", [] { return new QPlainTextEdit; }, true, std::nullopt, kRed},
        ColorCase{"DropList",
                  [] {
                    auto* c = new QComboBox;
                    c->addItem("шт");
                    return c;
                  },
                  false, std::nullopt, std::nullopt},
        ColorCase{"DropCombo",
                  [] {
                    auto* c = new QComboBox;
                    c->setEditable(true);
                    return c;
                  },
                  true, std::nullopt, std::nullopt},
        ColorCase{"List", [] { return new QListWidget; }, false, kGreen, std::nullopt},
        ColorCase{"CheckBox", [] { return new QCheckBox("Флаг"); }, false, std::nullopt, std::nullopt},
        ColorCase{"RadioButton", [] { return new QRadioButton("Первый"); }, false, std::nullopt,
                  std::nullopt},
        ColorCase{"Button", [] { return new QPushButton("Да"); }, false, std::nullopt, std::nullopt},
        ColorCase{"Prompt", [] { return new QLabel("Код"); }, false, std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Highlighter, NoneComesBackAsNoneSoTheControlFollowsItsWindowAgain) {
  auto* entry = add(new QLineEdit);
  auto* other = add(new QLineEdit);
  select(entry);
  select(other);
  // A colour given to the window afterwards reaches the entry again.
  QPalette p = window->palette();
  // A palette colour set on a widget itself hides the one from its parent. Had the highlighter
  // written the old colour back as an explicit one, this change would stop at the entry.
  p.setColor(QPalette::Base, QColor(10, 20, 30));
  window->setPalette(p);
  EXPECT_EQ(entry->palette().color(QPalette::Base), QColor(10, 20, 30));
}

TEST_F(Highlighter, ReadOnlyOrDisabledControlIsSkippedAndThePreviousOneRestored) {
  auto* entry = add(new QLineEdit);
  auto* readOnly = add(new QLineEdit);
  readOnly->setReadOnly(true);
  auto* disabled = add(new QSpinBox);
  disabled->setEnabled(false);
  select(entry);
  // The entry is highlighted at this point, so a control that cannot be highlighted must still end
  // the previous highlight and leave nothing selected.
  select(readOnly);
  EXPECT_EQ(ownBackground(entry), std::nullopt);
  EXPECT_EQ(ownBackground(readOnly), std::nullopt);
  EXPECT_EQ(highlighter->highlighted(), nullptr);
  select(disabled);
  EXPECT_EQ(ownBackground(disabled), std::nullopt);
}

TEST_F(Highlighter, FocusWithinTheWindowDrivesIt) {
  auto* entry = add(new QLineEdit);
  auto* spin = add(new QSpinBox);
  window->show();
  window->activateWindow();
  entry->setFocus();
  // Activation of a window may arrive only through the event loop, so pending events are processed
  // before the focus is checked.
  QApplication::processEvents();
  if (QApplication::focusWidget() != entry) GTEST_SKIP() << "the platform gives no focus";
  EXPECT_EQ(ownBackground(entry), kYellow);
  // The highlighter has to climb from that inner part to the spin box, which is the control that
  // takes the colour and is reported as highlighted.
  spin->setFocus();  // the focus lands on the spin box's entry part
  EXPECT_EQ(ownBackground(entry), std::nullopt);
  EXPECT_EQ(ownBackground(spin), kYellow);
  EXPECT_EQ(highlighter->highlighted(), spin);
}

TEST_F(Highlighter, EditPartOfAComboBoxChangesNotItsList) {
  auto* combo = add(new QComboBox);
  combo->setEditable(true);
  combo->addItem("Москва");
  // Taken before the highlight, to compare with the list's colour while the combo box is yellow.
  QColor listColor = combo->view()->palette().color(QPalette::Base);
  // A second highlighter with its own options, owned by the window; it is driven by hand, apart
  // from the one of the fixture.
  auto* plain = new FocusHighlighter(window.get());
  plain->Init({.useBoldText = true});  // drop combos are not excluded here
  plain->HandleEvent(focusevent::Selected, combo);
  EXPECT_EQ(ownBackground(combo), kYellow);
  EXPECT_EQ(combo->view()->palette().color(QPalette::Base), listColor);
  EXPECT_EQ(combo->view()->font().weight(), QFont::Normal);
  plain->RestoreControl();
  EXPECT_EQ(ownBackground(combo), std::nullopt);
  EXPECT_EQ(ownBackground(combo->view()), std::nullopt);
  // Qt sets this attribute on a widget given a font of its own, so a false value shows that the
  // list still inherits its font.
  EXPECT_FALSE(combo->view()->testAttribute(Qt::WA_SetFont));
}

TEST_F(Highlighter, BoldTextAndItsRestoration) {
  auto* entry = add(new QLineEdit);
  auto* bold = new FocusHighlighter(window.get());
  bold->Init({.useBoldText = true});
  bold->HandleEvent(focusevent::Selected, entry);
  // The weight is compared before and after, since restoring must undo the font as well as the
  // colour.
  EXPECT_EQ(entry->font().weight(), QFont::Bold);
  bold->RestoreControl();
  EXPECT_EQ(entry->font().weight(), QFont::Normal);
  EXPECT_FALSE(entry->testAttribute(Qt::WA_SetFont));  // follows the window's font again
}

TEST_F(Highlighter, BoxAndIndicatorFollowTheControlAndGo) {
  auto* entry = add(new QLineEdit);
  auto* other = add(new QLineEdit);
  auto* marks = new FocusHighlighter(window.get());
  // With a box size of 3 the box reaches three pixels beyond the control on every side, so an
  // entry of 100 by 20 gets a box of 106 by 26.
  marks->Init({.displayIndicator = true, .boxSize = 3, .displayBox = true});
  window->resize(300, 200);
  // The layout gives the entry its real place when the window is shown, and the marks are measured
  // against that place.
  window->show();
  marks->HandleEvent(focusevent::Selected, entry);
  ASSERT_NE(marks->boxMark(), nullptr);
  ASSERT_NE(marks->indicatorMark(), nullptr);
  EXPECT_EQ(marks->boxMark()->geometry(), entry->geometry().adjusted(-3, -3, 3, 3));
  // The indicator starts eight pixels to the left of the entry, level with its top edge.
  EXPECT_EQ(marks->indicatorMark()->geometry().topLeft(), entry->geometry().topLeft() - QPoint(8, 0));

  window->resize(500, 400);  // the layout moves the entry; the marks go with it
  QApplication::processEvents();
  EXPECT_EQ(marks->boxMark()->geometry(), entry->geometry().adjusted(-3, -3, 3, 3));

  marks->HandleEvent(focusevent::Selected, other);
  // A push button is never highlighted, so selecting it removes the marks that the second entry
  // had just received.
  marks->HandleEvent(focusevent::Selected, add(new QPushButton("Да")));
  EXPECT_EQ(marks->boxMark(), nullptr);
  EXPECT_EQ(marks->indicatorMark(), nullptr);
}

TEST_F(Highlighter, ResizeHighlightsTheSameControlAgain) {
  auto* entry = add(new QLineEdit);
  entry->setProperty("required", true);
  select(entry);
  // No control is passed with this event: the highlighter works on the one it already remembers,
  // and the colour must still be the one for a required field.
  highlighter->HandleEvent(focusevent::Resized);
  EXPECT_EQ(highlighter->highlighted(), entry);
  EXPECT_EQ(ownBackground(entry), kRed);
}

TEST_F(Highlighter, GoesWithItsWindow) {
  select(add(new QLineEdit));
  // A QPointer turns null when its object is destroyed, so it can be asked after the window is
  // gone, unlike the raw pointer.
  QPointer<FocusHighlighter> gone = highlighter;
  window.reset();
  EXPECT_TRUE(gone.isNull());
}

TEST_F(Highlighter, FreeingItGivesTheControlItsColourBack) {
  auto* entry = add(new QLineEdit);
  select(entry);
  // Deleting a child takes it off its parent's list, so the window will not free it again. The
  // destructor must restore the entry, as no later selection could do it.
  delete highlighter;
  EXPECT_EQ(ownBackground(entry), std::nullopt);
}

}  // namespace

// What the style makes of themed controls: the place and width of their
// buttons, and the state each button is drawn in.
#include <QComboBox>
#include <QApplication>
#include <QStyleFactory>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QSpinBox>
#include <QStyleOptionSpinBox>
#include <QStyleOptionToolBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

#include "look_fixture.h"
#include "app/theme/themed_control.h"
#include "app/theme/window_theming.h"

using namespace theme;

namespace {

class ThemedParts : public LookTest {
 protected:
  void SetUp() override {
    LookTest::SetUp();
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(spin = new QSpinBox);
    layout->addWidget(combo = new QComboBox);
    combo->addItems({"шт", "кг"});
    window.show();
    ASSERT_NE(applyWindowTheming(&window, {.excludeTypes = {}}), nullptr);
  }
  QRect spinPart(QStyle::SubControl sub) {
    QStyleOptionSpinBox opt;
    opt.initFrom(spin);
    opt.subControls = QStyle::SC_All;
    return spin->style()->subControlRect(QStyle::CC_SpinBox, &opt, sub, spin);
  }
  // The spin box drawn with the mouse over `hovered` (none: not over it).
  QImage drawSpin(QStyle::SubControls hovered, bool enabled = true) {
    QStyleOptionSpinBox opt;
    opt.initFrom(spin);
    opt.rect = QRect(0, 0, spin->width(), spin->height());
    opt.subControls = QStyle::SC_All;
    opt.state &= ~QStyle::State_MouseOver;
    if (hovered) opt.state |= QStyle::State_MouseOver;
    if (!enabled) opt.state &= ~QStyle::State_Enabled;
    opt.activeSubControls = hovered;
    QImage image(opt.rect.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    spin->style()->drawComplexControl(QStyle::CC_SpinBox, &opt, &p, spin);
    return image;
  }
  QColor centreOf(const QImage& image, QStyle::SubControl sub) {
    return image.pixelColor(spinPart(sub).center() + QPoint(-3, 0));
  }

  QWidget window;
  QSpinBox* spin = nullptr;
  QComboBox* combo = nullptr;
};

TEST_F(ThemedParts, SpinButtonsAre13WideUntilTheBoxIsHigherThan28) {
  spin->setFixedSize(80, 24);
  EXPECT_EQ(spinPart(QStyle::SC_SpinBoxUp).width(), 13);
  EXPECT_EQ(spinPart(QStyle::SC_SpinBoxDown).width(), 13);
  spin->setFixedSize(80, 40);
  EXPECT_EQ(spinPart(QStyle::SC_SpinBoxUp).width(), 19);
  // The buttons lie one above the other at the right, inside the frame.
  QRect up = spinPart(QStyle::SC_SpinBoxUp), down = spinPart(QStyle::SC_SpinBoxDown);
  EXPECT_EQ(up.right(), 80 - 2);
  EXPECT_EQ(down.top(), up.bottom() + 1);
  EXPECT_LT(spinPart(QStyle::SC_SpinBoxEditField).right(), up.left());
}

TEST_F(ThemedParts, OnlyTheButtonUnderTheMouseIsHot) {
  spin->setFixedSize(80, 24);
  QImage none = drawSpin({});
  QImage overDown = drawSpin(QStyle::SC_SpinBoxDown);
  QImage overUp = drawSpin(QStyle::SC_SpinBoxUp);
  EXPECT_EQ(centreOf(overDown, QStyle::SC_SpinBoxUp), centreOf(none, QStyle::SC_SpinBoxUp));
  EXPECT_NE(centreOf(overDown, QStyle::SC_SpinBoxDown), centreOf(none, QStyle::SC_SpinBoxDown));
  EXPECT_NE(centreOf(overUp, QStyle::SC_SpinBoxUp), centreOf(none, QStyle::SC_SpinBoxUp));
  EXPECT_EQ(centreOf(overUp, QStyle::SC_SpinBoxDown), centreOf(none, QStyle::SC_SpinBoxDown));
}

TEST_F(ThemedParts, DisabledSpinBoxDrawsBothButtonsDisabled) {
  spin->setFixedSize(80, 24);
  QImage off = drawSpin(QStyle::SC_SpinBoxUp, false);
  QColor face = engine().ThemeColor(themecolor::DisabledFace);
  EXPECT_EQ(centreOf(off, QStyle::SC_SpinBoxUp), face);
  EXPECT_EQ(centreOf(off, QStyle::SC_SpinBoxDown), face);
}

TEST_F(ThemedParts, DropButtonOfAnInPlaceEditorIsSquare) {
  QStyleOptionComboBox opt;
  opt.initFrom(combo);
  combo->setFixedSize(120, 22);
  opt.rect = combo->rect();
  QRect button = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, combo);
  EXPECT_EQ(button.width(), 17);
  XPControlClass::find(combo)->ISEIP = true;
  button = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, combo);
  EXPECT_EQ(button.width(), button.height());
  EXPECT_EQ(button.right(), 120 - 2);
}

TEST_F(ThemedParts, WithoutTheVisualStyleTheSameControlsTakeThePlainMeasures) {
  spin->setFixedSize(80, 40);
  setLook({});
  EXPECT_NE(spinPart(QStyle::SC_SpinBoxUp).width(), 19);
}

// The extension buttons of a menu bar or toolbar too narrow for them take
// their icons as first drawn: drawn, they are the plain style's pictures, in
// either direction of writing.
TEST_F(ThemedParts, ExtensionButtonIconsDrawAsThePlainStyles) {
  std::unique_ptr<QStyle> plain(QStyleFactory::create("Fusion"));
  ASSERT_TRUE(plain);
  const std::pair<QStyle::StandardPixmap, Qt::LayoutDirection> cases[] = {
      {QStyle::SP_ToolBarHorizontalExtensionButton, Qt::LeftToRight},
      {QStyle::SP_ToolBarHorizontalExtensionButton, Qt::RightToLeft},
      {QStyle::SP_ToolBarVerticalExtensionButton, Qt::LeftToRight},
  };
  for (auto [icon, direction] : cases) {
    QStyleOption option;
    option.direction = direction;
    QImage ours = QApplication::style()->standardIcon(icon, &option).pixmap(16).toImage();
    QImage theirs = plain->standardIcon(icon, &option).pixmap(16).toImage();
    EXPECT_FALSE(ours.isNull()) << icon << " " << direction;
    EXPECT_EQ(ours, theirs) << icon << " " << direction;
  }
}

// A main window's top toolbar is drawn as the plain style draws it, its
// shading lines in solid colours of the same shade (within a unit of each
// colour, from rounding), in the program's palette and another, alone in its
// area or the first of several.
TEST_F(ThemedParts, TheTopToolbarLooksAsThePlainStylesOne) {
  std::unique_ptr<QStyle> plain(QStyleFactory::create("Fusion"));
  ASSERT_TRUE(plain);
  QMainWindow main;
  QToolBar* toolbar = main.addToolBar("Панель");
  for (QColor window : {QApplication::palette().window().color(), QColor(212, 208, 200)})
    for (auto line : {QStyleOptionToolBar::OnlyOne, QStyleOptionToolBar::Beginning}) {
      QStyleOptionToolBar option;
      option.initFrom(toolbar);
      option.palette.setColor(QPalette::Window, window);
      option.rect = QRect(0, 0, 500, 30);
      option.toolBarArea = Qt::TopToolBarArea;
      option.state |= QStyle::State_Horizontal;
      option.positionOfLine = line;
      QImage ours(option.rect.size(), QImage::Format_RGB32), theirs = ours;
      {
        QPainter p(&ours);
        QApplication::style()->drawControl(QStyle::CE_ToolBar, &option, &p, toolbar);
      }
      {
        QPainter p(&theirs);
        plain->drawControl(QStyle::CE_ToolBar, &option, &p, toolbar);
      }
      int worst = 0;
      for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x) {
          QRgb m = ours.pixel(x, y), n = theirs.pixel(x, y);
          worst = std::max({worst, std::abs(qRed(m) - qRed(n)), std::abs(qGreen(m) - qGreen(n)),
                            std::abs(qBlue(m) - qBlue(n))});
        }
      EXPECT_LE(worst, 1) << window.name().toStdString() << " line " << line;
    }
}

}  // namespace

// The program's icons read their files only when drawn, and draw exactly
// what an icon holding every size of the theme's picture would draw.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPainter>

#include "platform/ui/qt/icons.h"

namespace {

const QString kTheme = "/usr/share/icons/Adwaita/";

// The icon as Qt builds it from every file of the picture at once.
QIcon everySizeRead(const QString& dir, const QString& name) {
  QIcon icon;
  for (int size : {16, 22, 24, 32, 48, 64, 96, 256}) {
    QString f = kTheme + QString("%1x%1/").arg(size) + dir + "/" + name + ".png";
    if (QFile::exists(f)) icon.addFile(f, QSize(size, size));
  }
  return icon;
}

class ProgramIcons : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!qApp) {
      static int argc = 1;
      static char name[] = "ui_qt_tests";
      static char* argv[] = {name, nullptr};
      new QApplication(argc, argv);
    }
  }
};

TEST_F(ProgramIcons, UnknownNameIsEmpty) {
  EXPECT_TRUE(ui::programIcon("").isNull());
  EXPECT_TRUE(ui::programIcon("no-such-picture-anywhere").isNull());
}

TEST_F(ProgramIcons, DrawTheSamePicturesAsAnIconOfEveryFile) {
  // "copy" is the theme's edit-copy; sizes between and beyond the files', in
  // an order that makes the lazy icon read a larger file before a smaller.
  QIcon lazy = ui::programIcon("copy");
  QIcon eager = everySizeRead("legacy", "edit-copy");
  ASSERT_FALSE(eager.isNull()) << "the Adwaita theme is installed";
  ASSERT_FALSE(lazy.isNull());
  EXPECT_EQ(lazy.availableSizes(), eager.availableSizes());
  for (int size : {48, 16, 20, 22, 30, 24, 300, 8})
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active}) {
      SCOPED_TRACE(testing::Message() << "size " << size << ", mode " << int(mode));
      QSize s(size, size);
      EXPECT_EQ(lazy.actualSize(s, mode), eager.actualSize(s, mode));
      QImage a = lazy.pixmap(s, mode).toImage(), b = eager.pixmap(s, mode).toImage();
      EXPECT_EQ(a.size(), b.size());
      EXPECT_TRUE(a == b.convertToFormat(a.format()));
    }
}

TEST_F(ProgramIcons, PaintIntoARectLikeAnIconOfEveryFile) {
  QIcon lazy = ui::programIcon("print");
  QIcon eager = everySizeRead("legacy", "document-print");
  auto painted = [](const QIcon& icon) {
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    icon.paint(&p, QRect(4, 4, 22, 22));
    icon.paint(&p, QRect(20, 20, 16, 16), Qt::AlignCenter, QIcon::Disabled);
    return image;
  };
  EXPECT_TRUE(painted(lazy) == painted(eager));
}

}  // namespace

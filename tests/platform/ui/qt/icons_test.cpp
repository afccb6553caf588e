// The program's icons read their files only when drawn (or ahead, on another
// thread), and draw exactly what an icon holding every size of the theme's
// picture would draw.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPainter>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <thread>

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

// Pictures looked up and read on another thread are drawn as the icon of
// every file draws them, whether the GUI thread waited for them or drew the
// icon meanwhile. Each case an icon no other test draws, so that its
// pictures come from the reading ahead.
TEST_F(ProgramIcons, PicturesReadAheadOnAnotherThreadDrawTheSame) {
  struct Case {
    std::string_view name;
    const char* themeName;
    int aheadSize;  // 0: every size
    bool drawnMeanwhile;
  };
  for (const Case& c : {Case{"calculator", "accessories-calculator", 22, false},
                        Case{"today", "go-home", 0, false}, Case{"clear", "edit-clear", 0, true}}) {
    SCOPED_TRACE(c.themeName);
    QIcon eager = everySizeRead("legacy", c.themeName);
    ASSERT_FALSE(eager.isNull());
    std::string_view names[] = {c.name, "", "no-such-picture-anywhere"};
    std::thread ahead([&] {
      ui::findIcons(names);
      ui::readIconsAhead(names, c.aheadSize);
    });
    if (c.drawnMeanwhile)
      for (int size : {16, 22, 48}) ui::programIcon(c.name).pixmap(QSize(size, size));
    ahead.join();
    for (int size : {16, 22, 24, 48, 96})
      for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
        SCOPED_TRACE(testing::Message() << "size " << size << ", mode " << int(mode));
        QSize s(size, size);
        QImage a = ui::programIcon(c.name).pixmap(s, mode).toImage();
        QImage b = eager.pixmap(s, mode).toImage();
        EXPECT_EQ(a.size(), b.size());
        EXPECT_TRUE(a == b.convertToFormat(a.format()));
      }
  }
}

// Every icon the program names in its windows, menus and toolbar is there:
// a button with an icon and no text would otherwise show nothing at all.
TEST_F(ProgramIcons, EveryIconTheProgramNamesIsInTheTheme) {
  const std::filesystem::path source = std::filesystem::path(WORK_FIXTURES).parent_path().parent_path();
  const std::regex named(R"re(\bicon = "([^"]+)")re");
  std::set<std::string> missing;
  int seen = 0;
  for (const char* folder :
       {"app", "core", "directories", "documents", "printing", "reports", "service", "shell"})
    for (const auto& e : std::filesystem::recursive_directory_iterator(source / folder)) {
      if (e.path().extension() != ".cpp" && e.path().extension() != ".h") continue;
      std::ifstream in(e.path());
      const std::string text((std::istreambuf_iterator<char>(in)), {});
      for (std::sregex_iterator m(text.begin(), text.end(), named), end; m != end; ++m, ++seen)
        if (ui::programIcon((*m)[1].str()).isNull())
          missing.insert((*m)[1].str() + " (" + e.path().filename().string() + ")");
    }
  EXPECT_GT(seen, 50) << "the program's icons were not found in " << source;
  EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}

}  // namespace

// Report pages exported as pictures in an HTML page: never over an earlier
// export, and nothing written without the page.
#include <QImage>

#include "printing/preview/page_pictures.h"
#include "tests/platform/report/export_fixture.h"

using namespace report;
namespace fs = std::filesystem;

namespace {

TEST_F(Exports, PicturesInHtmlNeverOverwriteAnEarlierExport) {
  PageList pages = table(2);
  pages.push_back(pages[0]);  // a second copy of page 1
  PicturesExport first = exportPagesAsPictures(pages, dir.string());
  ASSERT_TRUE(first.ok()) << first.htmlError;
  std::string firstHtml = slurp(first.html);
  EXPECT_NE(firstHtml.find("<meta charset=\"utf-8\">"), std::string::npos);
  ASSERT_EQ(first.pictures.size(), 3u);
  for (int i = 1; i <= 3; ++i) {
    std::string png = first.pictures[size_t(i - 1)];
    EXPECT_TRUE(png.ends_with("_" + std::to_string(i) + ".png"));
    EXPECT_EQ(png.substr(0, png.rfind('_')), first.html.substr(0, first.html.size() - 4));
    // A link that a browser on Linux opens, and valid attributes.
    EXPECT_NE(
        firstHtml.find("<p><img src=\"file://" + png + "\" width=\"794\" height=\"1123\" alt=\"Страница " +
                       std::to_string(i) + "\"></p>"),
        std::string::npos)
        << firstHtml;
    EXPECT_EQ(QImage(QString::fromStdString(png)).width(), 1240);
  }
  EXPECT_EQ(fs::path(first.html).filename().string().size(), 12u);  // eight digits and ".htm"

  // The same pages again: new names, the first export untouched.
  for (int i = 0; i < 5; ++i) {
    PicturesExport again = exportPagesAsPictures(pages, dir.string());
    ASSERT_TRUE(again.ok());
    EXPECT_NE(again.html, first.html);
  }
  EXPECT_EQ(slurp(first.html), firstHtml);
}

TEST_F(Exports, PicturesInHtmlStopWhenTheirPageCannotBeMade) {
  PageList pages = table(1);
  // A "folder" that is a file: nothing can be made in it.
  fs::path notAFolder = dir / "file";
  std::ofstream(notAFolder) << "x";
  int told = 0;
  PicturesExport result = exportPagesAsPictures(pages, notAFolder.string(),
                                                [&](int, const std::string&, const std::string&) { ++told; });
  EXPECT_TRUE(result.html.empty());
  EXPECT_EQ(result.htmlError, "папка не найдена");
  EXPECT_EQ(told, 0);
  for (const std::string& p : result.pictures) EXPECT_FALSE(fs::exists(p)) << p;
}

}  // namespace

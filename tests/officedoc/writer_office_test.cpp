// The Writer class against a real office; each stored .odt is read back
// without the office (tests/support/odf_reader.py).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "officedoc/office_process.h"
#include "tests/officedoc/office_fixture.h"
#include "tests/support/odf_reader.h"
#include "tests/support/private_display.h"
#include "tests/support/scratch_folder.h"

namespace fs = std::filesystem;
using namespace vantodoc;

namespace {

class WriterOffice : public ::testing::Test {
 protected:
  void SetUp() override {
    VantoOOClassType::SetOptions(testOfficeOptions());
    ASSERT_EQ(writer.INIT(0), 0) << "no office could be started";
    reaper.watch(writer.CC->dispatcher->officePid(), writer.CC->dispatcher->officePipe());
  }
  void TearDown() override { writer.KILL(2); }

  OfficeReaper reaper;
  VantoWriterClassType writer;
  ScratchFolder folder{"vantodoc-writer"};
};

// A small PNG picture of the given size in pixels, written by ImageMagick.
fs::path picture(const fs::path& dir, const std::string& name, int w, int h) {
  fs::path p = dir / name;
  std::string cmd = "convert -size " + std::to_string(w) + "x" + std::to_string(h) + " xc:'#3366cc' '" +
                    p.string() + "' 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return {};
  return p;
}

}  // namespace

TEST_F(WriterOffice, TextBreaksAndPageBreakReadBack) {
  ASSERT_EQ(writer.NEWDOCUMENT(1), 0);
  EXPECT_EQ(writer.WRITESTRING("Счёт № 5 от 1 мая", 0, 1), 0);
  EXPECT_EQ(writer.WRITECONTROLCHAR(0, 0, 0), 0);  // paragraph break
  EXPECT_EQ(writer.MOVECURSOR(11, 0, 0), 0);
  EXPECT_EQ(writer.SETPAGEBREAK(4), 0);
  EXPECT_EQ(writer.WRITEMULTILINE("Итого\r\n\r\nк оплате  ", 1, 0, 0), 0);
  EXPECT_EQ(writer.ADJUSTTEXT(3), 0);
  EXPECT_EQ(writer.SETCHARFONT("Liberation Serif", 14), 0);
  fs::path file = folder.path() / "Счёт 5";
  ASSERT_EQ(writer.SAVE(file.string(), 0), 0);
  EXPECT_EQ(writer.SAVE(file.string(), 0), -1);  // refuses to overwrite
  auto text = odf::read("text", file.string() + ".odt");
  ASSERT_EQ(text.size(), 2u);
  EXPECT_EQ(text[0], "Счёт № 5 от 1 мая");
  EXPECT_EQ(text[1], "Итого к оплате");
  auto breaks = odf::read("breaks", file.string() + ".odt");
  ASSERT_EQ(breaks.size(), 2u);
  EXPECT_EQ(breaks[0], "");
  EXPECT_EQ(breaks[1], "page");
}

TEST_F(WriterOffice, HeaderAndFooterSwitchedOnAndOff) {
  ASSERT_EQ(writer.NEWDOCUMENT(1), 0);
  EXPECT_EQ(writer.SETPAGEHEADER(1, 500, 3), 0);
  EXPECT_EQ(writer.SETPAGEFOOTER(1, 300, 0), 0);
  fs::path on = folder.path() / "on.odt";
  ASSERT_EQ(writer.SAVE(on.string(), 1), 0);
  EXPECT_EQ(writer.SETPAGEHEADER(0, 500, 3), 0);
  EXPECT_EQ(writer.SETPAGEFOOTER(0, 0, 0), 0);
  fs::path off = folder.path() / "off.odt";
  ASSERT_EQ(writer.SAVE(off.string(), 1), 0);
  auto header = [](const fs::path& f) { return odf::read("headers", f.string()); };
  EXPECT_EQ(header(on), (std::vector<std::string>{"Standard|header|footer"}));
  EXPECT_EQ(header(off), (std::vector<std::string>{"Standard||"}));
  // Header 5 mm above the body, footer 3 mm below it.
  auto spacing = odf::read("headerspacing", on.string());
  ASSERT_EQ(spacing.size(), 1u);
  auto first = spacing[0].find('|'), second = spacing[0].find('|', first + 1);
  EXPECT_NEAR(odf::hundredthsMm(spacing[0].substr(first + 1, second - first - 1)), 500, 2) << spacing[0];
  EXPECT_NEAR(odf::hundredthsMm(spacing[0].substr(second + 1)), 300, 2) << spacing[0];
  EXPECT_EQ(odf::read("headerspacing", off.string()), (std::vector<std::string>{"Standard||"}));
}

// The program's export road: landscape pages of pictures, no margins, a page
// break before every page but the first, stored without overwriting.
TEST_F(WriterOffice, ExportRoadWithThreePictures) {
  std::vector<fs::path> pages;
  for (int i = 1; i <= 3; ++i)
    pages.push_back(picture(folder.path(), "стр " + std::to_string(i) + ".png", 300, 200));
  ASSERT_FALSE(pages.back().empty()) << "convert is missing";
  const int width = 1123 * 2540 / 48, height = 794 * 2540 / 48;  // a landscape page at 1/48 inch
  ASSERT_EQ(writer.NEWDOCUMENT(1), 0);
  EXPECT_EQ(writer.SETPAGEMARGINS(0, 0, 0, 0), 0);
  EXPECT_EQ(writer.SETPAGEPROPS(1), 0);
  for (size_t i = 0; i < pages.size(); ++i) {
    if (i > 0) {
      EXPECT_EQ(writer.WRITECONTROLCHAR(0, 0, 0), 0);
      EXPECT_EQ(writer.MOVECURSOR(11, 0, 0, {}, 0), 0);
      EXPECT_EQ(writer.SETPAGEBREAK(4), 0);
    }
    EXPECT_EQ(writer.ADDGRAPHIC(pages[i].string(), 0, 1, width, height), 0);
  }
  EXPECT_EQ(writer.MOVECURSOR(15, 0, 1, {}, 0), 0);
  fs::path file = folder.path() / "Отчёт для экспорта.odt";
  ASSERT_EQ(writer.SAVE(file.string(), 0), 0);
  EXPECT_EQ(writer.SAVE(file.string(), 0), -1);
  EXPECT_EQ(writer.CLOSEDOCUMENT(), 0);

  auto pagesRead = odf::pages(file.string());
  ASSERT_FALSE(pagesRead.empty());
  EXPECT_EQ(pagesRead[0].orientation, "landscape");
  EXPECT_EQ(pagesRead[0].left + pagesRead[0].right + pagesRead[0].top + pagesRead[0].bottom, 0);
  auto frames = odf::read("pictures", file.string());
  ASSERT_EQ(frames.size(), 3u);
  for (auto& f : frames) {
    // embedded|width|height: a Pictures/ entry of the given size, no link
    auto bar = f.find('|');
    EXPECT_EQ(f.substr(0, bar), "embedded") << f;
    auto second = f.find('|', bar + 1);
    EXPECT_NEAR(odf::hundredthsMm(f.substr(bar + 1, second - bar - 1)), width, 2) << f;
    EXPECT_NEAR(odf::hundredthsMm(f.substr(second + 1)), height, 2) << f;
  }
  auto breaks = odf::read("breaks", file.string());
  ASSERT_EQ(breaks.size(), 3u);
  EXPECT_EQ(breaks[0], "");
  EXPECT_EQ(breaks[1], "page");
  EXPECT_EQ(breaks[2], "page");
}

TEST_F(WriterOffice, LinkedAndEmbeddedPictures) {
  fs::path png = picture(folder.path(), "рисунок 1.png", 120, 80);
  ASSERT_FALSE(png.empty());
  ASSERT_EQ(writer.NEWDOCUMENT(1), 0);
  EXPECT_EQ(writer.ADDGRAPHIC(png.string(), 0, 0, 0, 0), 0);
  EXPECT_EQ(writer.WRITECONTROLCHAR(0, 0, 0), 0);
  EXPECT_EQ(writer.ADDGRAPHIC(png.string(), 0, 1, 40000, 5000), 0);  // wider than 327.67 mm
  fs::path file = folder.path() / "pictures.odt";
  ASSERT_EQ(writer.SAVE(file.string(), 1), 0);
  auto frames = odf::read("pictures", file.string());
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].substr(0, frames[0].find('|')), "linked");
  EXPECT_EQ(frames[1].substr(0, frames[1].find('|')), "embedded");
  auto bar = frames[1].find('|');
  auto second = frames[1].find('|', bar + 1);
  EXPECT_NEAR(odf::hundredthsMm(frames[1].substr(bar + 1, second - bar - 1)), 40000, 2);
  EXPECT_NEAR(odf::hundredthsMm(frames[1].substr(second + 1)), 5000, 2);
}

// The office dies while WRITEQUEUE walks its records: the cells still to
// come fail at once instead of waiting on the dead office, and the method
// reports the failure.
TEST_F(WriterOffice, OfficeKilledDuringWriteQueue) {
  ASSERT_EQ(writer.NEWDOCUMENT(1), 0);
  QUEUE records;
  for (int i = 0; i < 5000; ++i) records.add({ANY("Запись " + std::to_string(i)), ANY(i)});
  const int pid = writer.CC->dispatcher->officePid();
  std::thread killer([pid] {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ::kill(pid, SIGKILL);
  });
  int16_t r = writer.WRITEQUEUE(1, records);
  killer.join();
  EXPECT_TRUE(r == -1 || r == -2) << r;
  // A write to the dead office's pipe fails; it does not end the program.
  EXPECT_EQ(::raise(SIGPIPE), 0);
  EXPECT_EQ(writer.WRITEQUEUE(1, records), -2);
  EXPECT_EQ(writer.WRITESTRING("после", 0, 0), -2);
  EXPECT_EQ(writer.KILL(2), 0);
  ASSERT_EQ(writer.INIT(0), 0);  // a new office for the same instance
  reaper.watch(writer.CC->dispatcher->officePid(), writer.CC->dispatcher->officePipe());
  ASSERT_EQ(writer.NEWDOCUMENT(1), 0);
  QUEUE one;
  one.add({ANY("снова")});
  EXPECT_EQ(writer.WRITEQUEUE(1, one), 0);
}

// A data source registered by INSERTDATASOURCE lives in the instance's own
// profile: MAILMERGE of the same office finds it; after KILL a new office
// does not know it, while the .odb file stays for the caller.
TEST_F(WriterOffice, DataSourceEndsWithItsOfficeAndItsFileStays) {
  fs::path data = folder.path() / "данные";
  fs::create_directories(data);
  std::ofstream(data / "goods.csv") << "name\nЧай\n";
  ASSERT_EQ(writer.NEWDOCUMENT(1), 0);
  writer.SETPARAM("Extension", ANY("csv"), VT_BSTR);
  writer.SETPARAM("HeaderLine", ANY(1), VT_BOOL);
  ASSERT_EQ(writer.INSERTDATASOURCE("vantodoc_short_lived", vantodoc::OfficeProcess::fileUrl(data.string()),
                                    "flat", (data / "Товары").string(), "goods"),
            0);
  fs::path out = folder.path() / "out";
  fs::create_directories(out);
  EXPECT_EQ(writer.WRITESTRING("Письмо", 0, 0), 0);
  writer.SETPARAM("OutputURL", ANY(out.string()), VT_BSTR, 1);
  EXPECT_EQ(writer.MAILMERGE("vantodoc_short_lived", "goods", 2, 0), 0);
  EXPECT_FALSE(fs::is_empty(out));
  EXPECT_EQ(writer.KILL(2), 0);
  EXPECT_TRUE(fs::exists(data / "Товары.odb"));

  ASSERT_EQ(writer.INIT(0), 0);
  reaper.watch(writer.CC->dispatcher->officePid(), writer.CC->dispatcher->officePipe());
  ASSERT_EQ(writer.NEWDOCUMENT(1), 0);
  EXPECT_EQ(writer.MAILMERGE("vantodoc_short_lived", "goods", 2, 0), -1);
}

// The export's show path: the stored document opened visibly under a private
// display and handed to the user by KILL(0); a screenshot is kept for review.
TEST(WriterShow, StoredExportOpensForTheUser) {
  ScratchFolder folder("vantodoc-writer-show");
  fs::path page = picture(folder.path(), "стр 1.png", 600, 400);
  ASSERT_FALSE(page.empty());
  VantoOOClassType::SetOptions(testOfficeOptions());
  fs::path file = folder.path() / "Отчёт.odt";
  {
    OfficeReaper reaper;
    VantoWriterClassType w;
    ASSERT_EQ(w.INIT(0), 0);
    reaper.watch(w.CC->dispatcher->officePid(), w.CC->dispatcher->officePipe());
    ASSERT_EQ(w.NEWDOCUMENT(1), 0);
    w.SETPAGEMARGINS(0, 0, 0, 0);
    w.SETPAGEPROPS(1);
    ASSERT_EQ(w.ADDGRAPHIC(page.string(), 0, 1, 1123 * 2540 / 48, 794 * 2540 / 48), 0);
    ASSERT_EQ(w.SAVE(file.string(), 0), 0);
    w.CLOSEDOCUMENT();
    w.KILL(2);
  }
  PrivateDisplay display;
  ASSERT_TRUE(display.started());
  OfficeReaper reaper;
  VantoWriterClassType w;
  ASSERT_EQ(w.INIT(0), 0);
  int pid = w.CC->dispatcher->officePid();
  std::string pipe = w.CC->dispatcher->officePipe();
  std::string officeFolder = w.CC->dispatcher->officeFolder();
  reaper.watch(pid, pipe);
  ASSERT_EQ(w.OPENDOCUMENT(file.string(), "", 0), 0);
  EXPECT_EQ(w.KILL(0), 0);
  EXPECT_TRUE(processRuns(pid, pipe));
  std::this_thread::sleep_for(std::chrono::seconds(3));  // let the window draw
  fs::path shots = fs::current_path() / "screenshots";
  fs::create_directories(shots);
  std::string shot = (shots / "writer-export-shown.png").string();
  std::system(("import -display " + display.name() + " -window root '" + shot + "' 2>/dev/null").c_str());
  EXPECT_TRUE(fs::exists(shot));
  std::string windows;
  if (FILE* p = popen("xdotool search --name 'Отчёт' 2>/dev/null", "r")) {
    for (int c; (c = std::fgetc(p)) != EOF;) windows += char(c);
    pclose(p);
  }
  EXPECT_FALSE(windows.empty()) << "the document's window is not shown";

  // The user closes it (here: the test ends it by its process id); the
  // library's watcher then removes its profile folder.
  EXPECT_TRUE(signalOffice(pid, pipe));
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  auto left = [&] { return processRuns(pid, pipe) || fs::exists(officeFolder) || pipeFileLeft(pipe); };
  while (left() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(left());
}

// The dialog of the directory exchange: what its choices change, and that
// one operation runs and closes it.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "service/directory_exchange_dialog.h"
#include "tests/service/exchange_fixture.h"
#include "tests/support/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kTitle = "Выгрузка / загрузка справочников";

class ExchangeDialog : public ExchangeTest {
 protected:
  ScratchFolder folder{"exchange-dialog"};
  std::string file(const char* name) { return (folder.path() / name).string(); }
};

TEST_F(ExchangeDialog, ChoicesSetTheNameAndTheControlsTheyNeed) {
  int t = startThread([] { Ask_DBF(); });
  int w = driver.waitWindow(kTitle);
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  EXPECT_EQ(driver.value(w, "?LOC:EXNAME"), (fs::path(home) / "Clients.xls").string());
  // The template's count and opening option; no duplicate check.
  EXPECT_TRUE(!driver.control(w, "?LOC:R").disabled);
  EXPECT_TRUE(!driver.control(w, "?LOC:FEXCEL").disabled);
  EXPECT_FALSE(!driver.control(w, "?LOC:FCHECK").disabled);

  driver.set(w, "?LOC:EXNAME", "/tmp/мой.dbf");
  driver.press(w, "?LOC:VID:RADIO2");
  driver.waitValue(w, "?LOC:EXNAME", (fs::path(home) / "Tovar.xls").string());

  driver.press(w, "?LOC:OPER:RADIO3");
  driver.waitUntil([&] { return !driver.control(w, "?LOC:FCHECK").disabled; });
  EXPECT_FALSE(!driver.control(w, "?LOC:R").disabled);
  EXPECT_FALSE(!driver.control(w, "?LOC:FEXCEL").disabled);
  driver.press(w, "?LOC:OPER:RADIO2");
  driver.waitUntil([&] { return !driver.control(w, "?LOC:FEXCEL").disabled; });
  EXPECT_FALSE(!driver.control(w, "?LOC:R").disabled);
  EXPECT_FALSE(!driver.control(w, "?LOC:FCHECK").disabled);

  // A cancelled file dialog keeps the name.
  driver.set(w, "?LOC:EXNAME", "/tmp/выбранный.dbf");
  driver.press(w, "?FILEBUTTON");
  int chooser = driver.waitFileDialog();
  EXPECT_EQ(driver.window(chooser).filter, "MS Excel|*.xls|DBase IV|*.dbf|Все файлы|*.*");
  driver.closeBox(chooser);
  driver.waitClosed(chooser);
  driver.waitValue(w, "?LOC:EXNAME", "/tmp/выбранный.dbf");
  driver.press(w, "?CANCELBUTTON");
  driver.waitClosed(w);
  EXPECT_TRUE(ended(t));
}

TEST_F(ExchangeDialog, TemplateCountIsPutInRange) {
  struct Case {
    const char* typed;
    uint32_t records;
  } cases[] = {{"0", 1}, {"25", 25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::string path = file("template.xls");
    auto said = runWindow(Ask_DBF, kTitle, [&](int w) {
      driver.set(w, "?LOC:EXNAME", path);
      driver.set(w, "?LOC:R", c.typed);
      driver.press(w, "?LOC:FEXCEL");  // not opened afterwards
    });
    EXPECT_TRUE(said.empty());
    std::ifstream in(path, std::ios::binary);
    char header[8] = {};
    in.read(header, 8);
    EXPECT_EQ(uint32_t(uint8_t(header[4])) | uint32_t(uint8_t(header[5])) << 8, c.records);
  }
}

TEST_F(ExchangeDialog, AnsweringNoToTheWarningReadsNothing) {
  const std::string path = file("Tovar.dbf");
  auto exported = runWindow(Ask_DBF, kTitle, [&](int w) {
    driver.press(w, "?LOC:VID:RADIO2");
    driver.set(w, "?LOC:EXNAME", path);
    driver.press(w, "?LOC:OPER:RADIO2");
    driver.press(w, "?LOC:FEXCEL");  // not opened afterwards
  });
  EXPECT_TRUE(exported.empty());
  addGoods([](TovarRecord& t) { t.NAME = "Гвозди"; });
  for (int answer : {ui::button::No, ui::button::Yes}) {
    auto said = runWindow(
        Ask_DBF, kTitle,
        [&](int w) {
          driver.press(w, "?LOC:VID:RADIO2");
          driver.set(w, "?LOC:EXNAME", path);
          driver.press(w, "?LOC:OPER:RADIO3");
        },
        answer);
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said[0], "warning");
    EXPECT_EQ(said.size(), answer == ui::button::No ? 1u : 2u);
  }
  EXPECT_EQ(goods().size(), 1u);  // the exported file held no goods
}

}  // namespace

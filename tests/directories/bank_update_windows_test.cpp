// The bank-directory update as a user runs it from the bank and budget-code
// lists, through the driver: from a file and from two loopback servers,
// with every failure told in a message, the three tables left as they were
// and nothing left behind.
#include <algorithm>
#include <stdio.h>

#include "bank_load_fixture.h"
#include "directories/bank_codes.h"
#include "directories/bank_update.h"
#include "directories/budget_codes.h"
#include "platform/ui/keys.h"
#include "tests/support/http_server.h"
#include "tests/support/no_access.h"
#include "tests/support/raw_store.h"

namespace {

// A failed update's text as the message box shows it, "|" a new line.
std::string FailedAsShown(std::string_view what) {
  std::string text = BankUpdateFailedText(what);
  std::replace(text.begin(), text.end(), '|', '\n');
  return text;
}

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kGuid = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
constexpr const char* kBanks = "Банковские идентификационные коды";
constexpr const char* kCodes = "Коды бюджетной классификации (КБК)";
constexpr const char* kFileWindow = "Загрузить справочник БИК и КБК из файла ?";
constexpr const char* kServerWindow = "Загрузить справочники из INTERNET ?";

std::string Warning(const std::string& text) { return "Сообщение|warning|" + text; }

// The success message as the driver reads it back.
std::string Success(long before, long after) {
  std::string text = BankUpdateSuccessText(before, after);
  for (char& c : text)
    if (c == '|') c = '\n';
  return "Сообщение|information|" + text;
}

std::string Descriptor(const std::string& link1, const std::string& link2, long size,
                       const std::string& info = "Date=75569\r\nRecords=3\r\nGUID=" + std::string(kGuid) +
                                                 "\r\n") {
  return toCp1251("[XML]\r\nXMLLink1=" + link1 + "\r\nXMLLink2=" + link2 +
                  "\r\nXMLSize=" + std::to_string(size) + "\r\n[Info]\r\n" + info);
}

const std::vector<XmlBank> kNewBanks = {
    {"044525225", "30101810400000000225", "Москва", "ПАО Сбербанк"},
    {"040173604", "30101810200000000604", "Барнаул", "Алтайское отделение № 8644"},
    {"044525593", "30101810200000000593", "Москва", "АО \"Альфа-Банк\""},
    {"049205603", "30101810600000000603", "", "Банк без города"},
};
const std::vector<XmlCode> kNewCodes = {
    {"18210102010011000110", "Налог на доходы физических лиц"},
    {"18210301000011000110", "НДС на товары"},
    {"18210501011011000110", "УСН (доходы)"},
};

class BankUpdateWindows : public BankLoadTest {
 protected:
  void SetUp() override {
    BankLoadTest::SetUp();
    BankUpdateServers s;
    s.descriptorUrl[0] = site.url("/DownLoad/bank.ini");
    // The mirror by another name of the same machine, so messages tell them apart.
    s.descriptorUrl[1] = mirrorUrl("/DownLoad/bank.ini");
    s.pickFirst = [] { return 1; };
    s.options.connectTimeout = 2s;
    s.options.stallTimeout = 500ms;
    SetBankUpdateServers(s);
  }
  void TearDown() override {
    SetBankUpdateServers({});
    BankLoadTest::TearDown();
  }

  std::string mirrorUrl(const std::string& path) const {
    return "http://localhost:" + std::to_string(mirror.port()) + path;
  }

  // The directory as an earlier update left it, with a user's marks.
  void seed() {
    onThread([] {
      auto& town = BIKTown();
      TableOpen townOpen(town);
      town.clear();
      town.rec.NUMBER = 1;
      town.rec.NAME = "Старгород";
      ASSERT_EQ(town.insert(), Status::Ok);
      auto& bik = BIKCode();
      TableOpen bikOpen(bik);
      for (auto [num, name] : {std::pair{"045004641", "Старый банк"}, {"044525225", "Сбер"}}) {
        bik.clear();
        bik.rec.NEWNUM = num;
        bik.rec.NAMEP = name;
        bik.rec.TOWN = 1;
        bik.rec.NTOWN = "Старгород";
        ASSERT_EQ(bik.insert(), Status::Ok);
      }
      auto& kbk = CodKBK();
      TableOpen kbkOpen(kbk);
      for (auto [number, name, mark] : {std::tuple{"18210102010011000110", "НДФЛ старый", 1},
                                        {"39210202010061000160", "Взносы ПФР", 1}}) {
        kbk.clear();
        kbk.rec.NUMBER = number;
        kbk.rec.NAME = name;
        kbk.rec.REMARK = "каждый месяц";
        kbk.rec.MARK = Byte(mark);
        ASSERT_EQ(kbk.insert(), Status::Ok);
      }
    });
  }

  int openBanks() {
    thread = startThread([] { Browse_BIK(); });
    return driver.waitWindow(kBanks);
  }
  int openCodes() {
    thread = startThread([] { Browse_KBK(); });
    return driver.waitWindow(kCodes);
  }
  void close(int win) {
    driver.closeBox(win);
    ASSERT_TRUE(ended(thread));
  }
  std::vector<std::vector<std::string>> shown(int win) { return rows(win); }
  size_t rowCount(int win) { return driver.control(win, "?BROWSE:1").page.rows.size(); }

  int windowTitled(std::string_view title) {
    for (auto& w : backend.screen().windows())
      if (w.title == title && w.kind != ui::WindowKind::Message) return w.id;
    return 0;
  }

  // Presses an update button of a list as a user does and answers what
  // comes: the file dialog with `chosen` (nothing: cancelled), the
  // confirmation window by `confirm` (which may look at it first), every
  // message box with its only button, until the list has the focus back.
  // What the message boxes said.
  std::vector<std::string> update(int list, const char* button, std::optional<fs::path> chosen = std::nullopt,
                                  std::function<int(int)> confirm = {}) {
    std::vector<std::string> said;
    const int listId = driver.control(list, "?BROWSE:1").id;
    driver.focus(list, button);
    driver.press(list, button);
    if (std::string_view(button) == "?READ") {
      int dialog = driver.waitFileDialog();
      driver.answerFile(dialog, chosen ? chosen->string() : "");
    }
    const char* title = std::string_view(button) == "?READ" ? kFileWindow : kServerWindow;
    bool confirmed = false;
    for (;;) {
      int box = 0, window = 0;
      bool done = driver.waitUntil([&] {
        box = openMessage();
        window = confirmed ? 0 : windowTitled(title);
        return box || window || (!driver.isBlocked(list) && driver.focused(list) == listId);
      });
      if (!done) {
        ADD_FAILURE() << "the update neither ended nor asked";
        break;
      }
      if (box) {
        ui::WindowSpec w = driver.window(box);
        said.push_back(w.title + "|" + w.messageIcon + "|" + driver.messageText(box));
        driver.answer(box, ui::button::Ok);
        driver.waitClosed(box);
      } else if (window) {
        confirmed = true;
        int answer = confirm ? confirm(window) : ui::button::Yes;
        if (answer) driver.press(window, answer == ui::button::Yes ? "?OKBUTTON" : "?CANCELBUTTON");
      } else {
        break;
      }
    }
    return said;
  }

  // Publishes the archive of `xml` on `server` at `path`; its size in blocks.
  long publish(HttpTestServer& server, const std::string& path, const std::string& xml) {
    BankArchive(files.path() / "publish.zip", xml);
    std::string bytes = ReadWhole(files.path() / "publish.zip");
    fs::remove(files.path() / "publish.zip");
    server.file(path, bytes);
    return long((bytes.size() + 1023) / 1024);
  }

  std::vector<std::string> codesStored() {
    std::vector<std::string> out;
    onThread([&] {
      auto& kbk = CodKBK();
      TableOpen open(kbk);
      ViewReader v(kbk.file());
      v.order(KBK::BYNUMBER);
      while (v.next())
        out.push_back(kbk.rec.NUMBER.str() + " " + kbk.rec.NAME.str() + " [" + kbk.rec.REMARK.str() + "] " +
                      std::to_string(kbk.rec.MARK));
    });
    return out;
  }

  HttpTestServer site, mirror;
  int thread = 0;
};

// ---- from a file --------------------------------------------------------------

TEST_F(BankUpdateWindows, FromAFileTheBankListShowsTheNewDirectoryWithoutReopening) {
  seed();
  BankArchive(files.path() / "bank.zip", BankXml(kNewBanks, kNewCodes));
  int win = openBanks();
  ASSERT_TRUE(driver.waitUntil([&] { return rowCount(win) == 2; }));
  // Banks but no version known: no line at all.
  EXPECT_TRUE(driver.control(win, "?INFO").hidden);
  driver.chooseTab(win, "?CURRENTTAB", 4);
  ASSERT_TRUE(driver.waitUntil([&] { return rowCount(win) == 0; }));  // no bank without a town
  ASSERT_EQ(driver.control(win, "?LOC:NTOWN").items.size(), 1u);
  driver.chooseItem(win, "?LOC:NTOWN", 1);  // Старгород
  ASSERT_TRUE(driver.waitUntil([&] { return rowCount(win) == 2; }));

  // The name without its extension: ".zip" is added.
  auto said = update(win, "?READ", files.path() / "bank");
  EXPECT_EQ(said, std::vector<std::string>{Success(2, 4)});

  // The town chosen is gone: the banks without a town; the drop list
  // offers the new towns by name.
  ASSERT_TRUE(driver.waitUntil([&] { return rowCount(win) == 1; }));
  EXPECT_EQ(shown(win)[0][0], "049205603");
  auto towns = driver.control(win, "?LOC:NTOWN").items;
  ASSERT_EQ(towns.size(), 2u);
  EXPECT_EQ(towns[0].text, "Барнаул");
  EXPECT_EQ(towns[1].text, "Москва");
  driver.chooseItem(win, "?LOC:NTOWN", 2);
  ASSERT_TRUE(driver.waitUntil([&] { return rowCount(win) == 2; }));
  EXPECT_EQ(shown(win), (std::vector<std::vector<std::string>>{
                            {"044525225", "30101810400000000225", "ПАО Сбербанк", "Москва"},
                            {"044525593", "30101810200000000593", "АО \"Альфа-Банк\"", "Москва"}}));
  driver.chooseTab(win, "?CURRENTTAB", 1);
  ASSERT_TRUE(driver.waitUntil([&] { return rowCount(win) == 4; }));
  EXPECT_FALSE(driver.control(win, "?INFO").hidden);
  EXPECT_EQ(driver.text(win, "?INFO"), "Версия справочника БИК от 15.03.2024 г.");
  close(win);

  // Towns numbered in order of first occurrence; codes merged keeping the
  // user's marks and remarks, a code gone from the update gone.
  EXPECT_EQ(codesStored(),
            (std::vector<std::string>{"18210102010011000110 Налог на доходы физических лиц [каждый месяц] 1",
                                      "18210301000011000110 НДС на товары [] 0",
                                      "18210501011011000110 УСН (доходы) [] 0"}));
  std::vector<std::string> all = tables();
  EXPECT_EQ(std::count_if(all.begin(), all.end(),
                          [](const std::string& r) { return r.rfind("BIKTown: 1 Москва", 0) == 0; }),
            1);
  EXPECT_EQ(std::count_if(all.begin(), all.end(),
                          [](const std::string& r) { return r.rfind("BIKTown: 2 Барнаул", 0) == 0; }),
            1);
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
  EXPECT_TRUE(fs::exists(files.path() / "bank.zip"));  // the user's file stays

  // Opened again, the list knows the version.
  win = openBanks();
  EXPECT_EQ(driver.text(win, "?INFO"), "Версия справочника БИК от 15.03.2024 г.");
  close(win);
}

TEST_F(BankUpdateWindows, ADuplicateBikKeepsTheOldBanksWholeAndStillMergesTheCodes) {
  seed();
  std::vector<XmlBank> banks = kNewBanks;
  banks.push_back({"044525225", "30101810400000000999", "Тула", "Двойник"});
  BankArchive(files.path() / "bankkvx.zip", BankXml(banks, kNewCodes));
  auto before = tables();
  int win = openCodes();
  ASSERT_TRUE(driver.waitUntil([&] { return rowCount(win) == 2; }));
  auto said = update(win, "?READ", files.path() / "bankkvx.zip");
  ASSERT_EQ(said.size(), 2u);
  EXPECT_EQ(said[0].substr(0, said[0].find('|')), "Ошибка дублирования в ключе");
  EXPECT_EQ(said[1], Success(2, 2));
  // The list shows the merged codes at once.
  ASSERT_TRUE(driver.waitUntil([&] { return rowCount(win) == 3; }));
  EXPECT_EQ(shown(win)[0][1], "Налог на доходы физических лиц");
  EXPECT_EQ(driver.control(win, "?BROWSE:1").page.rows[0].cells[1].icon, "mark");
  close(win);
  auto after = tables();
  EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + 3),
            std::vector<std::string>(before.begin(), before.begin() + 3));
}

TEST_F(BankUpdateWindows, GivingUpChangesNothingAndLeavesNothing) {
  seed();
  BankArchive(files.path() / "bankkvx.zip", BankXml(kNewBanks, kNewCodes));
  auto before = tables();
  int win = openBanks();
  // The file dialog cancelled: no window, no message.
  EXPECT_EQ(update(win, "?READ"), std::vector<std::string>{});
  // "Нет" in the window.
  EXPECT_EQ(update(win, "?READ", files.path() / "bankkvx.zip", [](int) { return ui::button::No; }),
            std::vector<std::string>{});
  close(win);
  EXPECT_EQ(tables(), before);
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

TEST_F(BankUpdateWindows, AnotherProcessHoldingTheWriteLockChangesNothing) {
  seed();
  BankArchive(files.path() / "bankkvx.zip", BankXml(kNewBanks, kNewCodes));
  auto before = tables();
  int win = openBanks();
  // Another copy of the program in the middle of a write.
  RawStore other(kDatabaseFileName);
  ASSERT_TRUE(other.holdWriteLock());
  auto said = update(win, "?READ", files.path() / "bankkvx.zip");
  close(win);
  other.release();
  EXPECT_EQ(said, (std::vector<std::string>{Warning(noAccessTold()), Warning(noAccessTold())}));
  EXPECT_EQ(tables(), before);
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

// ---- bad files: each told, nothing changed, nothing left ---------------------

struct BadFile {
  const char* what;
  std::function<void(const fs::path& archive)> make;
  std::string said;  // after "Сообщение|warning|"; "{name}" the file's full name
};

class BankUpdateBadFile : public BankUpdateWindows, public ::testing::WithParamInterface<BadFile> {};

std::string GoodXml() {
  return BankXml({{"044525225", "30101810400000000225", "Москва", "ПАО Сбербанк"}},
                 {{"18210102010011000110", "НДФЛ"}});
}

TEST_P(BankUpdateBadFile, IsToldAndChangesNothing) {
  const BadFile& c = GetParam();
  seed();
  auto before = tables();
  const fs::path archive = files.path() / "bank.zip";
  c.make(archive);
  std::string expected = c.said;
  if (auto at = expected.find("{name}"); at != std::string::npos) expected.replace(at, 6, archive.string());
  int win = openBanks();
  auto said = update(win, "?READ", archive);
  close(win);
  EXPECT_EQ(said, std::vector<std::string>{Warning(expected)});
  EXPECT_EQ(tables(), before);
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(files.path().parent_path() / "evil.xml"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, BankUpdateBadFile,
    ::testing::Values(
        BadFile{"no such file", [](const fs::path&) {},
                "Ошибка при копировании файла: файл {name} не найден"},
        BadFile{"not a zip", [](const fs::path& a) { WriteWhole(a, "<html>Страница не найдена</html>"); },
                " Файл bank.zip не является архивом справочника БИК или поврежден !"},
        BadFile{"empty archive", [](const fs::path& a) { MakeZip(a, {}); },
                " Файл bank.zip не является архивом справочника БИК или поврежден !"},
        BadFile{"truncated archive",
                [](const fs::path& a) {
                  BankArchive(a, GoodXml());
                  std::string bytes = ReadWhole(a);
                  WriteWhole(a, bytes.substr(0, bytes.size() / 2));
                },
                " Файл bank.zip не является архивом справочника БИК или поврежден !"},
        BadFile{"crc error",
                [](const fs::path& a) {
                  MakeZip(a, {{.name = "bankkvx.xml", .data = GoodXml(), .stored = true}});
                  FlipByteAfter(a, "<Num>0445");
                },
                " Файл bank.zip не является архивом справочника БИК или поврежден !"},
        BadFile{
            "name leaving the folder",
            [](const fs::path& a) { BankArchive(a, GoodXml(), {{.name = "../evil.xml", .data = "<x/>"}}); },
            " Файл bank.zip не является архивом справочника БИК или поврежден !"},
        BadFile{"absolute name",
                [](const fs::path& a) {
                  BankArchive(
                      a, GoodXml(),
                      {{.name = (a.parent_path().parent_path() / "evil.xml").string(), .data = "<x/>"}});
                },
                " Файл bank.zip не является архивом справочника БИК или поврежден !"},
        BadFile{"oversized entry",
                [](const fs::path& a) {
                  MakeZip(a, {{.name = "bankkvx.xml", .data = GoodXml(), .claimedSize = 3'000'000'000ull}});
                },
                " Файл bank.zip не является архивом справочника БИК или поврежден !"},
        BadFile{"no bankkvx.xml",
                [](const fs::path& a) { MakeZip(a, {{.name = "bank.xml", .data = GoodXml()}}); },
                " В архиве bank.zip нет справочника БИК (файла bankkvx.xml) !"},
        BadFile{"malformed xml", [](const fs::path& a) { BankArchive(a, GoodXml().substr(0, 200)); },
                "Невозможно загрузить XML документ !"},
        BadFile{"no title",
                [](const fs::path& a) {
                  BankArchive(a, toCp1251("<ToTallix><Body><BIK><Num>044525225</Num></BIK>"
                                          "</Body></ToTallix>"));
                },
                "Невозможно загрузить заголовок XML файла !"},
        BadFile{"two titles",
                [](const fs::path& a) {
                  BankArchive(a, BankXml({{"044525225", "", "", "Банк"}}, {}, "15.03.2024", kGuid, 2));
                },
                "Невозможно определить заголовок XML файла !"},
        BadFile{"a title and nothing else", [](const fs::path& a) { BankArchive(a, BankXml({}, {})); },
                " В архиве bank.zip нет записей справочников БИК и КБК !"}),
    [](const auto& info) {
      std::string n = info.param.what;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// ---- from the update server ----------------------------------------------------

TEST_F(BankUpdateWindows, FromTheServerFallingBackToTheMirrorThroughARedirect) {
  seed();
  // The site's descriptor has no first link: the mirror's second link is
  // taken, and it is redirected to the archive.
  site.file("/DownLoad/bank.ini", Descriptor("   ", mirrorUrl("/wrong.zip"), 9));
  long blocks = publish(mirror, "/DownLoad/bankkvx.zip", BankXml(kNewBanks, kNewCodes));
  mirror.redirect("/bankkvx.zip", "/DownLoad/bankkvx.zip");
  // Fifteen blocks more than came are still within the announced size.
  mirror.file("/DownLoad/bank.ini",
              Descriptor("http://wrong/bankkvx.zip", mirrorUrl("/bankkvx.zip"), blocks + 15));
  int win = openCodes();
  ASSERT_TRUE(driver.waitUntil([&] { return rowCount(win) == 2; }));
  std::vector<std::string> offered;
  auto said = update(win, "?READ2", std::nullopt, [&](int confirm) {
    for (const char* field : {"?LOC:D1", "?LOC:R1", "?LOC:L1", "?LOC:SERVER"})
      offered.push_back(driver.text(confirm, field));
    return ui::button::Yes;
  });
  EXPECT_EQ(offered, (std::vector<std::string>{"22.11.2007", "3", std::to_string(blocks + 15) + " KByte",
                                               "localhost"}));
  EXPECT_EQ(said, std::vector<std::string>{Success(2, 4)});
  ASSERT_TRUE(driver.waitUntil([&] { return rowCount(win) == 3; }));
  close(win);
  EXPECT_EQ(mirror.hits("/wrong.zip") + site.hits("/wrong.zip"), 0);
  EXPECT_EQ(mirror.hits("/DownLoad/bankkvx.zip"), 2);  // downloaded, then opened once more
  EXPECT_EQ(codesStored()[0], "18210102010011000110 Налог на доходы физических лиц [каждый месяц] 1");
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

TEST_F(BankUpdateWindows, AnotherPacketThanAnnouncedIsRefused) {
  seed();
  auto before = tables();
  long blocks = publish(site, "/DownLoad/bankkvx.zip",
                        BankXml(kNewBanks, kNewCodes, "15.03.2024", "11111111-2222-3333-4444-555555555555"));
  site.file("/DownLoad/bank.ini", Descriptor(site.url("/DownLoad/bankkvx.zip"), "", blocks));
  int win = openBanks();
  auto said = update(win, "?READ2");
  close(win);
  EXPECT_EQ(said, std::vector<std::string>{Warning("Нарушена контрольная сумма XML документа !")});
  EXPECT_EQ(tables(), before);
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

struct BadServer {
  const char* what;
  // Sets the servers up; the archive's blocks given.
  std::function<void(BankUpdateWindows&, HttpTestServer& site, HttpTestServer& mirror)> prepare;
  std::vector<std::string> said;  // after "Сообщение|warning|", each a failed update's text
  bool offered = true;            // the confirmation window opens
};

class BankUpdateBadServer : public BankUpdateWindows, public ::testing::WithParamInterface<BadServer> {};

TEST_P(BankUpdateBadServer, IsToldAndChangesNothing) {
  const BadServer& c = GetParam();
  seed();
  auto before = tables();
  c.prepare(*this, site, mirror);
  int win = openBanks();
  bool offered = false;
  auto said = update(win, "?READ2", std::nullopt, [&](int) {
    offered = true;
    return ui::button::Yes;
  });
  close(win);
  std::vector<std::string> expected;
  for (const std::string& s : c.said) expected.push_back(Warning(FailedAsShown(s)));
  EXPECT_EQ(said, expected);
  EXPECT_EQ(offered, c.offered);
  EXPECT_EQ(tables(), before);
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

// A descriptor on the site announcing the archive at `path` of the site.
void Announce(HttpTestServer& site, long blocks, const std::string& path = "/DownLoad/bankkvx.zip") {
  site.file("/DownLoad/bank.ini", Descriptor(site.url(path), "", blocks));
}

INSTANTIATE_TEST_SUITE_P(
    Servers, BankUpdateBadServer,
    ::testing::Values(
        BadServer{"no answer",
                  [](BankUpdateWindows&, HttpTestServer& site, HttpTestServer& mirror) {
                    site.stop();
                    mirror.stop();
                  },
                  // One message for both servers, not one each and a third.
                  {" Не удалось получить из сети Internet справочник БИК:| нет доступа к серверу "
                   "127.0.0.1,| нет доступа к серверу localhost"},
                  false},
        BadServer{"descriptor not found",
                  [](BankUpdateWindows&, HttpTestServer&, HttpTestServer&) {},
                  {" Не удалось получить из сети Internet справочник БИК"},
                  false},
        BadServer{"descriptor keys missing",
                  [](BankUpdateWindows&, HttpTestServer& site, HttpTestServer&) {
                    site.file("/DownLoad/bank.ini",
                              Descriptor(site.url("/DownLoad/bankkvx.zip"), "", 9, "Date=75569\r\n"));
                  },
                  {" На серверах в сети Internet отсутствует справочник БИК"},
                  false},
        BadServer{"archive not found",
                  [](BankUpdateWindows&, HttpTestServer& site, HttpTestServer&) {
                    site.status("/DownLoad/bankkvx.zip", 404, "<html>нет такого файла</html>");
                    Announce(site, 1);
                  },
                  {" Нет доступа к серверу 127.0.0.1"}},
        BadServer{"archive stalled",
                  [](BankUpdateWindows&, HttpTestServer& site, HttpTestServer&) {
                    site.stall("/DownLoad/bankkvx.zip", std::string(50 * 1024, 'z'), 10000);
                    Announce(site, 50);
                  },
                  {" Сервер 127.0.0.1 не отвечает"}},
        BadServer{"archive cut short",
                  [](BankUpdateWindows&, HttpTestServer& site, HttpTestServer&) {
                    site.cutShort("/DownLoad/bankkvx.zip", std::string(50 * 1024, 'z'), 10000);
                    Announce(site, 50);
                  },
                  {" Загрузка справочника БИК с сервера 127.0.0.1 прервана"}},
        BadServer{"archive sixteen blocks short",
                  [](BankUpdateWindows&, HttpTestServer& site, HttpTestServer&) {
                    site.file("/DownLoad/bankkvx.zip", std::string(50 * 1024, 'z'));
                    Announce(site, 66);
                  },
                  {" Размер справочника БИК, загруженного с сервера 127.0.0.1, не совпадает с "
                   "объявленным"}},
        BadServer{"archive not a zip",
                  [](BankUpdateWindows&, HttpTestServer& site, HttpTestServer&) {
                    site.file("/DownLoad/bankkvx.zip", "<html>Сайт на обслуживании</html>");
                    Announce(site, 1);
                  },
                  {" Файл bankkvx.zip не является архивом справочника БИК или поврежден"}}),
    [](const auto& info) {
      std::string n = info.param.what;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// ---- stopping a download ------------------------------------------------------------

TEST_F(BankUpdateWindows, TheCloseDownEndsAStalledDownloadWithinASecond) {
  site.stall("/DownLoad/bankkvx.zip", std::string(100000, 'z'), 5000);
  Announce(site, 98);
  SetBankUpdateServers([&] {
    BankUpdateServers s = CurrentBankUpdateServers();
    s.options.stallTimeout = 60s;
    return s;
  }());
  int win = openBanks();
  driver.press(win, "?READ2");
  int confirm = driver.waitWindow(kServerWindow);
  driver.press(confirm, "?OKBUTTON");
  ASSERT_TRUE(driver.waitUntil([&] { return site.hits("/DownLoad/bankkvx.zip") == 1; }));
  std::this_thread::sleep_for(200ms);
  auto sent = std::chrono::steady_clock::now();
  post(thread, event::CloseDown);
  ASSERT_TRUE(driver.waitUntil([&] { return !threadAlive(thread); }));
  EXPECT_LT(std::chrono::steady_clock::now() - sent, 1s);
  EXPECT_FALSE(driver.isOpen(win));
  EXPECT_EQ(openMessage(), 0);
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

TEST_F(BankUpdateWindows, NoStopsAStalledDownloadAtOnce) {
  site.stall("/DownLoad/bankkvx.zip", std::string(100000, 'z'), 5000);
  Announce(site, 98);
  SetBankUpdateServers([&] {
    BankUpdateServers s = CurrentBankUpdateServers();
    s.options.stallTimeout = 60s;
    return s;
  }());
  int win = openBanks();
  driver.press(win, "?READ2");
  int confirm = driver.waitWindow(kServerWindow);
  driver.press(confirm, "?OKBUTTON");
  ASSERT_TRUE(driver.waitUntil([&] { return site.hits("/DownLoad/bankkvx.zip") == 1; }));
  // "Да" and "Справка" wait; "Нет" stops.
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(confirm, "?OKBUTTON").disabled; }));
  EXPECT_FALSE(driver.control(confirm, "?CANCELBUTTON").disabled);
  auto pressed = std::chrono::steady_clock::now();
  driver.press(confirm, "?CANCELBUTTON");
  driver.waitClosed(confirm);
  EXPECT_LT(std::chrono::steady_clock::now() - pressed, 1s);
  EXPECT_FALSE(driver.isBlocked(win));
  EXPECT_EQ(openMessage(), 0);
  close(win);
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

}  // namespace

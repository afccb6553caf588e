// The windowless road of the bank-directory update from the update server,
// against two loopback servers: the descriptor from either, the archive
// downloaded and checked, then loaded; and the helpers of the file road.
#include "directories/bank_update.h"

#include "bank_load_fixture.h"
#include "core/temp_subfolder.h"
#include "platform/ui/close_down.h"
#include "tests/support/http_server.h"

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

std::string Descriptor(const std::string& link1, const std::string& link2, long size,
                       const std::string& info = "Date=75569\r\nRecords=5000\r\nGUID=" + std::string(kGuid) +
                                                 "\r\n") {
  return toCp1251("[XML]\r\nXMLLink1=" + link1 + "\r\nXMLLink2=" + link2 +
                  "\r\nXMLSize=" + std::to_string(size) + "\r\n[Info]\r\n" + info);
}

class BankUpdate : public BankLoadTest {
 protected:
  void SetUp() override {
    BankLoadTest::SetUp();
    BankUpdateServers s;
    s.descriptorUrl[0] = site.url("/DownLoad/bank.ini");
    // The mirror by another name of the same machine, so messages tell them apart.
    s.descriptorUrl[1] = "http://localhost:" + std::to_string(mirror.port()) + "/DownLoad/bank.ini";
    s.pickFirst = [this] { return first; };
    s.options.connectTimeout = 2s;
    s.options.stallTimeout = 500ms;
    SetBankUpdateServers(s);
  }
  void TearDown() override {
    SetBankUpdateServers({});
    BankLoadTest::TearDown();
  }

  std::optional<BankDescriptor> fetch(std::vector<std::string>* said = nullptr) {
    std::optional<BankDescriptor> d;
    auto messages = answering([&] {
      TempSubfolder folder;
      d = FetchBankDescriptor(folder.path());
    });
    if (said) *said = messages;
    return d;
  }

  // The archive of the update, as the site publishes it.
  std::string publish(HttpTestServer& server, const std::string& xml) {
    BankArchive(files.path() / "publish.zip", xml);
    std::string bytes = ReadWhole(files.path() / "publish.zip");
    fs::remove(files.path() / "publish.zip");
    server.file("/DownLoad/bankkvx.zip", bytes);
    return bytes;
  }

  HttpTestServer site, mirror;
  int first = 1;
};

TEST_F(BankUpdate, TakesTheFirstServersDescriptor) {
  site.file("/DownLoad/bank.ini",
            Descriptor("  " + site.url("/DownLoad/bankkvx.zip") + "  ", "http://elsewhere/b.zip", 1843));
  std::vector<std::string> said;
  auto d = fetch(&said);
  ASSERT_TRUE(d);
  EXPECT_EQ(said, std::vector<std::string>{});
  EXPECT_EQ(d->server, 1);
  EXPECT_EQ(d->link, site.url("/DownLoad/bankkvx.zip"));
  EXPECT_EQ(d->size, 1843);
  EXPECT_EQ(d->date, Date(75569));
  EXPECT_EQ(d->records, 5000);
  EXPECT_EQ(d->guid, kGuid);
  EXPECT_EQ(mirror.hits("/DownLoad/bank.ini"), 0);
  EXPECT_EQ(BankServerHost(2), "localhost");
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

TEST_F(BankUpdate, FallsBackToTheOtherServerReadingItsSecondLink) {
  const std::string mirrorLink =
      "http://localhost:" + std::to_string(mirror.port()) + "/DownLoad/bankkvx.zip";
  struct Case {
    const char* what;
    std::function<void(HttpTestServer&)> breakSite;
    std::vector<std::string> said;
  };
  for (const Case& c : std::vector<Case>{
           {"blank first link",
            [](HttpTestServer& site) {
              site.file("/DownLoad/bank.ini", Descriptor("   ", "http://x/b.zip", 9));
            },
            {}},
           {"first link not on the web",
            [](HttpTestServer& site) {
              site.file("/DownLoad/bank.ini", Descriptor("ftp://x/bankkvx.zip", "http://x/b.zip", 9));
            },
            {}},
           {"an error page",
            [](HttpTestServer& site) {
              site.status("/DownLoad/bank.ini", 404, "[XML]\r\nXMLLink1=http://x/b.zip\r\n");
            },
            {}},
           // The mirror served: the site's failure is no news to the user.
           {"the site out of reach", [](HttpTestServer& site) { site.stop(); }, {}}}) {
    SCOPED_TRACE(c.what);
    c.breakSite(site);
    mirror.file("/DownLoad/bank.ini", Descriptor("http://wrong/bankkvx.zip", mirrorLink, 77));
    std::vector<std::string> said;
    auto d = fetch(&said);
    ASSERT_TRUE(d);
    EXPECT_EQ(said, c.said);
    EXPECT_EQ(d->server, 2);
    EXPECT_EQ(d->link, mirrorLink);
    EXPECT_EQ(d->size, 77);
  }
}

TEST_F(BankUpdate, ADescriptorThatAnnouncesNothingUsableIsTold) {
  const std::string link = site.url("/DownLoad/bankkvx.zip");
  const std::string none =
      "Сообщение|warning|" + FailedAsShown(" Не удалось получить из сети Internet справочник БИК");
  const std::string absent =
      "Сообщение|warning|" + FailedAsShown(" На серверах в сети Internet отсутствует справочник БИК");
  struct Case {
    const char* what;
    std::string siteIni, mirrorIni;
    std::string said;
  };
  for (const Case& c :
       std::vector<Case>{{"both without links", Descriptor("", "", 9), Descriptor("", "", 9), none},
                         {"first with only a second link, second with only a first", Descriptor("", link, 9),
                          Descriptor(link, "", 9), none},
                         {"no size", Descriptor(link, "", 0), "", absent},
                         {"no date", Descriptor(link, "", 9, "Records=5\r\nGUID=x\r\n"), "", absent},
                         {"no records", Descriptor(link, "", 9, "Date=75569\r\nGUID=x\r\n"), "", absent},
                         {"no Info at all", Descriptor(link, "", 9, ""), "", absent}}) {
    SCOPED_TRACE(c.what);
    site.file("/DownLoad/bank.ini", c.siteIni);
    if (c.mirrorIni.empty()) mirror.status("/DownLoad/bank.ini", 404);
    else mirror.file("/DownLoad/bank.ini", c.mirrorIni);
    std::vector<std::string> said;
    EXPECT_FALSE(fetch(&said));
    EXPECT_EQ(said, std::vector<std::string>{c.said});
  }
  // Without "GUID" the identifier is "0": offered, and refused by the load.
  site.file("/DownLoad/bank.ini", Descriptor(link, "", 9, "Date=75569\r\nRecords=5\r\n"));
  auto d = fetch();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->guid, "0");
}

TEST_F(BankUpdate, DownloadsChecksAndLoadsTheArchive) {
  std::string bytes = publish(site, BankXml({{"044525225", "30101810400000000225", "Москва", "Сбербанк"}},
                                            {{"18210102010011000110", "НДФЛ"}}));
  site.redirect("/bankkvx.zip", "/DownLoad/bankkvx.zip");
  site.file("/DownLoad/bank.ini",
            Descriptor(site.url("/bankkvx.zip"), "", long((bytes.size() + 1023) / 1024)));
  auto d = fetch();
  ASSERT_TRUE(d);
  LoadRun run;
  std::vector<long> progress;
  run.messages = answering([&] {
    TempSubfolder folder;
    fs::path archive = folder.path() / "bankkvx.zip";
    ASSERT_EQ(DownloadBankArchive(*d, archive, {.progress = [&](long b) { progress.push_back(b); }}),
              BankArchiveFetch::Ok);
    TableOpen a(BIKCode()), b(BIKTown()), c(CodKBK());
    run.guid = d->guid;
    run.result = LoadBankDirectoriesXml(archive, {}, run.guid, run.date, run.count, run.flag);
  });
  EXPECT_EQ(run.messages, std::vector<std::string>{});
  EXPECT_EQ(run.result.outcome, BankLoadOutcome::Loaded);
  EXPECT_EQ(run.count, 1);
  EXPECT_EQ(run.flag, 1);
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), d->size);
  // Downloaded once and opened once more, through the redirect both times.
  EXPECT_EQ(site.hits("/bankkvx.zip"), 2);
  EXPECT_EQ(site.hits("/DownLoad/bankkvx.zip"), 2);
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

TEST_F(BankUpdate, AnotherPacketThanAnnouncedIsRefusedByTheLoad) {
  std::string bytes = publish(site, BankXml({{"044525225", "", "", "Сбербанк"}}, {}, "15.03.2024",
                                            "11111111-2222-3333-4444-555555555555"));
  site.file("/DownLoad/bank.ini",
            Descriptor(site.url("/DownLoad/bankkvx.zip"), "", long((bytes.size() + 1023) / 1024)));
  auto before = tables();
  auto d = fetch();
  ASSERT_TRUE(d);
  LoadRun run;
  run.messages = answering([&] {
    TempSubfolder folder;
    fs::path archive = folder.path() / "bankkvx.zip";
    ASSERT_EQ(DownloadBankArchive(*d, archive), BankArchiveFetch::Ok);
    TableOpen a(BIKCode()), b(BIKTown()), c(CodKBK());
    run.guid = d->guid;
    run.result = LoadBankDirectoriesXml(archive, {}, run.guid, run.date, run.count, run.flag);
  });
  EXPECT_EQ(run.messages,
            std::vector<std::string>{"Сообщение|warning|Нарушена контрольная сумма XML документа !"});
  EXPECT_EQ(run.result.outcome, BankLoadOutcome::WrongPacket);
  EXPECT_EQ(tables(), before);
}

struct ArchiveFailure {
  const char* what;
  std::function<long(HttpTestServer&, const std::string& bytes)> prepare;  // the size announced
  std::string said;  // after "Сообщение|warning|"; empty: nothing
  BankArchiveFetch result = BankArchiveFetch::Failed;
};

class BankArchiveFailures : public BankUpdate, public ::testing::WithParamInterface<ArchiveFailure> {};

TEST_P(BankArchiveFailures, AreToldAndLeaveNoFile) {
  const ArchiveFailure& c = GetParam();
  std::string bytes(200 * 1024, 'z');
  long size = c.prepare(site, bytes);
  BankDescriptor d{1, site.url("/DownLoad/bankkvx.zip"), size, Date(75569), 5000, kGuid};
  BankArchiveFetch got{};
  fs::path archive;
  auto said = answering([&] {
    TempSubfolder folder;
    archive = folder.path() / "bankkvx.zip";
    // The link goes as soon as the whole archive has come.
    got = DownloadBankArchive(d, archive, {.progress = [&](long blocks) {
                                if (std::string(c.what) == "link gone after download" && blocks == 200)
                                  site.status("/DownLoad/bankkvx.zip", 404);
                              }});
    EXPECT_FALSE(fs::exists(archive));
  });
  EXPECT_EQ(got, c.result);
  if (c.said.empty()) EXPECT_EQ(said, std::vector<std::string>{});
  else EXPECT_EQ(said, std::vector<std::string>{"Сообщение|warning|" + FailedAsShown(c.said)});
}

INSTANTIATE_TEST_SUITE_P(
    Server, BankArchiveFailures,
    ::testing::Values(
        ArchiveFailure{"not found",
                       [](HttpTestServer& s, const std::string&) {
                         s.status("/DownLoad/bankkvx.zip", 404, "<html>нет такого файла</html>");
                         return 200L;
                       },
                       " Нет доступа к серверу 127.0.0.1"},
        ArchiveFailure{"sixteen blocks short",
                       [](HttpTestServer& s, const std::string& b) {
                         s.file("/DownLoad/bankkvx.zip", b);
                         return 216L;
                       },
                       " Размер справочника БИК, загруженного с сервера 127.0.0.1, не совпадает с "
                       "объявленным"},
        ArchiveFailure{"sixteen blocks over",
                       [](HttpTestServer& s, const std::string& b) {
                         s.file("/DownLoad/bankkvx.zip", b);
                         return 184L;
                       },
                       " Размер справочника БИК, загруженного с сервера 127.0.0.1, не совпадает с "
                       "объявленным"},
        ArchiveFailure{"stalled",
                       [](HttpTestServer& s, const std::string& b) {
                         s.stall("/DownLoad/bankkvx.zip", b, 10000);
                         return 200L;
                       },
                       " Сервер 127.0.0.1 не отвечает"},
        ArchiveFailure{"cut short",
                       [](HttpTestServer& s, const std::string& b) {
                         s.cutShort("/DownLoad/bankkvx.zip", b, 10000);
                         return 200L;
                       },
                       " Загрузка справочника БИК с сервера 127.0.0.1 прервана"},
        ArchiveFailure{"link gone after download",
                       [](HttpTestServer& s, const std::string& b) {
                         s.file("/DownLoad/bankkvx.zip", b);
                         return 200L;
                       },
                       " Не удалось повторно открыть ссылку на справочник БИК на сервере 127.0.0.1"}),
    [](const auto& info) {
      std::string n = info.param.what;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST_F(BankUpdate, ArchivesWithinFifteenBlocksOfTheAnnouncedSizeAreTaken) {
  std::string bytes(100 * 1024, 'z');
  site.file("/DownLoad/bankkvx.zip", bytes);
  for (long announced : {85L, 100L, 115L}) {
    BankDescriptor d{1, site.url("/DownLoad/bankkvx.zip"), announced, Date(75569), 5, kGuid};
    BankArchiveFetch got{};
    auto said = answering([&] {
      TempSubfolder folder;
      got = DownloadBankArchive(d, folder.path() / "a.zip");
    });
    EXPECT_EQ(got, BankArchiveFetch::Ok) << announced;
    EXPECT_EQ(said, std::vector<std::string>{});
  }
}

TEST_F(BankUpdate, AStoppedDownloadEndsAtOnceSayingNothing) {
  site.stall("/DownLoad/bankkvx.zip", std::string(100000, 'z'), 5000);
  SetBankUpdateServers([&] {
    BankUpdateServers s = CurrentBankUpdateServers();
    s.options.stallTimeout = 60s;
    return s;
  }());
  BankDescriptor d{1, site.url("/DownLoad/bankkvx.zip"), 98, Date(75569), 5, kGuid};
  BankArchiveFetch got{};
  std::chrono::steady_clock::duration late{};
  auto said = answering([&] {
    TempSubfolder folder;
    auto stopAt = std::chrono::steady_clock::now() + 300ms;
    got = DownloadBankArchive(d, folder.path() / "a.zip",
                              {.cancelled = [&] { return std::chrono::steady_clock::now() >= stopAt; }});
    late = std::chrono::steady_clock::now() - stopAt;
  });
  EXPECT_EQ(got, BankArchiveFetch::Cancelled);
  EXPECT_LT(late, 1s);
  EXPECT_EQ(said, std::vector<std::string>{});
}

TEST_F(BankUpdate, TheCloseDownEndsAStalledDownloadWithinASecond) {
  site.stall("/DownLoad/bankkvx.zip", std::string(100000, 'z'), 5000);
  SetBankUpdateServers([&] {
    BankUpdateServers s = CurrentBankUpdateServers();
    s.options.stallTimeout = 60s;
    return s;
  }());
  BankDescriptor d{1, site.url("/DownLoad/bankkvx.zip"), 98, Date(75569), 5, kGuid};
  std::atomic<int> got{-1};
  int t = startThread([&] {
    TempSubfolder folder;
    got = int(DownloadBankArchive(d, folder.path() / "a.zip", {.cancelled = ui::closeDownArrived}));
  });
  ASSERT_TRUE(driver.waitUntil([&] { return site.hits("/DownLoad/bankkvx.zip") == 1; }));
  std::this_thread::sleep_for(200ms);
  auto sent = std::chrono::steady_clock::now();
  post(t, event::CloseDown);
  ASSERT_TRUE(driver.waitUntil([&] { return !threadAlive(t); }));
  EXPECT_LT(std::chrono::steady_clock::now() - sent, 1s);
  EXPECT_EQ(got, int(BankArchiveFetch::Cancelled));
  EXPECT_EQ(openMessage(), 0);
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

TEST(BankFileRoad, ANameWithoutAThreeCharacterExtensionGetsZip) {
  for (auto [chosen, taken] : {std::pair{"C:\\bank", "C:\\bank.zip"},
                               {"C:\\bank.gz", "C:\\bank.gz.zip"},
                               {"/home/u/bankkvx.zip", "/home/u/bankkvx.zip"},
                               {"/home/u/банк.арх", "/home/u/банк.арх"},
                               {"/home/u/bank.kvx", "/home/u/bank.kvx"},
                               {"a", "a.zip"},
                               {".zip", ".zip"}})
    EXPECT_EQ(WithZipExtension(chosen), taken);
}

TEST(BankFileRoad, CopyingTellsWhatWentWrongInWords) {
  ScratchFolder folder("bank-copy");
  fs::path target = folder.path() / "copy.zip";
  EXPECT_EQ(CopyBankArchive(folder.path() / "нет.zip", target),
            "Ошибка при копировании файла: файл " + (folder.path() / "нет.zip").string() + " не найден");
  EXPECT_EQ(CopyBankArchive(folder.path(), target),
            "Ошибка при копировании файла: " + folder.path().string() + " - это папка, а не файл");
  WriteWhole(folder.path() / "bankkvx.zip", "PK");
  EXPECT_EQ(CopyBankArchive(folder.path() / "bankkvx.zip", target), std::nullopt);
  EXPECT_EQ(ReadWhole(target), "PK");
}

TEST(BankFileRoad, MessagesOfTheUpdate) {
  EXPECT_EQ(BankUpdateSuccessText(1234, 56789),
            " Загрузка справочников с кодами произведена успешно.|| Было записей в справочнике БИК:  "
            "1 234 | Стало записей в справочнике БИК: 56 789 |");
  EXPECT_EQ(BankLoadFailureText(BankLoadOutcome::NoXmlFile, "bankkvx.zip"),
            " В архиве bankkvx.zip нет справочника БИК (файла bankkvx.xml) !");
  EXPECT_EQ(BankLoadFailureText(BankLoadOutcome::ArchiveUnreadable, "bank.zip"),
            " Файл bank.zip не является архивом справочника БИК или поврежден !");
  EXPECT_EQ(BankLoadFailureText(BankLoadOutcome::BadXml, "bank.zip"), "");
  EXPECT_EQ(BankLoadFailureText(BankLoadOutcome::Loaded, "bank.zip"), "");
}

}  // namespace

// Pictures of the exchange windows as Qt draws them (offscreen), saved into
// the build folder under screenshots/ for review. The test checks that each
// window opens, draws and closes on Qt.
#include <QCoreApplication>

#include <filesystem>
#include <fstream>
#include <optional>

#include "core/program_state.h"
#include "core/save_transfer.h"
#include "core/tables.h"
#include "documents/load_shet.h"
#include "documents/mail_account.h"
#include "documents/rules/exchange_writer.h"
#include "documents/save_shet.h"
#include "documents/send_mail.h"
#include "platform/runtime/settings_store.h"
#include "platform/store/database.h"
#include "platform/ui/messages.h"
#include "tests/platform/ui/qt/qt_fixture.h"
#include "tests/support/fake_smtp_server.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/thread_one.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class ExchangeScreenshots : public QtUi {
 protected:
  void SetUp() override {
    pictures = fs::current_path() / "screenshots";
    fs::create_directories(pictures);
    scratch_.emplace("exchange-screenshots", ScratchFolder::Enter);
    setenv("XDG_CONFIG_HOME", (scratch_->path() / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (scratch_->path() / "cache").c_str(), 1);
    AppSettingsStore().deleteKey("");
    ui::setButtonTexts({"&OK", "&Да", "&Нет", "Пре&рвать", "&Повторить", "&Игнорировать",
                        "&Отменить", "&Справка"});
    InstallThreadDictionary();
    PassThreadOne();
    InitDictionary();
  }
  void TearDown() override {
    driver.waitUntil([] { return liveThreadCount() == 0; });
    ui::setButtonTexts({"&OK", "&Yes", "&No", "&Abort", "&Retry", "&Ignore", "&Cancel", "&Help"});
    KillDictionary();
    closeThreadDatabases();
    AppSettingsStore().deleteKey("");
    unsetenv("XDG_CACHE_HOME");
    scratch_.reset();
  }

  // Saves the window `title` once drawn.
  int shoot(const std::string& file, const std::string& title) {
    int win = driver.waitWindow(title);
    EXPECT_TRUE(driver.waitUntil([&] { return backend->widget(win) != nullptr; }));
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    const std::string path = (pictures / (file + ".png")).string();
    EXPECT_TRUE(backend->screenshot(win, path)) << path;
    EXPECT_GT(fs::file_size(path), 500u);
    return win;
  }

  // A receipt with a counterparty, a basis and two lines, written into
  // `file` under a password.
  void writeFile(const fs::path& file) {
    ClientsRecord c;
    c.PAY = "Закрытое акционерное общество «Лютик и партнеры»";
    c.INN = "7702123456";
    Clients().rec = c;
    ASSERT_EQ(Clients().primeAutoInc(), Status::Ok);
    auto& shet = Shet();
    shet.clear();
    shet.rec.ACTIONX = 2;
    shet.rec.DATEX = Date::fromYmd(2007, 11, 5);
    shet.rec.YEAR = 2007;
    shet.rec.POTREB = Clients().rec.NOMER;
    shet.rec.OSNOVA = "Договор поставки № 5 от 1 октября 2007 г.";
    shet.rec.S1 = Decimal::fromUnits(12345678, 2);
    shet.rec.CALCREC = 2;
    ASSERT_EQ(shet.primeAutoInc(), Status::Ok);
    shet.rec.NOMER = 17;
    ASSERT_EQ(shet.tryInsert(), Status::Ok);
    SaveFileName = file.string();
    SaveOut out;
    ASSERT_TRUE(out.create());
    ASSERT_TRUE(WriteShetRecords(out, "секрет"));
    ASSERT_TRUE(out.commit());
  }

  fs::path pictures;
  std::optional<ScratchFolder> scratch_;
};

TEST_F(ExchangeScreenshots, WritingLoadingAndMailing) {
  const fs::path dir = scratch_->path();
  writeFile(dir / "00017-05.nkl");
  const Long number = Shet().rec.NUMBER;
  auto threadWith = [number](std::function<void()> f) {
    return startThread([number, f](const ThreadParams&) {
      Shet().clear();
      Shet().rec.NUMBER = number;
      Shet().tryFetch(SHE::BY_NUMBER);
      f();
    });
  };

  // Writing, with the mail box ticked.
  int t = threadWith([dir] { SaveShet((dir / "copy.nkl").string()); });
  int w = driver.waitWindow("Записать документ ?");
  driver.press(w, "?LOC:FEMAIL");
  ASSERT_TRUE(driver.waitUntil([&] { return !driver.control(w, "?LOC:EMAIL").hidden; }));
  driver.set(w, "?LOC:EMAIL", "buyer@example.ru");
  shoot("save_shet", "Записать документ ?");
  driver.press(w, "Нет");
  ASSERT_TRUE(ended(t));

  // Loading a file with its summary, and one without.
  Byte reload = 0;
  fs::copy_file(dir / "00017-05.nkl", dir / "a.tmp");
  t = startThread([&](const ThreadParams&) {
    LoadShet((dir / "00017-05.nkl").string(), (dir / "a.tmp").string(), 1, reload);
  });
  driver.press(shoot("load_shet", "Загрузить документ ?"), "Нет");
  ASSERT_TRUE(ended(t));
  std::ofstream(dir / "b.tmp") << "not an exchange file";
  t = startThread([&](const ThreadParams&) {
    LoadShet((dir / "b.nkl").string(), (dir / "b.tmp").string(), 1, reload);
  });
  driver.press(shoot("load_shet_no_data", "В файле нет данных о документе !"), "Нет");
  ASSERT_TRUE(ended(t));

  // The mail account.
  t = startThread([](const ThreadParams&) {
    MailAccount a;
    a.server = "smtp.example.ru";
    a.sender = "shop@example.ru";
    a.login = "shop";
    a.password = "secret";
    Ask_MailAccount(a);
  });
  driver.press(shoot("mail_account", "Параметры отправки почты"), "Нет");
  ASSERT_TRUE(ended(t));

  // The sending window, on a server that answers slowly.
  FakeSmtpServer slow([](FakeSmtpSession& s) {
    s.send("220 mail.example.ru ESMTP\r\n");
    s.readLine();
    s.send("250-mail.example.ru\r\n250-SIZE 52428800\r\n250 AUTH LOGIN PLAIN\r\n");
    s.readLine(5s);
  });
  const int port = slow.port();
  t = startThread([dir, port](const ThreadParams&) {
    SendMail("127.0.0.1", port, "Доставка Tallix", "shop@example.ru", "buyer@example.ru",
             "buyer@example.ru", "Документ Tallixor", "Документ прикреплен к письму",
             (dir / "00017-05.nkl").string(), "shop", "secret");
  });
  int sending = driver.waitWindow("Отправка информации на e-mail ...");
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(sending, "?LIST1").page.rows.size() >= 14; }));
  shoot("send_mail", "Отправка информации на e-mail ...");
  driver.press(sending, "Отменить");
  ASSERT_TRUE(ended(t));
}

}  // namespace

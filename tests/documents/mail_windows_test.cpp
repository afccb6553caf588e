// Mailing an exchange file from the writing window: the mail account
// dialog, the sending window with its list and percent, the notices of a
// refused recipient and of a failed sending, the cancel, and the file
// arriving whole at a real server and loading from there.
#include <chrono>

#include "documents/mail_account.h"
#include "documents/rules/exchange_loader.h"
#include "documents/save_shet.h"
#include "documents/send_mail.h"
#include "platform/ui/hooks.h"
#include "platform/ui/messages.h"
#include "tests/documents/windows_fixture.h"
#include "tests/support/exim_server.h"
#include "tests/support/fake_smtp_server.h"
#include "tests/support/mail_parser.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr const char* kSending = "Отправка информации на e-mail ...";

class MailWindows : public ExchangeWindows {
 protected:
  void SetUp() override {
    ExchangeWindows::SetUp();
    SetMailTimeouts({.connect = 5s, .reply = 5s});
  }
  void TearDown() override {
    SetMailTimeouts({});
    ExchangeWindows::TearDown();
  }

  void setAccount(int port, std::string login = "user", std::string password = "secret") {
    MailAccount a;
    a.server = "127.0.0.1";
    a.port = port;
    a.sender = "shop@localhost";
    a.login = std::move(login);
    a.password = std::move(password);
    ASSERT_TRUE(SaveMailAccount(a));
  }

  // SaveShet of a new document into `file`, the mail box ticked for
  // `address`; the window left after pressing "Да".
  int writeAndMail(const fs::path& file, const std::string& address) {
    Long number = addDocument();
    int t = run(number, [file] { SaveShet(file.string()); });
    int w = driver.waitWindow("Записать документ ?");
    driver.press(w, "?LOC:FEMAIL");
    EXPECT_TRUE(driver.waitUntil([&] { return !driver.control(w, "?LOC:EMAIL").hidden; }));
    driver.set(w, "?LOC:EMAIL", address);
    driver.press(w, "Да");
    return t;
  }

  std::vector<std::string> listOf(int w) {
    std::vector<std::string> lines;
    for (const ui::Row& r : driver.control(w, "?LIST1").page.rows) lines.push_back(r.cells.at(0).text);
    return lines;
  }
  static bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
};

TEST_F(MailWindows, TheFileArrivesWholeAndLoadsFromTheMail) {
  if (!EximServer::available()) GTEST_SKIP() << "exim4 is not installed (scripts/install-deps)";
  EximServer exim(folder, {.mechanisms = {"CRAM-MD5"}});
  ASSERT_TRUE(exim.running());
  setAccount(exim.port());
  // A real server on a busy machine takes its time.
  SetMailTimeouts({.connect = 30s, .reply = 60s});
  ui::Driver patient(backend, 90s);
  const fs::path file = folder / "00017-05.nkl";
  int t = writeAndMail(file, "box@localhost");
  driver.waitWindow(kSending);
  ASSERT_TRUE(patient.waitUntil([&] { return !threadAlive(t); }));
  EXPECT_EQ(AppSettingsStore().get("", "EMailShet"), "box@localhost") << "offered next time";

  ASSERT_EQ(exim.waitForMessages(1).size(), 1u);
  auto mail = parsedMail(exim.messageFiles()[0], folder);
  EXPECT_EQ(mail["from"], "Доставка Tallix <shop@localhost>");
  // The recipient is named by the address: a name with "@" is quoted.
  EXPECT_EQ(mail["to"], "\"box@localhost\" <box@localhost>");
  EXPECT_EQ(mail["subject"], "Документ Tallixor");
  EXPECT_EQ(mail["text"], "Документ прикреплен к письму");
  EXPECT_EQ(mail["attachment-name"], "00017-05.nkl");
  EXPECT_EQ(mail["attachment"], bytesOf(file));

  // What arrived loads as a document of its own.
  const fs::path arrived = folder / "arrived.nkl";
  std::ofstream(arrived, std::ios::binary) << mail["attachment"];
  SaveFileName = arrived.string();
  Long number = 0;
  EXPECT_EQ(LoadShetFile({}, {}, &number), ShetLoadOutcome::Loaded);
  EXPECT_NE(number, 0);
}

TEST_F(MailWindows, WithoutAnAccountTheDialogAsksForOneFirst) {
  std::string received;
  FakeSmtpServer server([&](FakeSmtpSession& s) {
    s.send("220 ready\r\n");
    s.readLine();
    s.send("250 ok\r\n");  // no authentication offered
    for (const char* reply : {"250 ok", "250 ok", "354 go"}) {
      s.readLine();
      s.send(std::string(reply) + "\r\n");
    }
    s.readData();
    s.send("250 queued\r\n");
    s.readLine();
    s.send("221 bye\r\n");
  });
  int t = writeAndMail(folder / "a.nkl", "buyer@localhost");
  int d = driver.waitWindow("Параметры отправки почты");
  driver.press(d, "Да");
  int m = driver.waitMessage("Сообщение");
  EXPECT_EQ(driver.messageText(m), " Укажите сервер SMTP и адрес отправителя !");
  driver.answer(m, ui::button::Ok);
  driver.set(d, "?SERVER", "127.0.0.1");
  driver.set(d, "?PORT", std::to_string(server.port()));
  driver.set(d, "?SENDER", "shop@localhost");
  driver.press(d, "Да");
  ASSERT_TRUE(ended(t));
  EXPECT_NE(server.received().find("RCPT TO:<buyer@localhost>"), std::string::npos);
  MailAccount saved = LoadMailAccount();
  EXPECT_EQ(saved.server, "127.0.0.1");
  EXPECT_EQ(saved.port, server.port());
  EXPECT_EQ(saved.sender, "shop@localhost");
}

TEST_F(MailWindows, ACancelledAccountDialogSendsNothingAndSaysNothing) {
  int t = writeAndMail(folder / "a.nkl", "buyer@localhost");
  driver.press(driver.waitWindow("Параметры отправки почты"), "Нет");
  ASSERT_TRUE(ended(t));
  EXPECT_TRUE(fs::exists(folder / "a.nkl")) << "the file is written all the same";
  EXPECT_FALSE(LoadMailAccount().complete());
}

TEST_F(MailWindows, ARefusedRecipientIsToldAndTheMailIsNotSent) {
  FakeSmtpServer server([](FakeSmtpSession& s) {
    s.send("220 ready\r\n");
    s.readLine();
    s.send("250-localhost\r\n250 AUTH PLAIN\r\n");
    s.readLine();
    s.send("334 \r\n");
    s.readLine();
    s.send("235 ok\r\n");
    s.readLine();
    s.send("250 ok\r\n");
    s.readLine();
    s.send("550 5.1.1 no such mailbox\r\n");
  });
  setAccount(server.port());
  AppSettingsStore().set("", "EMailShet", "before@localhost");
  int t = writeAndMail(folder / "a.nkl", "nobody@localhost");
  int w = driver.waitWindow(kSending);
  int m = driver.waitMessage("Сервер отклонил адрес получателя!");
  EXPECT_EQ(driver.messageText(m),
            "Ошибка: 550 5.1.1 no such mailbox\nУдалите неправильный адрес из списка доставки\n и "
            "повторите операцию отправки сообщения заново!");
  std::vector<std::string> lines = listOf(w);
  EXPECT_TRUE(has(lines, "Соединение с сервером OK!"));
  EXPECT_TRUE(has(lines, "250 AUTH PLAIN"));
  EXPECT_TRUE(has(lines, "****************")) << "the password is never shown";
  driver.answer(m, ui::button::Ok);
  driver.waitClosed(w);
  int notSent = driver.waitMessage("Сообщение не отправлено");
  EXPECT_EQ(driver.messageText(notSent), " Нет доступа к серверу доставки сообщений !");
  driver.answer(notSent, ui::button::Ok);
  ASSERT_TRUE(ended(t));
  EXPECT_EQ(AppSettingsStore().get("", "EMailShet"), "before@localhost");
}

TEST_F(MailWindows, CancelEndsASendingThatWaitsWithinASecond) {
  FakeSmtpServer silent([](FakeSmtpSession& s) { s.readLine(5s); });
  setAccount(silent.port());
  SetMailTimeouts({.connect = 60s, .reply = 60s});
  int t = writeAndMail(folder / "a.nkl", "buyer@localhost");
  int w = driver.waitWindow(kSending);
  ASSERT_TRUE(driver.waitUntil([&] { return has(listOf(w), "Соединение с сервером OK!"); }));
  auto pressed = std::chrono::steady_clock::now();
  driver.press(w, "Отменить");
  driver.waitClosed(w);
  EXPECT_LT(std::chrono::steady_clock::now() - pressed, 1s);
  driver.answer(driver.waitMessage("Сообщение не отправлено"), ui::button::Ok);
  ASSERT_TRUE(ended(t));
}

TEST_F(MailWindows, TheCloseBoxEndsTheSendingToo) {
  FakeSmtpServer silent([](FakeSmtpSession& s) { s.readLine(5s); });
  setAccount(silent.port());
  SetMailTimeouts({.connect = 60s, .reply = 60s});
  int t = writeAndMail(folder / "a.nkl", "buyer@localhost");
  int w = driver.waitWindow(kSending);
  ASSERT_TRUE(driver.waitUntil([&] { return has(listOf(w), "Соединение с сервером OK!"); }));
  driver.closeBox(w);
  driver.waitClosed(w);
  driver.answer(driver.waitMessage("Сообщение не отправлено"), ui::button::Ok);
  ASSERT_TRUE(ended(t));
}

TEST_F(MailWindows, TheProgramsCloseDownEndsTheSendingWithoutAQuestion) {
  FakeSmtpServer silent([](FakeSmtpSession& s) { s.readLine(5s); });
  SetMailTimeouts({.connect = 60s, .reply = 60s});
  Long result = 0;
  int t = startThread([&](const ThreadParams&) {
    result = SendMail("127.0.0.1", silent.port(), "", "shop@localhost", "", "buyer@localhost", "Тема",
                      "Текст", "", "", "");
  });
  int w = driver.waitWindow(kSending);
  ASSERT_TRUE(driver.waitUntil([&] { return has(listOf(w), "Соединение с сервером OK!"); }));
  ui::setClosingFlagQuery([] { return true; });
  auto closing = std::chrono::steady_clock::now();
  post(t, event::CloseDown);
  ASSERT_TRUE(ended(t));
  EXPECT_LT(std::chrono::steady_clock::now() - closing, 1s);
  EXPECT_EQ(result, -1) << "ended before any outcome: not sent";
}

TEST_F(MailWindows, WhatIsMissingEndsBeforeAnyWindow) {
  Long results[5] = {};
  int t = startThread([&](const ThreadParams&) {
    results[0] = SendMail("", 25, "", "a@b", "", "c@d", "", "", "", "", "");
    results[1] = SendMail(" ", 25, "", "", "", "", "", "", "", "", "") ;
    results[2] = SendMail("host", 25, "", "a@b", "", "   ", "", "", "", "", "");
    results[3] = SendMail("host", 25, "", "", "", "c@d", "", "", "", "", "");
    results[4] = SendMail("127.0.0.1", 25, "", "a@b", "", "c@d", "", "", (folder / "gone.nkl").string(), "", "");
  });
  int m = driver.waitMessage();
  EXPECT_EQ(driver.messageText(m), "Ошибка открытия файла");
  driver.answer(m, ui::button::Ok);
  ASSERT_TRUE(ended(t));
  EXPECT_EQ(results[0], 1);
  EXPECT_EQ(results[1], 1) << "the server is looked at first";
  EXPECT_EQ(results[2], 3);
  EXPECT_EQ(results[3], 2);
  EXPECT_EQ(results[4], 4) << "nothing is sent without its attachment";
}

}  // namespace

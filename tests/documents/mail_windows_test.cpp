// Mailing an exchange file from the writing window: the mail account
// dialog, the sending window with its list and percent, the notices of a
// refused recipient, of a failed sending and of a password kept back, the
// question on a certificate the system does not verify, the cancel, and
// the file arriving whole at a real server and loading from there.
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
#include "tests/support/test_certificate.h"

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
    s.send("250-localhost\r\n250 AUTH CRAM-MD5\r\n");
    s.readLine();
    s.send("334 PDEyMzQ1QGxvY2FsaG9zdD4=\r\n");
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
  EXPECT_TRUE(has(lines, "250 AUTH CRAM-MD5"));
  driver.answer(m, ui::button::Ok);
  driver.waitClosed(w);
  int notSent = driver.waitMessage("Сообщение не отправлено");
  EXPECT_EQ(driver.messageText(notSent), " Нет доступа к серверу доставки сообщений !");
  driver.answer(notSent, ui::button::Ok);
  ASSERT_TRUE(ended(t));
  EXPECT_EQ(AppSettingsStore().get("", "EMailShet"), "before@localhost");
}

// A server that would have the password in clear does not get it, and the
// user reads why instead of the general notice.
TEST_F(MailWindows, AServerWithoutTlsGetsNoPasswordAndTheUserReadsWhy) {
  FakeSmtpServer server([](FakeSmtpSession& s) {
    s.send("220 ready\r\n");
    s.readLine();
    s.send("250-localhost\r\n250 AUTH LOGIN PLAIN\r\n");
    s.readLine();
    s.send("221 bye\r\n");
  });
  setAccount(server.port());
  int t = writeAndMail(folder / "a.nkl", "buyer@localhost");
  int m = driver.waitMessage("Сообщение не отправлено");
  EXPECT_EQ(driver.messageText(m),
            " Почтовый сервер 127.0.0.1 не предлагает защищенного соединения (TLS):\n пароль не может быть "
            "передан открытым текстом и не отправлен !");
  driver.answer(m, ui::button::Ok);
  ASSERT_TRUE(ended(t)) << "told once: no other message waits";
  const std::string received = server.received();
  EXPECT_EQ(received.find("AUTH"), std::string::npos) << received;
  EXPECT_EQ(AppSettingsStore().get("", "EMailShet"), "");
}

class MailCertificates : public MailWindows {
 protected:
  void SetUp() override {
    MailWindows::SetUp();
    if (!EximServer::available()) GTEST_SKIP() << "exim4 is not installed (scripts/install-deps)";
    // A shop's own server, its certificate made by itself.
    self.write(folder / "server.pem", folder / "server.key");
    exim.emplace(folder, EximServer::Options{.mechanisms = {"LOGIN"},
                                             .certificate = folder / "server.pem",
                                             .privateKey = folder / "server.key"});
    ASSERT_TRUE(exim->running());
    setAccount(exim->port());
    SetMailTimeouts({.connect = 30s, .reply = 60s});
  }
  void TearDown() override {
    exim.reset();
    MailWindows::TearDown();
  }

  // Mails a new document and waits for the question on the certificate.
  int mailAndWaitForTheQuestion(int& thread, const std::string& file) {
    thread = writeAndMail(folder / file, "box@localhost");
    return patient.waitMessage("Сертификат сервера");
  }
  bool endedInTime(int thread) {
    return patient.waitUntil([&] { return !threadAlive(thread); });
  }

  // A real server on a busy machine takes its time.
  ui::Driver patient{backend, 90s};

  TestCertificate self{{.name = "mail.shop.ru", .alternativeNames = "DNS:mail.shop.ru,IP:127.0.0.1"}};
  std::optional<EximServer> exim;
};

TEST_F(MailCertificates, TrustedOnceTheServerIsNotAskedAboutAgain) {
  int t = 0;
  int q = mailAndWaitForTheQuestion(t, "a.nkl");
  const std::string text = driver.messageText(q);
  EXPECT_EQ(
      text.rfind(" Сертификат почтового сервера 127.0.0.1 не подтвержден: сертификат самоподписанный !\n"
                 "Выдан для: mail.shop.ru\nКем выдан: mail.shop.ru\nДействителен до: ",
                 0),
      0u)
      << text;
  const std::string fingerprint = self.fingerprint();
  EXPECT_NE(
      text.find("Отпечаток SHA-256:\n" + fingerprint.substr(0, 47) + "\n" + fingerprint.substr(48) + "\n"),
      std::string::npos)
      << text;
  EXPECT_TRUE(text.ends_with("\n Доверять этому сертификату и отправить серверу пароль ?")) << text;
  int w = driver.waitWindow(kSending);
  EXPECT_TRUE(driver.waitUntil([&] { return has(listOf(w), "Защищенное соединение (TLSv1.3) OK!"); }));
  EXPECT_FALSE(has(listOf(w), "****************")) << "asked before the password";
  driver.answer(q, ui::button::Yes);
  ASSERT_TRUE(endedInTime(t));
  ASSERT_EQ(exim->waitForMessages(1).size(), 1u);
  EXPECT_EQ(AppSettingsStore().get("", "EMailShet"), "box@localhost");

  // The same certificate the next time: sent without a question.
  t = writeAndMail(folder / "b.nkl", "box@localhost");
  ASSERT_TRUE(endedInTime(t)) << "no question waits";
  EXPECT_EQ(exim->waitForMessages(2).size(), 2u);
}

TEST_F(MailCertificates, NotTrustedNothingIsSentAndNothingMoreSaid) {
  int t = 0;
  int q = mailAndWaitForTheQuestion(t, "a.nkl");
  driver.answer(q, ui::button::No);
  ASSERT_TRUE(endedInTime(t)) << "no message waits: the user chose so";
  EXPECT_TRUE(exim->waitForMessages(1, 300ms).empty());
  EXPECT_EQ(AppSettingsStore().get("", "MailCertificate"), "");

  // Asked again the next time.
  q = mailAndWaitForTheQuestion(t, "b.nkl");
  driver.answer(q, ui::button::No);
  ASSERT_TRUE(endedInTime(t));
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
  int t = startThread([&] {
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
  int t = startThread([&] {
    results[0] = SendMail("", 25, "", "a@b", "", "c@d", "", "", "", "", "");
    results[1] = SendMail(" ", 25, "", "", "", "", "", "", "", "", "");
    results[2] = SendMail("host", 25, "", "a@b", "", "   ", "", "", "", "", "");
    results[3] = SendMail("host", 25, "", "", "", "c@d", "", "", "", "", "");
    results[4] =
        SendMail("127.0.0.1", 25, "", "a@b", "", "c@d", "", "", (folder / "gone.nkl").string(), "", "");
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

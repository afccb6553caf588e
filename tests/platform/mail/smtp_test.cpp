// The SMTP dialogue against a real server (exim, started here on its own
// port and spool) and against a scripted one for the faults: results,
// authentication, what the server delivered as Python's mail parser reads
// it, and no hang whatever the server does.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <ostream>
#include <random>
#include <regex>
#include <thread>

#include "platform/crypto/crypto.h"
#include "platform/mail/mime.h"
#include "platform/mail/smtp.h"
#include "tests/support/exim_server.h"
#include "tests/support/fake_smtp_server.h"
#include "tests/support/mail_parser.h"
#include "tests/support/scratch_folder.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// What the dialogue told, step by step.
struct Heard {
  std::vector<SmtpEvent> events;
  std::function<void(const SmtpEvent&)> observer() {
    return [this](const SmtpEvent& e) { events.push_back(e); };
  }
  bool has(SmtpStep step) const {
    return std::any_of(events.begin(), events.end(), [&](const SmtpEvent& e) { return e.step == step; });
  }
  std::string shown() const {
    std::string s;
    for (const SmtpEvent& e : events)
      if (!e.text.empty()) s += e.text + "\n";
    return s;
  }
};

struct Mail {
  std::string server = "127.0.0.1";
  int port = 25;
  std::string login, password;
  std::string senderName = "Доставка Tallix", sender = "shop@localhost";
  std::string recipientName = "Покупатель", recipient = "box@localhost";
  std::string subject = "Документ Tallixor";
  std::string text = "Документ прикреплен к письму";
  std::string attachment;
};

MailQueue queueOf(const Mail& m) {
  MailQueue q;
  SetMailServer(q, m.server, m.port, m.login, m.password);
  SetMailSender(q, m.sender, m.senderName);
  AddMailRecipient(q, m.recipient, m.recipientName);
  SetMailSubject(q, m.subject);
  AddMailText(q, m.text);
  if (!m.attachment.empty()) {
    EXPECT_EQ(AddMailAttachment(q, m.attachment), AttachmentResult::Added);
  }
  return q;
}

int send(const Mail& m, Heard& heard, SmtpOptions options = {}, const SmtpCancel* cancel = nullptr) {
  MailQueue q = queueOf(m);
  return RunSmtpDialogue(q, options, heard.observer(), cancel);
}

// ---- against exim --------------------------------------------------------------

std::string fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The authenticator exim says a message came in by ("A=cram"), or "".
std::string authenticatorOf(const fs::path& eximFolder) {
  std::string log = fileBytes(eximFolder / "exim" / "log" / "mainlog");
  std::smatch m;
  return std::regex_search(log, m, std::regex(" A=([a-z]+)")) ? m[1].str() : "";
}

class Exim : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!EximServer::available()) GTEST_SKIP() << "exim4 is not installed (scripts/install-deps)";
  }
  std::unique_ptr<EximServer> start(std::vector<std::string> mechanisms) {
    auto server = std::make_unique<EximServer>(folder.path(), EximServer::Options{.mechanisms = mechanisms});
    EXPECT_TRUE(server->running()) << fileBytes(folder.path() / "exim" / "log" / "stdout");
    return server;
  }
  Mail mailTo(const EximServer& server) {
    Mail m;
    m.port = server.port();
    m.login = "user";
    m.password = "secret";
    return m;
  }

  ScratchFolder folder{"smtp-exim"};
};

struct Mechanism {
  const char* name;
  std::vector<std::string> offered;
  std::string used;  // exim's authenticator, "" for none
  friend std::ostream& operator<<(std::ostream& os, const Mechanism& m) { return os << m.name; }
};

class EximMechanisms : public Exim, public ::testing::WithParamInterface<Mechanism> {};

TEST_P(EximMechanisms, DeliverTheMessageAndItsAttachment) {
  const Mechanism& c = GetParam();
  auto server = start(c.offered);
  const fs::path attachment = folder.path() / "00017-05.nkl";
  std::string bytes;
  for (int i = 0; i < 5000; ++i) bytes += char(i * 7 % 256);
  std::ofstream(attachment, std::ios::binary) << bytes;
  Mail m = mailTo(*server);
  m.attachment = attachment.string();
  Heard heard;
  ASSERT_EQ(send(m, heard), smtp::Sent) << heard.shown();
  EXPECT_TRUE(heard.has(SmtpStep::Done));
  EXPECT_EQ(heard.shown().find("secret"), std::string::npos) << "no password is ever shown";

  ASSERT_EQ(server->waitForMessages(1).size(), 1u);
  EXPECT_EQ(authenticatorOf(folder.path()), c.used);
  auto fields = parsedMail(server->messageFiles()[0], folder.path());
  EXPECT_EQ(fields["from"], "Доставка Tallix <shop@localhost>");
  EXPECT_EQ(fields["to"], "Покупатель <box@localhost>");
  EXPECT_EQ(fields["subject"], "Документ Tallixor");
  EXPECT_EQ(fields["text"], "Документ прикреплен к письму");
  EXPECT_EQ(fields["attachment-name"], "00017-05.nkl");
  EXPECT_EQ(fields["attachment-type"], "application/octet-stream");
  EXPECT_EQ(fields["attachment"], bytes);
  EXPECT_EQ(fields["defects"], "");
}

INSTANTIATE_TEST_SUITE_P(
    Auth, EximMechanisms,
    ::testing::Values(Mechanism{"CramMd5", {"CRAM-MD5"}, "cram"},
                      Mechanism{"Login", {"LOGIN"}, "login"},
                      Mechanism{"Plain", {"PLAIN"}, "plain"},
                      Mechanism{"None", {}, ""},
                      Mechanism{"CramMd5FirstOfAll", {"PLAIN", "LOGIN", "CRAM-MD5"}, "cram"},
                      Mechanism{"LoginBeforePlain", {"PLAIN", "LOGIN"}, "login"}),
    [](const auto& info) { return std::string(info.param.name); });

// CRAM-MD5 needs the encryption library, loaded at its first use: without
// it the password goes by another mechanism the server offers.
TEST_F(Exim, WithoutTheEncryptionLibraryCramMd5GivesWayToLogin) {
  auto server = start({"CRAM-MD5", "LOGIN"});
  Heard heard;
  crypto::setLibraryFileForTests("libcrypto-not-installed.so.3");
  int result = send(mailTo(*server), heard);
  crypto::setLibraryFileForTests("");
  ASSERT_EQ(result, smtp::Sent) << heard.shown();
  ASSERT_EQ(server->waitForMessages(1).size(), 1u);
  EXPECT_EQ(authenticatorOf(folder.path()), "login");
}

TEST_F(Exim, AWrongPasswordEndsWithResult8AndDeliversNothing) {
  for (const char* mechanism : {"CRAM-MD5", "LOGIN", "PLAIN"}) {
    SCOPED_TRACE(mechanism);
    ScratchFolder own("smtp-wrong");
    EximServer server(own.path(), {.mechanisms = {mechanism}});
    ASSERT_TRUE(server.running());
    Mail m = mailTo(server);
    m.password = "wrong";
    Heard heard;
    EXPECT_EQ(send(m, heard), smtp::BadReply);
    EXPECT_TRUE(server.waitForMessages(1, 300ms).empty());
  }
}

TEST_F(Exim, ARefusedRecipientIsToldAndNothingIsSentAfterIt) {
  auto server = start({"PLAIN"});
  Mail m = mailTo(*server);
  m.recipient = "refused@localhost";
  Heard heard;
  EXPECT_EQ(send(m, heard), smtp::BadReply);
  ASSERT_TRUE(heard.has(SmtpStep::Refused));
  auto refused = std::find_if(heard.events.begin(), heard.events.end(),
                              [](const SmtpEvent& e) { return e.step == SmtpStep::Refused; });
  EXPECT_EQ(refused->text.rfind("550", 0), 0u) << refused->text;
  EXPECT_TRUE(server->waitForMessages(1, 300ms).empty());
}

// What Python makes of the message: folded headers and encoded words, the
// Date field of another time zone, line lengths, and text that begins
// lines with full stops.
TEST_F(Exim, ThePythonMailParserReadsEveryPartBack) {
  auto server = start({});
  const char* savedZone = getenv("TZ");
  std::string saved = savedZone ? savedZone : "";
  setenv("TZ", "IST-5:30", 1);
  tzset();

  Mail m = mailTo(*server);
  m.login.clear();
  m.senderName = "Общество с ограниченной ответственностью Ромашка, отдел доставки";
  m.subject = "Счет-фактура № 17 от 5 ноября 2007 года на поставку гвоздей и шурупов";
  std::string text = std::string(73, 'a') + ".hidden line\r\n.\r\n..\r\nПривет";
  m.text = text;
  const fs::path attachment = folder.path() / "Счет на оплату.txt";
  std::ofstream(attachment, std::ios::binary) << "Count is ok\r\n.\r\nline . end\r\n";
  m.attachment = attachment.string();
  Heard heard;
  const std::time_t when = 1195729509;  // 2007-11-22 11:05:09 UTC
  EXPECT_EQ(send(m, heard, {.now = when}), smtp::Sent) << heard.shown();
  if (savedZone) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();

  ASSERT_EQ(server->waitForMessages(1).size(), 1u);
  auto fields = parsedMail(server->messageFiles()[0], folder.path());
  // Python's parser keeps the blank between the encoded words of a name,
  // where a word ends after a blank of the name: one blank more, no letter
  // lost.
  EXPECT_EQ(std::regex_replace(fields["from"], std::regex("  "), " "),
            "\"" + m.senderName + "\" <shop@localhost>");
  // "№" is not in KOI8-R.
  EXPECT_EQ(fields["subject"], "Счет-фактура ? 17 от 5 ноября 2007 года на поставку гвоздей и шурупов");
  EXPECT_EQ(fields["date"], "2007-11-22T16:35:09+05:30");
  EXPECT_EQ(fields["text"], text);
  EXPECT_EQ(fields["attachment-name"], "Счет на оплату.txt");
  EXPECT_EQ(fields["attachment"], "Count is ok\r\n.\r\nline . end\r\n");
  EXPECT_EQ(fields["defects"], "");

  // Every line of what was sent fits, headers folded, parts broken.
  std::string raw = fileBytes(server->messageFiles()[0]);
  size_t start = raw.find("DATE:");
  ASSERT_NE(start, std::string::npos);
  std::istringstream lines(raw.substr(start));
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 78u) << line;
}

// ---- against a scripted server -------------------------------------------------

// The replies of a dialogue that goes well, step by step.
void greet(FakeSmtpSession& s, const std::string& ehlo = "250-localhost\r\n250 AUTH PLAIN\r\n") {
  s.send("220 fake ESMTP\r\n");
  s.readLine();
  s.send(ehlo);
}
void authenticatePlain(FakeSmtpSession& s) {
  s.readLine();
  s.send("334 \r\n");
  s.readLine();
  s.send("235 ok\r\n");
}
void envelope(FakeSmtpSession& s) {
  s.readLine();
  s.send("250 sender ok\r\n");
  s.readLine();
  s.send("250 recipient ok\r\n");
  s.readLine();
  s.send("354 go on\r\n");
}

Mail fakeMail(const FakeSmtpServer& server) {
  Mail m;
  m.port = server.port();
  m.login = "user";
  m.password = "secret";
  return m;
}

// Time-outs that a scripted server's prompt replies never reach, even on a
// busy machine.
const SmtpOptions kQuick{.connectTimeout = 5s, .replyTimeout = 3s};

TEST(FakeServer, PlainSendsNulLoginNulPasswordAndDataIsDotStuffed) {
  std::string credentials, data;
  FakeSmtpServer server([&](FakeSmtpSession& s) {
    greet(s);
    s.readLine();
    s.send("334 \r\n");
    credentials = s.readLine();
    s.send("235 ok\r\n");
    envelope(s);
    data = s.readData();
    s.send("250 queued\r\n");
    s.readLine();
    s.send("221 bye\r\n");
  });
  Mail m = fakeMail(server);
  m.text = std::string(73, 'a') + ".x";
  Heard heard;
  EXPECT_EQ(send(m, heard, kQuick), smtp::Sent) << heard.shown();
  server.received();
  EXPECT_EQ(Base64Decode(credentials), std::string("\0user\0secret", 12));
  EXPECT_NE(data.find("\r\n..x\r\n"), std::string::npos) << data;
  EXPECT_EQ(heard.shown().find(credentials), std::string::npos);
}

TEST(FakeServer, RepliesInPiecesAndSlowOnesAreReadWhole) {
  std::string mechanism;
  FakeSmtpServer server([&](FakeSmtpSession& s) {
    s.sendInPieces({"2", "20 slow", " greeting\r\n"}, 100ms);
    s.readLine();
    // The AUTH line in the middle of a multi-line reply split across sends.
    s.sendInPieces({"250-localhost\r\n250-AU", "TH LOGIN CRAM", "-MD5\r\n250-8BITMIME\r\n", "250 HELP\r\n"}, 100ms);
    mechanism = s.readLine();
    s.send("535 no\r\n");
  });
  Heard heard;
  EXPECT_EQ(send(fakeMail(server), heard, {.connectTimeout = 2s, .replyTimeout = 1s}), smtp::BadReply);
  server.received();
  EXPECT_EQ(mechanism, "AUTH CRAM-MD5");
  EXPECT_NE(heard.shown().find("220 slow greeting"), std::string::npos);
  EXPECT_NE(heard.shown().find("250 HELP"), std::string::npos);
}

TEST(FakeServer, AMessageTakenCountsAsSentWhenQuitGetsNoAnswer) {
  FakeSmtpServer server([](FakeSmtpSession& s) {
    greet(s);
    authenticatePlain(s);
    envelope(s);
    s.readData();
    s.send("250 queued\r\n");
    s.readLine();
    s.close();
  });
  Heard heard;
  EXPECT_EQ(send(fakeMail(server), heard, kQuick), smtp::Sent);
}

TEST(FakeServer, ASilentServerTimesOutAndACancelEndsAtOnce) {
  FakeSmtpServer silent([](FakeSmtpSession& s) { s.readLine(2s); });
  Heard heard;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(send(fakeMail(silent), heard, {.replyTimeout = 400ms}), smtp::SocketError + ETIMEDOUT);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);

  FakeSmtpServer waiting([](FakeSmtpSession& s) { s.readLine(3s); });
  SmtpCancel cancel;
  std::thread canceller([&] {
    std::this_thread::sleep_for(200ms);
    cancel.cancel();
  });
  start = std::chrono::steady_clock::now();
  Heard more;
  EXPECT_EQ(send(fakeMail(waiting), more, {.replyTimeout = 60s}, &cancel), smtp::Cancelled);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  canceller.join();
}

TEST(FakeServer, AddressesAndGreetings) {
  Heard heard;
  Mail m;
  m.server = "300.1.1.1";
  EXPECT_EQ(send(m, heard, kQuick), smtp::BadAddress);

  FakeSmtpServer refusing([](FakeSmtpSession& s) { s.send("554 go away\r\n"); });
  m = fakeMail(refusing);
  m.server = "localhost";  // a name, found in the hosts file
  EXPECT_EQ(send(m, heard, kQuick), smtp::NoGreeting);

  FakeSmtpServer dropping([](FakeSmtpSession& s) { s.close(); });
  EXPECT_EQ(send(fakeMail(dropping), heard, kQuick), smtp::NoGreeting);

  // Nobody listens there any more.
  int closedPort = 0;
  {
    FakeSmtpServer gone([](FakeSmtpSession&) {});
    closedPort = gone.port();
  }
  m.server = "127.0.0.1";
  m.port = closedPort;
  EXPECT_EQ(send(m, heard, kQuick), smtp::SocketError + ECONNREFUSED);
}

TEST(FakeServer, ABlankLoginSkipsTheAuthenticationTheServerOffers) {
  std::string afterHello;
  FakeSmtpServer server([&](FakeSmtpSession& s) {
    greet(s, "250 AUTH CRAM-MD5 LOGIN PLAIN\r\n");
    afterHello = s.readLine();
    s.send("550 stop\r\n");
  });
  Mail m = fakeMail(server);
  m.login.clear();
  Heard heard;
  send(m, heard, kQuick);
  server.received();
  EXPECT_EQ(afterHello, "MAIL FROM:<shop@localhost>");
}

// An error reply, or the connection dropped, at each step of a dialogue.
struct Fault {
  const char* name;
  int step;       // how many replies go well before it
  bool drop;      // the connection is dropped instead of answered
  int expected;
  friend std::ostream& operator<<(std::ostream& os, const Fault& f) { return os << f.name; }
};

class FaultAtEachStep : public ::testing::TestWithParam<Fault> {};

TEST_P(FaultAtEachStep, EndsWithItsResult) {
  const Fault& f = GetParam();
  // The good replies in order: greeting, EHLO, AUTH, credentials, MAIL,
  // RCPT, DATA, end of data, QUIT.
  const char* good[] = {"220 hi", "250 AUTH PLAIN", "334 ", "235 ok", "250 ok", "250 ok", "354 go",
                        "250 queued", "221 bye"};
  FakeSmtpServer server([&](FakeSmtpSession& s) {
    for (int i = 0; i < 9; ++i) {
      if (i == 7) s.readData();
      else if (i > 0) s.readLine();
      if (i == f.step) {
        if (f.drop) s.close();
        else s.send(i == 5 ? "550 no such mailbox\r\n" : "451 try later\r\n");
        return;
      }
      s.send(std::string(good[i]) + "\r\n");
    }
  });
  Heard heard;
  EXPECT_EQ(send(fakeMail(server), heard, kQuick), f.expected) << heard.shown();
  EXPECT_EQ(heard.has(SmtpStep::Refused), f.step == 5 && !f.drop);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, FaultAtEachStep,
    ::testing::Values(Fault{"ErrorAtEhlo", 1, false, smtp::BadReply},
                      Fault{"ErrorAtAuth", 2, false, smtp::BadReply},
                      Fault{"ErrorAtCredentials", 3, false, smtp::BadReply},
                      Fault{"ErrorAtMailFrom", 4, false, smtp::BadReply},
                      Fault{"RecipientRefused", 5, false, smtp::BadReply},
                      Fault{"ErrorAtData", 6, false, smtp::BadReply},
                      Fault{"ErrorAtEndOfData", 7, false, smtp::BadReply},
                      Fault{"DroppedAtEhlo", 1, true, smtp::BadReply},
                      Fault{"DroppedAtRecipient", 5, true, smtp::BadReply},
                      Fault{"DroppedAtEndOfData", 7, true, smtp::BadReply},
                      Fault{"DroppedAtQuitAfterTheMessageWasTaken", 8, true, smtp::Sent}),
    [](const auto& info) { return std::string(info.param.name); });

// Replies made at random: whatever comes, the dialogue ends with a result
// of its list, in bounded time.
TEST(FakeServer, FuzzedRepliesNeverHang) {
  std::mt19937 rng(2007);
  static const char* const codes[] = {"220", "250", "334", "354", "235", "221", "550", "421", "999", "2", "", "abc"};
  for (int round = 0; round < 40; ++round) {
    const unsigned seed = rng();
    FakeSmtpServer server([seed](FakeSmtpSession& s) {
      std::mt19937 r(seed);
      for (int step = 0; step < 12; ++step) {
        if (step) s.readLine(300ms);
        switch (r() % 8) {
          case 0: s.close(); return;
          case 1: return;  // silent
          case 2: s.sendInPieces({"25", "0-x\r\n", "250 y\r\n"}, 10ms); break;
          case 3: {
            std::string junk;
            for (int i = int(r() % 200); i > 0; --i) junk += char(r() % 256);
            s.send(junk + "\r\n");
            break;
          }
          default: s.send(std::string(codes[r() % 12]) + " text\r\n");
        }
      }
    });
    Heard heard;
    auto start = std::chrono::steady_clock::now();
    int result = send(fakeMail(server), heard, {.connectTimeout = 1s, .replyTimeout = 200ms});
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s) << round;
    EXPECT_TRUE(result == smtp::Sent || result == smtp::NoGreeting || result == smtp::BadReply ||
                result > smtp::SocketError)
        << round << ": " << result;
  }
}

TEST(CramMd5, IsTheHmacOfTheChallengeInLowerCaseHex) {
  // RFC 2195's example.
  EXPECT_EQ(CramMd5Response("<1896.697170952@postoffice.reston.mci.net>", "tanstaaftanstaaf"),
            "b913a602c7eda7a495b4e6e7334d3890");
}

}  // namespace

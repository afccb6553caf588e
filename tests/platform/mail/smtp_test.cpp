// The SMTP dialogue against a real server (exim, started here on its own
// port and spool, with certificates made here) and against a scripted one
// for the faults: results, TLS and the certificate's trust, authentication
// and the password that never goes in clear, IPv6, what the server
// delivered as Python's mail parser reads it, and no hang whatever the
// server or the name's look-up does.
#include <gtest/gtest.h>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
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
#include "tests/support/test_certificate.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// What the dialogue told, step by step.
struct Heard {
  std::vector<SmtpEvent> events;
  // The function holds a pointer to this object, so a Heard must stay where it is until the
  // dialogue has ended. Events are added to those already there: a Heard used for two dialogues
  // shows both.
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
  // How many times a line was shown (a command as sent, a reply's line).
  int count(const std::string& line) const {
    return int(
        std::count_if(events.begin(), events.end(), [&](const SmtpEvent& e) { return e.text == line; }));
  }
  std::string textOf(SmtpStep step) const {
    for (const SmtpEvent& e : events)
      if (e.step == step) return e.text;
    return {};
  }
};

// The defaults make a complete message, so a test writes only what it is about. The login is empty
// here, which means no authentication; mailTo() and fakeMailTo() fill it in.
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

// Builds a new queue for each call, so one Mail can be changed and sent again. The name hides the
// socket function within this namespace, which is why the relay below writes ::send.
int send(const Mail& m, Heard& heard, SmtpOptions options = {}, const SmtpCancel* cancel = nullptr) {
  MailQueue q = queueOf(m);
  return RunSmtpDialogue(q, options, heard.observer(), cancel);
}

// ---- against exim --------------------------------------------------------------

std::string fileBytes(const fs::path& path) {
  // A file that cannot be opened reads as an empty string. The log readers below build on that: no
  // log means no authenticator and no TLS. Binary mode keeps the bytes as they are on disk.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The authenticator exim says a message came in by ("A=cram"), or "".
std::string authenticatorOf(const fs::path& eximFolder) {
  std::string log = fileBytes(eximFolder / "exim" / "log" / "mainlog");
  std::smatch m;
  // Finds the first match in the log, so it suits a server that has taken one message. The run of
  // lower-case letters ends the name: " A=cram:user" gives "cram".
  return std::regex_search(log, m, std::regex(" A=([a-z]+)")) ? m[1].str() : "";
}

// The TLS exim says a message came in over ("TLS1.3:…"), or "".
std::string tlsOf(const fs::path& eximFolder) {
  std::string log = fileBytes(eximFolder / "exim" / "log" / "mainlog");
  std::smatch m;
  // "<=" is exim's mark for a message coming in. The pattern ties X= to such a line, since a line
  // about a delivery can carry an X= of its own.
  return std::regex_search(log, m, std::regex("<=.* X=(\\S+)")) ? m[1].str() : "";
}

// An environment variable set while the object lives.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    // Copied into a string before setenv, which may overwrite the storage that getenv's pointer
    // leads to. If saved_ stays empty the variable was not set, and the destructor removes it
    // instead of leaving it blank.
    if (const char* v = getenv(name)) saved_ = v;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (saved_) setenv(name_, saved_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

// Each test gets its own folder, authority and server certificate, and start() runs an exim inside
// that folder. A test that wants another certificate writes over server.pem and server.key before
// it calls start().
class Exim : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test's body from running, so the bodies may take exim for
    // granted.
    if (!EximServer::available()) GTEST_SKIP() << "exim4 is not installed (scripts/install-deps)";
    // The system trusts the test's own authority as it would a public one.
    authority.write(folder.path() / "authority.pem");
    // OpenSSL's default store reads the file this variable names, so the authority is trusted in
    // this process alone and only while the fixture lives.
    trustStore.emplace("SSL_CERT_FILE", (folder.path() / "authority.pem").string());
    // Lists the name and both loopback addresses, as the tests reach the server by each of them
    // and a certificate has to match what the client was told to connect to.
    TestCertificate server(
        {.name = "localhost", .alternativeNames = "DNS:localhost,IP:127.0.0.1,IP:::1", .issuer = &authority});
    server.write(certificate(), privateKey());
  }
  fs::path certificate() const { return folder.path() / "server.pem"; }
  fs::path privateKey() const { return folder.path() / "server.key"; }

  // With TLS unless told: STARTTLS on its port, TLS at once on its tlsPort().
  std::unique_ptr<EximServer> start(std::vector<std::string> mechanisms, bool tls = true, bool ipv6 = false) {
    EximServer::Options o{.mechanisms = mechanisms, .ipv6 = ipv6};
    if (tls) {
      o.certificate = certificate();
      o.privateKey = privateKey();
    }
    auto server = std::make_unique<EximServer>(folder.path(), o);
    EXPECT_TRUE(server->running()) << fileBytes(folder.path() / "exim" / "log" / "stdout")
                                   << fileBytes(folder.path() / "exim" / "log" / "paniclog");
    return server;
  }
  Mail mailTo(const EximServer& server) {
    Mail m;
    m.port = server.port();
    m.login = "user";
    m.password = "secret";
    return m;
  }
  // Nothing was delivered, and no authentication was even begun.
  void expectNothingDelivered(EximServer& server) {
    // Absence can only be waited for: 300 ms without a message count as none. The log is then
    // searched for exim's mark of an attempted authentication, so this suits only tests in which
    // the dialogue stops before AUTH. A test with a wrong password has to check the delivery by
    // itself.
    EXPECT_TRUE(server.waitForMessages(1, 300ms).empty());
    const std::string log = fileBytes(folder.path() / "exim" / "log" / "mainlog");
    EXPECT_EQ(log.find(EximServer::kAuthTried), std::string::npos) << log;
  }

  // Members are destroyed from the last up: the variable is put back first, and the folder it
  // points into goes last. trustStore is optional because SetUp fills it, and only where exim is
  // installed.
  ScratchFolder folder{"smtp-exim"};
  TestCertificate authority{{.name = "Test authority", .authority = true}};
  std::optional<ScopedVariable> trustStore;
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
  // 7 has no factor in common with 256, so any 256 successive bytes hold each value once. Zero
  // bytes, line breaks and full stops all travel in the attachment.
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
  // Checked in both directions. Where an authenticator is expected the mark must be in the log,
  // which also shows that expectNothingDelivered() searches for something exim really writes.
  EXPECT_EQ(
      fileBytes(folder.path() / "exim" / "log" / "mainlog").find(EximServer::kAuthTried) != std::string::npos,
      !c.used.empty());
  EXPECT_EQ(tlsOf(folder.path()).rfind("TLS", 0), 0u) << "STARTTLS, as the server offers it";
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

// The order of choice is the dialogue's own, CRAM-MD5, then LOGIN, then PLAIN, whatever order the
// server lists them in. In the None case the mail still has a login, but with no AUTH offered the
// message goes without it.
INSTANTIATE_TEST_SUITE_P(
    Auth, EximMechanisms,
    ::testing::Values(Mechanism{"CramMd5", {"CRAM-MD5"}, "cram"}, Mechanism{"Login", {"LOGIN"}, "login"},
                      Mechanism{"Plain", {"PLAIN"}, "plain"}, Mechanism{"None", {}, ""},
                      Mechanism{"CramMd5FirstOfAll", {"PLAIN", "LOGIN", "CRAM-MD5"}, "cram"},
                      Mechanism{"LoginBeforePlain", {"PLAIN", "LOGIN"}, "login"}),
    [](const auto& info) { return std::string(info.param.name); });

// A relay between the dialogue and exim that slips text in after the
// server's leave to start TLS, as someone on the way could.
class InjectingRelay {
 public:
  // No port is set, so bind picks a free one and getsockname tells which. The socket listens
  // before the thread starts, so a client that connects at once waits in the queue.
  InjectingRelay(int serverPort, std::string injected) : injected_(std::move(injected)) {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listen_, 1);
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this, serverPort] { relay(serverPort); });
  }
  // The shutdown wakes the thread if it still waits for a client. The socket is closed after the
  // join, since a closed descriptor's number could go to another socket while the thread still
  // polls it.
  ~InjectingRelay() {
    ::shutdown(listen_, SHUT_RDWR);
    thread_.join();
    ::close(listen_);
  }
  int port() const { return port_; }

 private:
  // Serves one client and ends. The ten-second limits on poll keep the destructor's join from
  // waiting for ever when a side goes quiet.
  void relay(int serverPort) {
    pollfd p{listen_, POLLIN, 0};
    if (::poll(&p, 1, 10000) <= 0) return;
    int client = ::accept(listen_, nullptr, nullptr);
    if (client < 0) return;
    int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(serverPort));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
      bool injected = false;
      for (;;) {
        pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (::poll(fds, 2, 10000) <= 0) break;
        char chunk[16384];
        // One side is read in each turn. If both are ready the client goes first and the server's
        // bytes wait for the next poll. A side that closed or failed also sets revents, and recv
        // then ends the loop.
        const int from = fds[0].revents ? client : server, to = from == client ? server : client;
        ssize_t n = ::recv(from, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        std::string bytes(chunk, size_t(n));
        // The text joins the same send as exim's leave to start TLS, so it reaches the client in
        // clear, before any handshake. The leave is recognised only if it comes whole in one
        // chunk, and the flag keeps the text from being added twice.
        if (from == server && !injected && bytes.find("TLS go ahead\r\n") != std::string::npos) {
          bytes += injected_;
          injected = true;
        }
        (void)!::send(to, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      }
    }
    ::close(server);
    ::close(client);
  }

  std::string injected_;
  int listen_ = -1, port_ = 0;
  std::thread thread_;
};

// Replies slipped in before TLS began would answer the commands sent over
// it (RFC 3207): the dialogue ends instead.
TEST_F(Exim, RepliesSlippedInBeforeTlsEndTheDialogue) {
  auto server = start({"LOGIN"});
  // A client that kept these bytes would take them for the answer to its second EHLO, the one sent
  // over TLS, and would see PLAIN offered where exim offers LOGIN.
  InjectingRelay relay(server->port(), "250-localhost\r\n250 AUTH PLAIN\r\n");
  Mail m = mailTo(*server);
  m.port = relay.port();
  Heard heard;
  EXPECT_EQ(send(m, heard), smtp::TlsFailed) << heard.shown();
  EXPECT_FALSE(heard.has(SmtpStep::Secured));
  expectNothingDelivered(*server);
}

// The ways to TLS: STARTTLS on the usual port, where the dialogue greets
// the server again once secured, and TLS from the first byte on the port
// that stands for 465; over IPv4 and IPv6, an address or a name.
struct TlsWay {
  const char* name;
  std::string server;
  bool implicit;  // to the port of TLS at once
  bool ipv6;      // exim listens on ::1 too
  friend std::ostream& operator<<(std::ostream& os, const TlsWay& w) { return os << w.name; }
};

class EximTls : public Exim, public ::testing::WithParamInterface<TlsWay> {};

// Whether this machine has ::1 to listen on.
bool hasIpv6Loopback() {
  // The bind itself is the question: port 0 clashes with nothing, and a machine without ::1
  // refuses the address. No IPv6 socket at all counts as no.
  int s = ::socket(AF_INET6, SOCK_STREAM, 0);
  sockaddr_in6 a{};
  a.sin6_family = AF_INET6;
  a.sin6_addr = in6addr_loopback;
  const bool bound = s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  if (s >= 0) ::close(s);
  return bound;
}

TEST_P(EximTls, ThePasswordGoesOverTls) {
  const TlsWay& w = GetParam();
  if (w.ipv6 && !hasIpv6Loopback()) GTEST_SKIP() << "this machine has no IPv6 loopback";
  auto server = start({"LOGIN"}, true, w.ipv6);
  ASSERT_TRUE(server->running());
  Mail m = mailTo(*server);
  m.server = w.server;
  if (w.implicit) m.port = server->tlsPort();
  Heard heard;
  // The option is the same for both ways, and the mail's port decides. If it equals this one TLS
  // begins with the first byte; on server->port() the dialogue starts in clear and asks for
  // STARTTLS.
  SmtpOptions options{.implicitTlsPort = server->tlsPort()};
  ASSERT_EQ(send(m, heard, options), smtp::Sent) << heard.shown();
  ASSERT_EQ(server->waitForMessages(1).size(), 1u);
  EXPECT_EQ(authenticatorOf(folder.path()), "login");
  EXPECT_EQ(tlsOf(folder.path()).rfind("TLS", 0), 0u)
      << fileBytes(folder.path() / "exim" / "log" / "mainlog");
  EXPECT_EQ(heard.textOf(SmtpStep::Secured).rfind("TLSv1.", 0), 0u) << heard.shown();
  // EHLO anew once secured; none of the first at all on implicit TLS.
  EXPECT_EQ(heard.count("STARTTLS"), w.implicit ? 0 : 1);
  EXPECT_EQ(heard.count("EHLO LocalHost"), w.implicit ? 1 : 2);
  if (w.ipv6) {
    // Also for "[::1]": the brackets belong to the way the address is written and are gone from
    // what is told.
    EXPECT_EQ(heard.textOf(SmtpStep::Resolved), "::1");
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, EximTls,
                         ::testing::Values(TlsWay{"StartTls", "127.0.0.1", false, false},
                                           TlsWay{"ImplicitTls", "127.0.0.1", true, false},
                                           TlsWay{"StartTlsByName", "localhost", false, false},
                                           TlsWay{"StartTlsOverIpv6", "::1", false, true},
                                           TlsWay{"ImplicitTlsOverIpv6InBrackets", "[::1]", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without TLS only CRAM-MD5, which sends a digest, may carry the login.
struct ClearCase {
  const char* name;
  std::vector<std::string> offered;
  int expected;
  std::string used;
  friend std::ostream& operator<<(std::ostream& os, const ClearCase& c) { return os << c.name; }
};

class EximWithoutTls : public Exim, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(EximWithoutTls, NoPasswordGoesInClear) {
  const ClearCase& c = GetParam();
  auto server = start(c.offered, false);
  Heard heard;
  ASSERT_EQ(send(mailTo(*server), heard), c.expected) << heard.shown();
  EXPECT_FALSE(heard.has(SmtpStep::Secured));
  // A refusal ends the test here. The helper returns void, so it can stand in the return, and it
  // adds that no AUTH reached exim, not just that no message did.
  if (c.expected != smtp::Sent) return expectNothingDelivered(*server);
  ASSERT_EQ(server->waitForMessages(1).size(), 1u);
  EXPECT_EQ(authenticatorOf(folder.path()), c.used);
}

// In the first case the server would take the password, and it is the dialogue that refuses. In
// the second CRAM-MD5 passes without TLS. In the third nobody asks for a password, and the message
// goes with its login unused.
INSTANTIATE_TEST_SUITE_P(
    Offers, EximWithoutTls,
    ::testing::Values(ClearCase{"LoginAndPlainGetNoPassword", {"LOGIN", "PLAIN"}, smtp::Insecure, ""},
                      ClearCase{"CramMd5Goes", {"PLAIN", "LOGIN", "CRAM-MD5"}, smtp::Sent, "cram"},
                      ClearCase{"NoneAsked", {}, smtp::Sent, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A machine without OpenSSL's libraries: the program sends what needs no
// password in clear, and CRAM-MD5 while libcrypto is there.
struct MissingCase {
  const char* name;
  bool noLibcrypto;  // libssl is missing in every case
  bool tls, implicit;
  std::vector<std::string> offered;
  std::string login;
  int expected;
  std::string used;
  friend std::ostream& operator<<(std::ostream& os, const MissingCase& c) { return os << c.name; }
};

class EximWithoutTheLibraries : public Exim, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(EximWithoutTheLibraries, NoPasswordGoesInClear) {
  const MissingCase& c = GetParam();
  auto server = start(c.offered, c.tls);
  Mail m = mailTo(*server);
  m.login = c.login;
  if (c.implicit) m.port = server->tlsPort();
  Heard heard;
  // The hooks name files that are not there, so loading fails as on a machine without the
  // libraries. That for libssl is set in each case, that for libcrypto only where the case says
  // so.
  tls::setLibraryFileForTests("libssl-not-installed.so.3");
  if (c.noLibcrypto) crypto::setLibraryFileForTests("libcrypto-not-installed.so.3");
  int result = send(m, heard, {.implicitTlsPort = server->tlsPort()});
  // Both hooks are called again before the first ASSERT, which leaves the test when it fails; the
  // made-up file names would then stay for the tests that follow.
  tls::setLibraryFileForTests("");
  crypto::setLibraryFileForTests("");
  ASSERT_EQ(result, c.expected) << heard.shown();
  if (c.expected != smtp::Sent) return expectNothingDelivered(*server);
  ASSERT_EQ(server->waitForMessages(1).size(), 1u);
  EXPECT_EQ(authenticatorOf(folder.path()), c.used);
  EXPECT_EQ(tlsOf(folder.path()), "");
}

// Where a password would have needed TLS the result is NoTlsLibrary and not Insecure, even in the
// third case, whose server offers no TLS. CRAM-MD5 still goes while libcrypto can be loaded, and a
// blank login needs neither library.
INSTANTIATE_TEST_SUITE_P(
    Missing, EximWithoutTheLibraries,
    ::testing::Values(
        MissingCase{"LoginWaitsForTls", false, true, false, {"LOGIN"}, "user", smtp::NoTlsLibrary, ""},
        MissingCase{
            "CramMd5StillGoes", false, true, false, {"CRAM-MD5", "LOGIN"}, "user", smtp::Sent, "cram"},
        MissingCase{"WithoutLibcryptoNoWayIsLeft",
                    true,
                    false,
                    false,
                    {"CRAM-MD5", "LOGIN"},
                    "user",
                    smtp::NoTlsLibrary,
                    ""},
        MissingCase{"ImplicitTlsCannotBegin", false, true, true, {"LOGIN"}, "user", smtp::NoTlsLibrary, ""},
        MissingCase{"NoLoginGoesInClear", false, true, false, {"LOGIN"}, "", smtp::Sent, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The server's certificate: one the system verifies for the server's
// address goes unasked; any other is put to SmtpOptions::trust before LOGIN
// or PLAIN, and nothing secret goes unless it answers yes.
enum class Made { ByTheAuthority, BySelf, ForAnotherName, Expired, ByAnotherAuthority };

// When asked is empty trust() must not be called. The answer in those cases is false, so a call
// that did happen could not pass for a harmless one.
struct CertificateCase {
  const char* name;
  Made made;
  std::vector<std::string> offered;
  bool answer;  // what trust() answers
  int expected;
  std::optional<tls::Trust> asked;  // none: trust() is not called
  friend std::ostream& operator<<(std::ostream& os, const CertificateCase& c) { return os << c.name; }
};

class EximCertificates : public Exim, public ::testing::WithParamInterface<CertificateCase> {};

TEST_P(EximCertificates, OnlyATrustedCertificateGetsThePassword) {
  const CertificateCase& c = GetParam();
  // This authority is not written to the file that SSL_CERT_FILE names, so a certificate it signs
  // has a proper issuer, but one the system does not know.
  TestCertificate other({.name = "Other authority", .authority = true});
  const std::string names = "DNS:localhost,IP:127.0.0.1";
  auto made = [&]() -> std::unique_ptr<TestCertificate> {
    switch (c.made) {
      case Made::ByTheAuthority:
        return std::make_unique<TestCertificate>(
            TestCertificate::Options{.name = "localhost", .alternativeNames = names, .issuer = &authority});
      case Made::BySelf:
        return std::make_unique<TestCertificate>(
            TestCertificate::Options{.name = "localhost", .alternativeNames = names});
      case Made::ForAnotherName:
        // Signed by the trusted authority, so that the name is the only thing wrong. In the
        // expired one below it is only the dates, which ended a day ago.
        return std::make_unique<TestCertificate>(TestCertificate::Options{
            .name = "mail.example.ru", .alternativeNames = "DNS:mail.example.ru", .issuer = &authority});
      case Made::Expired:
        return std::make_unique<TestCertificate>(TestCertificate::Options{.name = "localhost",
                                                                          .alternativeNames = names,
                                                                          .issuer = &authority,
                                                                          .validFromDays = -30,
                                                                          .validToDays = -1});
      case Made::ByAnotherAuthority:
        return std::make_unique<TestCertificate>(
            TestCertificate::Options{.name = "localhost", .alternativeNames = names, .issuer = &other});
    }
    return nullptr;
  }();
  // Writes over the files SetUp left, and has to do so before start() gives them to exim.
  made->write(certificate(), privateKey());
  auto server = start(c.offered);
  std::vector<std::pair<std::string, SmtpCertificate>> asked;
  SmtpOptions options;
  // Each call is recorded before it is answered, so the count below shows whether the dialogue
  // asked at all, and that it did not ask twice.
  options.trust = [&](const std::string& s, const SmtpCertificate& certificate) {
    asked.emplace_back(s, certificate);
    return c.answer;
  };
  Heard heard;
  ASSERT_EQ(send(mailTo(*server), heard, options), c.expected) << heard.shown();
  ASSERT_EQ(asked.size(), c.asked ? 1u : 0u);
  if (c.asked) {
    EXPECT_EQ(asked[0].first, "127.0.0.1:" + std::to_string(server->port()));
    const SmtpCertificate& shown = asked[0].second;
    EXPECT_EQ(shown.trust, *c.asked);
    EXPECT_EQ(shown.fingerprint, made->fingerprint());
    EXPECT_EQ(shown.subject, c.made == Made::ForAnotherName ? "mail.example.ru" : "localhost");
    EXPECT_NE(shown.notAfter, 0);
  }
  if (c.expected != smtp::Sent) return expectNothingDelivered(*server);
  ASSERT_EQ(server->waitForMessages(1).size(), 1u);
  EXPECT_EQ(tlsOf(folder.path()).rfind("TLS", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Made, EximCertificates,
    ::testing::Values(
        CertificateCase{"VerifiedGoesUnasked", Made::ByTheAuthority, {"PLAIN"}, false, smtp::Sent, {}},
        CertificateCase{
            "SelfSignedRefused", Made::BySelf, {"PLAIN"}, false, smtp::Untrusted, tls::Trust::SelfSigned},
        CertificateCase{
            "SelfSignedTrusted", Made::BySelf, {"LOGIN"}, true, smtp::Sent, tls::Trust::SelfSigned},
        CertificateCase{"ForAnotherNameRefused",
                        Made::ForAnotherName,
                        {"LOGIN"},
                        false,
                        smtp::Untrusted,
                        tls::Trust::OtherName},
        CertificateCase{
            "ExpiredRefused", Made::Expired, {"LOGIN"}, false, smtp::Untrusted, tls::Trust::Expired},
        CertificateCase{"UnknownAuthorityTrusted",
                        Made::ByAnotherAuthority,
                        {"LOGIN"},
                        true,
                        smtp::Sent,
                        tls::Trust::UnknownIssuer},
        // A digest reveals no more to an unverified server than to one
        // without TLS.
        CertificateCase{"CramMd5GoesUnasked", Made::BySelf, {"CRAM-MD5", "LOGIN"}, false, smtp::Sent, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Options without a trust function count as a no, so a caller that does not set one sends no
// password to a server nobody vouches for.
TEST_F(Exim, WithNobodyToAskAnUnverifiedServerGetsNoPassword) {
  TestCertificate({.name = "localhost", .alternativeNames = "IP:127.0.0.1"})
      .write(certificate(), privateKey());
  auto server = start({"LOGIN"});
  Heard heard;
  EXPECT_EQ(send(mailTo(*server), heard), smtp::Untrusted) << heard.shown();
  expectNothingDelivered(*server);
}

// CRAM-MD5 needs the encryption library, loaded at its first use: without
// it the password goes by another mechanism the server offers, over TLS.
TEST_F(Exim, WithoutTheEncryptionLibraryCramMd5GivesWayToLogin) {
  auto server = start({"CRAM-MD5", "LOGIN"});
  Heard heard;
  // Only the encryption library is taken away. TLS is loaded through a hook of its own and still
  // begins, so LOGIN may carry the password.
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
    // A folder for each mechanism, so every server starts with its own spool and log and nothing
    // left by one can count for the next.
    ScratchFolder own("smtp-wrong");
    EximServer server(own.path(),
                      {.mechanisms = {mechanism}, .certificate = certificate(), .privateKey = privateKey()});
    ASSERT_TRUE(server.running());
    Mail m = mailTo(server);
    m.password = "wrong";
    Heard heard;
    EXPECT_EQ(send(m, heard), smtp::BadReply);
    // expectNothingDelivered() would not do here: authentication was tried, so its mark is in the
    // log, and it reads the fixture's folder, not this one.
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
  // A copy, as setenv may overwrite what getenv returned. The zone is put back by hand before the
  // first ASSERT, so a failure there cannot leave it changed for the tests that follow.
  std::string saved = savedZone ? savedZone : "";
  setenv("TZ", "IST-5:30", 1);
  tzset();

  Mail m = mailTo(*server);
  m.login.clear();
  m.senderName = "Общество с ограниченной ответственностью Ромашка, отдел доставки";
  m.subject = "Счет-фактура № 17 от 5 ноября 2007 года на поставку гвоздей и шурупов";
  // The soft break falls after the 73 letters, so ".hidden line" begins a line of what is sent. A
  // receiver takes one leading full stop away, so the text comes back whole only if the dialogue
  // has doubled it.
  std::string text = std::string(73, 'a') + ".hidden line\r\n.\r\n..\r\nПривет";
  m.text = text;
  const fs::path attachment = folder.path() / "Счет на оплату.txt";
  // The first line has eleven characters. With fewer than ten its line break would fall among the
  // first ten bytes, and the file would be refused as not being text.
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
  // exim puts header lines of its own above the message, and those are not the dialogue's to fold.
  // The check therefore starts at the first field the dialogue wrote.
  size_t start = raw.find("DATE:");
  ASSERT_NE(start, std::string::npos);
  std::istringstream lines(raw.substr(start));
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 78u) << line;
}

// ---- against a scripted server -------------------------------------------------

// The replies of a dialogue that goes well, step by step.
void greet(FakeSmtpSession& s, const std::string& ehlo = "250-localhost\r\n250 AUTH CRAM-MD5\r\n") {
  // The server speaks first in SMTP, so the banner goes out before anything is read. In the reply
  // to EHLO "250-" says that more lines follow and "250 " marks the last; without such a last line
  // the client would go on waiting.
  s.send("220 fake ESMTP\r\n");
  s.readLine();
  s.send(ehlo);
}
// The challenge: "<12345@localhost>".
const char* const kChallenge = "PDEyMzQ1QGxvY2FsaG9zdD4=";
// Reads the AUTH command, challenges, reads the answer and accepts it. Neither line is looked at,
// so it fits the tests in which the credentials do not matter.
void authenticateCram(FakeSmtpSession& s) {
  s.readLine();
  s.send(std::string("334 ") + kChallenge + "\r\n");
  s.readLine();
  s.send("235 ok\r\n");
}
// Answers MAIL, RCPT and DATA in that order. After the 354 the client sends the message itself, so
// a script has to go on with readData() and not readLine().
void envelope(FakeSmtpSession& s) {
  s.readLine();
  s.send("250 sender ok\r\n");
  s.readLine();
  s.send("250 recipient ok\r\n");
  s.readLine();
  s.send("354 go on\r\n");
}

Mail fakeMailTo(int port) {
  Mail m;
  m.port = port;
  m.login = "user";
  m.password = "secret";
  return m;
}
Mail fakeMail(const FakeSmtpServer& server) { return fakeMailTo(server.port()); }

// Time-outs that a scripted server's prompt replies never reach, even on a
// busy machine.
const SmtpOptions kQuick{.connectTimeout = 5s, .replyTimeout = 3s};

TEST(FakeServer, CramMd5AnswersTheLoginAndTheDigestAndDataIsDotStuffed) {
  std::string command, answer, data;
  FakeSmtpServer server([&](FakeSmtpSession& s) {
    greet(s);
    command = s.readLine();
    s.send(std::string("334 ") + kChallenge + "\r\n");
    answer = s.readLine();
    s.send("235 ok\r\n");
    envelope(s);
    data = s.readData();
    s.send("250 queued\r\n");
    s.readLine();
    s.send("221 bye\r\n");
  });
  Mail m = fakeMail(server);
  // The line is broken after the 73 letters and ".x" begins the next. It must arrive as "..x", or
  // a receiver that removes the leading full stop would lose it.
  m.text = std::string(73, 'a') + ".x";
  Heard heard;
  EXPECT_EQ(send(m, heard, kQuick), smtp::Sent) << heard.shown();
  const std::string received = server.received();
  EXPECT_EQ(command, "AUTH CRAM-MD5");
  // By RFC 2195 the answer is the login, a blank and the digest, all in base64. The challenge
  // enters the digest decoded, not in the form the server sent.
  EXPECT_EQ(Base64Decode(answer), "user " + CramMd5Response("<12345@localhost>", "secret"));
  EXPECT_NE(data.find("\r\n..x\r\n"), std::string::npos) << data;
  EXPECT_EQ(received.find("secret"), std::string::npos);
  EXPECT_EQ(heard.shown().find(answer), std::string::npos);
}

// A server without TLS, or one that breaks STARTTLS's rules, never sees the
// password, whatever it offers.
struct NoTlsCase {
  const char* name;
  std::string ehlo;
  std::string startTlsReply;  // and what comes after it
  int expected;
  friend std::ostream& operator<<(std::ostream& os, const NoTlsCase& c) { return os << c.name; }
};

class NoPasswordWithoutTls : public ::testing::TestWithParam<NoTlsCase> {};

TEST_P(NoPasswordWithoutTls, NeverLeaves) {
  const NoTlsCase& c = GetParam();
  FakeSmtpServer server([&](FakeSmtpSession& s) {
    greet(s, c.ehlo);
    // Says yes to every command but STARTTLS, so nothing on the server's side holds the password
    // back; only the dialogue's own rule can.
    for (;;) {
      std::string line = s.readLine(2s);
      if (line.empty() || line == "QUIT") return;
      if (line == "STARTTLS") s.send(c.startTlsReply);
      else s.send("250 ok\r\n");
    }
  });
  Heard heard;
  EXPECT_EQ(send(fakeMail(server), heard, kQuick), c.expected) << heard.shown();
  const std::string received = server.received();
  // The password is looked for in each form it could take: as it is, as LOGIN sends it and as
  // PLAIN does. PLAIN's text holds two zero bytes, so its length is given: 1 + 4 + 1 + 6 = 12. The
  // word AUTH must not appear either.
  for (const std::string& secret : {std::string("secret"), Base64Encode("secret"),
                                    Base64Encode(std::string("\0user\0secret", 12)), std::string("AUTH")})
    EXPECT_EQ(received.find(secret), std::string::npos) << secret << " in " << received;
}

// The result depends on how far TLS got. If it is not offered, or refused with 454, a working
// connection in clear remains, hence Insecure. After a 220 there is no way back to clear text, so
// anything but a handshake ends in TlsFailed.
INSTANTIATE_TEST_SUITE_P(
    Servers, NoPasswordWithoutTls,
    ::testing::Values(
        NoTlsCase{"LoginAndPlainOffered", "250-localhost\r\n250 AUTH LOGIN PLAIN\r\n", "", smtp::Insecure},
        NoTlsCase{"OldStyleAuthLine", "250-localhost\r\n250 AUTH=LOGIN\r\n", "", smtp::Insecure},
        NoTlsCase{"TlsOfferedThenRefused", "250-STARTTLS\r\n250 AUTH PLAIN\r\n", "454 TLS not available\r\n",
                  smtp::Insecure},
        // Replies slipped in after the leave to start TLS, before it began.
        NoTlsCase{"ClearTextAfterTheLeave", "250-STARTTLS\r\n250 AUTH PLAIN\r\n",
                  "220 go ahead\r\n250-localhost\r\n250 AUTH PLAIN\r\n", smtp::TlsFailed},
        NoTlsCase{"NoTlsAfterTheLeave", "250-STARTTLS\r\n250 AUTH PLAIN\r\n",
                  "220 go ahead\r\n\x16this is no TLS at all, only text\r\n", smtp::TlsFailed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FakeServer, RepliesInPiecesAndSlowOnesAreReadWhole) {
  std::string mechanism;
  FakeSmtpServer server([&](FakeSmtpSession& s) {
    // Cuts the reply even inside its code, after the first "2". The pauses together stay well
    // under the reply time-out of one second.
    s.sendInPieces({"2", "20 slow", " greeting\r\n"}, 100ms);
    s.readLine();
    // The AUTH line in the middle of a multi-line reply split across sends.
    s.sendInPieces({"250-localhost\r\n250-AU", "TH LOGIN CRAM", "-MD5\r\n250-8BITMIME\r\n", "250 HELP\r\n"},
                   100ms);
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
    authenticateCram(s);
    envelope(s);
    s.readData();
    s.send("250 queued\r\n");
    // The 250 after the data made the server answerable for the message. Calling it a failure
    // because QUIT got no answer would lead the user to send it twice.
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
  // A socket's failure is told as SocketError plus the errno, so the cause can be read from the
  // result. The script stays quiet for 2 s, longer than the 400 ms allowed.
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
  // The time-out of 60 s cannot be what ends this, and the script stays silent for 3 s. An end
  // within one second is therefore the work of the cancel that comes after 200 ms.
  EXPECT_EQ(send(fakeMail(waiting), more, {.replyTimeout = 60s}, &cancel), smtp::Cancelled);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  canceller.join();
}

TEST(FakeServer, AddressesAndGreetings) {
  Heard heard;
  Mail m;
  // Four numbers with full stops, but 300 does not fit into a byte. The result is a bad address,
  // not a name that could not be found.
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
    // The server takes a free port and gives it up at the end of the block. That leaves a port
    // number nobody listens on, and a connect to it is refused at once.
    FakeSmtpServer gone([](FakeSmtpSession&) {});
    closedPort = gone.port();
  }
  m.server = "127.0.0.1";
  m.port = closedPort;
  EXPECT_EQ(send(m, heard, kQuick), smtp::SocketError + ECONNREFUSED);
}

// A look-up of a name that takes as long as the test says, or until
// released: a name server that does not answer.
struct SlowNameServer {
  // The hook for the look-up is a bare function pointer with no room for an object, so all it
  // needs is static and guarded by one mutex. Only one SlowNameServer may be in use at a time.
  static inline std::mutex mutex;
  static inline std::condition_variable changed;
  static inline std::chrono::milliseconds delay{0};
  static inline bool released = false;
  static inline int running = 0;

  static int lookup(const char*, const char* service, const addrinfo* hints, addrinfo** found) {
    std::unique_lock lock(mutex);
    ++running;
    // The wait gives up the mutex, so the destructor can get in to set released. With a delay of 0
    // it returns at once.
    changed.wait_for(lock, delay, [] { return released; });
    --running;
    changed.notify_all();
    // Whatever name was asked for, the answer is that of localhost, so no test depends on a real
    // name server. The list comes from getaddrinfo and is freed as its lists are.
    return ::getaddrinfo("localhost", service, hints, found);
  }

  explicit SlowNameServer(std::chrono::milliseconds d) {
    std::lock_guard lock(mutex);
    delay = d;
    // The destructor of an earlier object leaves this true, and with it the look-ups would not
    // wait at all.
    released = false;
    SetNameLookupForTests(&lookup);
  }
  // Lets the look-ups the dialogues left behind end before the test does.
  ~SlowNameServer() {
    // The hook goes first, so that no new look-up enters; then the waiting ones are released and
    // counted down to zero. The limit of 10 s keeps a look-up that never returns from stopping the
    // whole run.
    SetNameLookupForTests(nullptr);
    std::unique_lock lock(mutex);
    released = true;
    changed.notify_all();
    changed.wait_for(lock, 10s, [] { return running == 0; });
  }
};

// A listener whose queue is full: a connect to it waits for an answer that
// never comes, as to a host that is down.
struct FullListener {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // Connects once and is never accepted, and so takes up the queue. On Linux a backlog of 0 has
  // room for just one connection.
  int filler = ::socket(AF_INET, SOCK_STREAM, 0);
  int port = 0;
  FullListener() {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, 0);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    ::connect(filler, reinterpret_cast<sockaddr*>(&a), sizeof a);
  }
  ~FullListener() {
    ::close(filler);
    ::close(fd);
  }
};

struct Hang {
  const char* name;
  std::chrono::milliseconds lookUp;  // 0: the server is an address
  bool cancelled;                    // else the time-out ends it
  friend std::ostream& operator<<(std::ostream& os, const Hang& h) { return os << h.name; }
};

class LookUpAndConnect : public ::testing::TestWithParam<Hang> {};

// The name's look-up and the connect share the connect time-out, and the
// cancel ends either at once.
TEST_P(LookUpAndConnect, EndByTheTimeOutOrTheCancel) {
  const Hang& h = GetParam();
  FullListener listener;
  SlowNameServer names(h.lookUp);
  Mail m = fakeMailTo(listener.port);
  // A name sends the dialogue through the look-up; the default address needs none, so those cases
  // go straight to the connect.
  if (h.lookUp.count()) m.server = "mail.example.ru";
  SmtpCancel cancel;
  std::thread canceller;
  if (h.cancelled)
    canceller = std::thread([&] {
      std::this_thread::sleep_for(300ms);
      cancel.cancel();
    });
  Heard heard;
  const auto start = std::chrono::steady_clock::now();
  // Each ending shuts out the other: a cancelled case has 60 s, so its time-out cannot come first,
  // and a case that times out has nobody to cancel it.
  const int result = send(m, heard, {.connectTimeout = h.cancelled ? 60s : 600ms}, &cancel);
  const auto took = std::chrono::steady_clock::now() - start;
  if (canceller.joinable()) canceller.join();
  EXPECT_EQ(result, h.cancelled ? smtp::Cancelled : smtp::SocketError + ETIMEDOUT) << heard.shown();
  // Far below the look-up's 30 s and the cancelled one's time-out.
  EXPECT_LT(took, 5s);
  EXPECT_FALSE(heard.has(SmtpStep::Connected));
}

INSTANTIATE_TEST_SUITE_P(Hangs, LookUpAndConnect,
                         ::testing::Values(Hang{"LookUpTimesOut", 30s, false},
                                           Hang{"LookUpCancelled", 30s, true},
                                           Hang{"ConnectTimesOut", 0ms, false},
                                           Hang{"ConnectCancelled", 0ms, true},
                                           // The look-up takes half the time, the connect the rest.
                                           Hang{"LookUpThenConnectTimeOutTogether", 300ms, false}),
                         [](const auto& info) { return std::string(info.param.name); });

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
  int step;   // how many replies go well before it
  bool drop;  // the connection is dropped instead of answered
  int expected;
  friend std::ostream& operator<<(std::ostream& os, const Fault& f) { return os << f.name; }
};

class FaultAtEachStep : public ::testing::TestWithParam<Fault> {};

TEST_P(FaultAtEachStep, EndsWithItsResult) {
  const Fault& f = GetParam();
  // The good replies in order: greeting, EHLO, AUTH, credentials, MAIL,
  // RCPT, DATA, end of data, QUIT.
  const char* good[] = {"220 hi",
                        "250 AUTH CRAM-MD5",
                        "334 PDEyMzQ1QGxvY2FsaG9zdD4=",
                        "235 ok",
                        "250 ok",
                        "250 ok",
                        "354 go",
                        "250 queued",
                        "221 bye"};
  FakeSmtpServer server([&](FakeSmtpSession& s) {
    for (int i = 0; i < 9; ++i) {
      // Step 0 is the greeting, sent unasked. Step 7 answers the whole message, so the script
      // reads data there, and each other step answers a single line.
      if (i == 7) s.readData();
      else if (i > 0) s.readLine();
      // With step = 3 the replies 220, 250 and 334 go out, the client sends its credentials, and
      // the answer is a 451 or a closed connection.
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
  // Refused is told for a recipient the server turned down, not for an error at another step nor
  // for a connection dropped at this one.
  EXPECT_EQ(heard.has(SmtpStep::Refused), f.step == 5 && !f.drop);
}

// Up to the end of data every case gives BadReply, answered or dropped, since the message was not
// taken. Step 8 drops the connection in place of the 221, after the 250 for the data, and so
// counts as sent.
INSTANTIATE_TEST_SUITE_P(Steps, FaultAtEachStep,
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
                                           Fault{"DroppedAtQuitAfterTheMessageWasTaken", 8, true,
                                                 smtp::Sent}),
                         [](const auto& info) { return std::string(info.param.name); });

// Replies made at random: whatever comes, the dialogue ends with a result
// of its list, in bounded time.
TEST(FakeServer, FuzzedRepliesNeverHang) {
  // The fixed seed makes the same 40 rounds at each run, so a failure can be repeated. Each script
  // gets a seed and a generator of its own instead of sharing this one.
  std::mt19937 rng(2007);
  static const char* const codes[] = {"220", "250", "334", "354", "235", "221",
                                      "550", "421", "999", "2",   "",    "abc"};
  for (int round = 0; round < 40; ++round) {
    const unsigned seed = rng();
    FakeSmtpServer server([seed](FakeSmtpSession& s) {
      std::mt19937 r(seed);
      // Twelve steps outlast the nine replies of a full dialogue, so a script does not run out of
      // answers first.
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
    // Sent is among them, as the codes may fall right by chance. A result above SocketError
    // carries an errno, as a time-out does.
    EXPECT_TRUE(result == smtp::Sent || result == smtp::NoGreeting || result == smtp::BadReply ||
                result == smtp::Insecure || result == smtp::TlsFailed || result > smtp::SocketError)
        << round << ": " << result;
  }
}

// The response is the digest alone, the 16 bytes of an MD5 as 32 hex digits. The login is not in
// it; the dialogue puts that in front.
TEST(CramMd5, IsTheHmacOfTheChallengeInLowerCaseHex) {
  // RFC 2195's example.
  EXPECT_EQ(CramMd5Response("<1896.697170952@postoffice.reston.mci.net>", "tanstaaftanstaaf"),
            "b913a602c7eda7a495b4e6e7334d3890");
}

}  // namespace

// The data folder's server: work.server and --server read (which wins, what
// a malformed one says), every failure to connect told as the user knows the
// server, against a server of the test's own, TLS checked as sslmode asks,
// and the password asked in the program's window.
#include "core/data_server.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <locale.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/data_file.h"
#include "platform/runtime/thread.h"
#include "platform/store/database.h"
#include "platform/store/sql_result.h"
#include "platform/store/pq_library.h"
#include "tests/support/framework_messages.h"
#include "tests/support/headless_ui.h"
#include "tests/support/pg_server.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/test_certificate.h"

namespace {

namespace fs = std::filesystem;

void write(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

std::string shown(const ServerAddress& a) {
  const std::string tls = a.sslmode + "|" + a.sslrootcert + "|" + a.sslcert + "|" + a.sslkey + "|" + a.sslcrl;
  return a.host + "|" + std::to_string(a.port) + "|" + a.database + "|" + a.user +
         (tls == "||||" ? "" : " tls " + tls);
}

struct ParseCase {
  const char* text;
  const char* address;  // as shown(); empty when refused
  const char* error;    // a part of the message when refused
};

TEST(ServerFile, ReadsKeywordLinesAndRefusesWhatItCannotUse) {
  const ParseCase cases[] = {
      {"host=192.168.1.10\nport=5433\ndbname=shop\nuser=anna\n", "192.168.1.10|5433|shop|anna", ""},
      // Comments, blanks, quoted values, CRLF, a byte-order mark; host,
      // port and user left to libpq's defaults.
      {"\xEF\xBB\xBF# the shop's server\r\n\r\n  dbname = 'my shop'  # quoted\r\n", "|0|my shop|", ""},
      {"dbname='a#b'\nhost=/run/postgresql\n", "/run/postgresql|0|a#b|", ""},
      {"host=server port=5432\ndbname=shop\n", "", " Ошибка в строке 1 файла "},
      {"dbname=shop\nhostname=server\n", "",
       "в строке 2 файла /data/work.server !|| Параметр hostname не поддерживается"},
      {"dbname=shop\nhost server\n", "", "в строке 2 файла /data/work.server !|| Строка должна иметь вид"},
      {"dbname=shop\nhost='server\n", "", "в строке 2 файла"},
      {"dbname=shop\n\nport=54x\n", "",
       "в строке 3 файла /data/work.server !|| Порт сервера 54x должен быть числом"},
      {"dbname=shop\nport=70000\n", "", "в строке 2"},
      {"dbname=shop\nhost=a\n#\nhost=b\n", "",
       "в строке 4 файла /data/work.server !|| Параметр host уже указан в строке 2 !"},
      {"dbname=shop\npassword=secret\n", "", "Пароль здесь не указывается"},
      // libpq's TLS: the mode, the authority, the workstation's own
      // certificate and key, the revoked ones.
      {"dbname=shop\nhost=db.shop\nsslmode=verify-full\nsslrootcert=/etc/work/ca.crt\nsslcert=anna.crt\n"
       "sslkey=anna.key\nsslcrl=revoked.crl\n",
       "db.shop|0|shop| tls verify-full|/etc/work/ca.crt|anna.crt|anna.key|revoked.crl", ""},
      {"dbname=shop\nsslmode=strict\n", "",
       "в строке 2 файла /data/work.server !|| Режим sslmode=strict неизвестен: укажите disable, allow, "
       "prefer, require, verify-ca или verify-full !"},
      {"dbname=shop\nsslpassword=secret\n", "", "Параметр sslpassword не поддерживается: укажите только"},
      {"host=server\nuser=anna\n", "", " В файле /data/work.server не указана база данных !"},
      {"", "", "не указана база данных"},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    ServerAddress a;
    a.host = "before";
    std::string error;
    const bool read = ParseServerFile("/data/work.server", c.text, a, error);
    EXPECT_EQ(read, *c.address != 0);
    if (*c.address) {
      EXPECT_EQ(shown(a), c.address);
      EXPECT_EQ(error, "");
    } else {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
      EXPECT_EQ(error.substr(error.size() - 2), " !") << error;
      EXPECT_EQ(a.host, "before");  // nothing half read
    }
  }
}

TEST(ServerFile, ArgumentTakesPairsOrAUri) {
  const ParseCase cases[] = {
      {"host=srv dbname=shop user=anna", "srv|0|shop|anna", ""},
      {"postgresql://anna@srv:5433/shop", "srv|5433|shop|anna", ""},
      {"postgres://srv/shop", "srv|0|shop|", ""},
      {"postgresql://srv:5433", "", " Ошибка в параметре --server !|| Не указана база данных"},
      {"host=srv dbname", "", " Ошибка в параметре --server !|| Укажите сервер в виде"},
      {"postgresql://srv/shop?sslmode=verify-full&sslrootcert=/etc/work/ca.crt",
       "srv|0|shop| tls verify-full|/etc/work/ca.crt|||", ""},
      {"host=srv dbname=shop sslmode=require", "srv|0|shop| tls require||||", ""},
      {"postgresql://srv/shop?sslmode=on", "",
       " Ошибка в параметре --server !|| Режим sslmode=on неизвестен"},
      {"host=srv dbname=shop sslcompression=1", "", "Параметр sslcompression не поддерживается"},
      {"host=srv dbname=shop password=x", "", "Пароль здесь не указывается"},
      {"host=srv dbname=shop hostname=x", "", "Параметр hostname не поддерживается"},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    ServerAddress a;
    std::string error;
    EXPECT_EQ(ParseServerArgument(c.text, a, error), *c.address != 0);
    if (*c.address) EXPECT_EQ(shown(a), c.address);
    else EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

// The server's client library is opened when a server is named: where it
// is not installed, the folder's file, the argument and the look at the
// server all say so, naming the library and its package.
TEST(ServerFile, AMissingClientLibraryIsToldWhereverAServerIsNamed) {
  pq::setLibraryFileForTests("libpq-not-installed.so.5");
  ServerAddress a;
  std::string fileError, argumentError, detail;
  const bool file = ParseServerFile("/data/work.server", "host=srv\ndbname=shop\n", a, fileError);
  const bool argument = ParseServerArgument("host=srv dbname=shop", a, argumentError);
  const ServerTrouble trouble = ProbeServer(a, detail);
  DataPlace place;
  place.kind = DataPlace::Kind::Server;
  place.address.host = "srv";
  const std::string told = ServerTroubleText(trouble, place, detail);
  pq::setLibraryFileForTests("");
  EXPECT_FALSE(file);
  EXPECT_FALSE(argument);
  EXPECT_EQ(trouble, ServerTrouble::NoClient);
  for (const std::string& error : {fileError, argumentError, told})
    EXPECT_EQ(error,
              " Не установлена библиотека libpq.so.5 (клиент сервера PostgreSQL) !|| Без нее данные на "
              "сервере недоступны. Установите пакет libpq5 !");
  std::string error;
  EXPECT_TRUE(ParseServerArgument("host=srv dbname=shop", a, error)) << "found again once it is there";
}

TEST(ServerFile, CommandLineWinsOverTheFolderAndTheServerOverTheFile) {
  ScratchFolder scratch("data-server");
  const fs::path folder = scratch.path();
  const std::string file = (folder / "work.server").string();

  DataPlace p = FindDataPlace(folder.string(), {});
  EXPECT_EQ(p.kind, DataPlace::Kind::File);

  write(folder / "work.db", "the file stays as it is");
  EXPECT_EQ(FindDataPlace(folder.string(), {"--other"}).kind, DataPlace::Kind::File);

  write(folder / "work.server", "host=office\ndbname=shop\n");
  p = FindDataPlace(folder.string(), {});
  EXPECT_EQ(p.kind, DataPlace::Kind::Server);
  EXPECT_EQ(shown(p.address), "office|0|shop|");
  EXPECT_EQ(p.source, "файле " + file);
  EXPECT_TRUE(p.fileBeside);

  for (const std::vector<std::string>& args : {std::vector<std::string>{"--server", "host=home dbname=books"},
                                               std::vector<std::string>{"--server=host=home dbname=books"}}) {
    p = FindDataPlace(folder.string(), args);
    EXPECT_EQ(p.kind, DataPlace::Kind::Server);
    EXPECT_EQ(shown(p.address), "home|0|books|");
    EXPECT_EQ(p.source, "параметре --server");
  }
  // A bad argument is told, never replaced by the folder's server.
  p = FindDataPlace(folder.string(), {"--server"});
  EXPECT_EQ(p.kind, DataPlace::Kind::Malformed);
  EXPECT_NE(p.error.find("--server"), std::string::npos);

  write(folder / "work.server", "host=office\n");
  p = FindDataPlace(folder.string(), {});
  EXPECT_EQ(p.kind, DataPlace::Kind::Malformed);
  EXPECT_NE(p.error.find(file), std::string::npos) << p.error;
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(std::ifstream(folder / "work.db").rdbuf()), {}),
            "the file stays as it is");
}

// The test server with one user who must give a password (on its socket;
// every other user still trusted), and a password file of the test's own.
class ServerReach : public testing::Test {
 protected:
  static constexpr const char* kUser = "cashier";
  static constexpr const char* kPassword = "Kassa-2007";

  void SetUp() override {
    base_ = testServer().freshDatabase();
    const fs::path hba = fs::path(base_.host) / "data" / "pg_hba.conf";
    std::ifstream in(hba);
    std::string rules(std::istreambuf_iterator<char>(in), {});
    in.close();
    if (rules.find(kUser) == std::string::npos)
      write(hba, "local all " + std::string(kUser) + " scram-sha-256\n" + rules);
    int rc;
    std::string message;
    auto admin = PgConnection::open(testServer().address(), rc, message);
    ASSERT_TRUE(admin) << message;
    // Its password as a test before may have left it.
    const std::string password = " PASSWORD '" + std::string(kPassword) + "'";
    ASSERT_EQ(
        admin->exec("DO $$ BEGIN CREATE ROLE " + std::string(kUser) + " LOGIN" + password +
                    "; EXCEPTION WHEN duplicate_object THEN ALTER ROLE " + kUser + password + "; END $$",
                    {SqlVerb::Schema}),
        0)
        << admin->message();
    ASSERT_EQ(admin->exec("SELECT pg_reload_conf()"), 0) << admin->message();
    // No ~/.pgpass of the machine's answers for the test.
    setenv("PGPASSFILE", (scratch_.path() / "pgpass").c_str(), 1);
    // The server takes the new rule at its next look at its configuration.
    ServerAddress probe = cashier();
    std::string detail;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ProbeServer(probe, detail) == ServerTrouble::None && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  void TearDown() override { unsetenv("PGPASSFILE"); }

  ServerAddress cashier() const {
    ServerAddress a = base_;
    a.user = kUser;
    return a;
  }
  DataPlace place(const ServerAddress& a) const {
    DataPlace p;
    p.kind = DataPlace::Kind::Server;
    p.address = a;
    p.source = "файле /data/work.server";
    return p;
  }

  ScratchFolder scratch_{"data-server"};
  ServerAddress base_;
};

TEST_F(ServerReach, EveryFailureIsToldNamingWhatTheUserKnows) {
  struct Case {
    const char* what;
    ServerAddress address;
    ServerTrouble trouble;
    std::vector<std::string> told;
  };
  ServerAddress port = base_, missing = base_, stranger = base_, wrong = cashier(), none = cashier();
  port.port = 5999;
  missing.database = "nowhere";
  stranger.user = "stranger";
  wrong.password = "wrong";
  const std::string at = base_.host + ":";
  const Case cases[] = {
      {"wrong port",
       port,
       ServerTrouble::Unreachable,
       {" Сервер базы данных " + at + "5999 не отвечает !", "(host, port) в файле /data/work.server !"}},
      {"no such database",
       missing,
       ServerTrouble::NoDatabase,
       {" На сервере " + at + "5432 нет базы данных nowhere !", "(dbname) в файле /data/work.server"}},
      {"no such user",
       stranger,
       ServerTrouble::UserRefused,
       {"не допускает пользователя stranger к базе данных " + base_.database + " !",
        "(user) в файле /data/work.server"}},
      {"password wanted",
       none,
       ServerTrouble::NeedsPassword,
       {"требует пароль пользователя cashier !", "~/.pgpass"}},
      {"password wrong", wrong, ServerTrouble::PasswordRefused, {"не принял пароль пользователя cashier !"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string detail;
    EXPECT_EQ(ProbeServer(c.address, detail), c.trouble) << detail;
    EXPECT_FALSE(detail.empty());
    const std::string text = ServerTroubleText(c.trouble, place(c.address));
    for (const std::string& part : c.told) EXPECT_NE(text.find(part), std::string::npos) << text;
    // libpq's English stays in the log.
    EXPECT_EQ(text.find(detail.substr(0, 20)), std::string::npos) << text;
  }
  std::string detail;
  ServerAddress right = cashier();
  right.password = kPassword;
  EXPECT_EQ(ProbeServer(right, detail), ServerTrouble::None) << detail;
  EXPECT_EQ(ProbeServer(base_, detail), ServerTrouble::None) << detail;
}

// Two servers on 127.0.0.1: one offering TLS with a certificate for
// 127.0.0.1 that the test's own authority signed, one offering none. libpq
// speaks the user's language (Russian here where its translation is
// installed): its failures are still told apart.
class ServerTls : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = std::make_unique<ScratchFolder>("data-server-tls");
    const fs::path d = scratch_->path();
    TestCertificate shop({.name = "Магазин: центр сертификации", .authority = true});
    TestCertificate stranger({.name = "Чужой центр сертификации", .authority = true});
    TestCertificate server({.name = "127.0.0.1", .alternativeNames = "IP:127.0.0.1", .issuer = &shop});
    shop.write(d / "shop-ca.crt");
    stranger.write(d / "stranger-ca.crt");
    server.write(d / "server.crt", d / "server.key");
    secure_ = std::make_unique<PgServer>(PgServer::Tcp{d / "server.crt", d / "server.key"});
    plain_ = std::make_unique<PgServer>(PgServer::Tcp{});
  }
  static void TearDownTestSuite() {
    secure_.reset();
    plain_.reset();
    scratch_.reset();
  }
  void SetUp() override {
    language_ = getenv("LANGUAGE") ? getenv("LANGUAGE") : "";
    setenv("LANGUAGE", "ru", 1);
    messages_ = setlocale(LC_MESSAGES, nullptr);
    setlocale(LC_MESSAGES, "C.UTF-8");
  }
  void TearDown() override {
    setlocale(LC_MESSAGES, messages_.c_str());
    if (language_.empty()) unsetenv("LANGUAGE");
    else setenv("LANGUAGE", language_.c_str(), 1);
  }

  // The server's maintenance database at `host`, checked as `mode` asks
  // against the authority `ca` (a file of the scratch folder).
  static ServerAddress at(const PgServer& server, const char* host, const char* mode, const char* ca) {
    ServerAddress a = server.address();
    a.host = host;
    a.sslmode = mode;
    a.sslrootcert = *ca ? (scratch_->path() / ca).string() : "";
    return a;
  }

  static inline std::unique_ptr<ScratchFolder> scratch_;
  static inline std::unique_ptr<PgServer> secure_, plain_;
  std::string language_, messages_;
};

TEST_F(ServerTls, CertificateCheckedAsSslmodeAsksAndEveryFailureToldAsSuch) {
  struct Case {
    const char* what;
    ServerAddress address;
    ServerTrouble trouble;
    std::vector<std::string> told;
  };
  const std::string secure = "127.0.0.1:" + std::to_string(secure_->port());
  const std::string plain = "127.0.0.1:" + std::to_string(plain_->port());
  const Case cases[] = {
      {"verified by the shop's authority",
       at(*secure_, "127.0.0.1", "verify-full", "shop-ca.crt"),
       ServerTrouble::None,
       {}},
      {"required, not verified", at(*secure_, "127.0.0.1", "require", ""), ServerTrouble::None, {}},
      {"offered and not required", at(*plain_, "127.0.0.1", "prefer", ""), ServerTrouble::None, {}},
      {"signed by another authority",
       at(*secure_, "127.0.0.1", "verify-full", "stranger-ca.crt"),
       ServerTrouble::TlsUntrusted,
       {" Сертификат сервера базы данных " + secure + " не прошел проверку !",
        "из файла " + (scratch_->path() / "stranger-ca.crt").string(), "ответить другой компьютер",
        "sslrootcert в файле /data/work.server"}},
      {"another authority, the name not asked",
       at(*secure_, "127.0.0.1", "verify-ca", "stranger-ca.crt"),
       ServerTrouble::TlsUntrusted,
       {"не прошел проверку"}},
      {"made out to another name",
       at(*secure_, "localhost", "verify-full", "shop-ca.crt"),
       ServerTrouble::TlsWrongName,
       {" Сертификат сервера базы данных localhost:" + std::to_string(secure_->port()) +
            " выдан на другое имя !",
        "(host) в файле /data/work.server"}},
      {"no TLS on the server",
       at(*plain_, "127.0.0.1", "require", ""),
       ServerTrouble::TlsMissing,
       {" Сервер базы данных " + plain + " не поддерживает защищенное соединение (SSL) !",
        "sslmode=require в файле /data/work.server"}},
      {"no authority's file",
       at(*secure_, "127.0.0.1", "verify-full", "nowhere-ca.crt"),
       ServerTrouble::TlsFile,
       {" Файл " + (scratch_->path() / "nowhere-ca.crt").string(), "не может быть использован !",
        "в файле /data/work.server !"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string detail;
    EXPECT_EQ(ProbeServer(c.address, detail), c.trouble) << detail;
    // The store's own connections check as the probe does.
    int rc;
    std::string message;
    auto connection = PgConnection::open(c.address, rc, message);
    EXPECT_EQ(bool(connection), c.trouble == ServerTrouble::None) << message;
    if (connection && c.address.sslmode != "prefer") {
      EXPECT_EQ(PQsslInUse(connection->handle()), 1);
    }
    if (c.trouble == ServerTrouble::None) continue;
    DataPlace p;
    p.kind = DataPlace::Kind::Server;
    p.address = c.address;
    p.source = "файле /data/work.server";
    const std::string text = ServerTroubleText(c.trouble, p, detail);
    for (const std::string& part : c.told) EXPECT_NE(text.find(part), std::string::npos) << text;
    EXPECT_EQ(text.find("не отвечает"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 2), " !") << text;
  }
}

class ServerPassword : public ServerReach {
 protected:
  // A password kept by an earlier test of the process would let this one
  // in unasked.
  ServerPassword() : driver(backend, std::chrono::seconds(30)) {
    ForgetTypedPasswordsForTests();
    ui::setBackend(&backend);
  }
  ~ServerPassword() override { ui::setBackend(nullptr); }

  bool ended(int thread) {
    return driver.waitUntil([&] { return !threadAlive(thread); });
  }
  // Types `password` into the window, which must say whether the last one
  // was refused.
  void answer(const std::string& password, bool again) {
    const int win = driver.waitWindow("Пароль");
    EXPECT_EQ(driver.text(win, "?SERVER"), base_.host + ":5432");
    EXPECT_EQ(driver.text(win, "?DATABASE"), base_.database);
    EXPECT_EQ(driver.text(win, "?USER"), kUser);
    EXPECT_EQ(driver.control(win, "?PASSWORD").password, true);
    EXPECT_EQ(!driver.control(win, "?AGAIN").hidden, again);
    driver.set(win, "?PASSWORD", password);
    driver.press(win, "Да");
    driver.waitClosed(win);
  }

  ui::HeadlessBackend backend;
  ui::Driver driver;
};

TEST_F(ServerPassword, ThePasswordFileAnswersWithoutAsking) {
  const fs::path file = scratch_.path() / "pgpass";
  write(file, base_.host + ":5432:*:" + kUser + ":" + kPassword + "\n");
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
  CapturedMessages messages;
  bool reached = false;
  DataPlace p = place(cashier());
  // A window would keep the thread waiting: none is answered here.
  const int t = startThread([&] { reached = ReachServer(p); });
  ASSERT_TRUE(ended(t));
  EXPECT_TRUE(reached);
  EXPECT_EQ(p.address.password, "");
  EXPECT_TRUE(messages.texts().empty());
}

TEST_F(ServerPassword, AskedOnceAWrongOneAgainThenKeptForTheProcess) {
  CapturedMessages messages;
  bool reached = false;
  DataPlace p = place(cashier());
  int t = startThread([&] { reached = ReachServer(p); });
  answer("wrong", false);
  answer(kPassword, true);
  ASSERT_TRUE(ended(t));
  EXPECT_TRUE(reached);
  EXPECT_EQ(p.address.password, kPassword);
  EXPECT_TRUE(messages.texts().empty());
  // The store's own connection takes the password typed.
  int rc;
  std::string message;
  EXPECT_TRUE(PgConnection::open(p.address, rc, message)) << message;

  // Another connection of the process to that server and user: not asked.
  DataPlace again = place(cashier());
  t = startThread([&] { reached = ReachServer(again); });
  ASSERT_TRUE(ended(t));
  EXPECT_TRUE(reached);
  EXPECT_EQ(again.address.password, kPassword);
}

TEST_F(ServerPassword, TwoWrongOnesAreToldAndCancelEndsQuietly) {
  CapturedMessages messages;
  bool reached = true;
  DataPlace p = place(cashier());
  int t = startThread([&] { reached = ReachServer(p); });
  answer("wrong", false);
  answer("wrong again", true);
  ASSERT_TRUE(ended(t));
  EXPECT_FALSE(reached);
  ASSERT_EQ(messages.texts().size(), 1u);
  EXPECT_NE(messages.texts()[0].find("не принял пароль пользователя cashier"), std::string::npos);

  reached = true;
  DataPlace cancelled = place(cashier());
  t = startThread([&] { reached = ReachServer(cancelled); });
  driver.press(driver.waitWindow("Пароль"), "Нет");
  ASSERT_TRUE(ended(t));
  EXPECT_FALSE(reached);
  EXPECT_EQ(messages.texts().size(), 1u);
}

// A password is taken whole, however long: libpq and the server take one of
// any length, and the window cuts none.
TEST_F(ServerPassword, ALongPasswordIsTakenWhole) {
  std::string passphrase;
  while (passphrase.size() < 400) passphrase += "Длинная-парольная-фраза-кассира-";
  int rc;
  std::string message;
  auto admin = PgConnection::open(testServer().address(), rc, message);
  ASSERT_TRUE(admin) << message;
  ASSERT_EQ(admin->exec("ALTER ROLE " + std::string(kUser) + " PASSWORD '" + passphrase + "'", {SqlVerb::Schema}), 0)
      << admin->message();
  CapturedMessages messages;
  bool reached = false;
  DataPlace p = place(cashier());
  const int t = startThread([&] { reached = ReachServer(p); });
  answer(passphrase, false);
  ASSERT_TRUE(ended(t));
  EXPECT_TRUE(reached);
  EXPECT_EQ(p.address.password, passphrase);
  EXPECT_TRUE(messages.texts().empty());
}

// A database made for the program as an administrator makes it: the user
// who may create tables in it (its owner, as the README's createdb -O makes
// it, or one granted that) sets it up at the first start; another user, on
// a server where only the owner may create tables in the schema public
// (PostgreSQL 15 and later), is told what the administrator must do, and
// nothing is written in the database.
TEST_F(ServerPassword, ADatabaseWhereTheUserMayNotCreateTablesIsToldAndLeftAsItIs) {
  struct Case {
    const char* what;
    const char* given;  // what the administrator did beyond createdb; %s: the database
    bool opens;
  };
  const Case cases[] = {
      {"made by the administrator alone", "", false},
      {"owned by the user", "ALTER DATABASE %s OWNER TO clerk", true},
      {"the user granted the right", "GRANT CREATE ON SCHEMA public TO clerk", true},
  };
  int rc;
  std::string message;
  auto admin = PgConnection::open(testServer().address(), rc, message);
  ASSERT_TRUE(admin) << message;
  ASSERT_EQ(
      admin->exec("DO $$ BEGIN CREATE ROLE clerk LOGIN; EXCEPTION WHEN duplicate_object THEN NULL; END $$",
                  {SqlVerb::Schema}),
      0)
      << admin->message();
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ServerAddress a = testServer().emptyDatabase();
    {
      // As PostgreSQL 15 makes the schema public, whatever the server's version.
      auto inside = PgConnection::open(a, rc, message);
      ASSERT_TRUE(inside) << message;
      ASSERT_EQ(inside->exec("REVOKE CREATE ON SCHEMA public FROM PUBLIC", {SqlVerb::Schema}), 0) << inside->message();
      std::string given = c.given;
      if (const size_t at = given.find("%s"); at != std::string::npos) given.replace(at, 2, a.database);
      if (!given.empty()) {
        ASSERT_EQ(inside->exec(given, {SqlVerb::Schema}), 0) << inside->message();
      }
    }
    a.user = "clerk";
    // A folder of each database's own: the process knows a database by it.
    const fs::path folder = scratch_.path() / ("round" + std::to_string(++round));
    fs::create_directories(folder);
    fs::current_path(folder);
    CapturedMessages messages;
    DataPlace p = place(a);
    DataFileState state = DataFileState::Ready;
    const int t = startThread([&] {
      state = OpenDataPlace(p);
      closeThreadDatabases();
    });
    ASSERT_TRUE(ended(t));
    useFileStore();
    auto inside = PgConnection::open(a, rc, message);
    ASSERT_TRUE(inside) << message;
    auto written =
        inside->prepare("SELECT count(*) FROM pg_proc WHERE pronamespace = 'public'::regnamespace", rc);
    ASSERT_TRUE(written && written->step() == kSqlRow) << inside->message();
    if (c.opens) {
      EXPECT_EQ(state, DataFileState::Ready);
      EXPECT_TRUE(messages.texts().empty());
      EXPECT_NE(written->columnInt64(0), 0) << "set up";
      continue;
    }
    EXPECT_EQ(state, DataFileState::Refused);
    ASSERT_EQ(messages.texts().size(), 1u);
    const std::string text = messages.texts()[0];
    for (const std::string& part : std::vector<std::string>{
             "Пользователю clerk не разрешено создавать таблицы в базе данных " + a.database,
             "База данных оставлена без изменений", "ALTER DATABASE " + a.database + " OWNER TO clerk"})
      EXPECT_NE(text.find(part), std::string::npos) << text;
    EXPECT_EQ(written->columnInt64(0), 0) << "nothing written";
  }
}

}  // namespace

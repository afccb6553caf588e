// The data folder's server: work.server and --server read (which wins, what
// a malformed one says), every failure to connect told as the user knows the
// server, against a server of the test's own, and the password asked in the
// program's window.
#include "core/data_server.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "core/data_file.h"
#include "platform/runtime/thread.h"
#include "platform/store/database.h"
#include "platform/store/sql_result.h"
#include "tests/support/framework_messages.h"
#include "tests/support/headless_ui.h"
#include "tests/support/pg_server.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

void write(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

std::string shown(const ServerAddress& a) {
  return a.host + "|" + std::to_string(a.port) + "|" + a.database + "|" + a.user;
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
      {"dbname=shop\nsslmode=require\n", "", "Параметр sslmode не поддерживается"},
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
      {"postgresql://srv/shop?sslmode=disable", "", "Параметр sslmode не поддерживается"},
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
                    "; EXCEPTION WHEN duplicate_object THEN ALTER ROLE " + kUser + password + "; END $$"),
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
  const int t = startThread([&](const ThreadParams&) { reached = ReachServer(p); });
  ASSERT_TRUE(ended(t));
  EXPECT_TRUE(reached);
  EXPECT_EQ(p.address.password, "");
  EXPECT_TRUE(messages.texts().empty());
}

TEST_F(ServerPassword, AskedOnceAWrongOneAgainThenKeptForTheProcess) {
  CapturedMessages messages;
  bool reached = false;
  DataPlace p = place(cashier());
  int t = startThread([&](const ThreadParams&) { reached = ReachServer(p); });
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
  t = startThread([&](const ThreadParams&) { reached = ReachServer(again); });
  ASSERT_TRUE(ended(t));
  EXPECT_TRUE(reached);
  EXPECT_EQ(again.address.password, kPassword);
}

TEST_F(ServerPassword, TwoWrongOnesAreToldAndCancelEndsQuietly) {
  CapturedMessages messages;
  bool reached = true;
  DataPlace p = place(cashier());
  int t = startThread([&](const ThreadParams&) { reached = ReachServer(p); });
  answer("wrong", false);
  answer("wrong again", true);
  ASSERT_TRUE(ended(t));
  EXPECT_FALSE(reached);
  ASSERT_EQ(messages.texts().size(), 1u);
  EXPECT_NE(messages.texts()[0].find("не принял пароль пользователя cashier"), std::string::npos);

  reached = true;
  DataPlace cancelled = place(cashier());
  t = startThread([&](const ThreadParams&) { reached = ReachServer(cancelled); });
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
  ASSERT_EQ(admin->exec("ALTER ROLE " + std::string(kUser) + " PASSWORD '" + passphrase + "'"), 0)
      << admin->message();
  CapturedMessages messages;
  bool reached = false;
  DataPlace p = place(cashier());
  const int t = startThread([&](const ThreadParams&) { reached = ReachServer(p); });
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
      admin->exec("DO $$ BEGIN CREATE ROLE clerk LOGIN; EXCEPTION WHEN duplicate_object THEN NULL; END $$"),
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
      ASSERT_EQ(inside->exec("REVOKE CREATE ON SCHEMA public FROM PUBLIC"), 0) << inside->message();
      std::string given = c.given;
      if (const size_t at = given.find("%s"); at != std::string::npos) given.replace(at, 2, a.database);
      if (!given.empty()) {
        ASSERT_EQ(inside->exec(given), 0) << inside->message();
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
    const int t = startThread([&](const ThreadParams&) {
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

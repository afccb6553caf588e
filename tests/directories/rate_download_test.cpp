// The rate of a currency from the central bank's page: the page read by
// ParseHtml, and the whole road of "Запросить курс валюты с сайта ЦБ РФ ?"
// against a loopback server serving a page written in code page 1251.
#include "directories/rate_download.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/work_files.h"
#include "platform/store/table_sql.h"
#include "platform/ui/frame_backend.h"
#include "platform/ui/keys.h"
#include "rates_fixture.h"
#include "tests/support/http_server.h"
#include "tests/support/refusal.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kTitle = "Запросить курс валюты с сайта ЦБ РФ ?";
constexpr const char* kPath = "/currency_base/D_print.asp";
// Marks the test's pages, so that a copy of one left behind is found.
constexpr const char* kMarker = "<!-- rate page 7f3c2e91 -->";

const std::string kLongStyle(600, 'x');

// A rate page as the bank lays it out: one cell to a line. `date` as the
// sentence gives it; `beforeDate` lines come first.
std::string Page(const std::string& date = "05.12.2007", const std::string& beforeDate = "") {
  std::string p =
      std::string(
          "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
          "charset=windows-1251\"></head><body>\r\n") +
      kMarker + "\r\n" + beforeDate +
      // The date sentence far into a long line.
      "<p class=\"" + kLongStyle + "\">Центральный банк Российской Федерации установил с " + date +
      " следующие курсы иностранных валют к рублю Российской Федерации</p>\r\n"
      "<table class=\"CBRTBL\">\r\n"
      "<tr><th>Цифр. Код</th><th>Букв. Код</th><th>Единиц</th><th>Валюта</th><th>Курс</th></tr>\r\n"
      "<tr>\r\n"
      "<td>036</td>\r\n"
      "<td>AUD</td>\r\n"
      "<td>1</td>\r\n"
      "<td>Австралийский доллар</td>\r\n"
      "<td>21,6917</td>\r\n"
      "</tr>\r\n"
      // Not a cell: it does not begin with "<td".
      " <td>840</td>\r\n"
      "<tr>\r\n"
      "<td>978</td>\r\n"
      "<td>EUR</td>\r\n"
      "<td>&nbsp;1</td>\r\n"
      "<td>Евро</td>\r\n"
      "<td>&nbsp;44,9870&nbsp;</td>\r\n"
      "</tr>\r\n"
      "<tr>\r\n"
      "<td>840</td>\r\n"
      "<td>USD</td>\r\n"
      "<td>1</td>\r\n"
      "<td>Доллар США</td>\r\n"
      // A cell line of more than 512 characters.
      "<td class=\"" +
      kLongStyle +
      "\">30,6123</td>\r\n"
      "</tr>\r\n"
      "<tr>\r\n"
      "<td>980</td>\r\n"
      "<td>UAH</td>\r\n"
      "<td>10</td>\r\n"
      "<td>Украинских гривен</td>\r\n"
      "<td>1&nbsp;234,56</td>\r\n"
      "</tr>\r\n"
      "</table>\r\n</body></html>\r\n";
  return p;
}

class RateDownload : public RatesTest {
 protected:
  void SetUp() override {
    RatesTest::SetUp();
    CbrServer s{server.base(), {}};
    s.options.connectTimeout = 2s;
    s.options.stallTimeout = 500ms;
    SetCbrServer(s);
    formerBeeps = backend.beeps();
  }
  void TearDown() override {
    SetCbrServer({"http://www.cbr.ru", {}});
    RatesTest::TearDown();
  }

  fs::path writePage(const std::string& bytes) {
    fs::path file = folder() / "page.htm";
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }

  struct Parsed {
    bool found = false;
    Date date;
    Decimal rate;
    std::vector<std::string> said;
  };
  Parsed parse(const std::string& bytes, int valuta) {
    Parsed p;
    const std::string file = writePage(bytes).string();
    p.said = answering([&] { p.found = ParseHtml(file, p.date, valuta, p.rate); });
    return p;
  }

  // Opens the window on a thread of its own, as the rate list calls it;
  // `prepare` sets its values, then "Да" is pressed and every message
  // answered.
  std::vector<std::string> ask(const std::function<void(int)>& prepare = {}) {
    int t = startThread([this] {
      auto& cuue = Cuue();
      ASSERT_EQ(cuue.open(), Status::Ok);
      Ask_Curs(refresh);
    });
    int win = driver.waitWindow(kTitle);
    if (prepare) prepare(win);
    driver.press(win, "?OK");
    return answerUntilEnded(t);
  }

  int beeps() const { return backend.beeps() - formerBeeps; }

  // Whether a copy of a test page is left in the temporary folder.
  static bool pageLeft() {
    for (const auto& entry : fs::directory_iterator(TempFolder())) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      if (bytes.find(kMarker) != std::string::npos) return true;
    }
    return false;
  }

  HttpTestServer server;
  Byte refresh = 0;
  int formerBeeps = 0;
};

struct ParseCase {
  int valuta;
  const char* rate;
  friend std::ostream& operator<<(std::ostream& os, const ParseCase& c) { return os << c.valuta; }
};

class ParseRates : public RateDownload, public testing::WithParamInterface<ParseCase> {};

TEST_P(ParseRates, FindTheCurrencysRow) {
  const ParseCase& c = GetParam();
  Parsed p = parse(toCp1251(Page()), c.valuta);
  EXPECT_TRUE(p.found);
  EXPECT_EQ(p.said, std::vector<std::string>{});
  EXPECT_EQ(p.date, Date::fromYmd(2007, 12, 5));
  EXPECT_EQ(p.rate.toString(), c.rate);
}

INSTANTIATE_TEST_SUITE_P(Currencies, ParseRates,
                         testing::Values(ParseCase{1,
                                                   "30.61"},  // 30,6123 in a line of 600 characters and more
                                         ParseCase{2, "44.99"},      // &nbsp;44,9870&nbsp;
                                         ParseCase{3, "1234.56"}));  // 1&nbsp;234,56 for 10 units

TEST_F(RateDownload, APageDeclaringUtf8IsReadAsSuch) {
  std::string page = Page();
  page.replace(page.find("windows-1251"), 12, "utf-8");
  Parsed p = parse(page, 1);
  EXPECT_TRUE(p.found);
  EXPECT_EQ(p.rate.toString(), "30.61");
}

TEST_F(RateDownload, PagesWithoutARate) {
  // The table's head before the date starts no table.
  std::string early = Page("05.12.2007", "<p>Цифр. Код</p>\r\n");
  std::string noHead = early;
  noHead.erase(noHead.find("<tr><th>Цифр. Код"), std::string("<tr><th>Цифр. Код").size());
  Parsed p = parse(toCp1251(noHead), 1);
  EXPECT_FALSE(p.found);
  EXPECT_EQ(p.date, Date::fromYmd(2007, 12, 5));
  EXPECT_EQ(p.said, std::vector<std::string>{});

  // A page that ends its table before the row.
  std::string cut = Page();
  cut.insert(cut.find("<td>840</td>\r\n<td>USD"), "</table>\r\n");
  p = parse(toCp1251(cut), 1);
  EXPECT_FALSE(p.found);

  // No such currency.
  p = parse(toCp1251(Page()), 4);
  EXPECT_FALSE(p.found);
  EXPECT_TRUE(p.rate.isZero());
}

TEST_F(RateDownload, APageWithoutADateIsTold) {
  for (const std::string& page :
       {std::string("<html><body>Not Found</body></html>"), Page("05.12.1899"), Page("31.02.2007")}) {
    Parsed p = parse(toCp1251(page), 1);
    EXPECT_FALSE(p.found);
    EXPECT_TRUE(p.date.isNull());
    ASSERT_EQ(p.said.size(), 1u);
    EXPECT_EQ(p.said[0], "ParseHtml|warning| Не могу определить дату курсов валют в файле :\n" +
                             (folder() / "page.htm").string());
  }
}

TEST_F(RateDownload, AMissingFileIsNoRate) {
  Date date = Date::fromYmd(2001, 1, 1);
  Decimal rate = 5;
  std::vector<std::string> said =
      answering([&] { EXPECT_FALSE(ParseHtml((folder() / "none.htm").string(), date, 1, rate)); });
  EXPECT_TRUE(said.empty());
  EXPECT_TRUE(date.isNull());
  EXPECT_TRUE(rate.isZero());
}

TEST(CbrAddress, NamesTheDateWithLeadingZeros) {
  EXPECT_EQ(CbrRatesAddress(Date::fromYmd(2007, 12, 5)),
            "http://www.cbr.ru/currency_base/D_print.asp?date_req=05.12.2007");
}

// ---- the window ----

TEST_F(RateDownload, StoresTheRateAsTheCurrentOne) {
  addRate("01.12.2007", "10:00:00", "29.00", "1.50", true);
  server.file(kPath, toCp1251(Page()));
  std::vector<std::string> said = ask([&](int win) {
    EXPECT_EQ(driver.value(win, "?LOC:PROC"), "1.50");  // the current rate's
    driver.set(win, "?LOC:PROC", "2");
  });
  EXPECT_EQ(said, std::vector<std::string>{});
  EXPECT_EQ(rates(), (std::vector<std::string>{"05.12.2007 30.61 2.00 *", "01.12.2007 29.00 1.50"}));
  EXPECT_EQ(server.hits(kPath), 1);
  EXPECT_EQ(server.lastAgent(), "WebCopy 0.000001b");
  EXPECT_EQ(refresh, 1);
  EXPECT_EQ(beeps(), 1);
  EXPECT_FALSE(pageLeft());
  EXPECT_TRUE(ui::frameBackend().model().urls().empty());
}

TEST_F(RateDownload, KeepsTheCurrentMarkAndShowsThePage) {
  addRate("01.12.2007", "10:00:00", "29.00", "0", true);
  server.file(kPath, toCp1251(Page()));
  const size_t opened = ui::frameBackend().model().urls().size();
  std::vector<std::string> said = ask([&](int win) {
    driver.press(win, "?LOC:FCURRENT");
    driver.press(win, "?LOC:FVIEW");
    driver.press(win, "ЕВРО");
    driver.set(win, "?LOC:DATE", "05.12.2007");
  });
  EXPECT_EQ(said, std::vector<std::string>{});
  EXPECT_EQ(rates(), (std::vector<std::string>{"05.12.2007 44.99 0.00", "01.12.2007 29.00 0.00 *"}));
  // The page is shown on a thread of its own.
  const std::string address = server.url(kPath) + "?date_req=05.12.2007";
  ASSERT_TRUE(driver.waitUntil([&] { return ui::frameBackend().model().urls().size() == opened + 1; }));
  EXPECT_EQ(ui::frameBackend().model().urls().back(), address);
  EXPECT_FALSE(pageLeft());
}

TEST_F(RateDownload, OnlyShowingThePageStoresNothing) {
  addRate("01.12.2007", "10:00:00", "29.00", "0", true);
  const auto before = rates();
  server.file(kPath, toCp1251(Page()));
  const size_t opened = ui::frameBackend().model().urls().size();
  std::vector<std::string> said = ask([&](int win) {
    driver.press(win, "?LOC:FLOAD");
    // What is stored is not asked then.
    ASSERT_TRUE(driver.waitUntil([&] { return driver.control(win, "?LOC:FCURRENT").disabled; }));
    EXPECT_TRUE(driver.control(win, "?LOC:PROC").disabled);
    EXPECT_TRUE(driver.control(win, "?LOC:VALUTA").disabled);
    driver.press(win, "?LOC:FVIEW");
  });
  EXPECT_EQ(said, std::vector<std::string>{});
  EXPECT_EQ(rates(), before);
  EXPECT_EQ(server.hits(kPath), 1);
  EXPECT_EQ(refresh, 1);
  ASSERT_TRUE(driver.waitUntil([&] { return ui::frameBackend().model().urls().size() == opened + 1; }));
  EXPECT_FALSE(pageLeft());
}

TEST_F(RateDownload, NoClosesTheWindowAndAsksNothing) {
  int t = startThread([this] { Ask_Curs(refresh); });
  int win = driver.waitWindow(kTitle);
  driver.key(win, key::Esc);
  EXPECT_TRUE(answerUntilEnded(t).empty());
  EXPECT_EQ(server.hits(kPath), 0);
  EXPECT_EQ(refresh, 0);
}

struct BadCase {
  const char* what;
  std::function<void(HttpTestServer&)> serve;
  const char* said;
  friend std::ostream& operator<<(std::ostream& os, const BadCase& c) { return os << c.what; }
};

class BadPages : public RateDownload, public testing::WithParamInterface<BadCase> {};

TEST_P(BadPages, LeaveTheRatesAsTheyWere) {
  const BadCase& c = GetParam();
  addRate("01.12.2007", "10:00:00", "29.00", "0", true);
  const auto before = rates();
  c.serve(server);
  std::vector<std::string> said = ask();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].substr(0, said[0].find('\n')), c.said);
  EXPECT_EQ(rates(), before);
  EXPECT_EQ(beeps(), 0);
  EXPECT_FALSE(pageLeft());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadPages,
    testing::Values(
        BadCase{"no server", [](HttpTestServer& s) { s.stop(); },
                "Сообщение|warning| Нет доступа к серверу ЦБ РФ !"},
        BadCase{"error status", [](HttpTestServer& s) { s.status(kPath, 500, toCp1251(Page())); },
                "Сообщение|warning| Нет доступа к серверу ЦБ РФ !"},
        BadCase{"not found", [](HttpTestServer&) {}, "Сообщение|warning| Нет доступа к серверу ЦБ РФ !"},
        BadCase{"redirect elsewhere",
                [](HttpTestServer& s) { s.redirect(kPath, "ftp://127.0.0.1/rates.htm"); },
                "Сообщение|warning| Нет доступа к серверу ЦБ РФ !"},
        BadCase{"stall", [](HttpTestServer& s) { s.stall(kPath, toCp1251(Page()), 100); },
                "Сообщение|warning| Сервер ЦБ РФ не отвечает !"},
        BadCase{"cut short", [](HttpTestServer& s) { s.cutShort(kPath, toCp1251(Page()), 100); },
                "Сообщение|warning| Загрузка страницы с сервера ЦБ РФ прервана !"},
        BadCase{
            "no date",
            [](HttpTestServer& s) { s.file(kPath, toCp1251("<html>" + std::string(kMarker) + "</html>")); },
            "ParseHtml|warning| Не могу определить дату курсов валют в файле :"},
        BadCase{"no row",
                [](HttpTestServer& s) {
                  std::string page = Page();
                  page.replace(page.find("<td>840</td>\r\n<td>USD"), 12, "<td>841</td>");
                  s.file(kPath, toCp1251(page));
                },
                "Сообщение|warning| На странице ЦБ РФ нет курса валюты «Доллар США» на 5.12.2007 !"}));

TEST_F(RateDownload, AStoreThatRollsBackIsTold) {
  addRate("01.12.2007", "10:00:00", "29.00", "0", true);
  const auto before = rates();
  onThread([] {
    auto& cuue = Cuue();
    ASSERT_EQ(cuue.open(), Status::Ok);
    ASSERT_EQ(refuseWrites(*cuue.file().database(), "refuse", "INSERT", tableSql(CuueTable)->table),
              SQLITE_OK);
  });
  server.file(kPath, toCp1251(Page()));
  std::vector<std::string> said = ask();
  EXPECT_EQ(said, std::vector<std::string>{"Ошибка|warning| Не удалось выполнить операцию !"});
  // The old mark, cleared before the insert failed, is back.
  EXPECT_EQ(rates(), before);
  EXPECT_EQ(beeps(), 0);
  EXPECT_EQ(refresh, 1);
  EXPECT_FALSE(pageLeft());
}

TEST_F(RateDownload, APercentTheRateCannotHoldIsRefused) {
  server.file(kPath, toCp1251(Page()));
  int t = startThread([this] { Ask_Curs(refresh); });
  int win = driver.waitWindow(kTitle);
  driver.set(win, "?LOC:PROC", "1000");
  driver.press(win, "?OK");
  int box = driver.waitMessage("Сообщение");
  EXPECT_EQ(driver.messageText(box), " Процент конвертации должен быть меньше 1000 !");
  driver.answer(box, ui::button::Ok);
  driver.waitClosed(box);
  EXPECT_TRUE(driver.isOpen(win));
  EXPECT_EQ(server.hits(kPath), 0);
  driver.key(win, key::Esc);
  EXPECT_TRUE(answerUntilEnded(t).empty());
}

}  // namespace

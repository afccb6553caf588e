// Pictures of the exchange windows as Qt draws them (offscreen), saved into
// the build folder under screenshots/ for review. The test checks that each
// window opens, draws and closes on Qt.
#include <filesystem>
#include <fstream>

#include "core/program_state.h"
#include "core/save_transfer.h"
#include "core/tables.h"
#include "core/work_date.h"
#include "documents/document_payments.h"
#include "documents/load_shet.h"
#include "documents/rules/line_arithmetic.h"
#include "documents/stock_list.h"
#include "documents/stock_posting_windows.h"
#include "documents/mail_account.h"
#include "documents/rules/exchange_writer.h"
#include "documents/save_shet.h"
#include "documents/send_mail.h"
#include "tests/documents/document_screenshots.h"
#include "tests/support/fake_smtp_server.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class ExchangeScreenshots : public DocumentScreenshots {
 protected:
  ExchangeScreenshots() : DocumentScreenshots("exchange-screenshots") {}
  void SetUp() override {
    DocumentScreenshots::SetUp();
    setenv("XDG_CACHE_HOME", (scratch_->path() / "cache").c_str(), 1);
  }
  void TearDown() override {
    DocumentScreenshots::TearDown();
    unsetenv("XDG_CACHE_HOME");
  }

  // A receipt with a counterparty, a basis and two lines, written into
  // `file` under a password.
  void writeFile(const fs::path& file) {
    ClientsRecord c;
    c.PAY = "Закрытое акционерное общество «Лютик и партнеры»";
    c.INN = "7702123456";
    Clients().rec = c;
    ASSERT_EQ(Clients().addNumbered(), Status::Ok);
    auto& shet = Shet();
    shet.clear();
    shet.rec.ACTIONX = 2;
    shet.rec.DATEX = Date::fromYmd(2007, 11, 5);
    shet.rec.YEAR = 2007;
    shet.rec.POTREB = Clients().rec.NOMER;
    shet.rec.OSNOVA = "Договор поставки № 5 от 1 октября 2007 г.";
    shet.rec.S1 = Decimal::fromUnits(12345678, 2);
    shet.rec.CALCREC = 2;
    ASSERT_EQ(shet.primeRecord(/*keepBuffer=*/true), Status::Ok);
    shet.rec.NOMER = 17;
    ASSERT_EQ(shet.tryInsert(), Status::Ok);
    SaveFileName = file.string();
    SaveOut out;
    ASSERT_TRUE(out.create());
    ASSERT_TRUE(WriteShetRecords(out, "секрет"));
    ASSERT_TRUE(out.commit());
  }
};

TEST_F(ExchangeScreenshots, WritingLoadingAndMailing) {
  const fs::path dir = scratch_->path();
  writeFile(dir / "00017-05.nkl");
  const Long number = Shet().rec.NUMBER;
  auto threadWith = [number](std::function<void()> f) {
    return startThread([number, f] {
      Shet().clear();
      Shet().rec.NUMBER = number;
      ASSERT_EQ(Shet().tryFetch(SHE::BY_NUMBER), Status::Ok);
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
  t = startThread([&] { LoadShet((dir / "00017-05.nkl").string(), (dir / "a.tmp").string(), 1, reload); });
  driver.press(shoot("load_shet", "Загрузить документ ?"), "Нет");
  ASSERT_TRUE(ended(t));
  std::ofstream(dir / "b.tmp") << "not an exchange file";
  t = startThread([&] { LoadShet((dir / "b.nkl").string(), (dir / "b.tmp").string(), 1, reload); });
  driver.press(shoot("load_shet_no_data", "В файле нет данных о документе !"), "Нет");
  ASSERT_TRUE(ended(t));

  // The mail account.
  t = startThread([] {
    MailAccount a;
    a.server = "smtp.example.ru";
    a.sender = "shop@example.ru";
    a.login = "shop";
    a.password = "secret";
    Ask_MailAccount(a);
  });
  driver.press(shoot("mail_account", "Параметры отправки почты"), "Нет");
  ASSERT_TRUE(ended(t));

  // The sending window, on a server that never answers the login: the
  // session lasts until the window's "Отменить" closes the connection,
  // however long the picture takes on a busy machine.
  FakeSmtpServer slow([](FakeSmtpSession& s) {
    s.send("220 mail.example.ru ESMTP\r\n");
    s.readLine();
    s.send("250-mail.example.ru\r\n250-SIZE 52428800\r\n250 AUTH CRAM-MD5 LOGIN PLAIN\r\n");
    s.waitClosed(10min);
  });
  const int port = slow.port();
  t = startThread([dir, port] {
    SendMail("127.0.0.1", port, "Доставка Tallix", "shop@example.ru", "buyer@example.ru", "buyer@example.ru",
             "Документ Tallixor", "Документ прикреплен к письму", (dir / "00017-05.nkl").string(), "shop",
             "secret");
  });
  int sending = driver.waitWindow("Отправка информации на e-mail ...");
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(sending, "?LIST1").page.rows.size() >= 14; }));
  shoot("send_mail", "Отправка информации на e-mail ...");
  driver.press(sending, "Отменить");
  ASSERT_TRUE(ended(t));
}

// The stock document list, posting, the shortage list and the payments.
TEST_F(ExchangeScreenshots, StockDocuments) {
  SetWorkDate(Date::fromYmd(2007, 12, 23));
  auto& set = ::SetUp();
  set.clear();
  set.rec.CURRENTX = 1;
  set.rec.PERIOD = 91;
  set.rec.REQOST = 1;
  ASSERT_EQ(set.addNumbered(), Status::Ok);
  ClientsRecord c;
  c.PAY = "Закрытое акционерное общество «Лютик и партнеры»";
  Clients().rec = c;
  ASSERT_EQ(Clients().addNumbered(), Status::Ok);
  auto& tovar = Tovar();
  tovar.clear();
  tovar.rec.NAME = "Гвозди строительные 100 мм, оцинкованные";
  tovar.rec.KOLVO = 10;
  tovar.rec.REZERV = 4;
  ASSERT_EQ(tovar.addNumbered(), Status::Ok);
  Long numbers[6] = {};
  for (int i = 0; i < 6; ++i) {
    auto& shet = Shet();
    shet.clear();
    ShetRecord& d = shet.rec;
    d.ACTIONX = i < 4 ? 1 : 2;
    d.DATEX = d.DATE_N = Date::fromYmd(2007, 12, 3 + 3 * i);
    d.YEAR = 2007;
    d.NOMER_N = 10 + i;
    d.PAY = d.POTREB = Clients().rec.NOMER;
    d.SPISANO = i % 3 == 1;
    d.CASSATION = i == 0;
    d.F_SALE = i == 2;
    d.F_SF = i == 2;
    ASSERT_EQ(shet.addNumbered(), Status::Ok);
    d.NOMER = 1 + i % 4;
    SumNDS(d, {}, 1);
    for (int q : {3, 4}) {
      auto& spisok = Spisok();
      spisok.clear();
      spisok.rec.NUMBER = d.NUMBER;
      spisok.rec.TOVAR = tovar.rec.NUMBER;
      spisok.rec.NAME = tovar.rec.NAME;
      spisok.rec.CALC = 2;
      spisok.rec.KOLVO = q;
      spisok.rec.PRICE = Decimal::fromUnits(12550, 2);
      spisok.rec.NDS = 18;
      CalcSpisok(spisok.rec, set.rec, 1, 1);
      ASSERT_EQ(spisok.addNumbered(), Status::Ok);
      SumNDS(d, spisok.rec, 2);
    }
    if (i == 1) d.SOPLATA = d.S1;
    ASSERT_EQ(shet.tryUpdate(), Status::Ok);
    numbers[i] = d.NUMBER;
  }
  auto& kass = Kass();
  kass.clear();
  kass.rec.SHET = numbers[1];
  kass.rec.ACTIONX = 2;
  kass.rec.SUMMA = Shet().rec.S1;
  kass.rec.SPISANO = 1;
  kass.rec.DATEX = Date::fromYmd(2007, 12, 8);
  kass.rec.YEAR = 2007;
  kass.rec.POTREB = Clients().rec.NOMER;
  ASSERT_EQ(kass.addNumbered(), Status::Ok);

  int t = startThread([] { Browse_Sclad(1); });
  int w = shoot("browse_sclad_issues", "Расход склада");
  driver.press(w, "?WORK_");
  int menu = driver.waitMenu();
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(backend->screenshot(menu, (pictures / "browse_sclad_print_menu.png").string()));
  driver.press(menu, "&Отменить");
  driver.closeBox(w);
  ASSERT_TRUE(ended(t));
  t = startThread([] { Browse_Sclad(2); });
  driver.closeBox(shoot("browse_sclad_receipts", "Приход склада"));
  ASSERT_TRUE(ended(t));

  auto withDocument = [](Long number, std::function<void()> f) {
    return startThread([number, f] {
      Shet().clear();
      Shet().rec.NUMBER = number;
      ASSERT_EQ(Shet().tryFetch(SHE::BY_NUMBER), Status::Ok);
      f();
    });
  };
  static Byte reload = 0;
  // Each layout of the posting window as high as its controls ask, even
  // after a taller one was closed: what is hidden leaves no room behind.
  auto heightOf = [&](int win) { return backend->widget(win)->height(); };
  t = withDocument(numbers[0], [] { Ask_Move(reload); });
  w = shoot("ask_move_posting", "Списать товары со склада ?");
  const int posting = heightOf(w);
  driver.press(w, "?OKBUTTON");
  driver.closeBox(shoot("browse_etovar", "Перерасход товаров при попытке списании со склада !"));
  ASSERT_TRUE(ended(t));
  t = withDocument(numbers[1], [] { Ask_Move(reload); });
  w = shoot("ask_move_undoing", "Отменить списание товаров со склада ?");
  const int undoing = heightOf(w);
  EXPECT_LT(undoing, posting);
  driver.press(w, "?CANCELBUTTON");
  ASSERT_TRUE(ended(t));
  t = withDocument(numbers[4], [] { Ask_Move(reload); });  // posted, no payment documents
  w = shoot("ask_move_undoing_unpaid", "Отменить зачисление товаров на склад ?");
  EXPECT_LT(heightOf(w), undoing);
  driver.press(w, "?CANCELBUTTON");
  ASSERT_TRUE(ended(t));
  t = withDocument(numbers[1], [] { Browse_Oplata(Shet().rec.NUMBER, reload); });
  Shet().clear();
  Shet().rec.NUMBER = numbers[1];
  ASSERT_EQ(Shet().tryFetch(SHE::BY_NUMBER), Status::Ok);
  const std::string sum = Decimal(Shet().rec.S1).toString();
  driver.closeBox(
      shoot("browse_oplata", "Оплата расходного документа № 11 от 6.12.2007 г. на сумму " + sum + " руб."));
  ASSERT_TRUE(ended(t));
}

}  // namespace

#include "shell/about.h"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/calendar_words.h"
#include "core/work_date.h"
#include "core/work_files.h"
#include "platform/runtime/picture.h"
#include "platform/store/database.h"
#include "platform/ui/events.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_controller.h"
#include "shell/database_statistics.h"
#include "shell/open_link.h"
#include "shell/product.h"

namespace {

std::string leftAligned(std::string s) {
  size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first);
}

std::string osVersion() {
  std::string pretty;
  std::ifstream release("/etc/os-release");
  for (std::string line; std::getline(release, line);)
    if (line.rfind("PRETTY_NAME=", 0) == 0) {
      pretty = line.substr(12);
      if (pretty.size() >= 2 && pretty.front() == '"') pretty = pretty.substr(1, pretty.size() - 2);
    }
  utsname u{};
  std::string kernel = uname(&u) == 0 ? std::string(u.sysname) + " " + u.release : "";
  if (pretty.empty()) return kernel;
  return kernel.empty() ? pretty : pretty + " (" + kernel + ")";
}

std::string userName() {
  if (passwd* pw = getpwuid(getuid())) return pw->pw_name;
  const char* user = std::getenv("USER");
  return user ? user : "";
}

std::string pathOf(const std::filesystem::path& p) {
  std::error_code ec;
  auto canonical = std::filesystem::weakly_canonical(p, ec);
  return (ec ? p : canonical).string();
}

std::string withSeparator(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

void link(ui::Container& into, const char* label, const std::string& text, const std::string& address,
          int kind, Date build, ui::WindowController& w) {
  auto& row = into.row();
  row.prompt(label, {.width = 110});
  auto& button = row.button(text, {.tip = address, .flat = true, .trackMouse = true, .color = 0xFF0000});
  row.stretch();
  // Red while the mouse is over it, blue again when it leaves.
  w.onFieldEvent(button, event::MouseIn, [&button](const Event&) { button.setColor(0x0000FF); });
  w.onFieldEvent(button, event::MouseOut, [&button](const Event&) { button.setColor(0xFF0000); });
  w.onAccepted(button, [address, kind, build] {
    startThread([asked = LinkRequest{address, kind, build}] { OpenLink(asked); }, kProcedureStack);
  });
}

// A read-only value; Group's own text() is its caption, hence the container.
void value(ui::Container& into, std::string* v, const char* name) { into.text(v, {}, {.name = name}); }

ui::Row statisticsRow(const TableStatistics& t) {
  auto cell = [](std::string text) { return ui::Cell{.text = std::move(text)}; };
  auto trim = leftAligned;
  Decimal kb = Decimal::divide(Decimal((long long)t.bytes), 1024, 3);
  return ui::Row{.cells = {cell(t.title), cell(t.file),
                           cell(trim(Picture("n-12b").format((long long)t.records))),
                           cell(trim(Picture("n-14").format(t.recordLength))),
                           cell(trim(Picture("n-18.3").format(kb)))}};
}

}  // namespace

void About(const AboutRequest& asked) {
  const Date build = asked.build;
  const int kind = asked.storageKind;

  std::string osVersionText = osVersion();
  std::string user = userName();
  std::string tmpPath = TempFolder();
  std::string softPath = pathOf("/proc/self/exe");
  std::string bdPath = withSeparator(pathOf(std::filesystem::current_path()));
  // Every table lives in this one file; the statistics name them by their
  // tables' own file names, which are not files on the disk.
  std::string bdFile = pathOf(mainDatabasePath());
  std::string whereTables = "Все списки хранятся в одном файле Базы Данных: " + bdFile;
  std::string softDate = "от  " + DateInWords(build);
  std::string sDate = leftAligned(Picture("d6.b").format(GetWorkDate())) + " г.";
  std::string softVid = StorageKindWord(kind);
  std::string sizeMb;

  ui::WindowController w(
      "О программе ...",
      {.procedure = "About", .icon = "help-about", .help = "AboutSoft.htm", .minSize = {440, 260}});
  auto& sheet = w.sheet({}, {.name = "?SHEET"});

  auto& info = sheet.tab("&1. Информация");
  auto& head = info.row();
  head.image(kProductIcon, {.width = 48, .height = 48});
  auto& names = head.column();
  names.prompt(std::string(kProductName) + " — " + kProductTagline,
               {.font = {.family = "Arial", .size = 14, .bold = true}});
  names.prompt(std::string("(упрощенный вариант программы ") + kSiblingName + " — " + kSiblingTagline + ")");
  head.stretch();
  auto& version = info.group(" Вы работаете с версией ").row();
  value(version, &softDate, "?LOC:SOFTDATE");
  version.stretch();
  value(version, &softVid, "?LOC:SOFTVID:2");
  auto& licence = info.group(" Лицензия ");
  licence.prompt("Программа распространяется свободно.");
  licence.prompt("Разрешается использование программы в коммерческих целях.");
  licence.prompt("Программа поставляется \"как есть\", без каких-либо гарантий.");
  info.prompt(std::string("Разработчик: ") + kMakerName + ", " + kSiteHost);
  info.prompt(std::string("Сопровождение: служба поддержки ") + kMakerName + ", " + kSupportMail);
  info.stretch();

  auto& dealer = sheet.tab("&2. Информация", {.hidden = true});
  dealer.prompt("Официальный дилер программы");
  value(dealer, &softDate, "?LOC:SOFTDATE:2");
  value(dealer, &softVid, "?LOC:SOFTVID");

  auto& addresses = sheet.tab("&3. Адреса и ресурсы");
  auto& internet = addresses.group(" INTERNET ");
  link(internet, "Адрес сервера:", kSiteHost, kSiteAddress, kLinkPage, build, w);
  link(internet, "Зеркало:", kMirrorHost, kMirrorAddress, kLinkPage, build, w);
  link(internet, "Тех. поддержка:", kSupportMail, std::string("mailto:") + kSupportMail, kLinkQuestion, build,
       w);
  link(internet, "Общие вопросы:", kSalesMail, std::string("mailto:") + kSalesMail, kLinkQuestion, build, w);
  auto& news = addresses.group(" Информация ");
  news.prompt("На нашем сервере в Internet Вы можете:");
  news.prompt("-  обновить версию программы Tallixor;");
  news.prompt("-  получить справочник кодов банков (БИК);");
  news.prompt("-  подписаться на рассылку новостей;");
  news.prompt("-  загрузить описание и демо БД;");
  auto& resources = addresses.group(" Ресурсы программы ");
  auto labelled = [&](const char* label, std::string* v, const char* name) {
    auto& row = resources.row();
    row.prompt(label, {.width = 110});
    value(row, v, name);
    row.stretch();
  };
  labelled("Размер и параметры БД:", &sizeMb, "?LOC:SIZEMB");
  labelled("Операционная система:", &osVersionText, "?LOC:OSVERSION");
  labelled("Имя пользователя:", &user, "?LOC:USERNAME");
  labelled("Каталог ТМР:", &tmpPath, "?LOC:TMPPATH");
  labelled("Программа:", &softPath, "?LOC:SOFTPATH");
  labelled("Каталог Базы Данных:", &bdPath, "?LOC:BDPATH");
  labelled("Файл Базы Данных:", &bdFile, "?LOC:BDFILE");
  labelled("Текущая дата:", &sDate, "?LOC:SDATE");
  addresses.stretch();

  auto& base = sheet.tab("&4. База Данных");
  value(base, &whereTables, "?LOC:WHERE");
  auto& list = base.list({{.title = "Наименование списка", .width = 200},
                          {.title = "Таблица", .width = 40},
                          {.title = "Записей", .width = 50, .align = ui::Align::Right},
                          {.title = "1 запись (Byte)", .width = 70, .align = ui::Align::Right},
                          {.title = "Размер (KByte)", .width = 70, .align = ui::Align::Right}},
                         {.name = "?LIST"});

  auto& sibling = sheet.tab(std::string("&5. Программа ") + kSiblingName);
  sibling.prompt(std::string(kSiblingName) + " — " + kSiblingTagline);
  sibling.prompt("Полная версия программы для торговых предприятий: несколько складов,");
  sibling.prompt("розничная торговля, учет заказов, зарплата и отчетность.");
  sibling.prompt(std::string("Подробности на сайте ") + kSiteHost + ".");
  sibling.stretch();

  w.onOpen([&] {
    ui::WaitCursor busy;
    DatabaseStatistics stats = CollectStatistics(kind);
    ui::ListPage page;
    for (const auto& t : stats.tables) page.rows.push_back(statisticsRow(t));
    list.setPage(std::move(page));
    sizeMb = StatisticsTotals(stats);
  });
  w.run();
}

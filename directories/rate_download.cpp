#include "directories/rate_download.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <system_error>

#include "core/load_setup.h"
#include "core/tables.h"
#include "core/tell.h"
#include "core/toggle_flag.h"
#include "core/work_date.h"
#include "core/work_files.h"
#include "directories/rates.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/picture.h"
#include "platform/runtime/picture_text.h"
#include "platform/store/transaction.h"
#include "platform/ui/close_down.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_controller.h"
#include "shell/calendar.h"
#include "shell/open_link.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kPagePath = "/currency_base/D_print.asp?date_req=";
constexpr std::string_view kDateSentence = "Центральный банк Российской Федерации установил с ";
constexpr std::string_view kTableHead = "Цифр. Код";
// A rate page is some tens of kilobytes; anything far larger is no rate page.
constexpr uint64_t kPageBound = 4 * 1024 * 1024;
// How long storing the rate waits for another writer.
constexpr std::chrono::seconds kStoreWait{1};
// A cell's text is read up to this many characters.
constexpr size_t kCellChars = 149;
// CUU:KURS_UE holds 9 digits before the point, CUU:PROC_UE 3.
const Decimal kRateBound = 1000000000;
const Decimal kPercentBound = 1000;

std::mutex serverMutex;
CbrServer& server() {
  static CbrServer s{"http://www.cbr.ru", {}};
  return s;
}

bool sameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Whether the page says it is written in UTF-8 (a byte-order mark, or a
// "charset=utf-8" in its headers); otherwise it is read as code page 1251.
bool declaresUtf8(std::string_view page) {
  if (page.starts_with("\xEF\xBB\xBF")) return true;
  for (size_t at = 0; at + 7 <= page.size(); ++at) {
    if (!sameLetters(page.substr(at, 7), "charset")) continue;
    size_t i = at + 7;
    auto skip = [&](std::string_view chars) {
      while (i < page.size() && chars.find(page[i]) != std::string_view::npos) ++i;
    };
    skip(" \t");
    if (i >= page.size() || page[i] != '=') continue;
    ++i;
    skip(" \t\"'");
    std::string_view rest = page.substr(i, 5);
    return sameLetters(rest, "utf-8") || sameLetters(rest.substr(0, 4), "utf8");
  }
  return false;
}

// What lies between a cell line's first ">" and the next "<", without its
// non-breaking blanks.
std::string cellText(std::string_view line) {
  size_t open = line.find('>');
  if (open == std::string_view::npos) return {};
  size_t close = line.find('<', open + 1);
  std::string text(line.substr(open + 1, close == std::string_view::npos ? close : close - open - 1));
  for (size_t at; (at = text.find("&nbsp;")) != std::string::npos;) text.erase(at, 6);
  return std::string(utf8Left(text, kCellChars));
}

// The rate cell as a number: the first comma is the decimal point, and
// anything but digits, the point and a leading minus is formatting.
std::optional<Decimal> rateOf(std::string text) {
  if (size_t comma = text.find(','); comma != std::string::npos) text[comma] = '.';
  std::string digits;
  bool point = false;
  for (char ch : text) {
    if (std::isdigit(static_cast<unsigned char>(ch))) digits += ch;
    else if (ch == '.' && !point) digits += ch, point = true;
    else if (ch == '-' && digits.empty()) digits += ch;
  }
  auto value = Decimal::parse(digits);
  if (!value || value->sign() <= 0 || value->rounded(2) >= kRateBound) return std::nullopt;
  return value->rounded(2);
}

std::string downloadFailure(const net::DownloadResult& r) {
  switch (r.status) {
    case net::DownloadStatus::WriteFailed: return " Ошибка записи файла !";
    case net::DownloadStatus::Stalled: return " Сервер ЦБ РФ не отвечает !";
    case net::DownloadStatus::CutShort: return " Загрузка страницы с сервера ЦБ РФ прервана !";
    default: return " Нет доступа к серверу ЦБ РФ !";
  }
}

// Stores the rate read from the page in one transaction: a new record of
// the page's date and this moment, made current (the old mark cleared) when
// asked. False, with the user told, when nothing was stored.
bool storeRate(Date date, const Decimal& rate, const Decimal& percent, bool makeCurrent) {
  auto& cuue = Cuue();
  const Time now = Time::now();
  Transaction tx({&cuue.file()}, kStoreWait);
  if (!tx.started()) {
    Tell(NoAccessText());
    return false;
  }
  cuue.clear();
  cuue.rec.DATEX = date;
  cuue.rec.TIMEX = now;
  // A rate of this very moment is there already: nothing more to store.
  // A look-up that failed answers neither way (told).
  const Status stored = cuue.fetch(CUU::BY_DATE);
  if (stored == Status::Ok) return tx.commit() == Status::Ok;
  bool done = stored == Status::NotFound;
  if (done && makeCurrent) {
    cuue.clear();
    cuue.rec.CURRENTX = 1;
    // The current rate unread would keep its mark beside the new one's.
    const Status current = cuue.fetch(CUU::BY_CURRENT);
    if (current == Status::Ok) {
      cuue.rec.CURRENTX = 0;
      done = cuue.tryUpdate() == Status::Ok;
    } else {
      done = current == Status::NotFound;
    }
  }
  if (done) {
    cuue.clear();
    cuue.rec.DATEX = date;
    cuue.rec.TIMEX = now;
    cuue.rec.KURS_UE = rate;
    cuue.rec.PROC_UE = percent;
    cuue.rec.CURRENTX = makeCurrent ? 1 : 0;
    done = cuue.tryInsert() == Status::Ok;
  }
  if (done) done = tx.commit() == Status::Ok;
  if (!done) {
    tx.rollback();
    ui::message(" Не удалось выполнить операцию !", "Ошибка", ui::MessageIcon::Exclamation);
  }
  return done;
}

}  // namespace

CbrServer CurrentCbrServer() {
  std::lock_guard lock(serverMutex);
  return server();
}

void SetCbrServer(CbrServer s) {
  std::lock_guard lock(serverMutex);
  server() = std::move(s);
}

std::string CbrRatesAddress(Date date) {
  return CurrentCbrServer().address + kPagePath + pictured("D06.", date);
}

int CbrCurrencyCode(int valuta) {
  switch (valuta) {
    case 1: return 840;
    case 2: return 978;
    case 3: return 980;
    default: return 0;
  }
}

std::string CbrCurrencyName(int valuta) {
  switch (valuta) {
    case 1: return "Доллар США";
    case 2: return "ЕВРО";
    case 3: return "Гривна";
    default: return {};
  }
}

bool ParseHtml(const std::string& file, Date& date, int valuta, Decimal& rate) {
  date = Date();
  rate = Decimal::fromUnits(0, 2);
  const std::string name(stripBlanks(file));
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  const std::string page{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  in.close();
  const bool utf8 = declaresUtf8(page);
  const Decimal code = CbrCurrencyCode(valuta);

  // A row is five cells, one to a line: numeric code, letter code, units,
  // name and rate; only the first and the fifth are read.
  int cell = 0;
  bool matched = false, table = false, found = false;
  size_t from = 0;
  while (from < page.size()) {
    size_t end = page.find_first_of("\r\n", from);
    if (end == std::string::npos) end = page.size();
    const std::string line =
        utf8 ? page.substr(from, end - from) : fromCp1251(std::string_view(page).substr(from, end - from));
    from = end + 1;
    if (date.isNull()) {
      size_t at = line.find(kDateSentence);
      if (at == std::string::npos) continue;
      std::string_view after = std::string_view(line).substr(at + kDateSentence.size());
      std::optional<Date> d = Picture("D6.").parseDate(utf8Left(after, 10));
      if (!d || d->isNull() || d->year() < 1901 || d->year() > 2099) break;
      date = *d;
    } else if (table) {
      if (line.find("</table>") != std::string::npos) break;
      if (!line.starts_with("<td")) continue;
      ++cell;
      const std::string text = cellText(line);
      if (text.empty()) continue;
      if (cell == 1) {
        if (!matched) {
          auto number = Decimal::parse(stripBlanks(text));
          matched = number && *number == code && code != 0;
        }
      } else if (cell == 5) {
        if (matched) {
          if (auto value = rateOf(text)) {
            rate = *value;
            found = true;
          }
          break;
        }
        cell = 0;
      }
    } else if (line.find(kTableHead) != std::string::npos) {
      table = true;
    }
  }
  if (date.isNull())
    ui::message(" Не могу определить дату курсов валют в файле :|" + std::string(clipBlanks(name)),
                "ParseHtml", ui::MessageIcon::Exclamation);
  return found;
}

void Ask_Curs(Byte& refresh) {
  auto& cuue = Cuue();
  TableOpen cuueOpen(cuue);
  LoadSetUp();
  GetCursUE(0);
  Date date = GetWorkDate();
  Byte view = 0, load = 1, makeCurrent = 1;
  Long valuta = 1;
  Decimal percent = cuue.rec.PROC_UE;

  ui::WindowController w("Запросить курс валюты с сайта ЦБ РФ ?", {.procedure = "Ask_Curs",
                                                                   .icon = "network-transmit-receive",
                                                                   .help = "Browse_Curs.htm",
                                                                   .dialog = true,
                                                                   .resizable = false});
  auto& day = w.row();
  day.prompt("Курсы валюты на дату:");
  auto& dateEntry = day.entry(&date, "d6.b", {.name = "?LOC:DATE"});
  auto& calendar = day.button("", {.name = "?CALENDAR", .tip = "Календарь", .icon = "calendar"});
  day.stretch();
  w.check("Показать курсы валют на сайте ЦБ РФ", &view, {.name = "?LOC:FVIEW"});
  auto& loadCheck = w.check("Загрузить курс валюты в программу", &load, {.name = "?LOC:FLOAD"});
  auto& settings = w.column();
  auto& currentCheck =
      settings.check("Установить курс валюты как текущий", &makeCurrent, {.name = "?LOC:FCURRENT"});
  auto& currency = settings.options(" Валюта ", &valuta, {.name = "?LOC:VALUTA"});
  for (int v = 1; v <= 3; ++v) currency.radio(CbrCurrencyName(v), std::to_string(v));
  auto& percentRow = settings.row();
  percentRow.prompt("Процент конвертации:");
  auto& percentEntry = percentRow.entry(&percent, "n-10.2~ %~b", {.name = "?LOC:PROC"});
  percentRow.stretch();
  auto& buttons = w.row();
  buttons.stretch();
  auto& yes = buttons.button("Да", {.name = "?OK", .tip = "Запросить курс", .icon = "ok", .isDefault = true});
  auto& no =
      buttons.button("Нет", {.name = "?CANCEL", .tip = "Отказаться", .icon = "cancel", .isCancel = true});
  w.helpButton(buttons);

  // What is stored is asked only while a rate is to be stored.
  auto followLoad = [&] {
    for (ui::Control* c : {&currentCheck, static_cast<ui::Control*>(&currency), &percentEntry})
      c->enable(load != 0);
  };
  followLoad();
  w.onAccepted(loadCheck, followLoad);
  w.onAccepted(calendar, [&] {
    if (Calendar(date)) dateEntry.focus();
  });
  w.onAccepted(no, [&] { w.close(); });
  w.onAccepted(yes, [&] {
    if (load && percent.abs() >= kPercentBound) {
      Tell(" Процент конвертации должен быть меньше 1000 !");
      percentEntry.focus();
      return;
    }
    w.close();
    const std::string file = TempFolder() + UniqueName() + ".tmp";
    ClaimTempFile(file);
    std::error_code ec;
    fs::remove(file, ec);
    const std::string address = CbrRatesAddress(date);

    net::DownloadOptions o = CurrentCbrServer().options;
    o.maxBytes = kPageBound;
    o.cancelled = [] { return ui::closeDownArrived(); };
    net::DownloadResult r;
    {
      ui::WaitCursor wait;
      r = net::downloadToFile(address, file, o);
    }
    if (!r.ok()) {
      fs::remove(file, ec);
      if (r.status != net::DownloadStatus::Cancelled) Tell(downloadFailure(r));
      return;
    }

    bool done = true;
    if (load) {
      Date pageDate;
      Decimal rate;
      if (ParseHtml(file, pageDate, int(valuta), rate)) {
        done = storeRate(pageDate, rate, percent, makeCurrent != 0);
      } else {
        done = false;
        if (!pageDate.isNull())
          Tell(" На странице ЦБ РФ нет курса валюты «" + CbrCurrencyName(int(valuta)) + "» на " +
               pictured("d6.", pageDate) + " !");
      }
    }
    if (view) startThread([asked = LinkRequest{address, 0, date}] { OpenLink(asked); }, kProcedureStack);
    ToggleFlag(refresh);
    fs::remove(file, ec);
    if (done) ui::beep();
  });
  w.run();
}

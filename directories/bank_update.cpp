/*
 * Carries out the steps of a bank directory update without any window. On the Internet road,
 * FetchBankDescriptor asks up to two servers through DownloadBankIni, and DownloadBankArchive uses
 * the descriptor it returned to bound, size-check and reopen the archive's link. WithZipExtension
 * and CopyBankArchive serve the road from a chosen file. Server addresses, the choice of first
 * server and the transfer options form one process-wide value behind a mutex; the steps work on
 * copies of it, so a change takes effect with the next copy.
 */
#include "directories/bank_update.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <random>
#include <system_error>
#include <vector>

#include "core/tell.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/ini_file.h"
#include "platform/runtime/picture.h"
#include "platform/ui/messages.h"
#include "shell/product.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kDescriptorPath = "DownLoad/bank.ini";
constexpr long kBlock = 1024;
constexpr long kSizeSlack = 15;                   // blocks either way
constexpr uint64_t kDescriptorBound = 64 * 1024;  // a descriptor is a few lines

// Rounds up, so a part-filled block counts whole: 1024 bytes give 1, 1025 give 2, 0 gives 0.
// Progress and the size check both count this way.
long blocks(uint64_t bytes) { return long((bytes + kBlock - 1) / kBlock); }

int randomServer() {
  thread_local std::mt19937 random{std::random_device{}()};
  return std::uniform_int_distribution<int>(1, 2)(random);
}

std::mutex serversMutex;
// The caller must hold serversMutex while using the reference. The mutex is not recursive, so code
// holding it must not call CurrentBankUpdateServers.
BankUpdateServers& servers() {
  static BankUpdateServers s{
      {std::string(kSiteAddress) + kDescriptorPath, std::string(kMirrorAddress) + kDescriptorPath},
      randomServer,
      {}};
  return s;
}

net::DownloadOptions optionsFor(const BankTransfer& t) {
  net::DownloadOptions o = CurrentBankUpdateServers().options;
  // The lambda holds its own copy of the callback, so the options do not depend on `t` staying
  // alive.
  if (t.progress) o.progress = [p = t.progress](uint64_t got, uint64_t) { p(blocks(got)); };
  o.cancelled = t.cancelled;
  return o;
}

bool cancelled(const BankTransfer& t) { return t.cancelled && t.cancelled(); }

std::string noAccess(int server) { return "нет доступа к серверу " + BankServerHost(server); }

void failed(std::string_view what) { Tell(BankUpdateFailedText(what)); }

}  // namespace

BankUpdateServers CurrentBankUpdateServers() {
  std::lock_guard lock(serversMutex);
  return servers();
}

void SetBankUpdateServers(BankUpdateServers s) {
  std::lock_guard lock(serversMutex);
  servers() = std::move(s);
}

std::string BankServerHost(int server) {
  if (server != 1 && server != 2) return {};
  return net::hostOf(CurrentBankUpdateServers().descriptorUrl[server - 1]);
}

// `failure` is written only for a write error or a status without its own case. An HTTP error, an
// oversized reply, a cancel or a bad server number returns false and leaves it untouched, so pass
// in an empty string to tell these apart.
bool DownloadBankIni(int server, const fs::path& target, const BankTransfer& transfer, std::string* failure) {
  if (server != 1 && server != 2) return false;
  auto tell = [&](std::string why) {
    if (failure) *failure = std::move(why);
  };
  std::string url = CurrentBankUpdateServers().descriptorUrl[server - 1];
  net::DownloadOptions o = optionsFor(transfer);
  o.maxBytes = kDescriptorBound;
  net::DownloadResult r = net::downloadToFile(url, target, o);
  switch (r.status) {
    case net::DownloadStatus::Ok: return true;
    // An error page or something far too large is no descriptor: a failed
    // attempt, as a descriptor without a link is.
    case net::DownloadStatus::HttpError:
    case net::DownloadStatus::TooLarge:
    case net::DownloadStatus::Cancelled: return false;
    case net::DownloadStatus::WriteFailed: tell("ошибка записи файла " + target.string()); return false;
    default: tell(noAccess(server)); return false;
  }
}

std::optional<BankDescriptor> FetchBankDescriptor(const fs::path& folder, const BankTransfer& transfer) {
  BankUpdateServers s = CurrentBankUpdateServers();
  int first = s.pickFirst ? s.pickFirst() : 1;
  if (first != 1 && first != 2) first = 1;
  const fs::path file = folder / "bank.ini";

  // Why each server failed, told together once both have.
  std::vector<std::string> why;
  // One whole try: download, read, delete the file, check the link. A try that fails after its
  // download adds nothing to `why`, so the final message may give fewer reasons than servers.
  auto attempt = [&](int server, const char* linkKey) -> std::optional<BankDescriptor> {
    std::string failure;
    if (!DownloadBankIni(server, file, transfer, &failure)) {
      if (!failure.empty()) why.push_back(failure);
      return std::nullopt;
    }
    IniFile ini;
    bool read = ini.load(file);
    std::error_code ec;
    fs::remove(file, ec);
    if (!read) return std::nullopt;
    BankDescriptor d;
    d.server = server;
    d.link = std::string(stripBlanks(ini.value("XML", linkKey)));
    // A link anywhere but the web counts as none.
    if (d.link.empty() || !net::isWebAddress(d.link)) return std::nullopt;
    d.size = long(std::max(0LL, ini.number("XML", "XMLSize", 0)));
    // Clamped to 0..2147483647, so the number handed to Long fits a signed 32-bit integer.
    // Negative sizes and record counts likewise become 0, which the completeness check refuses.
    d.date = Date(Long(std::max(0LL, std::min(ini.number("Info", "Date", 0), 2147483647LL))));
    d.records = long(std::max(0LL, ini.number("Info", "Records", 0)));
    // A missing GUID becomes "0" and so passes the completeness check. The cut is at 36
    // characters, not bytes.
    d.guid = std::string(utf8Left(stripBlanks(ini.value("Info", "GUID", "0")), 36));
    return d;
  };

  std::optional<BankDescriptor> d = attempt(first, "XMLLink1");
  // 3 - first is the other server: 1 gives 2, 2 gives 1. The key follows the attempt, not the
  // server, so server 2 asked first is read for XMLLink1.
  if (!d && !cancelled(transfer)) d = attempt(3 - first, "XMLLink2");
  if (!d) {
    if (!cancelled(transfer)) {
      std::string text = " Не удалось получить из сети Internet справочник БИК";
      for (size_t i = 0; i < why.size(); ++i) text += (i == 0 ? ":| " : ",| ") + why[i];
      failed(text);
    }
    return std::nullopt;
  }
  // A usable link ends the search, so a descriptor with zero or empty fields is refused here
  // without asking the other server.
  if (d->date.isNull() || d->records == 0 || d->size == 0 || d->guid.empty()) {
    failed(" На серверах в сети Internet отсутствует справочник БИК");
    return std::nullopt;
  }
  return d;
}

BankArchiveFetch DownloadBankArchive(const BankDescriptor& d, const fs::path& target,
                                     const BankTransfer& transfer) {
  const std::string host = BankServerHost(d.server);
  net::DownloadOptions o = optionsFor(transfer);
  // What the size check would refuse anyway is not downloaded whole.
  o.maxBytes = uint64_t(d.size + kSizeSlack + 1) * kBlock;
  const std::string link(stripBlanks(d.link));
  const std::string wrongSize =
      " Размер справочника БИК, загруженного с сервера " + host + ", не совпадает с объявленным";
  net::DownloadResult r = net::downloadToFile(link, target, o);
  std::error_code ec;
  switch (r.status) {
    case net::DownloadStatus::Ok: break;
    case net::DownloadStatus::Cancelled: return BankArchiveFetch::Cancelled;
    case net::DownloadStatus::WriteFailed:
      failed(" Ошибка записи файла " + target.string());
      return BankArchiveFetch::Failed;
    case net::DownloadStatus::TooLarge: failed(wrongSize); return BankArchiveFetch::Failed;
    case net::DownloadStatus::Stalled:
      failed(" Сервер " + host + " не отвечает");
      return BankArchiveFetch::Failed;
    case net::DownloadStatus::CutShort:
      failed(" Загрузка справочника БИК с сервера " + host + " прервана");
      return BankArchiveFetch::Failed;
    default: failed(" Нет доступа к серверу " + host); return BankArchiveFetch::Failed;
  }
  long got = blocks(r.bytes);
  // With 100 announced, 85 to 115 blocks pass: 117760 bytes make 115 blocks and are accepted,
  // 117761 make 116 and are refused.
  if (got > d.size + kSizeSlack || got < d.size - kSizeSlack) {
    fs::remove(target, ec);
    failed(wrongSize);
    return BankArchiveFetch::Failed;
  }
  net::DownloadOptions again = optionsFor({.progress = {}, .cancelled = transfer.cancelled});
  net::DownloadResult reopened = net::probe(link, again);
  if (!reopened.ok()) {
    fs::remove(target, ec);
    if (reopened.status == net::DownloadStatus::Cancelled) return BankArchiveFetch::Cancelled;
    failed(" Не удалось повторно открыть ссылку на справочник БИК на сервере " + host);
    return BankArchiveFetch::Failed;
  }
  return BankArchiveFetch::Ok;
}

// "bik.zip" stays, because its first 4 of 7 characters end in a full stop; "bik.7z" becomes
// "bik.7z.zip". The length test must come first: it leaves at least one character in the cut for
// back() to read.
std::string WithZipExtension(std::string name) {
  size_t length = utf8Length(name);
  // The fourth character from the end, in characters, not bytes.
  if (length < 4 || utf8Left(name, length - 3).back() != '.') name += ".zip";
  return name;
}

std::optional<std::string> CopyBankArchive(const fs::path& chosen, const fs::path& target) {
  const std::string name = chosen.string();
  std::error_code ec;
  std::string why;
  if (fs::is_directory(chosen, ec)) {
    why = name + " - это папка, а не файл";
  } else if (!fs::copy_file(chosen, target, fs::copy_options::overwrite_existing, ec)) {
    switch (ec.value()) {
      case ENOENT: why = "файл " + name + " не найден"; break;
      case EACCES:
      case EPERM: why = "нет доступа к файлу " + name; break;
      case ENOSPC:
      case EDQUOT: why = "нет места на диске"; break;
      default: why = "файл " + name + " не удалось прочитать"; break;
    }
    // Clears away a partly written copy. It has to follow the switch, since remove overwrites
    // `ec`.
    fs::remove(target, ec);
  }
  if (why.empty()) return std::nullopt;
  return "Ошибка при копировании файла: " + why;
}

std::string BankUpdateFailedText(std::string_view what) {
  return std::string(what) +
         ".|| Справочник можно загрузить и без Internet: из архива bankkvx.zip командой «Загрузить из файла» "
         "!";
}

std::string BankUpdateSuccessText(long before, long after) {
  Picture n8("n8");
  return " Загрузка справочников с кодами произведена успешно.|| Было записей в справочнике БИК:  " +
         std::string(stripBlanks(n8.format(before))) + " |" +
         " Стало записей в справочнике БИК: " + std::string(stripBlanks(n8.format(after))) + " |";
}

std::string BankLoadFailureText(BankLoadOutcome outcome, std::string_view name) {
  const std::string file(name);
  switch (outcome) {
    case BankLoadOutcome::ArchiveMissing: return "Не удалось найти ZIP архив с информацией !";
    case BankLoadOutcome::ArchiveUnreadable:
      return " Файл " + file + " не является архивом справочника БИК или поврежден !";
    case BankLoadOutcome::NoXmlFile:
      return " В архиве " + file + " нет справочника БИК (файла bankkvx.xml) !";
    case BankLoadOutcome::EmptyUpdate: return " В архиве " + file + " нет записей справочников БИК и КБК !";
    // Outcomes not listed give an empty text, which the windows take as nothing to tell. A new
    // outcome that the loader leaves untold needs its own case here.
    default: return {};
  }
}

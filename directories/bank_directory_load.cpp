#include "directories/bank_directory_load.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "core/tables.h"
#include "core/tell.h"
#include "core/temp_subfolder.h"
#include "core/toggle_flag.h"
#include "directories/unzip_class.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/picture.h"
#include "platform/store/store_messages.h"
#include "platform/store/transaction.h"
#include "platform/store/walk_end.h"
#include "platform/ui/messages.h"
#include "platform/xml/xml_loader.h"

namespace fs = std::filesystem;

namespace {

constexpr auto kLockWait = std::chrono::seconds(2);
constexpr std::string_view kXmlName = "bankkvx.xml";

// A value as the directory keeps it: the blanks around it dropped (a value
// on lines of its own in the file comes with line breaks too), then cut to
// the field's width in characters.
std::string fieldValue(std::string_view v, size_t width) {
  constexpr std::string_view blanks = " \t\r\n";
  size_t first = v.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  v = v.substr(first, v.find_last_not_of(blanks) - first + 1);
  v = utf8Left(v, width);
  return std::string(v.substr(0, v.find_last_not_of(blanks) + 1));
}

struct BankRow {
  std::string num, ks, town, bank;
};
struct CodeRow {
  std::string id, name;
};

// Steps of the load, posted to the caller's bar every hundred.
class Progress {
 public:
  explicit Progress(const BankLoadProgress& report) : report_(report) {}
  void setLimit(long limit) {
    limit_ = limit;
    post();
  }
  void step(long n = 1) {
    long before = value_ / 100;
    value_ += n;
    if (value_ / 100 != before) post();
  }
  void post() {
    if (report_) report_(std::min(value_, limit_), limit_);
  }
  long value() const { return value_; }
  // Back to `value`, where a unit of the load run again began.
  void rewind(long value) {
    value_ = value;
    post();
  }

 private:
  const BankLoadProgress& report_;
  long value_ = 0, limit_ = 0;
};

// A delete that failed inside a unit of the load, offered again once the
// unit's transaction is over.
struct FailedDelete {
  std::string table, why;
};

// Runs a unit of the load, which writes in a transaction of its own. A
// delete that failed in it is offered again as a delete of one record is,
// once the transaction is over and no other writer waits on the data while
// the user decides: Yes runs the whole unit again.
bool offeringAgain(Progress& progress, const std::function<bool(std::optional<FailedDelete>&)>& unit) {
  const long start = progress.value();
  for (;;) {
    std::optional<FailedDelete> failed;
    if (unit(failed)) return true;
    if (!failed || !storeMessage(FrameworkMessage::DeleteFailed, failed->table, failed->why)) return false;
    progress.rewind(start);
  }
}

// Deletes the held record, or every record of the table, inside the running
// transaction; false, with `failed` set, when the file refused.
bool deleted(TableObject& table, Status s, std::optional<FailedDelete>& failed) {
  if (s == Status::Ok || s == Status::NoRecord) return true;
  failed = FailedDelete{table.name(), table.file().errorText()};
  return false;
}
bool emptyTable(TableObject& table, Progress& progress, std::optional<FailedDelete>& failed) {
  long count = long(table.file().records());
  if (!deleted(table, table.file().empty(), failed)) return false;
  progress.step(count);
  return true;
}

bool commit(Transaction& tx, std::string_view table) {
  if (tx.commit() == Status::Ok) return true;
  storeMessage(FrameworkMessage::AbortTransaction, table, tx.errorText());
  return false;
}

// The bank directory replaced by the rows: towns numbered afresh from 1 in
// the order their names first occur. A refused write rolls everything back,
// so the old directory stays whole.
bool storeBanks(const std::vector<BankRow>& rows, Date version, Progress& progress, BankLoadResult& result,
                std::optional<FailedDelete>& failed) {
  auto& bik = BIKCode();
  auto& town = BIKTown();
  TableOpen bikOpen(bik), townOpen(town);
  Transaction tx({&bik.file(), &town.file()}, kLockWait);
  if (!tx.started()) {
    Tell(NoAccessText());
    return false;
  }
  if (!emptyTable(bik, progress, failed) || !emptyTable(town, progress, failed)) return false;
  // Towns written so far, by their name as stored.
  std::unordered_map<std::string, Long> towns;
  Long nextTown = 1;
  long banks = 0;
  for (const BankRow& row : rows) {
    if (row.num.empty()) continue;
    Text<25> townName;
    Long townNumber = 0;
    if (!row.town.empty()) {
      townName = row.town;
      std::string key(townName.bytes());
      auto it = towns.find(key);
      if (it != towns.end()) {
        townNumber = it->second;
      } else {
        town.clear();
        town.rec.NUMBER = nextTown;
        town.rec.NAME = townName;
        if (town.insert() != Status::Ok) return false;
        towns.emplace(std::move(key), nextTown);
        townNumber = nextTown++;
      }
    }
    bik.clear();
    bik.rec.NEWNUM = row.num;
    bik.rec.KSNP = row.ks;
    bik.rec.NAMEP = row.bank;
    bik.rec.TOWN = townNumber;
    bik.rec.NTOWN = townName;
    // The version travels with every bank, so the list shows it when it
    // opens next, whichever record it reads first.
    bik.rec.ZL1 = version.number();
    if (bik.insert() != Status::Ok) return false;
    ++banks;
    progress.step();
  }
  if (!commit(tx, BIKCodeTable.label)) return false;
  result.banks = banks;
  result.towns = long(towns.size());
  return true;
}

// The budget codes merged with the rows (sorted by code): codes no longer
// in the update go, names follow the update, new codes come; a code that
// stays keeps its remark, mark and spare fields. A refused write rolls
// everything back.
bool storeCodes(const std::vector<CodeRow>& rows, Progress& progress, BankLoadResult& result,
                std::optional<FailedDelete>& failed) {
  auto& kbk = CodKBK();
  TableOpen kbkOpen(kbk);
  Transaction tx({&kbk.file()}, kLockWait);
  if (!tx.started()) {
    Tell(NoAccessText());
    return false;
  }
  auto find = [&](std::string_view id) -> const CodeRow* {
    auto it = std::lower_bound(rows.begin(), rows.end(), id,
                               [](const CodeRow& r, std::string_view v) { return r.id < v; });
    return it != rows.end() && it->id == id ? &*it : nullptr;
  };
  long written = 0;
  // File order: a record with a blank code stands in no key, and goes too.
  TableFile& file = kbk.file();
  file.clearRange();
  file.setOrder(-1);
  Status read;
  while ((read = file.next()) == Status::Ok) {
    progress.step();
    std::string number = kbk.rec.NUMBER.str();
    const CodeRow* row = nullptr;
    if (!stripBlanks(number).empty()) row = find(clipBlanks(utf8Left(number, 20)));
    if (!row) {
      if (!deleted(kbk, file.erase(), failed)) return false;
      ++written;
    } else if (!(kbk.rec.NAME == Text<250>(row->name))) {
      kbk.rec.NAME = row->name;
      if (kbk.update() != Status::Ok) return false;
      ++written;
    }
  }
  // Codes the walk did not reach would stay although the update dropped them.
  if (!walkEnded(file, read)) return false;
  for (const CodeRow& row : rows) {
    progress.step();
    if (row.id.empty()) continue;
    kbk.clear();
    kbk.rec.NUMBER = row.id;
    Status s = kbk.fetch(KBK::BYNUMBER);
    if (s == Status::NotFound) {
      kbk.clear();
      kbk.rec.NUMBER = row.id;
      kbk.rec.NAME = row.name;
      if (kbk.insert() != Status::Ok) return false;
      ++written;
    } else if (s != Status::Ok) {
      return false;
    } else if (!(kbk.rec.NAME == Text<250>(row.name))) {
      kbk.rec.NAME = row.name;
      if (kbk.update() != Status::Ok) return false;
      ++written;
    }
  }
  if (!commit(tx, CodKBKTable.label)) return false;
  result.codes = written;
  return true;
}

}  // namespace

BankLoadResult LoadBankDirectoriesXml(const fs::path& archive, const BankLoadProgress& progress,
                                      std::string& packetGuid, Date& directoryDate, Long& bankCount,
                                      Byte& reloadFlag) {
  BankLoadResult result;
  std::error_code ec;
  if (!fs::is_regular_file(archive, ec)) {
    result.outcome = BankLoadOutcome::ArchiveMissing;
    return result;
  }

  // Unpacked into a folder of this load alone, which goes with all it holds.
  TempSubfolder unpacked;
  fs::path xmlFile;
  bool extracted = false;
  if (unpacked.ok()) {
    UnzipClass zip;
    if (zip.Open(archive.string()) == 0) {
      // Any entry it refuses (a name leaving the folder, a damaged or
      // oversized one) makes the whole archive suspect.
      extracted = zip.Extract("*.xml", unpacked.path()) == 0;
      for (const UnzipFileEntry& e : zip.ZIPDIRECTORY)
        if (upperRu(e.NAME) == upperRu(kXmlName)) xmlFile = unpacked.path() / e.NAME;
      zip.Close();
    }
  }
  fs::remove(archive, ec);
  if (!extracted) {
    result.outcome = BankLoadOutcome::ArchiveUnreadable;
    return result;
  }
  if (xmlFile.empty() || !fs::is_regular_file(xmlFile, ec)) {
    result.outcome = BankLoadOutcome::NoXmlFile;
    return result;
  }

  xml::XmlLoader x;
  x.setProgress([&](uint64_t done, uint64_t total) {
    if (progress && total) progress(long(done * 1000 / total), 1000);
  });
  if (!x.loadFromFile(xmlFile)) {
    Tell("Невозможно загрузить XML документ !");
    result.outcome = BankLoadOutcome::BadXml;
    return result;
  }

  x.goToTop();
  if (!x.findNextNode({"ToTallix", "Title"})) {
    Tell("Невозможно загрузить заголовок XML файла !");
    result.outcome = BankLoadOutcome::NoTitle;
    return result;
  }
  std::vector<xml::XmlLoader::Row> rows;
  x.loadQueue({"CreateDate", "PacketGUID"}, rows);
  if (rows.size() != 1) {
    Tell("Невозможно определить заголовок XML файла !");
    result.outcome = BankLoadOutcome::BadTitle;
    return result;
  }
  std::string guid = fieldValue(rows[0][1], 36);
  if (stripBlanks(packetGuid).empty()) {
    packetGuid = guid;
  } else if (clipBlanks(packetGuid) != guid) {
    Tell("Нарушена контрольная сумма XML документа !");
    result.outcome = BankLoadOutcome::WrongPacket;
    return result;
  }
  Date version = Picture("d06.").parseDate(fieldValue(rows[0][0], 10)).value_or(Date());

  std::vector<BankRow> banks;
  std::vector<CodeRow> codes;
  rows.clear();
  x.goToTop();
  if (x.findNextNode({"ToTallix", "Body", "BIK"})) x.loadQueue({"Num", "KS", "Town", "Bank"}, rows);
  for (const auto& r : rows)
    banks.push_back({fieldValue(r[0], 9), fieldValue(r[1], 20), fieldValue(r[2], 25), fieldValue(r[3], 40)});
  rows.clear();
  x.goToTop();
  if (x.findNextNode({"ToTallix", "Body", "KBK"})) x.loadQueue({"KBKID", "KBKName"}, rows);
  for (const auto& r : rows) codes.push_back({fieldValue(r[0], 20), fieldValue(r[1], 250)});
  rows.clear();
  x.free();
  if (banks.empty() && codes.empty()) {
    result.outcome = BankLoadOutcome::EmptyUpdate;
    return result;
  }
  std::stable_sort(codes.begin(), codes.end(),
                   [](const CodeRow& a, const CodeRow& b) { return a.id < b.id; });

  // Every step the load will take: the records it reads or deletes and the
  // rows it writes.
  Progress steps(progress);
  long limit = 0;
  if (!banks.empty()) {
    limit += long(BIKCode().file().records() + BIKTown().file().records());
    limit += long(std::count_if(banks.begin(), banks.end(), [](const BankRow& b) { return !b.num.empty(); }));
  }
  if (!codes.empty()) limit += long(CodKBK().file().records() + codes.size());
  steps.setLimit(limit);

  if (!banks.empty())
    result.banksStored = offeringAgain(
        steps, [&](std::optional<FailedDelete>& failed) { return storeBanks(banks, version, steps, result, failed); });
  if (!codes.empty())
    result.codesStored = offeringAgain(
        steps, [&](std::optional<FailedDelete>& failed) { return storeCodes(codes, steps, result, failed); });
  steps.post();

  if (result.banksStored || result.codesStored) {
    ToggleFlag(reloadFlag);
    directoryDate = version;
    bankCount = Long(BIKCode().file().records());
    result.outcome = BankLoadOutcome::Loaded;
  } else {
    result.outcome = BankLoadOutcome::NothingLoaded;
  }
  return result;
}

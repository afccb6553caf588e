#pragma once
// Loading an update archive of the bank directory ("bankkvx.zip" holding
// "bankkvx.xml"): the banks and their towns replaced in one transaction,
// the budget codes merged in another (a code that stays keeps its remark,
// mark and spare fields).
//
// Runs on the calling window's thread, with that thread's tables. It shows
// its own notices (caption "Сообщение") for a document it cannot read, a
// title it refuses and a directory it cannot write; the failures it does
// not tell (no archive, an archive it cannot unpack, no "bankkvx.xml" in
// it) come back in the result for the caller to tell, since the caller
// knows which file the user chose.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/runtime/date.h"
#include "platform/store/schema.h"

enum class BankLoadOutcome {
  Loaded,             // at least one directory was stored
  NothingLoaded,      // nothing was stored: each directory's failure was told
  ArchiveMissing,     // no file of that name (untold)
  ArchiveUnreadable,  // not a zip archive, damaged, or with an entry it refused (untold)
  NoXmlFile,          // no "bankkvx.xml" at the archive's root (untold)
  EmptyUpdate,        // the title was accepted, but the file holds no banks and no codes (untold)
  BadXml,             // "Невозможно загрузить XML документ !"
  NoTitle,            // "Невозможно загрузить заголовок XML файла !"
  BadTitle,           // "Невозможно определить заголовок XML файла !"
  WrongPacket,        // "Нарушена контрольная сумма XML документа !"
};

struct BankLoadResult {
  BankLoadOutcome outcome = BankLoadOutcome::NothingLoaded;
  bool banksStored = false;              // the bank directory was replaced
  bool codesStored = false;              // the budget codes were merged
  long banks = 0, towns = 0, codes = 0;  // rows written by the load
};

// The loader's progress: `value` steps done of `limit`, posted to the
// caller's progress bar every hundred steps.
using BankLoadProgress = std::function<void(long value, long limit)>;

// Loads the archive, which it deletes. `packetGuid`: the identifier the
// title's "PacketGUID" must equal; blank accepts any packet and receives
// its identifier. When anything was stored: `directoryDate` receives the
// title's "CreateDate", `bankCount` the number of banks now stored, and
// `reloadFlag` is flipped; otherwise the three stay as they were.
BankLoadResult LoadBankDirectoriesXml(const std::filesystem::path& archive, const BankLoadProgress& progress,
                                      std::string& packetGuid, Date& directoryDate, Long& bankCount,
                                      Byte& reloadFlag);

#pragma once
// The windowless steps of the bank-directory update from a file the user
// chose and from the update server, which the two confirmation windows
// call: the descriptor "bank.ini" fetched from the first server or its
// mirror and checked, the archive downloaded and checked against what the
// descriptor announced, the chosen file copied, and the texts the windows
// show.
//
// Everything runs on the calling window's thread. Each update works in a
// TempSubfolder of its own (core/temp_subfolder.h), which the window holds
// for the whole update, so the descriptor, the archive and what it unpacks
// go with it on every path; the current folder is never changed.
//
// Downloads report their progress and ask whether to stop through a
// BankTransfer; the windows stop them when the program closes down
// (ui::closeDownArrived). A stopped transfer is told to nobody.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "directories/bank_directory_load.h"
#include "platform/net/download.h"
#include "platform/runtime/date.h"

// The two servers that publish the descriptor: the maker's site (1) and its
// mirror (2). Tests set their own.
struct BankUpdateServers {
  std::string descriptorUrl[2];
  // 1 or 2: which server is asked first (at random, with equal chance).
  std::function<int()> pickFirst;
  // Time-outs and the like of every transfer (progress and stopping are the
  // caller's, through BankTransfer).
  net::DownloadOptions options;
};
BankUpdateServers CurrentBankUpdateServers();
void SetBankUpdateServers(BankUpdateServers servers);
// The host name of server 1 or 2, as messages and the window name it.
std::string BankServerHost(int server);

struct BankTransfer {
  // Blocks of 1024 bytes received so far.
  std::function<void(long blocks)> progress = {};
  std::function<bool()> cancelled = {};
};

// What the descriptor announces.
struct BankDescriptor {
  int server = 0;    // whose descriptor it is
  std::string link;  // the archive's address ("XMLLink1" or "XMLLink2" by the attempt)
  long size = 0;     // "XMLSize": blocks of 1024 bytes
  Date date;         // "Date"
  long records = 0;  // "Records"
  std::string guid;  // "GUID", "0" when missing
};

// Downloads the descriptor of server 1 or 2 into `target`; true when it
// came. Why a server could not be reached or the file not written goes into
// `failure` ("нет доступа к серверу …"); one that answers with an error
// status is a failed attempt with no more to say.
bool DownloadBankIni(int server, const std::filesystem::path& target, const BankTransfer& transfer = {},
                     std::string* failure = nullptr);

// The descriptor from the first server tried, else from the other one:
// the first attempt reads "XMLLink1", the second "XMLLink2"; a blank link,
// or one that is not an http or https address, fails the attempt. Tells in
// one message that the directory could not be had, with why each server
// failed, when both fail, and " На серверах в сети Internet отсутствует
// справочник БИК" when what was announced is incomplete (each with the way
// round, BankUpdateFailedText); nothing then. A server that failed before
// the other one served is not told.
std::optional<BankDescriptor> FetchBankDescriptor(const std::filesystem::path& folder,
                                                  const BankTransfer& transfer = {});

enum class BankArchiveFetch { Ok, Failed, Cancelled };

// Downloads the announced archive into `target` and checks it: no more than
// 15 blocks off the announced size, and the link still opens. Every failure
// is told, in one message with the way round.
BankArchiveFetch DownloadBankArchive(const BankDescriptor& descriptor, const std::filesystem::path& target,
                                     const BankTransfer& transfer = {});

// The name the user chose with ".zip" added unless it ends in a full stop
// and three characters.
std::string WithZipExtension(std::string name);

// Copies the chosen archive to `target`; on failure the message to show
// ("Ошибка при копировании файла: …").
std::optional<std::string> CopyBankArchive(const std::filesystem::path& chosen,
                                           const std::filesystem::path& target);

// A failed update from the Internet (`what` failed, beginning with its
// blank and without its " !"), with the road that needs no Internet: the
// archive loaded by "Загрузить из файла".
std::string BankUpdateFailedText(std::string_view what);

// The success message of both roads, with the banks before and after.
std::string BankUpdateSuccessText(long before, long after);

// What to tell the user about a load that its loader left untold (the
// archive `name` the user knows); empty when the loader told it itself or
// nothing failed.
std::string BankLoadFailureText(BankLoadOutcome outcome, std::string_view name);

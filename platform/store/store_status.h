#pragma once
// What an operation of the file layer ended with, and the runtime's error
// code for it. The code's text is the %ErrorText of the framework's messages;
// the program sets the texts at start-up (the runtime's Russian ones), so the
// layer itself holds none. What SQLite or the system said goes to the
// developer's log (platform/runtime/dev_log.h), never into a message.

#include <string>
#include <string_view>

enum class [[nodiscard]] Status{
    Ok,
    NotFound,       // no record with the key values asked for
    EndOfFile,      // next or previous ran past the last record of the order or range
    NoRecord,       // put or delete without a record read or added before
    DuplicateKey,   // the record would repeat the values of a unique key
    RecordChanged,  // put: another thread or process changed or deleted the record since it was read
    OutOfRange,     // a number does not fit its field
    Busy,           // another writer held the file longer than the wait allowed
    ReadOnly,       // the file is open for reading only
    NotOpen,        // the table could not be opened
    BadKey,         // a key was damaged and could not be rebuilt
    Failed,         // anything else (disk full, I/O error …); see the error code
};

// The runtime's error codes the layer reports with. Those up to 90 are the
// runtime's own; the others are the program's, for failures the runtime's
// table has no text for.
namespace error_code {
constexpr int FileNotFound = 2;
constexpr int PathNotFound = 3;
constexpr int TooManyFiles = 4;
constexpr int AccessDenied = 5;
constexpr int NoMemory = 8;
constexpr int FileLocked = 32;
constexpr int RecordNotAvailable = 33;
constexpr int RecordNotFound = 35;
constexpr int DataFileDamaged = 36;
constexpr int FileNotOpen = 37;
constexpr int KeyFileDamaged = 38;
constexpr int DuplicateKey = 40;
constexpr int BadFileName = 45;
constexpr int BadFileStructure = 47;
constexpr int RecordChanged = 89;
constexpr int DriverError = 90;
constexpr int DiskFull = 112;
constexpr int NumberTooLarge = 534;
constexpr int NewerVersion = 1001;    // the file was written by a newer version of the program
constexpr int FileIncomplete = 1002;  // the file ends before its end: cut short
constexpr int WrongPassword = 1003;   // written under another password
constexpr int FileTooLarge = 1004;    // larger than the disk's file system takes
constexpr int CryptoMissing = 1005;   // the encryption library is not installed
constexpr int NetworkDrive = 1006;    // the data folder is on a network drive
constexpr int ConnectionLost = 1007;  // the server ended the connection, or cannot be reached again
constexpr int DatabaseBusy = 1008;    // another writer kept a server's database all along
// DatabaseBusy's text when the writer is another window of this copy, and
// when it said what it does (the activity follows): at another copy of the
// program, or in another window of this one.
constexpr int BusyHere = 1009;
constexpr int BusyElsewhereDoing = 1010;
constexpr int BusyHereDoing = 1011;
}  // namespace error_code

// The code a status is reported with.
int statusCode(Status s);

// The text of a runtime error code as the program set it ("Нет доступа"); the
// number itself when the program set none (tests).
std::string errorCodeText(int code);

// What held a server's write lock when this thread last found it taken
// (`activity` empty: it said nothing), told by DatabaseBusy's text; the
// thread's next write that begins forgets it.
void noteBusyHolder(bool thisProcess, std::string activity);
void forgetBusyHolder();
// Whether the thread's last write that could not begin found a server's
// data taken by another writer (noted since it began).
bool busyHolderNoted();
inline std::string statusText(Status s) { return errorCodeText(statusCode(s)); }

// The developer's log: one line naming what failed and what the
// library or the system said.
void storeLog(std::string_view what, std::string_view detail);

#pragma once
// The developer's log: what failed and what a library or the system said of
// it, which no message box shows. Each area writes through a Qt logging
// category of its own; Qt's own warnings go the same way.
//
// Every line goes to stderr, as it always did, and, once the program has
// opened the log (openDevLog), to work.log in its cache folder, so that a
// user's report has something to attach. The file is bounded: when a line
// would take it past its bound it becomes work.log.1 (the one before goes)
// and a new work.log begins, so the log never takes much more than twice
// the bound. Several copies of the program share the file; each line names
// its process.
//
//   qCWarning(logStore, "%s", line.c_str());

#include <QLoggingCategory>
#include <cstdint>
#include <filesystem>

Q_DECLARE_LOGGING_CATEGORY(logRuntime)  // threads and the error reporter
Q_DECLARE_LOGGING_CATEGORY(logStore)    // the file layer
Q_DECLARE_LOGGING_CATEGORY(logMail)     // SMTP dialogues
Q_DECLARE_LOGGING_CATEGORY(logReport)   // the report engine, preview and exports
Q_DECLARE_LOGGING_CATEGORY(logProgram)  // the program's procedures

inline constexpr uint64_t kDevLogBound = 4u << 20;

// Starts writing the log into `folder` (made when missing), beside stderr;
// false, stderr alone, when the file cannot be opened. A log already open
// is closed first.
bool openDevLog(const std::filesystem::path& folder, uint64_t bound = kDevLogBound);
// Back to stderr alone.
void closeDevLog();
// The program's log folder: its cache folder ($XDG_CACHE_HOME/Tallix/Work).
std::filesystem::path devLogFolder();

#pragma once
// Where the program's data lie: the data file work.db of the data folder, or
// a database on a PostgreSQL server that the folder or the command line names.
//
//   work.server in the folder    libpq's keyword=value, one keyword a line:
//                                host, port, dbname, user, and TLS's sslmode,
//                                sslrootcert, sslcert, sslkey, sslcrl; #
//                                starts a comment
//   --server "host=… dbname=…"   the same in one line, or a postgresql:// URI
//
// Which is used:
//   --server given               its server, whatever the folder holds: one
//                                run pointed elsewhere, the folder unchanged
//   work.server in the folder    its server, even beside a work.db: the file
//                                is left as it is (the program offers to move
//                                it to the server), never opened beside it,
//                                which would split the data in two
//   neither                      the file work.db
// A work.server or --server that cannot be read is told, naming the file and
// its line (or the argument), and the program ends: falling back to the file
// would write the data where the other workstations never look.
//
// The password never stands there (the folder is shared, the command line
// seen by every user of the computer): libpq finds it in ~/.pgpass, or the
// user types it once a process and it is held in memory only.

#include <string>
#include <string_view>
#include <vector>

#include "platform/store/pg_connection.h"

inline constexpr char kServerFileName[] = "work.server";

struct DataPlace {
  enum class Kind {
    File,       // work.db of the folder
    Server,     // the database at `address`
    Malformed,  // work.server or --server could not be read: `error` says why
  };
  Kind kind = Kind::File;
  ServerAddress address;
  // Where the address was read, as the messages name it: "файле
  // /data/work.server" or "параметре --server".
  std::string source;
  std::string error;
  // A work.db stands in the folder beside the work.server used.
  bool fileBeside = false;
};

// The place of the data of `folder` for a program started with `arguments`
// (argv without the program's name; "--server X" or "--server=X").
DataPlace FindDataPlace(const std::string& folder, const std::vector<std::string>& arguments);

// A work.server's text read into `address`; false with the message for the
// user in `error`, naming `path` and the line.
bool ParseServerFile(const std::string& path, std::string_view text, ServerAddress& address,
                     std::string& error);
// The --server argument: keyword=value pairs or a URI.
bool ParseServerArgument(std::string_view text, ServerAddress& address, std::string& error);

// The server as the messages name it: its host and port.
std::string ServerName(const ServerAddress& address);

// What stands between the program and its database on a server.
enum class ServerTrouble {
  None,             // connected
  Unreachable,      // no server answers at the host and port
  NoDatabase,       // the server has no such database
  UserRefused,      // the server does not let the user in
  NeedsPassword,    // the server wants a password and none was found
  PasswordRefused,  // the password given was wrong
  Refused,          // any other refusal of the server (too many connections …)
  Newer,            // the database was written by a newer version of the program
  Lost,             // the connection was lost after it was made
  Foreign,          // the database holds tables of another program
  MayNotCreate,     // the user may not create tables in the database
  Unusable,         // reached, but the database could not be opened or set up
  // TLS, which sslmode asks for, failed:
  TlsMissing,    // the server offers none
  TlsUntrusted,  // its certificate is not signed by sslrootcert's authority,
                 // or has expired or been revoked
  TlsWrongName,  // its certificate names another host
  TlsFile,       // a certificate or key file could not be used
  TlsFailed,     // any other failure of it (the server refused ours …)
  NoClient,      // the server's client library (libpq) is not installed
};

// Connects to `address` once as the store does and says what stood in the
// way; libpq's own words in `detail`, in English whatever the user's
// language, for the developer log.
ServerTrouble ProbeServer(const ServerAddress& address, std::string& detail);

// The message that tells `trouble` to the user: the server's host and port,
// the database, the user, and where they were named (`place.source`); for
// TlsFile, the file that ProbeServer's `detail` names.
std::string ServerTroubleText(ServerTrouble trouble, const DataPlace& place, const std::string& detail = {});

// Reaches the server of `place`: asks for the password when the server wants
// one that ~/.pgpass does not hold (once a process: a password typed is kept
// for every connection after it; a refused one is asked again once), and
// tells whatever stands in the way (the detail to the developer log). True
// when connected; `place.address` then holds the password typed, if any.
bool ReachServer(DataPlace& place);
// Forgets the passwords typed so far: the next ReachServer asks again. Each
// test of the password window starts from none.
void ForgetTypedPasswordsForTests();

// The password window: "Пароль", naming the server and the user. `again`
// says that the last one was refused. False when the user cancelled.
bool AskServerPassword(const DataPlace& place, bool again, std::string& password);

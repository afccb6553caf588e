#pragma once
// libpq's keywords and values for a connection to a server, as every
// connection of the program opens one: UTF-8 text, the program's name for
// the server's views, transactions read-only unless begun READ WRITE, ten
// seconds to connect, TLS as the address asks. An
// empty value is left to libpq's defaults (PGHOST, the socket folder,
// ~/.pgpass, sslmode=prefer …). The values point into the address, which
// outlives them.

#include <string>
#include <vector>

#include "platform/store/pg_connection.h"

class PgParameters {
 public:
  explicit PgParameters(const ServerAddress& address);
  PgParameters(const PgParameters&) = delete;
  PgParameters& operator=(const PgParameters&) = delete;

  // Null-terminated, as PQconnectdbParams and PQconnectStartParams take them.
  const char* const* keys() const { return keys_.data(); }
  const char* const* values() const { return values_.data(); }

 private:
  std::string port_;
  std::vector<const char*> keys_, values_;
};
